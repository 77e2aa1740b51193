// The VST 3 state stream: chunk size, program number and chunk; whole streams only.

#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{

std::vector<uint8_t> stream(int32_t size, int32_t program, std::vector<uint8_t> chunk)
{
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 4; ++i)
    {
        bytes[size_t(i)] = uint8_t(uint32_t(size) >> (8 * i));
        bytes[size_t(4 + i)] = uint8_t(uint32_t(program) >> (8 * i));
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}

// Hands out at most three bytes per read, as a slow host stream may.
class TricklingStream final : public Vst3::HostObject<Vst3::IBStream>
{
public:
    explicit TricklingStream(std::vector<uint8_t> bytes) : inner(std::move(bytes)) {}
    Vst3::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override
    {
        return inner.read(buffer, std::min(numBytes, 3), numBytesRead);
    }
    Vst3::tresult write(void* buffer, int32_t numBytes, int32_t* written) override
    {
        return inner.write(buffer, numBytes, written);
    }
    Vst3::tresult seek(int64_t pos, int32_t mode, int64_t* result) override
    {
        return inner.seek(pos, mode, result);
    }
    Vst3::tresult tell(int64_t* pos) override { return inner.tell(pos); }

private:
    Vst3::MemoryStream inner;
};

} // namespace

TEST(TarselVST3State, RoundTripRestoresProgramAndChunk)
{
    Component source(effectEntry());
    source.plugin().chunk = {9, 8, 7, 6, 5, 4, 3};
    source.plugin().TarselOS::setProgram(12);
    Vst3::MemoryStream saved;
    ASSERT_EQ(source->getState(&saved), Vst3::kResultOk);
    EXPECT_EQ(saved.bytes(), stream(7, 12, {9, 8, 7, 6, 5, 4, 3}));

    Component target(effectEntry());
    saved.rewind();
    ASSERT_EQ(target->setState(&saved), Vst3::kResultOk);
    EXPECT_EQ(target.plugin().getProgram(), 12);
    EXPECT_EQ(target.plugin().chunk, source.plugin().chunk);
    EXPECT_EQ(target.plugin().log.back(), "chunk 7");

    // The controller's side reads the same stream the same way.
    saved.rewind();
    target.plugin().chunk.clear();
    ASSERT_EQ(target->setComponentState(&saved), Vst3::kResultOk);
    EXPECT_EQ(target.plugin().chunk, source.plugin().chunk);

    TricklingStream slow(saved.bytes());
    target.plugin().chunk.clear();
    ASSERT_EQ(target->setState(&slow), Vst3::kResultOk);
    EXPECT_EQ(target.plugin().chunk, source.plugin().chunk);
}

TEST(TarselVST3State, BadStreamsFailAndChangeNothing)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortChunk = stream(10, 3, {1, 2, 3});
    const Case cases[] = {
        {"empty", {}},
        {"half a header", {4, 0, 0, 0, 1, 0}},
        {"chunk shorter than declared", shortChunk},
        {"negative size", stream(-5, 3, {1, 2, 3})},
        {"size beyond any chunk", stream(0x7FFFFFFF, 3, {1, 2, 3})},
        // Memory follows what arrives, not what the header claims.
        {"large size, few bytes", stream(200 * 1024 * 1024, 3, {1, 2, 3})},
    };
    for (const Case& c : cases)
    {
        Component component(effectEntry());
        FakePlugin& plugin = component.plugin();
        plugin.log.clear();
        Vst3::MemoryStream bad(c.bytes);
        EXPECT_EQ(component->setState(&bad), Vst3::kResultFalse) << c.what;
        EXPECT_TRUE(plugin.log.empty()) << c.what;
        EXPECT_EQ(plugin.getProgram(), 0) << c.what;
        EXPECT_EQ(plugin.chunk, (std::vector<uint8_t>{1, 2, 3, 4, 5})) << c.what;
    }
}

TEST(TarselVST3State, EmptyChunkStillAppliesTheProgram)
{
    Component component(effectEntry());
    Vst3::MemoryStream eight(stream(0, 5, {}));
    EXPECT_EQ(component->setState(&eight), Vst3::kResultOk);
    EXPECT_EQ(component.plugin().log,
              (std::vector<std::string>{"rate 44100", "block 1024", "program 5", "chunk 0"}));
}

TEST(TarselVST3State, NothingIsWrittenWithoutAChunk)
{
    Component component(effectEntry());
    component.plugin().chunk.clear();
    Vst3::MemoryStream out;
    EXPECT_EQ(component->getState(&out), Vst3::kResultFalse);
    EXPECT_TRUE(out.bytes().empty());
    EXPECT_EQ(component->getState(nullptr), Vst3::kResultFalse);
    EXPECT_EQ(component->setState(nullptr), Vst3::kResultOk);
}
