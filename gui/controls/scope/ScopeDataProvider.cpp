/*
 * Reduces sample blocks to per-point minimum and maximum pairs for each layer and keeps them in
 * one ring per layer. On the audio thread pushSamples cuts each block into chunks that end where a
 * point closes, foldChunk widens every layer's running pair, and storePoint hands the finished
 * pairs to placePoint under the mutex. storePoint only tries the mutex: while the drawing side
 * holds it, points queue in owedPoints and are placed ahead of the next one. reset and clearRings
 * only raise restartPending, which takeRestartRequest consumes at the next push.
 */
#include "gui/controls/scope/ScopeDataProvider.h"

#include "platform/ipp/VectorKernels.h"

#include <algorithm>
#include <cstring>

namespace Vesk
{

namespace
{

struct MinMax
{
    float minimum;
    float maximum;
};

// One pass over the samples in the vector unit (count >= 1).
MinMax rangeOf(const float* samples, int32_t count)
{
    // samples[0] seeds both ends, so count must be at least 1; with count 1 widenRange gets zero
    // samples.
    MinMax range{samples[0], samples[0]};
    widenRange(samples + 1, count - 1, &range.minimum, &range.maximum);
    return range;
}

// The pair a layer contributes for samples [offset, offset + count).
MinMax layerRange(const ScopeLayerInput* input, int32_t offset, int32_t count, bool invertMono)
{
    // A missing input or empty chunk gives {0, 0}, a flat line.
    if (!input || count <= 0)
        return {0.0f, 0.0f};
    if (input->kind == kScopeInputMono && input->first)
    {
        const MinMax range = rangeOf(input->first + offset, count);
        // Example: [-0.2, 0.5] upside down is [-0.5, 0.2]; the ends swap so minimum stays below
        // maximum.
        return invertMono ? MinMax{-range.maximum, -range.minimum} : range;
    }
    if (input->kind == kScopeInputStereo && input->first && input->second)
    {
        if (input->channelChoice == 1)
            return rangeOf(input->first + offset, count);
        if (input->channelChoice == 2)
            return rangeOf(input->second + offset, count);
        // Both channels: the union of their ranges.
        MinMax range = rangeOf(input->first + offset, count);
        widenRange(input->second + offset, count, &range.minimum, &range.maximum);
        return range;
    }
    return {0.0f, 0.0f};
}

} // namespace

CMultiLayerScopeDataProvider::CMultiLayerScopeDataProvider()
{
    CoreMutexCreate(&mutex);
}

CMultiLayerScopeDataProvider::~CMultiLayerScopeDataProvider()
{
    // Layers never built hold null, which delete[] accepts.
    for (LayerRecord& record : records)
        delete[] record.ring;
    CoreMutexDestroy(&mutex);
}

void CMultiLayerScopeDataProvider::recomputeSamplesPerPoint()
{
    // In double precision, so that whole numbers of samples per point come out whole.
    const double perPoint =
        double(lengthMs.load()) * double(sampleRate.load()) * 0.001 / double(points.load());
    // Example: 200 ms at 44100 Hz over 200 points gives 44.1; 10 ms over 1000 points would give
    // 0.441 and is raised to 1 sample per point.
    samplesPerPoint.store(std::max(1.0f, float(perPoint)));
}

void CMultiLayerScopeDataProvider::setLengthMs(float ms)
{
    lengthMs.store(ms);
    // Not under the lock: the audio thread reads samplesPerPoint per chunk, so a change applies
    // from its next chunk.
    recomputeSamplesPerPoint();
}

void CMultiLayerScopeDataProvider::setSampleRate(float rate)
{
    sampleRate.store(rate);
    recomputeSamplesPerPoint();
}

void CMultiLayerScopeDataProvider::setNumPoints(int32_t count)
{
    lock();
    points.store(std::max<int32_t>(1, count));
    recomputeSamplesPerPoint();
    // Rebuilding frees and allocates under the lock; storePoint's tryLock fails meanwhile, so no
    // point is written into a freed ring.
    rebuildRings();
    unlock();
}

void CMultiLayerScopeDataProvider::setNumLayers(int32_t count)
{
    lock();
    // Example: 12 becomes 10 and -1 becomes 0.
    layers.store(std::clamp<int32_t>(count, 0, kMaxLayers));
    rebuildRings();
    unlock();
}

void CMultiLayerScopeDataProvider::rebuildRings()
{
    for (LayerRecord& record : records)
    {
        delete[] record.ring;
        record.ring = nullptr;
    }
    writePosition.store(0);
    const int32_t used = layers.load();
    for (int32_t i = 0; i < used; ++i)
        records[i].ring = new ScopePoint[size_t(points.load()) + 1]();
}

bool CMultiLayerScopeDataProvider::copyLayer(int32_t layer, ScopePoint* out, int32_t count)
{
    const int32_t total = points.load();
    const int32_t n = std::min(total, count);
    if (n <= 0 || layer < 0 || layer >= layers.load() || !records[layer].ring || !out)
        return true;
    const ScopePoint* ring = records[layer].ring;
    // The slot written next holds the oldest point, so the copy starts there and wraps. Example: 4
    // points with write position 1 give slots 1, 2, 3, 0; a smaller count takes only the oldest
    // points.
    int32_t position = writePosition.load() % total;
    for (int32_t i = 0; i < n; ++i)
    {
        out[i] = ring[position];
        if (++position >= total)
            position = 0;
    }
    return true;
}

void CMultiLayerScopeDataProvider::reset()
{
    // Only atomics are touched, so any thread may call it; the audio-only state is cleared by
    // takeRestartRequest.
    writePosition.store(0);
    restartPending.store(true);
}

void CMultiLayerScopeDataProvider::takeRestartRequest()
{
    // exchange clears the flag as it reads it, so each request is taken once.
    if (!restartPending.exchange(false))
        return;
    partialCount = 0;
    dropOwedPoints();
    for (LayerRecord& record : records)
        record.runningMin = record.runningMax = 0.0f;
}

void CMultiLayerScopeDataProvider::clearRings()
{
    lock();
    const int32_t used = layers.load();
    for (int32_t i = 0; i < used; ++i)
    {
        if (records[i].ring)
            std::memset(static_cast<void*>(records[i].ring), 0, sizeof(ScopePoint) * size_t(points.load()));
    }
    unlock();
    // The running pairs belong to the audio side and are dropped at its next push.
    restartPending.store(true);
}

void CMultiLayerScopeDataProvider::foldChunk(ScopeLayerInput** inputs, int32_t offset, int32_t chunk,
                                             bool invertMono)
{
    const int32_t used = layers.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < used; ++i)
    {
        const MinMax range = layerRange(inputs ? inputs[i] : nullptr, offset, chunk, invertMono);
        LayerRecord& record = records[i];
        // partialCount 0 means this chunk opens the point, so the old pair is replaced rather than
        // widened.
        if (partialCount == 0)
        {
            record.runningMin = range.minimum;
            record.runningMax = range.maximum;
        }
        else
        {
            record.runningMin = std::min(record.runningMin, range.minimum);
            record.runningMax = std::max(record.runningMax, range.maximum);
        }
    }
}

