/*
 * Draws the update notifier's three views and turns their mouse presses into calls on the
 * notification. The badge and the meter mark themselves dirty in every draw, so they redraw for as
 * long as they are shown. The dialog keeps redrawing only until its fade and flash animations
 * finish. The dialog's presses call acceptUpdate or declineUpdate while it asks the question, and
 * any of its buttons hides it.
 */
#include "update/UpdateViews.h"

#include "CORE/CoreFormat.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "update/UpdateNotification.h"

#include <algorithm>
#include <cmath>

namespace Loriv
{
namespace
{

// Keeps the colour and sets only its alpha; the int is narrowed to a byte.
constexpr CColorRGBA withAlpha(const CColorRGBA& colour, int alpha)
{
    return CColorRGBA{colour.red, colour.green, colour.blue, uint8_t(alpha)};
}

// A negative amount grows the rectangle, as the hovered button uses.
CRectangle inset(const CRectangle& r, double by)
{
    return CRectangle{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Edges count as inside.
bool containsInclusive(const CRectangle& r, const CPoint2D& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

void setFont(Vesk::CDrawContext* context, double height, int face)
{
    context->setFont(gDefaultFont, &height, &face);
}

constexpr int kRegular = 0;
constexpr int kBold = 1;

} // namespace

// ---- the badge ----

CUpdateInfoIcon::CUpdateInfoIcon(const CRectangle* size, CUpdateNotification* notification)
    : CView(size), notification_(notification)
{
    pulse_.duration = kPulseMs;
    pulse_.start();
}

void CUpdateInfoIcon::draw(Vesk::CDrawContext* context)
{
    CRectangle r = inset(size_, 2);
    double shadowOffset = 5;
    if (!hovered_)
    {
        // t swings between 0 and 1 over each pulse: it is 0.5 at the start and about 1 at a
        // quarter of the pulse. At t = 1, a 100-wide badge shrinks by 5 on each side and its
        // shadow sits only 2 away; at t = 0 it keeps its full size and the shadow moves out to 9.
        const double t = 0.5 + 0.5 * std::sin(double(pulse_.getProgress()) * 3.14 * 2);
        const double shrinkX = (r.right - r.left) * 0.05 * t;
        const double shrinkY = (r.bottom - r.top) * 0.05 * t;
        r = CRectangle{r.left + shrinkX, r.top + shrinkY, r.right - shrinkX, r.bottom - shrinkY};
        shadowOffset = (1 - t) * 7;
    }
    // The shadow stays inside the badge's own area, which is all that its redraws clear.
    CRectangle shadow = r;
    const CPoint2D shift{shadowOffset + 2, shadowOffset + 2};
    shadow.offset(&shift);
    const CColorRGBA shadowColour = withAlpha(gColorBlack, 180);
    context->setFillColor(&shadowColour);
    context->drawRoundRect(&shadow, 5, Vesk::kDrawFilled);

    // A hovered badge stops pulsing and gets a brighter fill.
    const CColorRGBA fill = hovered_ ? CColorRGBA{40, 0, 0, 255} : CColorRGBA{20, 0, 0, 255};
    context->setFrameColor(&gColorRed);
    context->setFillColor(&fill);
    context->setLineWidth(2);
    context->drawRoundRect(&r, 3, Vesk::kDrawFilledAndStroked);

    // The label is added onto the fill; the normal mode and full alpha are set back afterwards so
    // the next views draw as usual.
    context->setDrawMode(Vesk::kDrawModeAdditive);
    setFont(context, 10, kBold);
    context->setFontColor(&gColorRed);
    context->drawMultiLineString("Update\navailable", &size_, true, Vesk::kAlignCenter);
    context->setDrawMode(Vesk::kDrawModeNormal);
    context->setGlobalAlpha(1.0f);

    // Restarting the finished pulse makes it loop.
    if (pulse_.isFinished())
        pulse_.start();
    CView::draw(context);
    // It pulses for as long as it is shown.
    setDirty(true);
}

// Without a notification the press is still taken but does nothing.
MouseEventResult CUpdateInfoIcon::onMouseDown(CPoint2D*, int*)
{
    if (notification_)
        notification_->askQuestion();
    return kMouseEventHandledNoCapture;
}

MouseEventResult CUpdateInfoIcon::onMouseMoved(CPoint2D*, int*)
{
    // Any move over the badge counts as hovering until onMouseExited clears it.
    hovered_ = true;
    setDirty(true);
    return kMouseEventHandled;
}

MouseEventResult CUpdateInfoIcon::onMouseExited(CPoint2D*, int*)
{
    hovered_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

// ---- the dialog ----

CUpdateMessageBox::CUpdateMessageBox(const CRectangle* size, CUpdateNotification* notification, int32_t mode)
    : CView(size), notification_(notification), mode_(mode)
{
    fade_.duration = kFadeMs;
    flash_.duration = kFlashMs;
    // Laid out once, so the rectangles follow the size given here and not later resizes.
    layOut();
}

void CUpdateMessageBox::layOut()
{
    const double width = size_.right - size_.left;
    const double height = size_.bottom - size_.top;
    // A 500 x 200 frame on pixel centres.
    const double left = std::floor(width * 0.5 - 250) + 0.5;
    const double top = std::floor(height * 0.5 - 100) + 0.5;
    const double right = std::floor(width * 0.5 - 250 + 500) - 0.5;
    const double bottom = std::floor(height * 0.5 - 100 + 200) - 0.5;
    dialog_ = CRectangle{left, top, right, bottom};
    const double centre = (left + right) * 0.5;
    okButton_ = CRectangle{left + 100, bottom - 50, left + 200, bottom - 20};
    resultButton_ = CRectangle{centre - 50, bottom - 50, centre + 50, bottom - 20};
    cancelButton_ = CRectangle{right - 200, bottom - 50, right - 100, bottom - 20};
}

float CUpdateMessageBox::flashProgress()
{
    // Until the first press beside the dialog, the flash counts as finished.
    return flashStarted_ ? flash_.getProgress() : 1.0f;
}

int32_t CUpdateMessageBox::veilAlpha()
{
    // Over a flash the veil goes from alpha 180 down to 90, where it stays.
    return int32_t(180.0f - 90.0f * flashProgress());
}

void CUpdateMessageBox::setVisible(bool visible)
{
    // The fade restarts on hiding too.
    fade_.start();
    CView::setVisible(visible);
}

void CUpdateMessageBox::draw(Vesk::CDrawContext* context)
{
    // Everything below is drawn through the fade-in alpha.
    context->setGlobalAlpha(fade_.getProgress());

    const CColorRGBA veil = withAlpha(gColorWhite, veilAlpha());
    context->setFillColor(&veil);
    context->drawRect(&size_, Vesk::kDrawFilled);

    const CColorRGBA dialogColour = withAlpha(gColorBlack, 230);
    context->setFillColor(&dialogColour);
    context->drawRoundRect(&dialog_, 3, Vesk::kDrawFilled);

    const CRectangle titleBar{dialog_.left, dialog_.top, dialog_.right, dialog_.top + 20};
    const CColorRGBA titleColour = withAlpha(kColorText, 80);
    context->setFillColor(&titleColour);
    context->drawRoundRectCorners(&titleBar, 3, 3, 0, 0, Vesk::kDrawFilled);

    static const char* const kTitles[] = {"New version available", "Download finished", "Download failed"};
    // The clamp keeps the index into kTitles within its three entries, whatever setState was
    // given.
    const int32_t state = std::clamp(state_, int32_t(kBoxQuestion), int32_t(kBoxDownloadFailed));
    setFont(context, 18, kRegular);
    context->setFontColor(&kColorText);
    context->drawString(kTitles[state], &titleBar, true, Vesk::kAlignCenter);

    const CRectangle body{dialog_.left, dialog_.top + 30, dialog_.right, dialog_.top + 80};
    setFont(context, 16, kRegular);
    context->setFontColor(&gColorWhite);
    if (state == kBoxQuestion)
    {
        // Mode 2 asks about the update page; any other mode asks about the download.
        const char* question = mode_ == 2 ? "Do you want to open the update page in your browser?"
                                          : "Do you want to download the installer file to your Desktop?";
        context->drawString(question, &body, true, Vesk::kAlignCenter);
        drawButton(context, okButton_, gColorGreen, "OK");
        drawButton(context, cancelButton_, gColorRed, "Cancel");
    }
    else
    {
        const char* text =
            state == kBoxDownloadFinished
                ? "Close your host-DAW and run the\ninstaller file that is located on your desktop"
                : "Download failed. The plugin will try it again later!";
        context->drawMultiLineString(text, &body, true, Vesk::kAlignCenter);
        drawButton(context, resultButton_, gColorGreen, "OK");
    }
    context->setGlobalAlpha(1.0f);
    // Redraws continue only while the fade, or a started flash, still runs.
    const bool settled = fade_.isFinished() && (!flashStarted_ || flash_.isFinished());
    CView::draw(context);
    if (!settled)
        setDirty(true);
}

void CUpdateMessageBox::drawButton(Vesk::CDrawContext* context, const CRectangle& button,
                                   const CColorRGBA& colour, const char* label)
{
    context->setLineWidth(2);
    context->setFrameColor(&colour);
    CRectangle area = button;
    double labelSize = 20;
    // The hover test uses the last position onMouseMoved stored; a hovered button grows 3 pixels
    // on each side, loses its rounded corners and gets a 22-point label.
    if (containsInclusive(button, mouse_))
    {
        const CColorRGBA fill = withAlpha(colour, 80);
        context->setFillColor(&fill);
        area = inset(button, -3);
        context->drawRect(&area, Vesk::kDrawFilledAndStroked);
        labelSize = 22;
    }
    else
    {
        const CColorRGBA fill = withAlpha(colour, 40);
        context->setFillColor(&fill);
        context->drawRoundRect(&area, 6, Vesk::kDrawFilledAndStroked);
    }
    setFont(context, labelSize, kBold);
    context->setFontColor(&gColorWhite);
    context->drawString(label, &area, true, Vesk::kAlignCenter);
}

MouseEventResult CUpdateMessageBox::onMouseDown(CPoint2D* where, int*)
{
    const CPoint2D p = *where;
    // Presses on the dialog's edge count as inside it.
    if (!containsInclusive(dialog_, p))
    {
        // A modal dialog: a press beside it only flashes the veil.
        flashStarted_ = true;
        flash_.start();
        setDirty(true);
        return kMouseEventHandled;
    }
    // While the question is shown, only OK and Cancel act. In the result states only the result
    // button acts, and it just hides the dialog. Presses elsewhere inside the dialog are taken and
    // ignored.
    if (state_ == kBoxQuestion)
    {
        if (containsInclusive(okButton_, p))
        {
            if (notification_)
                notification_->acceptUpdate();
            setVisible(false);
        }
        else if (containsInclusive(cancelButton_, p))
        {
            if (notification_)
                notification_->declineUpdate();
            setVisible(false);
        }
    }
    else if (containsInclusive(resultButton_, p))
    {
        setVisible(false);
    }
    return kMouseEventHandled;
}

MouseEventResult CUpdateMessageBox::onMouseMoved(CPoint2D* where, int*)
{
    // Stored for the buttons' hover test in the next draw.
    mouse_ = *where;
    setDirty(true);
    return kMouseEventHandled;
}

// ---- the meter ----

CProgressMeter::CProgressMeter(const CRectangle* size, CUpdateNotification* notification)
    : CView(size), notification_(notification)
{
}

void CProgressMeter::draw(Vesk::CDrawContext* context)
{
    const CRectangle r = inset(size_, 5);
    // Each draw moves the shown value a tenth of the way to the target, within 0 to 1. With target
    // 1 it goes 0, 0.1, 0.19, 0.271.
    shown_ = std::clamp(shown_ + (target_ - shown_) * 0.1f, 0.0f, 1.0f);

    const CColorRGBA fill = withAlpha(gColorWhite, 128);
    context->setFillColor(&fill);
    context->setFrameColor(&gColorWhite);
    context->setLineWidth(2);
    context->drawRoundRect(&r, 2, Vesk::kDrawStroked);

    CRectangle bar = r;
    // The filled bar is drawn with the fill colour set above, the same white at half alpha.
    bar.right = r.left + (r.right - r.left) * double(shown_);
    context->drawRoundRect(&bar, 2, Vesk::kDrawFilled);

    // A shown value of 0.271 is labelled "DOWNLOAD\n27.10%".
    const std::string text = CoreFormatString("DOWNLOAD\n%.2f%%", double(shown_) * 100.0);
    setFont(context, 14, kBold);
    context->setFontColor(&gColorBlack);
    context->drawMultiLineString(text.c_str(), &size_, true, Vesk::kAlignCenter);
    context->setFontColor(&gColorWhite);
    context->drawMultiLineString(text.c_str(), &size_, true, Vesk::kAlignCenter);
    CView::draw(context);
    // It eases for as long as it is shown.
    setDirty(true);
}

MouseEventResult CProgressMeter::onMouseMoved(CPoint2D*, int*)
{
    // A move only asks for a redraw; the meter keeps no mouse state.
    setDirty(true);
    return kMouseEventHandled;
}

} // namespace Loriv
