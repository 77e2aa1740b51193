/*
 * Keeps the base provider's rings and locking but changes where points close and where writing
 * starts. pushSamples ends a chunk at the pending sync point, lets restartAtSyncPoint send the
 * write position back to slot 0 when synced, and closes a point whenever the absolute sample count
 * crosses a multiple of samplesPerPoint. placePoint can hold the write position at the end, and
 * copyLayer then reads from slot 0.
 */
#include "gui/controls/scope/SyncFlowScopeProvider.h"

#include <algorithm>
#include <cmath>

CMultiLayerScopeDataProvider_SyncFlow::CMultiLayerScopeDataProvider_SyncFlow()
{
    partialCount = 0;
    writePosition.store(0);
}

void CMultiLayerScopeDataProvider_SyncFlow::setSynced(bool on)
{
    reset();
    synced.store(on);
    clear();
}

void CMultiLayerScopeDataProvider_SyncFlow::setSyncDivider(int32_t n)
{
    reset();
    syncDivider.store(std::max<int32_t>(0, n));
    clear();
}

void CMultiLayerScopeDataProvider_SyncFlow::clear()
{
    clearRings();
}

bool CMultiLayerScopeDataProvider_SyncFlow::copyLayer(int32_t layer, ScopePoint* out, int32_t count)
{
    if (!synced.load())
        return CMultiLayerScopeDataProvider::copyLayer(layer, out, count);
    const int32_t n = std::min(points.load(), count);
    if (n <= 0 || layer < 0 || layer >= layers.load() || !records[layer].ring || !out)
        return true;
    // Synced pictures start at slot 0, so a straight copy puts the last restart at the left edge.
    std::copy(records[layer].ring, records[layer].ring + n, out);
    return true;
}

void CMultiLayerScopeDataProvider_SyncFlow::restartAtSyncPoint()
{
    if (!synced.load(std::memory_order_relaxed))
        return;
    const int32_t divider = syncDivider.load(std::memory_order_relaxed);
    if (divider == 0)
    {
        // Only a full ring restarts; earlier sync points are ignored.
        if (writePosition.load() >= points.load())
        {
            writePosition.store(0);
            partialCount = 0;
            dropOwedPoints();
        }
        return;
    }
    // Example: divider 2 ignores the first sync point (counter 1), restarts at the second, then
    // counts again from 0.
    if (++syncCounter >= divider)
    {
        writePosition.store(0);
        syncCounter = 0;
        partialCount = 0;
        // lastPointIndex is not reset, so the point grid stays on the absolute count.
        dropOwedPoints();
    }
}

void CMultiLayerScopeDataProvider_SyncFlow::pushSamples(ScopeLayerInput** inputs, int32_t count)
{
    takeRestartRequest();
    int32_t offset = 0;
    int32_t remaining = count;
    while (remaining > 0)
    {
        const float perPoint = samplesPerPoint.load(std::memory_order_relaxed);
        int32_t chunk = std::clamp<int32_t>(int32_t(perPoint - float(partialCount)), 1, remaining);
        // A sync point inside the chunk shortens it to end there; an offset of 0 gives an empty
        // chunk, so the restart comes before any sample is folded.
        if (triggerOffset >= 0 && triggerOffset < chunk)
            chunk = triggerOffset;
        if (chunk > 0)
            foldChunk(inputs, offset, chunk, true);

        if (triggerOffset == chunk)
        {
            restartAtSyncPoint();
            triggerOffset = -1;
        }
        else if (triggerOffset >= 0)
        {
            triggerOffset -= chunk;
        }

        // Point boundaries sit at whole multiples of the samples per point in the running count.
        totalSamples += uint64_t(chunk);
        // Example with 44.1 per point: the first point closes at sample 45 (floor 1.02) and the
        // next at 89 (floor 2.02), so points average 44.1 samples.
        const auto pointIndex = uint64_t(std::floor(double(totalSamples) / double(perPoint)));
        if (pointIndex == lastPointIndex)
        {
            partialCount += chunk;
        }
        else
        {
            lastPointIndex = pointIndex;
            partialCount = 0;
            storePoint();
        }
        offset += chunk;
        remaining -= chunk;
    }
}

// Example: a sync point 100 samples away is 40 away after 60 skipped samples and dropped after
// 100.
void CMultiLayerScopeDataProvider_SyncFlow::skipSamples(int32_t count)
{
    // As pushSamples counts: a sync point at the end of the samples still belongs to them, and
    // no samples pass none.
    if (count > 0 && triggerOffset >= 0)
        triggerOffset = triggerOffset <= count ? -1 : triggerOffset - count;
}

void CMultiLayerScopeDataProvider_SyncFlow::placePoint(const ScopePoint* pairs)
{
    const int32_t total = points.load();
    int32_t position = writePosition.load();
    if (position < total)
        writePairsAt(position, pairs);
    // Synced with divider 0 holds the full picture (past the end) until a sync point restarts it.
    const bool holdWhenFull = synced.load() && syncDivider.load() == 0;
    position = std::min(position + 1, total);
    // Example with 200 points: writing slot 199 moves the position to 200; flowing wraps it to 0,
    // while held keeps it at 200 and drops points until a restart.
    if (position >= total && !holdWhenFull)
        position = 0;
    writePosition.store(position);
}
