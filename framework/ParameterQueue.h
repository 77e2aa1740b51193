#pragma once
// Host parameter changes at sample positions inside an audio block. A plug-in queues them, and
// its adapter's process loop cuts the block into sub-blocks so that each change is applied when
// rendering reaches its position. A process-wide quantise grid can move every change to the
// next line of a tempo grid; nothing in the module switches it on.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarsel
{

class ParameterProperty;

struct QueuedParameterChange
{
    int32_t sampleOffset; // from the current sub-block's first sample; negative once applied
    float value;          // plain
    float normalizedValue;
    ParameterProperty* parameter; // null once applied
};

// The quantise grid index: -1 off, 0 thirty-second, 1 sixteenth, 2 eighth, 3 whole notes.
int32_t getParameterQuantizeGrid();
void setParameterQuantizeGrid(int32_t grid);
// The note division samplesToNextGridLine takes for a grid index (5, 4, 3 or 0).
int32_t gridDivision(int32_t grid);

// Samples from ppqPosition to the next quarter note (a whole beat when exactly on one), with the
// tempo taken as at least 10 BPM.
int32_t samplesToNextBeat(double tempo, double ppqPosition, double sampleRate);
// Samples from samplePosition to the next line of the grid of the division (0 whole, 1 half,
// 2 quarter, 3 eighth, 4 sixteenth, 5 thirty-second; others quarter); 0 on a line.
int32_t samplesToNextGridLine(double samplePosition, double tempo, double sampleRate, int32_t division);

class ParameterQueue
{
public:
    // Asked before the framework sets a due change itself; true when the plug-in applied it.
    using ApplyHook = bool (*)(void* context, int32_t index, float normalized, ParameterProperty* parameter);

    // Room for this many parameters is reserved up front, so queueing on the audio thread
    // does not allocate.
    static constexpr size_t kReservedEntries = 128;

    ParameterQueue();

    // Makes room for changes of count parameters; call outside processing.
    void reserve(size_t count);

    // At most one entry per parameter: a later change of the same parameter replaces the
    // earlier one in place. The plain value is mapped from normalized by the parameter's curve,
    // unclamped. Returns true while the grid is on (the change waits for it).
    // called on the audio thread; no allocation within the reserved room
    bool queue(ParameterProperty* parameter, float normalized, int32_t sampleOffset);

    // Once per host block: with the grid off every change moves into the block (at the latest
    // its last sample); with it on, every change moves to gridOffset.
    // called on the audio thread; no allocation
    void beginBlock(int32_t numSamples, bool gridOn, int32_t gridOffset);

    // At the start of every sub-block: shortens *subBlockLength to the first change inside it
    // (never below 1), applies the changes that are due, each as the host's own change of its
    // parameter (HostChangeScope), and moves every offset on by the final length.
    // called on the audio thread; no allocation
    void applyDue(int32_t* subBlockLength, ApplyHook hook, void* context);

    // called on the audio thread; no allocation (the capacity stays)
    void clear() { entries_.clear(); }
    // Drops applied entries, keeping the order of the rest.
    void removeApplied();
    void removeAt(size_t position);

    const std::vector<QueuedParameterChange>& entries() const { return entries_; }

private:
    std::vector<QueuedParameterChange> entries_;
};

} // namespace Tarsel
