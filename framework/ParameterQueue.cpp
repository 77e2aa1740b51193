/*
 * Holds at most one pending host change per parameter and applies each when rendering reaches its
 * sample offset. beginBlock runs once per host block, then applyDue at each sub-block start;
 * removeApplied drops the entries applyDue marked with a null parameter. A process-wide atomic
 * holds the quantise grid index, and free functions measure samples to the next beat or grid line.
 */
#include "framework/ParameterQueue.h"

#include "framework/HostChangeScope.h"
#include "framework/ParameterProperty.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Tarsel
{
namespace
{
std::atomic<int32_t> gQuantizeGrid{-1};
} // namespace

int32_t getParameterQuantizeGrid()
{
    return gQuantizeGrid.load(std::memory_order_relaxed);
}

void setParameterQuantizeGrid(int32_t grid)
{
    gQuantizeGrid.store(grid, std::memory_order_relaxed);
}

int32_t gridDivision(int32_t grid)
{
    static constexpr int32_t kDivisions[] = {5, 4, 3, 0};
    // Indices 0 to 3 give divisions 5, 4, 3 and 0; any other index gives 2, a quarter.
    return grid >= 0 && grid < 4 ? kDivisions[grid] : 2;
}

int32_t samplesToNextBeat(double tempo, double ppqPosition, double sampleRate)
{
    const int64_t samplesPerBeat = int64_t(60.0 / std::max(10.0, tempo) * sampleRate);
    if (samplesPerBeat <= 0)
        return 0; // no sample rate yet: no beat to wait for
    const int64_t position = int64_t(ppqPosition * double(samplesPerBeat));
    // At 120 BPM and 48000 Hz a beat is 24000 samples; ppq 2.25 lands at 54000, 6000 past a beat,
    // giving 18000; on a beat the remainder is 0 and a whole beat results.
    const int64_t result = samplesPerBeat - position % samplesPerBeat;
    return result < 0 ? 0 : int32_t(std::min<int64_t>(result, INT32_MAX));
}

int32_t samplesToNextGridLine(double samplePosition, double tempo, double sampleRate, int32_t division)
{
    static constexpr double kFactors[] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.125};
    const double factor = division >= 0 && division < 6 ? kFactors[division] : 1.0;
    // d is a grid line's length in samples: 120 BPM, 48000 Hz and division 3 give 12000.
    const double d = 60.0 / tempo * sampleRate * factor;
    if (!(d > 0.0) || !std::isfinite(d))
        return 0;
    const double x = samplePosition / d;
    // Before the song start the distance is measured to the next line all the same.
    const double f = x - std::floor(x);
    const int32_t e = int32_t(std::min((1.0 - f) * d, double(INT32_MAX)));
    // Position 30000 is 2.5 lines in, giving 6000; on a line f is 0, e equals d and 0 results.
    return double(e) == d ? 0 : e;
}

ParameterQueue::ParameterQueue()
{
    entries_.reserve(kReservedEntries);
}

void ParameterQueue::reserve(size_t count)
{
    entries_.reserve(count);
}

bool ParameterQueue::queue(ParameterProperty* parameter, float normalized, int32_t sampleOffset)
{
    if (parameter)
    {
        const float value = float(parameter->fromNormalized(normalized));
        auto it =
            std::find_if(entries_.rbegin(), entries_.rend(),
                         [parameter](const QueuedParameterChange& e) { return e.parameter == parameter; });
        // An existing entry is updated in place, keeping its place in the order of application.
        if (it != entries_.rend())
        {
            it->sampleOffset = sampleOffset;
            it->value = value;
            it->normalizedValue = normalized;
        }
        else
        {
            entries_.push_back({sampleOffset, value, normalized, parameter});
        }
    }
    return getParameterQuantizeGrid() != -1;
}

void ParameterQueue::beginBlock(int32_t numSamples, bool gridOn, int32_t gridOffset)
{
    // Grid off, an offset past the block moves to its last sample (700 in 512 samples gives 511);
    // grid on, every entry moves to gridOffset, negative taken as 0.
    for (QueuedParameterChange& entry : entries_)
        entry.sampleOffset = gridOn ? std::max(gridOffset, 0) : std::min(entry.sampleOffset, numSamples - 1);
}

void ParameterQueue::applyDue(int32_t* subBlockLength, ApplyHook hook, void* context)
{
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    {
        if (it->parameter && it->sampleOffset >= 0 && it->sampleOffset < *subBlockLength)
            *subBlockLength = it->sampleOffset;
    }
    // A change at offset 0 makes the length 0; raising it to 1 lets rendering advance instead of
    // stalling.
    if (*subBlockLength <= 0)
        *subBlockLength = 1;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    {
        if (!it->parameter || it->sampleOffset > 0)
            continue;
        {
            // The host's own change: it moves this parameter alone, and is not told back.
            HostChangeScope hostsValue(it->parameter);
            // Offsets at or below 0 are due; a hook returning true has applied the change, and
            // setValue is skipped.
            if (!hook || !hook(context, it->parameter->getIndex(), it->normalizedValue, it->parameter))
                it->parameter->setValue(it->value);
        }
        // The entry stays, marked applied, until removeApplied; its offset goes negative below.
        it->parameter = nullptr;
    }
    for (QueuedParameterChange& entry : entries_)
        entry.sampleOffset -= *subBlockLength;
}

void ParameterQueue::removeApplied()
{
    std::erase_if(entries_, [](const QueuedParameterChange& e) { return e.parameter == nullptr; });
}

void ParameterQueue::removeAt(size_t position)
{
    if (position < entries_.size())
        entries_.erase(entries_.begin() + std::ptrdiff_t(position));
}

} // namespace Tarsel
