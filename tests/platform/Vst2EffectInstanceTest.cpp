/*
 * Drives a Vst2::EffectInstance subclass through the C entry points on its Effect record, the way
 * a host would. RecordingEffect logs into a caller-owned Calls struct, which outlives the
 * instance, so tests can still read it after effClose has destroyed the object. Its throwing flag
 * makes every override throw. The tests check the record's fixed fields, that each entry reaches
 * the matching override, and that exceptions stop at the entry, which then answers 0 or leaves
 * silent outputs. They also check that Vst2::copyText stays inside its buffer.
 */
#include "platform/vst2/Vst2EffectInstance.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{

struct Calls
{
    int dispatched = 0;
    int lastOpcode = -1;
    // lastIndex starts at 0, so the throwing test can tell that setParameter never stored its
    // index.
    int32_t lastIndex = 0;
    float lastValue = 0;
    int processed = 0;
    bool destroyed = false;
    bool throwing = false;
};

class RecordingEffect : public Vst2::EffectInstance
{
public:
    RecordingEffect(Vst2::HostCallback host, Calls& calls) : EffectInstance(host), calls(calls) {}
    // The instance is created with new and never deleted by a test; this flag shows that effClose
    // deleted it.
    ~RecordingEffect() override { calls.destroyed = true; }

protected:
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void*, float) override
    {
        ++calls.dispatched;
        calls.lastOpcode = opcode;
        if (calls.throwing)
            throw std::runtime_error("request failed");
        // Returning index + value shows that both arguments arrived; 3 and 4 give 7.
        return index + value;
    }
    void setParameter(int32_t index, float normalized) override
    {
        if (calls.throwing)
            throw std::runtime_error("set failed");
        calls.lastIndex = index;
        calls.lastValue = normalized;
    }
    float getParameter(int32_t index) override
    {
        if (calls.throwing)
            throw std::bad_alloc();
        // Index 3 gives 0.3.
        return float(index) / 10.0f;
    }
    void processReplacing(float**, float** outputs, int32_t sampleFrames) override
    {
        ++calls.processed;
        for (int32_t i = 0; i < sampleFrames; ++i)
            outputs[0][i] = 0.5f; // half written, then fails
        if (calls.throwing)
            throw std::runtime_error("process failed");
    }

private:
    Calls& calls;
};

intptr_t hostAnswering(Vst2::Effect*, int32_t opcode, int32_t index, intptr_t, void*, float)
{
    // Answers 2400 to the version query and echoes the index otherwise.
    return opcode == Vst2::audioMasterVersion ? 2400 : index;
}

TEST(Vst2EffectInstance, TheRecordCarriesMagicTrampolinesAndItsObject)
{
    Calls calls;
    auto* instance = new RecordingEffect(&hostAnswering, calls);
    Vst2::Effect* effect = instance->getEffect();
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_NE(effect->dispatcher, nullptr);
    EXPECT_NE(effect->process, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    EXPECT_EQ(effect->flags & Vst2::effFlagsCanReplacing, Vst2::effFlagsCanReplacing);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->user, nullptr);
    // fromEffect maps the record back to the instance that owns it.
    EXPECT_EQ(Vst2::EffectInstance::fromEffect(effect), instance);
    // callHost forwards to the callback given at construction, here hostAnswering.
    EXPECT_EQ(instance->callHost(Vst2::audioMasterVersion), 2400);

    EXPECT_EQ(effect->dispatcher(effect, Vst2::effGetProgram, 3, 4, nullptr, 0.0f), 7);
    effect->setParameter(effect, 5, 0.25f);
    EXPECT_EQ(calls.lastIndex, 5);
    EXPECT_EQ(calls.lastValue, 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 3), 0.3f);

    // effClose answers 1 and deletes the instance, so neither effect nor instance may be used
    // afterwards.
    EXPECT_EQ(effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(calls.destroyed);
}

