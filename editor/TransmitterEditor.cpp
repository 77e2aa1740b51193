/*
 * Builds the Transmitter's editor window and carries the audio thread's results to it. Every
 * editor shares one bitmap set, acquired in the constructor and released in the destructor, and
 * its holder count is the editor count. openHook makes the views and publishes the display and
 * meter through atomics; close clears them under the editor lock, which onAudioBlock only tries,
 * so a block never reaches views that are being torn down.
 */
#include "editor/TransmitterEditor.h"

#include "editor/ChannelNameField.h"
#include "editor/CompanionEditorBitmaps.h"
#include "editor/CompanionScopeStyle.h"
#include "editor/TransmitterDisplay.h"
#include "effect/YUF_Transmitter.h"
#include "editor/YUF_GQO_Editor.h"
#include "gui/Frame.h"
#include "gui/controls/VUBitmap.h"

#include <algorithm>

namespace
{
// Indices passed to the shared set's get and isFromArchive.
enum TransmitterBitmap : int32_t
{
    kBackground = 0,
    kMeterRight = 1,
    kMeterLeft = 2,
};

// The width of the meter's own gradient while its pictures are missing.
constexpr float kGeneratedMeterWidth = 6.0f;
// Alpha 0 makes the spectrum's fill invisible.
constexpr CColorRGBA kSpectrumFill{0, 0, 0, 0};
constexpr CColorRGBA kSpectrumLine{229, 227, 235, 200};

CCompanionBitmapSet& sharedBitmaps()
{
    // A function-local static, built on first use and shared by every editor; acquire and release
    // count its holders.
    static CCompanionBitmapSet set(kTransmitterEditorBitmaps);
    return set;
}
} // namespace

const CRectangle CTransmitterEditor::kDisplayRect{128, 77, 704, 229};
const CRectangle CTransmitterEditor::kNameRect{88, 9, 353, 31};
const CRectangle CTransmitterEditor::kMeterRect{28, 62, 128, 232};

CTransmitterEditor::CTransmitterEditor(CYUF_Transmitter* plugin)
    : Vesk::CVeskaneEditor(plugin), transmitter_(plugin)
{
    // Created first and destroyed last, after close has cleared the views under it.
    CoreMutexCreate(&editorLock_);
    sharedBitmaps().acquire();
    const Vesk::CBitmap* background = sharedBitmaps().get(kBackground);
    // Sized from the background picture, or from the fixed fallback size when the picture is
    // missing.
    setSize(background ? int(background->getWidth()) : kTransmitterBackground.width,
            background ? int(background->getHeight()) : kTransmitterBackground.height);
    if (plugin)
        scopeRenderer_.setProvider(plugin->getScopeDataProvider(), kScopePoints, &kCompanionScopeStyle);
}

CTransmitterEditor::~CTransmitterEditor()
{
    // Closing here clears the view pointers under the lock before the lock is destroyed.
    close();
    sharedBitmaps().release();
    CoreMutexDestroy(&editorLock_);
}

int32_t CTransmitterEditor::getInstanceCount()
{
    return sharedBitmaps().getHolderCount();
}

Vesk::CBitmap* CTransmitterEditor::getSharedBitmap(int32_t index)
{
    return index >= 0 ? sharedBitmaps().get(size_t(index)) : nullptr;
}

bool CTransmitterEditor::open(void* parentWindow)
{
    const bool opened = Vesk::CVeskaneEditor::open(parentWindow);
    // Showing only once a frame exists; until then onAudioBlock drops every block.
    showing_.store(getFrame() != nullptr, std::memory_order_release);
    return opened;
}

void CTransmitterEditor::close()
{
    {
        CoreMutexHold hold(&editorLock_);
        showing_.store(false, std::memory_order_release);
        // With null views, idle skips its updates until openHook publishes new ones.
        meterView_.store(nullptr);
        displayView_.store(nullptr);
        nameField_ = nullptr;
    }
    Vesk::CVeskaneEditor::close();
}

