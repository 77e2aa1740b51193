#pragma once
// The provider of the effect's two band scopes: flowing (the newest point at the right edge) or
// synced (each restart at a sync point draws from the left edge, so that triggers line up), with
// points on an absolute sample grid so that the time axis stays exact over long runs.

#include "gui/controls/scope/ScopeDataProvider.h"

#include <cstdint>

class CMultiLayerScopeDataProvider_SyncFlow : public Vesk::CMultiLayerScopeDataProvider
{
public:
    CMultiLayerScopeDataProvider_SyncFlow();

    // Samples from the start of the next pushed block to the next sync point; negative: none.
    // called on the audio thread; no allocation
    void setTriggerOffset(int32_t samples) { triggerOffset = samples; }
    int32_t getTriggerOffset() const { return triggerOffset; }
    // Both restart the display: reset, the new setting, then every layer cleared.
    void setSynced(bool on);
    // 0 restarts at the first sync point after the ring is full; n > 0 at every n-th one.
    void setSyncDivider(int32_t n);
    bool isSynced() const { return synced.load(std::memory_order_relaxed); }
    int32_t getSyncDivider() const { return syncDivider.load(std::memory_order_relaxed); }
    // Every ring zeroed over its points and the running pairs dropped.
    void clear();

    // Synced: from point 0 (the left edge is the last restart); flowing: oldest first.
    bool copyLayer(int32_t layer, ScopePoint* out, int32_t count) override;
    // Mono layers are stored upside down. called on the audio thread; no allocation
    void pushSamples(ScopeLayerInput** inputs, int32_t count) override;
    // Lets count samples pass without folding them, while no display shows: a sync point among
    // them is dropped, a later one comes count samples nearer.
    // called on the audio thread; no allocation
    void skipSamples(int32_t count);
private:
    // Synced with divider 0 holds the full picture until a sync point restarts it.
    void placePoint(const ScopePoint* pairs) override;
    void restartAtSyncPoint();

    std::atomic<bool> synced{false};
    std::atomic<int32_t> syncDivider{2};
    int32_t syncCounter = 0;     // audio thread only
    uint64_t totalSamples = 0;   // never reset
    uint64_t lastPointIndex = 0; // never reset
    int32_t triggerOffset = -1;  // audio thread only
};
