#pragma once
// The three views of the update notifier. They belong to the frame; the notification keeps a
// reference to each and they know it back until it goes.

#include "gui/Animation.h"
#include "gui/Color.h"
#include "gui/View.h"

#include <cstdint>

namespace Loriv
{

class CUpdateNotification;

// The product's text colour, which the dialog's title uses.
inline constexpr CColorRGBA kColorText{250, 200, 60, 225};

// A pulsing red badge, "Update available"; a press opens the question.
class CUpdateInfoIcon : public Vesk::CView
{
public:
    static constexpr int32_t kPulseMs = 500;

    CUpdateInfoIcon(const CRectangle* size, CUpdateNotification* notification);

    void draw(Vesk::CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseExited(CPoint2D* where, int* buttons) override;

    void setNotification(CUpdateNotification* notification) { notification_ = notification; }
    bool isHovered() const { return hovered_; }

private:
    bool hovered_ = false;
    CUpdateNotification* notification_;
    Vesk::Vesk_Animation pulse_;
};

enum UpdateMessageBoxState : int32_t
{
    kBoxQuestion = 0,
    kBoxDownloadFinished = 1,
    kBoxDownloadFailed = 2,
};

// A modal dialog drawn over the whole editor on a white veil: the question, then the result.
class CUpdateMessageBox : public Vesk::CView
{
public:
    static constexpr int32_t kFadeMs = 300;
    static constexpr int32_t kFlashMs = 100;

    // size covers the parent; mode is the session's kind (1 download, 2 open the update page).
    CUpdateMessageBox(const CRectangle* size, CUpdateNotification* notification, int32_t mode);

    void draw(Vesk::CDrawContext* context) override;
    // Restarts the fade-in.
    void setVisible(bool visible) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;

    void setNotification(CUpdateNotification* notification) { notification_ = notification; }
    void setState(int32_t state) { state_ = state; }
    int32_t getState() const { return state_; }
    int32_t getMode() const { return mode_; }
    const CRectangle& getDialogRect() const { return dialog_; }
    const CRectangle& getOkRect() const { return okButton_; }
    const CRectangle& getResultRect() const { return resultButton_; }
    const CRectangle& getCancelRect() const { return cancelButton_; }
    // The veil's alpha as the next draw takes it.
    int32_t veilAlpha();

private:
    // The dialog and button rectangles, centred in the view.
    void layOut();
    void drawButton(Vesk::CDrawContext* context, const CRectangle& button, const CColorRGBA& colour,
                    const char* label);
    float flashProgress();

    Vesk::Vesk_Animation fade_;
    Vesk::Vesk_Animation flash_;
    bool flashStarted_ = false;
    CRectangle dialog_;
    CUpdateNotification* notification_;
    CRectangle okButton_;
    CRectangle resultButton_;
    CRectangle cancelButton_;
    CPoint2D mouse_{0, 0};
    int32_t state_ = kBoxQuestion;
    int32_t mode_;
};

// The download's progress: a bar that eases toward the reported fraction, with its percentage.
class CProgressMeter : public Vesk::CView
{
public:
    CProgressMeter(const CRectangle* size, CUpdateNotification* notification);

    void draw(Vesk::CDrawContext* context) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;

    void setNotification(CUpdateNotification* notification) { notification_ = notification; }
    void setTarget(float target) { target_ = target; }
    float getTarget() const { return target_; }
    float getShown() const { return shown_; }

private:
    CUpdateNotification* notification_;
    float shown_ = 0.0f;
    float target_ = 0.0f;
};

} // namespace Loriv
