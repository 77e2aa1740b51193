#pragma once
// A smoothed spectrum on a logarithmic frequency axis. The audio thread only collects samples
// (the mono mix of the block it is fed) and hands each complete block of N samples over; the
// user-interface thread windows, transforms and converts a handed-over block when it draws,
// smooths the display values once per drawing (instant rise, a tenth of the distance per drawing
// down) and paints the curve into a rectangle of a drawing context. Not a view: a display calls
// draw from its own drawing.
//
// Further, for displays of their own: a cached grid with frequency and level labels, a
// third-octave band mode, a spectrogram of column bitmaps and an input through a data stream.

#include "dsp/FFTSetup.h"
#include "framework/EditorRecords.h"
#include "framework/NChannelBuffer.h"
#include "gui/Color.h"
#include "gui/controls/ColumnBitmapRing.h"
#include "gui/controls/DataStream.h"
#include "gui/controls/SpectrumGrid.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Vesk
{

class CBitmap;
class CDrawContext;
class CView;

class CFFTRenderer : public CDataStreamCallback
{
public:
    static constexpr int32_t kDefaultSize = 2048;
    static constexpr int32_t kThirdOctaveBands = kThirdOctaveBandCount;

    CFFTRenderer(int minimumFrequency, int maximumFrequency);
    ~CFFTRenderer() override;
    CFFTRenderer(const CFFTRenderer&) = delete;
    CFFTRenderer& operator=(const CFFTRenderer&) = delete;

    // Collects the mono mix (left alone without right) and hands complete blocks to the drawing
    // side; view, when given, is marked dirty for each. Never waits: a block that the drawing
    // side is analysing at that moment stays and is handed over at the next call.
    // called on the audio thread; no allocation
    void feed(const float* left, const float* right, int32_t count, int32_t unused, CView* view);
    // Analyses a pending block, smooths, and draws the spectrum and the peak-hold curve.
    void draw(CDrawContext* context, const CRectangle& rect);
    // One curve of dB values: 0 dB on the top edge of rect, -range on the bottom edge.
    virtual void drawCurve(CDrawContext* context, const float* values, int32_t count, int32_t n,
                           const CRectangle& rect, bool closed, const CColorRGBA* lineColour,
                           const CColorRGBA* fillColour);
    // The analysis step of draw alone: true when a block was analysed.
    virtual bool preparePending();
    // The stream input's analysis (linear magnitudes into the stream levels).
    void analyseBlock(const float* block, int32_t length) override;

    // Resizes every array to n (a power of two, 16 .. 65536), empties the display and the
    // spectrogram columns. Not while the renderer is fed: the audio side's buffers change.
    void setFFTSize(int32_t n);
    void resetDisplay();
    void resetPeaks();
    void setLineColour(const CColorRGBA& colour) { lineColour_ = colour; }
    void setFillColour(const CColorRGBA& colour) { fillColour_ = colour; }
    void setGridColour(const CColorRGBA& colour) { gridColour_ = colour; }
    void setFrequencyLineColour(const CColorRGBA& colour) { frequencyLineColour_ = colour; }
    void setLabelColour(const CColorRGBA& colour) { labelColour_ = colour; }
    void setSpareColour(const CColorRGBA& colour) { spareColour_ = colour; }
    void setGridFlags(int32_t flags);
    void setBandMode(bool on);
    void setPeakEnabled(bool on) { peakEnabled_ = on; }
    void setRange(float dB) { range_ = dB; }

    // The grid and its labels, cached in a bitmap that is rebuilt when dirty or forced.
    void drawLabels(CDrawContext* context, const CRectangle& rect, bool force);
    // The same grid straight onto the context, without the cache.
    void drawLabelsDirect(CDrawContext* context, const CRectangle& rect);
    // Analyses a pending block into a new spectrogram column, then paints the columns.
    void drawSpectrogram(CDrawContext* context, const CRectangle& rect);
    // columns x height column bitmaps; the spectrogram is on from now on.
    void enableSpectrogram(int32_t columns, int32_t height);
    void clearSpectrogram();
    // The stream analysis of a block, and a spectrogram column from the result when asked.
    void analyseStreamBlock(const float* block, bool column);
    // Samples per stream block (at most N); sizes the stream's work buffer.
    void setStreamBlockLength(int32_t length);

    int32_t getSize() const { return size_; }
    float getRange() const { return range_; }
    float getMinimumFrequency() const { return minimumFrequency_; }
    float getMaximumFrequency() const { return maximumFrequency_; }
    bool hasNewData() const { return newData_.load(std::memory_order_relaxed); }
    bool isPending() const { return pending_.load(std::memory_order_acquire); }
    bool isSpectrogramOn() const { return spectrogramOn_; }
    const float* getLevels() const { return levels_.data(); }
    const float* getDisplayValues() const { return display_.data(); }
    const float* getPeakValues() const { return peaks_.data(); }
    const float* getStreamLevels() const { return streamLevels_.data(); }
    int32_t getPeakCount() const { return peakCount_; }
    ColumnBitmapRing& getSpectrogramColumns() { return columns_; }
    // The pending buffer's lock, which the drawing side only tries.
    Tarsel::CNChannelBuffer& getPendingBuffer() { return pendingBuffer_; }

protected:
    // Collect buffer into the pending buffer, when its lock is free at once.
    bool handOver(CView* view);
    void releaseFFT();
    void makeFFT(int32_t order);
    void holdPeaks();
    // Under the column ring's lock (the spectrogram's mutex): the newest column from the power
    // spectrum.
    void drawSpectrogramColumn();
    // Every column transparent.
    void clearColumns();
    // The grid's look from the renderer's settings.
    SpectrumGridStyle gridStyle() const;
    // Level in dB of the power spectrum at frequency f, interpolated between two bins.
    float levelAt(float f) const;

    float sampleRate_ = 44100.0f;
    CColorRGBA lineColour_;
    CColorRGBA fillColour_;
    CColorRGBA spareColour_;
    CColorRGBA gridColour_;
    CColorRGBA frequencyLineColour_;
    CColorRGBA labelColour_;
    int32_t peakCount_ = 0;
    std::vector<float> display_;
    std::vector<float> levels_;
    std::vector<float> window_;
    int32_t size_ = kDefaultSize;
    std::atomic<bool> newData_{false};
    int32_t startDelay_ = -1;
    bool peakEnabled_ = true;
    std::vector<float> peaks_;
    std::vector<uint8_t> holdCounters_;
    float range_ = 90.0f;
    bool bandMode_ = false;
    FFTSetup fft_;
    Tarsel::CNChannelBuffer complex_;
    Tarsel::CNChannelBuffer power_;
    Tarsel::CNChannelBuffer collect_;
    Tarsel::CNChannelBuffer pendingBuffer_;
    int32_t fill_ = 0;   // audio thread
    int32_t hop_ = kDefaultSize;
    // Set and cleared under the pending buffer's lock.
    std::atomic<bool> pending_{false};
    float minimumFrequency_;
    float maximumFrequency_;

    int32_t gridFlags_ = kGridDbLines | kGridFrequencyLabels;
    int32_t streamBlockLength_ = 0;
    CSpectrumGridCache gridCache_;
    ColumnBitmapRing columns_;
    bool spectrogramOn_ = false;
    int32_t thirdOctaveBands_ = kThirdOctaveBands;
    std::vector<float> streamWork_;
    std::vector<float> streamLevels_;
    float bandModeRange_ = 48.0f;
};

// Sums of the source values over `bands` equal stretches of the positions first .. last; -1 when
// n < bands, n < 1 or bands < 1, else 0.
int sumBands(const float* source, float* target, int n, int bands, int first, int last);
// Energies (sums of squares) of the 31 third-octave bands from 20 Hz to 20 kHz of a magnitude
// spectrum of count bins over span Hz; -1 when count <= 30, span <= 0 or a band falls below bin 0.
int thirdOctaveBandEnergies(const float* source, float* target, int count, double span);

} // namespace Vesk
