#pragma once
// A two-channel level meter drawn from bitmaps: each channel lights the lower part of its meter
// picture up to the level, with a thin peak-hold line above it that falls back after a second.
// Fed with linear peak magnitudes by setLevels, or through a level parameter whose value packs
// both channels (floor(second x 1000) + first / 1000). A channel without a picture gets a
// generated one. The meter takes no mouse input.
//
// setLevels and the level parameter only store numbers and mark dirty the rows of the meter that
// change (the whole view when what it shows is not known), on whatever thread feeds the meter
// (the audio thread included); drawing runs on the user-interface thread.

#include "framework/ParameterProperty.h"
#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <atomic>
#include <cstdint>

namespace Vesk
{

class CBitmap;

// The top of the meter scale: 0 dB full scale reads 90, so the scale spans -90 dB to +6 dB.
inline constexpr float kVUMeterScaleMax = 96.0f;

class Vesk_VUBitmap : public CControl
{
public:
    // The level parameter travels in the base record's bound-parameter field.
    struct CInfo : Vesk_ObjectConstructorInfoBase
    {
        void create() override;

        CBitmap* firstBitmap = nullptr;
        CBitmap* secondBitmap = nullptr;
        double secondChannelOffset = 0;
        double spare = 0; // kept, never read
        float generatedMeterWidth = 1.0f;
        float gradientSplit = 0.5f; // fraction of the height
        float peakHeight = 3.0f;
    };

    explicit Vesk_VUBitmap(const CInfo& info);
    Vesk_VUBitmap(const Vesk_VUBitmap& other);
    ~Vesk_VUBitmap() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    // Linear peak magnitudes (1.0 = full scale): instant rise, a fall of 60 scale units a
    // second, peaks held for 1000 ms. Any thread; no allocation.
    virtual void setLevels(float first, float second);
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    float getShownLevel(int channel) const;
    float getPeak(int channel) const;
    CBitmap* getBitmap(int channel) const { return channel == 0 ? first_ : second_; }
    Tarsel::ParameterProperty* getLevelParameter() const { return levelParameter_; }

private:
    struct Channel
    {
        std::atomic<float> shown{0.0f};
        std::atomic<float> peak{-999.0f};
        uint32_t peakTick = 0;
        // The view rows where the lit part and the peak line may begin on the screen, as the
        // draws since the last whole one left them; kUnknownRows before a whole draw.
        std::atomic<int> litFrom{kUnknownRows}, litTo{kUnknownRows};
        std::atomic<int> peakFrom{kUnknownRows}, peakTo{kUnknownRows};
    };
    static constexpr int kUnknownRows = -1;

    // A meter picture of width x the view's height: red to yellow over the top split, yellow
    // to green below, with a faint highlight triangle.
    CBitmap* generateBitmap(float width, float split) const;
    void updateChannel(Channel& channel, float magnitude, float step, uint32_t now);
    void drawChannel(CDrawContext* context, CBitmap* bitmap, Channel& channel, double shift);
    // The first lit row and the peak line's row of a channel, from the top of the view.
    int litRow(const Channel& channel) const;
    int peakRow(const Channel& channel) const;
    // How many rows the peak line reaches.
    int peakRows() const;
    // The columns a channel's picture covers, in the parent's coordinates.
    CRectangle channelArea(const CBitmap* bitmap, double shift) const;
    // Records the rows of each channel that the levels now change on the screen.
    void recordChangedRows();

    CBitmap* first_ = nullptr;
    CRectangle firstRect_;
    CBitmap* second_ = nullptr;
    CRectangle secondRect_;
    double secondChannelOffset_ = 0;
    Channel channels_[2];
    uint32_t lastTick_ = 0;
    float peakHeight_ = 3.0f;
    Tarsel::ParameterProperty* levelParameter_ = nullptr;
};

} // namespace Vesk