void CTransmitterEditor::openHook(Vesk::CFrame* frame)
{
    if (!frame)
        return;
    setBackground(sharedBitmaps().get(kBackground));
    analyser_.setFillColour(kSpectrumFill);
    analyser_.setLineColour(kSpectrumLine);

    CTransmitterDisplay::CInfo display;
    display.rect = kDisplayRect;
    display.analyser = &analyser_;
    display.renderer = &scopeRenderer_;
    addViewFromInfo(&display, nullptr);
    // The view that the info's create made, kept for idle's redraws.
    displayView_.store(static_cast<CTransmitterDisplay*>(display.view));

    if (transmitter_)
    {
        CChannelNameField::CInfo name(kNameRect, transmitter_->getNameParameter());
        addViewFromInfo(&name, nullptr);
        nameField_ = static_cast<Vesk::Vesk_TextEdit*>(name.view);
    }

    // Meter pictures missing from the archive: the meter's own gradient.
    const bool pictures = sharedBitmaps().isFromArchive(kMeterRight) && sharedBitmaps().isFromArchive(kMeterLeft);
    Vesk::Vesk_VUBitmap::CInfo meter;
    meter.kind = Vesk::kInfoKindCreate;
    meter.rect = kMeterRect;
    // Both meter pictures must come from the archive; if either is missing, both stay null and the
    // meter draws its own gradient, 6 wide.
    meter.firstBitmap = pictures ? sharedBitmaps().get(kMeterRight) : nullptr;
    meter.secondBitmap = pictures ? sharedBitmaps().get(kMeterLeft) : nullptr;
    meter.secondChannelOffset = 8.0;
    meter.generatedMeterWidth = pictures ? 1.0f : kGeneratedMeterWidth;
    meter.gradientSplit = 0.25f;
    meter.peakHeight = 2.5f;
    addViewFromInfo(&meter, nullptr);
    meterView_.store(static_cast<Vesk::Vesk_VUBitmap*>(meter.view));

    // Clears counters and flags left from an earlier opening, so idle applies nothing stale.
    meterSamples_ = 0;
    meterPending_.store(false);
    displayPending_.store(false);
    Vesk::CVeskaneEditor::idle();
}

void CTransmitterEditor::setSampleRate(float rate)
{
    // Truncated in single precision: 1102 at 44100 Hz, 1200 at 48000 Hz.
    const float samples = rate * 25.0f / 1000.0f;
    // At least 1, so the modulo in onAudioBlock never divides by zero, and at most 1e9, so the
    // value fits an int32.
    meterPeriod_.store(samples >= 1.0f ? int32_t(std::min(samples, 1.0e9f)) : 1, std::memory_order_relaxed);
}

void CTransmitterEditor::onAudioBlock(const float* left, const float* right, int32_t n)
{
    // A block that meets a closing editor is dropped.
    if (n <= 0 || !CoreMutexTryLock(&editorLock_))
        return;
    if (showing_.load(std::memory_order_acquire))
    {
        // The analyser takes every block; only the meter is paced.
        analyser_.feed(left, right, n, false);
        const int64_t period = meterPeriod_.load(std::memory_order_relaxed);
        // Summed in 64 bits so that a large n cannot overflow the count.
        const int64_t sum = int64_t(meterSamples_) + n;
        // The test is strictly greater, so a sum equal to the period waits for the next block.
        // With a period of 1102, 1000 samples counted and n = 256, the sum is 1256, the meter
        // updates and 154 samples carry over.
        if (sum > period)
        {
            meterSamples_ = int32_t(sum % period);
            float peakLeft = 0.0f;
            float peakRight = 0.0f;
            if (transmitter_)
                transmitter_->getPeaks(&peakLeft, &peakRight);
            // The peaks are stored before the flag, which uses release order, so idle's acquiring
            // exchange sees them.
            pendingPeakLeft_.store(peakLeft, std::memory_order_relaxed);
            pendingPeakRight_.store(peakRight, std::memory_order_relaxed);
            meterPending_.store(true, std::memory_order_release);
        }
        else
        {
            meterSamples_ = int32_t(sum);
        }
        // Every accepted block asks for a redraw; several blocks between two idles lead to one
        // redraw.
        displayPending_.store(true, std::memory_order_release);
    }
    CoreMutexUnlock(&editorLock_);
}

void CTransmitterEditor::idle()
{
    // exchange clears each flag as it reads it, so an update is applied once; a flag set during
    // idle waits for the next idle.
    if (meterPending_.exchange(false, std::memory_order_acquire))
        if (Vesk::Vesk_VUBitmap* meter = meterView_.load())
            meter->setLevels(pendingPeakLeft_.load(std::memory_order_relaxed),
                             pendingPeakRight_.load(std::memory_order_relaxed));
    if (displayPending_.exchange(false, std::memory_order_acquire))
        if (CTransmitterDisplay* display = displayView_.load())
            display->setDirty(true);
    Vesk::CVeskaneEditor::idle();
}

Vesk::CFrame* CTransmitterEditor::createFrame(const CRectangle* rect, void* parentWindow, Vesk::CVeskaneEditor* editor)
{
    return new CMyFrame(rect, parentWindow, editor);
}