void CMultiLayerScopeDataProvider::pushSamples(ScopeLayerInput** inputs, int32_t count)
{
    takeRestartRequest();
    int32_t offset = 0;
    int32_t remaining = count;
    while (remaining > 0)
    {
        const float perPoint = samplesPerPoint.load(std::memory_order_relaxed);
        // The samples still needed to close the point, truncated and kept between 1 and what is
        // left. Example: at 44.1 per point a chunk of 44 leaves the point open (44 < 44.1), the
        // next chunk is raised from 0 to 1, and the point closes after 45 samples.
        const int32_t chunk = std::clamp<int32_t>(int32_t(perPoint - float(partialCount)), 1, remaining);
        foldChunk(inputs, offset, chunk, false);
        partialCount += chunk;
        if (!(float(partialCount) < perPoint))
        {
            partialCount = 0;
            storePoint();
        }
        offset += chunk;
        remaining -= chunk;
    }
}

void CMultiLayerScopeDataProvider::writePairsAt(int32_t position, const ScopePoint* pairs)
{
    const int32_t used = layers.load();
    for (int32_t i = 0; i < used; ++i)
    {
        // Layers without a ring are skipped.
        if (records[i].ring)
            records[i].ring[position] = pairs[i];
    }
}

void CMultiLayerScopeDataProvider::placePoint(const ScopePoint* pairs)
{
    const int32_t total = points.load();
    int32_t position = writePosition.load();
    // A write position at or past the end starts again at slot 0.
    if (position >= total)
        position = 0;
    writePairsAt(position, pairs);
    if (++position >= total)
        position = 0;
    writePosition.store(position);
}

void CMultiLayerScopeDataProvider::storePoint()
{
    ScopePoint running[kMaxLayers];
    // All ten records are copied before the lock is tried, so an owed point keeps the values of
    // the moment it closed.
    for (int32_t i = 0; i < kMaxLayers; ++i)
        running[i] = {records[i].runningMin, records[i].runningMax};
    if (!tryLock())
    {
        // The drawing side copies: the point waits rather than the audio thread.
        if (owedCount < kMaxOwedPoints)
        {
            std::copy(running, running + kMaxLayers, owedPoints[owedCount++]);
            return;
        }
        // Queue full: the newest owed point widens to cover this one, so no extreme is lost,
        // though a point of time is.
        ScopePoint* last = owedPoints[kMaxOwedPoints - 1];
        for (int32_t i = 0; i < kMaxLayers; ++i)
            last[i] = {std::min(last[i].minimum, running[i].minimum), std::max(last[i].maximum, running[i].maximum)};
        return;
    }
    // Owed points go first, in order, so the ring keeps time order.
    for (int32_t k = 0; k < owedCount; ++k)
        placePoint(owedPoints[k]);
    owedCount = 0;
    placePoint(running);
    unlock();
}

} // namespace Vesk
