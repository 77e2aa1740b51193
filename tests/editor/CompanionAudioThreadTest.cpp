// What the companions' audio threads do for their open editors: no allocation at all, and no
// blocking lock in the editors' own feeds, whatever the size of the host's blocks.

#include "CompanionEditorSupport.h"
#include "dsp/AllocationCounter.h"
#include "editor/KeyrelayEditor.h"
#include "editor/TransmitterEditor.h"
#include "effect/YUF_Keyrelay.h"
#include "effect/YUF_Transmitter.h"

#include <memory>
#include <vector>

namespace
{

using CompanionAudioThread = CompanionEditorTest;

TEST_F(CompanionAudioThread, TransmitterFeedsItsOpenEditorWithoutAllocatingOrWaiting)
{
    CYUF_Transmitter transmitter(nullptr);
    transmitter.setSampleRate(44100.0f);
    transmitter.setBlockSize(256);
    auto* editor = static_cast<CTransmitterEditor*>(transmitter.getEditor());
    ASSERT_TRUE(editor->open(&parentWindow));
    // Blocks up to the size the host set, and far beyond it.
    const int32_t sizes[] = {256, 64, 1, 3000, 256};
    std::vector<std::unique_ptr<CompanionBlock>> blocks;
    for (int32_t n : sizes)
    {
        blocks.push_back(std::make_unique<CompanionBlock>(n));
        fillBinSine(*blocks.back(), 40, 0.5f, 0);
    }
    // The channel grows once for a block longer than any before; then never again.
    for (const std::unique_ptr<CompanionBlock>& each : blocks)
        transmitter.process(&each->block);
    size_t allocations = 0;
    int locks = 0;
    for (int round = 0; round < 8; ++round)
        for (const std::unique_ptr<CompanionBlock>& each : blocks)
        {
            CompanionBlock& block = *each;
            {
                AudioThreadWatch watch;
                transmitter.process(&block.block);
                allocations += watch.allocations();
            }
            AudioThreadWatch watch;
            editor->onAudioBlock(block.outLeft.data(), block.outRight.data(), int32_t(block.outLeft.size()));
            allocations += watch.allocations();
            locks += watch.locks();
        }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0);
    EXPECT_TRUE(editor->getAnalyser().hasNewData());
    transmitter.setBypass(true);
    AudioThreadWatch watch;
    transmitter.process(&blocks[1]->block);
    EXPECT_EQ(watch.allocations(), 0u);
}

TEST_F(CompanionAudioThread, KeyrelayAsksItsOpenEditorForRedrawsWithoutAllocatingOrWaiting)
{
    CYUF_Keyrelay keyrelay(nullptr);
    keyrelay.setBlockSize(128);
    auto* editor = static_cast<CKeyrelayEditor*>(keyrelay.getEditor());
    ASSERT_TRUE(editor->open(&parentWindow));
    CompanionBlock block(128), longer(1000);
    keyrelay.process(&block.block);
    keyrelay.process(&longer.block);
    size_t allocations = 0;
    int locks = 0;
    for (int round = 0; round < 8; ++round)
    {
        {
            AudioThreadWatch watch;
            keyrelay.process(&(round % 2 ? longer : block).block);
            allocations += watch.allocations();
        }
        AudioThreadWatch watch;
        editor->refresh(0);
        allocations += watch.allocations();
        locks += watch.locks();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0);
    EXPECT_TRUE(editor->isRedrawPending());
}

} // namespace
