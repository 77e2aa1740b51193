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
    EXPECT_EQ(std::vector<std::string>(target.plugin().log.end() - 2, target.plugin().log.end()),
              (std::vector<std::string>{"chunk 7", "program 12"}));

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

TEST(TarselVST3State, TheChunkIsTakenBeforeTheProgram)
{
    Component component(effectEntry());
    Vst3::MemoryStream eight(stream(0, 5, {}));
    EXPECT_EQ(component->setState(&eight), Vst3::kResultOk);
    EXPECT_EQ(component.plugin().log,
              (std::vector<std::string>{"rate 44100", "block 1024", "chunk 0", "program 5"}));
}

TEST(TarselVST3State, ARefusedChunkFailsAndChangesNothing)
{
    for (const PluginListEntry& entry : {effectEntry(), transmitterEntry()})
    {
        Component component(entry);
        FakePlugin& plugin = component.plugin();
        component->setParamNormalized(0, 0.9); // a value the host set on the controller
        plugin.log.clear();
        Vst3::MemoryStream refused(stream(3, 123456789, {FakePlugin::kRefusedChunkMark, 1, 2}));
        EXPECT_EQ(component->setState(&refused), Vst3::kResultFalse) << entry.name;
        refused.rewind();
        EXPECT_EQ(component->setComponentState(&refused), Vst3::kResultFalse) << entry.name;
        EXPECT_TRUE(plugin.log.empty()) << entry.name;
        EXPECT_EQ(plugin.getProgram(), 0) << entry.name;
        EXPECT_EQ(plugin.chunk, (std::vector<uint8_t>{1, 2, 3, 4, 5})) << entry.name;
        EXPECT_DOUBLE_EQ(component->getParamNormalized(0), 0.9) << entry.name;
    }
}

TEST(TarselVST3State, ATakenStateGivesTheControllerThePluginsValues)
{
    Component component(effectEntry());
    Vst3::MemoryStream saved;
    ASSERT_EQ(component->getState(&saved), Vst3::kResultOk);
    // Values the host set on the controller alone give way to the plug-in's once a state is
    // taken, also where the chunk leaves a parameter as it was.
    component->setParamNormalized(0, 0.9);
    component->setParamNormalized(2, 1.0);
    saved.rewind();
    ASSERT_EQ(component->setComponentState(&saved), Vst3::kResultOk);
    EXPECT_DOUBLE_EQ(component->getParamNormalized(0), 0.5);
    EXPECT_DOUBLE_EQ(component->getParamNormalized(2), 0.0);
}

// The Transmitter's entry has no bypass parameter: the adapter's own bypass travels behind the
// chunk.
std::vector<uint8_t> withBypass(std::vector<uint8_t> bytes, uint8_t on)
{
    for (uint8_t byte : {uint8_t('M'), uint8_t('B'), uint8_t('y'), uint8_t('p'), on, uint8_t(0), uint8_t(0), uint8_t(0)})
        bytes.push_back(byte);
    return bytes;
}

// A processing call of no samples, carrying the own bypass when one is given.
void flush(Component& component, const double* bypass = nullptr)
{
    Vst3::ParameterChanges changes;
    if (bypass)
        changes.add(Tarsel_VST3::kBypassId, 0, *bypass);
    Vst3::ProcessData data{};
    data.symbolicSampleSize = Vst3::kSample32;
    data.inputParameterChanges = &changes;
    ASSERT_EQ(component->process(data), Vst3::kResultOk);
}

std::vector<uint8_t> stateOf(Component& component)
{
    Vst3::MemoryStream state;
    EXPECT_EQ(component->getState(&state), Vst3::kResultOk);
    return state.bytes();
}

TEST(TarselVST3State, TheOwnBypassIsKeptBehindTheChunk)
{
    Component source(transmitterEntry());
    EXPECT_EQ(stateOf(source), withBypass(stream(5, 0, {1, 2, 3, 4, 5}), 0));
    const double bypassOn = 1.0;
    flush(source, &bypassOn);
    Vst3::MemoryStream on(stateOf(source));
    EXPECT_EQ(on.bytes(), withBypass(stream(5, 0, {1, 2, 3, 4, 5}), 1));

    // Restored on the controller at once and in processing at the next block, where it
    // suspends the plug-in as the host's switch does; a state saved right after it carries it.
    Component target(transmitterEntry());
    ASSERT_EQ(target->setState(&on), Vst3::kResultOk);
    EXPECT_DOUBLE_EQ(target->getParamNormalized(Tarsel_VST3::kBypassId), 1.0);
    EXPECT_EQ(stateOf(target), on.bytes());
    target.plugin().log.clear();
    flush(target);
    EXPECT_EQ(target.plugin().log, std::vector<std::string>{"suspend"});
    flush(target);
    EXPECT_EQ(target.plugin().log, std::vector<std::string>{"suspend"});
    EXPECT_EQ(stateOf(target), on.bytes());

    // A stream saved before the bypass was kept loads with bypass off; so does one whose tail
    // is not ours, and the stream is left where the chunk ended.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int64_t endsAt;
    };
    const std::vector<uint8_t> old = stream(5, 0, {1, 2, 3, 4, 5});
    std::vector<uint8_t> foreign = old;
    foreign.insert(foreign.end(), {'X', 'B', 'y', 'p', 1, 0, 0, 0});
    std::vector<uint8_t> shortForeign = old;
    shortForeign.insert(shortForeign.end(), {'x', 'y', 'z'});
    const Case cases[] = {{"old stream", old, 13}, {"foreign tail", foreign, 13}, {"short foreign tail", shortForeign, 13}};
    for (const Case& c : cases)
    {
        Vst3::MemoryStream bytes(c.bytes);
        ASSERT_EQ(target->setState(&bytes), Vst3::kResultOk) << c.what;
        int64_t position = -1;
        bytes.tell(&position);
        EXPECT_EQ(position, c.endsAt) << c.what;
        EXPECT_DOUBLE_EQ(target->getParamNormalized(Tarsel_VST3::kBypassId), 0.0) << c.what;
        target.plugin().log.clear();
        flush(target);
        ASSERT_FALSE(target.plugin().log.empty()) << c.what;
        EXPECT_EQ(target.plugin().log.front(), "resume") << c.what;
        EXPECT_EQ(stateOf(target), withBypass(old, 0)) << c.what;
        on.rewind();
        ASSERT_EQ(target->setState(&on), Vst3::kResultOk);
        flush(target);
    }

    // A tail cut short is a damaged stream: refused, the restored bypass stays.
    for (size_t keep : {size_t(1), size_t(4), size_t(7)})
    {
        std::vector<uint8_t> cut = on.bytes();
        cut.resize(cut.size() - 8 + keep);
        Vst3::MemoryStream bytes(cut);
        EXPECT_EQ(target->setState(&bytes), Vst3::kResultFalse) << keep;
        EXPECT_DOUBLE_EQ(target->getParamNormalized(Tarsel_VST3::kBypassId), 1.0) << keep;
    }

    // A plug-in with a bypass parameter of its own writes no tail.
    Component effect(effectEntry());
    Vst3::MemoryStream plain;
    ASSERT_EQ(effect->getState(&plain), Vst3::kResultOk);
    EXPECT_EQ(plain.bytes(), stream(5, 0, {1, 2, 3, 4, 5}));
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