TEST(Vst2EffectInstance, NoExceptionLeavesAnEntry)
{
    Calls calls;
    // A null host callback is accepted.
    auto* instance = new RecordingEffect(nullptr, calls);
    Vst2::Effect* effect = instance->getEffect();
    // The outputs array below holds two channels, matching this count.
    effect->numOutputs = 2;
    calls.throwing = true;

    EXPECT_EQ(effect->dispatcher(effect, Vst2::effGetProgram, 3, 4, nullptr, 0.0f), 0);
    effect->setParameter(effect, 5, 0.25f);
    EXPECT_EQ(calls.lastIndex, 0);
    // getParameter throws std::bad_alloc rather than a runtime_error, yet the entry still answers
    // 0.
    EXPECT_EQ(effect->getParameter(effect, 3), 0.0f);

    std::vector<float> left(16, 9.0f), right(16, 9.0f);
    float* outputs[] = {left.data(), right.data()};
    effect->processReplacing(effect, nullptr, outputs, 16);
    // The override ran and wrote 0.5 into the left channel, yet both channels must read 0, the
    // right one replacing its 9 fill.
    EXPECT_EQ(calls.processed, 1);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(left[size_t(i)], 0.0f) << i;
        EXPECT_EQ(right[size_t(i)], 0.0f) << i;
    }

    // A close that throws still frees the instance.
    EXPECT_EQ(effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(calls.destroyed);
}

TEST(Vst2EffectInstance, DoublePrecisionClearsTheOutputs)
{
    Calls calls;
    auto* instance = new RecordingEffect(nullptr, calls);
    Vst2::Effect* effect = instance->getEffect();
    effect->numOutputs = 1;
    std::vector<double> out(8, 3.0);
    double* outputs[] = {out.data()};
    // RecordingEffect overrides no double-precision processing, yet the 3.0 fill must come back as
    // zeros.
    effect->processDoubleReplacing(effect, nullptr, outputs, 8);
    for (double sample : out)
        EXPECT_EQ(sample, 0.0);
    // Closing frees the instance.
    effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
}

TEST(Vst2EffectInstance, ForeignRecordsAreRefused)
{
    EXPECT_EQ(Vst2::EffectInstance::fromEffect(nullptr), nullptr);
    // The record carries the right magic and an object pointer, yet is refused, so the magic alone
    // does not make a record acceptable.
    Vst2::Effect foreign{};
    foreign.magic = Vst2::kEffectMagic;
    foreign.object = &foreign;
    EXPECT_EQ(Vst2::EffectInstance::fromEffect(&foreign), nullptr);
}

TEST(Vst2Text, CopiesAreBoundedTerminatedAndTouchNothingBeyond)
{
    struct Case
    {
        const char* text;
        int32_t capacity;
        const char* expected;
    };
    // A capacity of 8 holds 7 characters and the terminator, so "Crossover" becomes "Crossov" and
    // "1234567" just fits. A capacity of 1 leaves room only for the terminator, and null text
    // gives an empty string.
    const Case cases[] = {
        {"Gain", 8, "Gain"},       {"Crossover", 8, "Crossov"},
        {"1234567", 8, "1234567"}, {"", 8, ""},
        {nullptr, 8, ""},          {"abc", 1, ""},
    };
    for (const Case& c : cases)
    {
        char buffer[16];
        // The 'x' fill makes any byte written past the terminator show.
        std::memset(buffer, 'x', sizeof buffer);
        Vst2::copyText(buffer, c.text, c.capacity);
        EXPECT_STREQ(buffer, c.expected) << (c.text ? c.text : "(null)");
        // The terminator counts as written; for example "Crossov" writes 8 bytes, so bytes 8 to 15
        // must still be 'x'.
        const size_t written = std::strlen(c.expected) + 1;
        for (size_t i = written; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'x') << "byte " << i << " of " << (c.text ? c.text : "(null)");
    }
    char untouched = 'x';
    // A capacity of 0 writes nothing, not even a terminator.
    Vst2::copyText(&untouched, "abc", 0);
    EXPECT_EQ(untouched, 'x');
    Vst2::copyText(nullptr, "abc", 8); // nothing to write into
}

} // namespace
