#pragma once
// Scope data providers: sample streams folded into a fixed number of display points (minimum and
// maximum per point) for up to ten layers. The audio thread pushes blocks; the user-interface
// thread copies the points under the provider's lock and draws them through a scope renderer.
// The audio thread only tries the lock: a point closed while the drawing side copies waits for
// the next one.
//
// The plug-ins construct and feed providers while the renderers read them, so this piece depends
// on nothing above the core utilities and the vector primitives.

#include "CORE/CoreMutex.h"

#include <atomic>
#include <cstdint>

struct ScopePoint
{
    float minimum = 0.0f;
    float maximum = 0.0f;
};

enum ScopeLayerInputKind : int32_t
{
    kScopeInputMono = 1,   // one buffer
    kScopeInputStereo = 2, // two buffers
};

// One layer's input for one pushSamples call; records and buffers stay the caller's.
struct ScopeLayerInput
{
    int32_t kind = 0;          // ScopeLayerInputKind; any other value draws a line at 0
    int32_t channelChoice = 0; // stereo: 1 first buffer, 2 second, anything else both
    const float* first = nullptr;
    const float* second = nullptr;
};

namespace Vesk
{

class IScopeDataProvider
{
public:
    virtual int32_t getNumLayers() const = 0;
    virtual bool tryLock() = 0;
    virtual void unlock() = 0;
    virtual void lock() = 0;
    virtual void setNumPoints(int32_t points) = 0;
    // Copies min(points, count) points of the layer into out; the caller holds the lock.
    virtual bool copyLayer(int32_t layer, ScopePoint* out, int32_t count) = 0;
    virtual ~IScopeDataProvider() = default;
    virtual void reset() = 0;
    virtual void setLengthMs(float ms) = 0;
    virtual void setSampleRate(float rate) = 0;
    virtual void setNumLayers(int32_t layers) = 0;
    // One pointer per layer, in layer order. called on the audio thread; no allocation
    virtual void pushSamples(ScopeLayerInput** inputs, int32_t count) = 0;
    // Closes the point under way of every layer, never waiting for the lock.
    // called on the audio thread; no allocation
    virtual void storePoint() = 0;
};

class CMultiLayerScopeDataProvider : public IScopeDataProvider
{
public:
    static constexpr int32_t kMaxLayers = 10;
    // Points closed while the lock was taken, placed at the next store; beyond these the last
    // one takes in the others.
    static constexpr int32_t kMaxOwedPoints = 8;

    CMultiLayerScopeDataProvider();
    ~CMultiLayerScopeDataProvider() override;
    CMultiLayerScopeDataProvider(const CMultiLayerScopeDataProvider&) = delete;
    CMultiLayerScopeDataProvider& operator=(const CMultiLayerScopeDataProvider&) = delete;

    int32_t getNumLayers() const override { return layers.load(std::memory_order_relaxed); }
    bool tryLock() override { return CoreMutexTryLock(&mutex); }
    void unlock() override { CoreMutexUnlock(&mutex); }
    void lock() override { CoreMutexLock(&mutex); }
    // Both resizings empty every ring and restart at the left edge; they take the lock.
    void setNumPoints(int32_t count) override;
    void setNumLayers(int32_t count) override;
    // Oldest point first. Always true.
    bool copyLayer(int32_t layer, ScopePoint* out, int32_t count) override;
    // Restarts the write position and the point under way; the rings keep their contents. Any
    // thread: the audio side drops its point under way at its next push.
    void reset() override;
    void setLengthMs(float ms) override;
    void setSampleRate(float rate) override;
    // called on the audio thread; no allocation
    void pushSamples(ScopeLayerInput** inputs, int32_t count) override;
    // called on the audio thread; no allocation
    void storePoint() override;

    int32_t getNumPoints() const { return points.load(std::memory_order_relaxed); }
    float getSamplesPerPoint() const { return samplesPerPoint.load(std::memory_order_relaxed); }
    float getLengthMs() const { return lengthMs.load(std::memory_order_relaxed); }
    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }

protected:
    struct LayerRecord
    {
        ScopePoint* ring = nullptr; // points + 1, owned
        float runningMin = 0.0f;    // audio thread only
        float runningMax = 0.0f;
    };

    // Folds samples [offset, offset + chunk) of every layer into its running pair (replacing it
    // when no sample of the point is in yet). A mono layer may be stored upside down.
    void foldChunk(ScopeLayerInput** inputs, int32_t offset, int32_t chunk, bool invertMono);
    // Takes a pending restart request on the audio side (point under way, running pairs and
    // owed points).
    void takeRestartRequest();
    // Where a closed point goes: at the write position, which moves on. Under the lock.
    virtual void placePoint(const ScopePoint* pairs);
    // Owed points dropped: a restart begins a new picture. Audio thread only.
    void dropOwedPoints() { owedCount = 0; }
    // Zeroes every ring under the lock and asks the audio side to drop its running pairs.
    void clearRings();
    void rebuildRings();
    // Every layer's pair into its ring at position (the caller holds the lock).
    void writePairsAt(int32_t position, const ScopePoint* pairs);
    void recomputeSamplesPerPoint();

    CoreMutex mutex = nullptr;
    std::atomic<float> lengthMs{200.0f};
    std::atomic<float> sampleRate{44100.0f};
    std::atomic<float> samplesPerPoint{44.1f};
    int32_t partialCount = 0;         // audio thread only
    std::atomic<int32_t> points{200}; // changed under the lock
    std::atomic<int32_t> layers{0};
    std::atomic<int32_t> writePosition{0}; // stored under the lock, reset from either side
    std::atomic<bool> restartPending{false};
    LayerRecord records[kMaxLayers];
    ScopePoint owedPoints[kMaxOwedPoints][kMaxLayers] = {}; // audio thread only
    int32_t owedCount = 0;
};

// A provider that always has exactly one layer.
class CSingleMonoLayerDataProvider : public CMultiLayerScopeDataProvider
{
public:
    void setNumLayers(int32_t) override { CMultiLayerScopeDataProvider::setNumLayers(1); }
};

} // namespace Vesk
