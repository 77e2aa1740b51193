#pragma once
// Saves and sets the processor's floating-point control word around audio processing, so that
// the effect always runs with the same exception masks and rounding whatever the host set.

#include <cstdint>

class CFloatControlGuard
{
public:
    // All exceptions masked, round to nearest, flush-to-zero and denormals-are-zero: filters and
    // envelopes that decay in silence, or a host's subnormal input, would otherwise cost many
    // times the work of signal.
    static constexpr uint32_t kProcessControlWord = 0x9FC0;
    static constexpr int kMaxDepth = 8;

    // Keeps the current control bits and loads word when they differ from it. Pushes beyond
    // kMaxDepth are ignored (and so are their pops).
    // called on the audio thread; no allocation
    void push(uint32_t word);
    // Restores the control bits kept by the matching push; nothing when the stack is empty.
    // called on the audio thread; no allocation
    void pop();

    int depth() const { return count; }

    // The control bits (exception masks, rounding, flush-to-zero, denormals-are-zero) of the
    // calling thread.
    static uint32_t readControlBits();
    static void loadControlWord(uint32_t word);

private:
    uint32_t saved[kMaxDepth] = {};
    int count = 0;
    int overflow = 0;
};

// Pushes on construction and pops on destruction.
class CFloatControlScope
{
public:
    explicit CFloatControlScope(uint32_t word = CFloatControlGuard::kProcessControlWord) { guard.push(word); }
    ~CFloatControlScope() { guard.pop(); }
    CFloatControlScope(const CFloatControlScope&) = delete;
    CFloatControlScope& operator=(const CFloatControlScope&) = delete;

private:
    CFloatControlGuard guard;
};
