#pragma once
// The spectrum of the Transmitter's editor. The audio thread collects the left channel of what
// it is fed and, every 512 samples, windows the 2048 most recent samples (Blackman), transforms
// them and smooths the levels in dB: the display rises at once and falls by 3 % of the distance
// per analysis, the peaks fall by 0.15 % per analysis but never below the display. The drawing
// side paints the display values and the peak line on a logarithmic axis from 22 Hz to 22050 Hz,
// over a grid it draws once into a bitmap.
//
// Each analysis publishes its display values and peaks through a three-slot hand-over, so the
// drawing never reads a half-written spectrum and neither side waits for the other.

#include "dsp/FFTSetup.h"
#include "framework/EditorRecords.h"
#include "gui/Color.h"
#include "gui/controls/SpectrumGrid.h"

#include <atomic>
#include <cstdint>

namespace Vesk
{
class CDrawContext;
}

class SpectrumAnalyserModel
{
public:
    static constexpr int32_t kFFTSize = 2048;
    static constexpr int32_t kHop = 512;
    static constexpr float kFloorDb = -90.0f;
    static constexpr float kEmptyDb = -200.0f;

    SpectrumAnalyserModel();
    ~SpectrumAnalyserModel();
    SpectrumAnalyserModel(const SpectrumAnalyserModel&) = delete;
    SpectrumAnalyserModel& operator=(const SpectrumAnalyserModel&) = delete;

    // Collects count frames (the left channel; right may be null) and analyses every hop. The
    // spectrogram column is not drawn by this display: the flag is accepted and ignored.
    // called on the audio thread; no allocation
    void feed(const float* left, const float* right, int count, bool spectrogramColumn);
    // As feed, with one channel.
    // called on the audio thread; no allocation
    void feedMono(const float* samples, int count, bool spectrogramColumn);
    // The analysis step of feed alone, over the collect buffer as it stands.
    // called on the audio thread; no allocation
    void analyse(bool spectrogramColumn);

    // The spectrum and the peak line from the latest published analysis; clears the new-data
    // flag. User-interface thread.
    void drawSpectrum(Vesk::CDrawContext* context, const CRectangle& rect);
    // The grid, rebuilt when dirty or forced, then copied onto the context.
    void drawGrid(Vesk::CDrawContext* context, const CRectangle& rect, bool force);

    void setLineColour(const CColorRGBA& colour) { lineColour_ = colour; }
    void setFillColour(const CColorRGBA& colour) { fillColour_ = colour; }
    // The grid colours take effect at the next rebuild of the grid.
    void setGridColour(const CColorRGBA& colour) { gridColour_ = colour; }
    void setFrequencyLineColour(const CColorRGBA& colour) { frequencyLineColour_ = colour; }
    // Collect buffer to zero; display values, levels and peaks to -200. Not while fed.
    void reset();

    const CColorRGBA& getLineColour() const { return lineColour_; }
    const CColorRGBA& getFillColour() const { return fillColour_; }
    int32_t getGridFlags() const { return gridFlags_; }
    bool hasNewData() const { return newData_.load(std::memory_order_relaxed); }
    bool isGridDirty() const { return grid_.isDirty(); }
    int32_t getLastWidth() const { return lastWidth_; }
    int32_t getLastHeight() const { return lastHeight_; }
    int32_t getAnalysedLength() const { return analysedLength_; }
    // The analysing side's arrays (read them only while nothing feeds the analyser).
    const float* getDisplayValues() const { return display_; }
    const float* getLevels() const { return levels_; }
    const float* getPeaks() const { return peaks_; }
    const float* getCollectBuffer() const { return collect_; }

private:
    // One published analysis: display values and peaks.
    struct Slot
    {
        float* display = nullptr;
        float* peaks = nullptr;
    };
    static constexpr uint8_t kFreshSlot = 4;

    // called on the audio thread; no allocation
    void collect(float value);
    // called on the audio thread; no allocation
    void publish();
    // The drawing side takes the newest published slot, if a fresh one is waiting.
    const Slot& takeLatest();
    void drawCurve(Vesk::CDrawContext* context, const CRectangle& rect, const float* values, bool closed);

    int32_t gridFlags_ = Vesk::kGridDbLines | Vesk::kGridFrequencyLabels;
    float sampleRate_ = 44100.0f;
    CColorRGBA lineColour_;
    CColorRGBA fillColour_;
    CColorRGBA gridColour_;
    CColorRGBA frequencyLineColour_;
    CColorRGBA labelColour_;
    int32_t lastWidth_ = 0;
    int32_t lastHeight_ = 0;
    float* collect_ = nullptr;
    int32_t writePosition_ = kHop;
    float* transform_ = nullptr;
    float* magnitudes_ = nullptr;
    float* display_ = nullptr;
    float* levels_ = nullptr;
    float* window_ = nullptr;
    int32_t analysedLength_ = kFFTSize;
    int32_t fftSize_ = kFFTSize;
    std::atomic<bool> newData_{false};
    int32_t sampleCounter_ = 0;
    int32_t startCountdown_ = -1;
    bool overlap_ = true;
    Vesk::CSpectrumGridCache grid_;
    bool peaksEnabled_ = true;
    float* peaks_ = nullptr;
    FFTSetup fft_;

    float* slotStore_ = nullptr;
    Slot slots_[3];
    uint8_t writeSlot_ = 0; // audio side
    uint8_t readSlot_ = 1;  // drawing side
    std::atomic<uint8_t> middleSlot_{2};
};
