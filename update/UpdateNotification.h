#pragma once
// The update notifier inside the editor window: a pulsing badge the user can click, an in-window
// dialog that asks and later tells the result, and a progress meter in the corner during the
// download. CUpdateNotification ties them to the update session: it is the session's listener,
// and its timer polls the session every 15 ms. It is a view only to live in the frame's tree and
// is never shown.

#include "gui/TimerObject.h"
#include "gui/View.h"
#include "update/UpdateSession.h"

#include <atomic>
#include <cstdint>

namespace Vesk
{
class CViewContainer;
}

namespace Loriv
{

class CProgressMeter;
class CUpdateInfoIcon;
class CUpdateMessageBox;

class CUpdateNotification : public Vesk::CView, public ILorivSessionListener, public Vesk::CTimerObject
{
public:
    static constexpr int32_t kPollIntervalMs = 15;

    // The session must outlive the notification: its owner closes the frame first.
    // Restarts a session that is not done, then adds the notification, the badge at where, the
    // dialog over the parent's whole area and the meter in its bottom-right corner after the
    // parent's views, all hidden. The views belong to the parent from then on.
    static CUpdateNotification* create(Vesk::CViewContainer* parent, CPoint2D where, CUpdateSession* session);

    explicit CUpdateNotification(CUpdateSession* session);
    // Shares the session and the views.
    CUpdateNotification(const CUpdateNotification& other);
    // Detaches from the session first: no download event reaches a notification that is going.
    ~CUpdateNotification() override;

    void draw(Vesk::CDrawContext*) override {}
    MouseEventResult onMouseDown(CPoint2D*, int*) override { return kMouseEventNotImplemented; }
    MouseEventResult onMouseUp(CPoint2D*, int*) override { return kMouseEventNotImplemented; }
    MouseEventResult onMouseMoved(CPoint2D*, int*) override { return kMouseEventNotImplemented; }
    MouseEventResult onMouseEntered(CPoint2D*, int*) override { return kMouseEventNotImplemented; }
    MouseEventResult onMouseExited(CPoint2D*, int*) override { return kMouseEventNotImplemented; }
    bool removed(Vesk::CView* parent) override;
    bool attached(Vesk::CView* parent) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override { return "CUpdateNotification"; }

    bool hasOwnUserInterface() override { return true; }
    CoreWindowHandle getParentWindow() override { return 0; }
    void showUpdateAvailable() override;
    // These three arrive on a download thread: they only leave news that the next timer call
    // shows on the user-interface thread.
    void downloadProgress(float fraction) override;
    void downloadFinished() override;
    void downloadFailed() override;

    void onTimer(int32_t elapsedMs) override;

    // The question's OK: starts the download, or opens the update page in the open-page kind
    // (where nothing can open it, the editor's status line says why).
    void acceptUpdate();
    // The question's Cancel: the badge comes back and the question can be asked again.
    void declineUpdate();
    // A press on the badge: the dialog asks.
    void askQuestion();

    CUpdateSession* getSession() const { return session_; }
    CUpdateInfoIcon* getIcon() const { return icon_; }
    CUpdateMessageBox* getMessageBox() const { return box_; }
    CProgressMeter* getProgressMeter() const { return meter_; }

private:
    void setViews(CUpdateInfoIcon* icon, CUpdateMessageBox* box, CProgressMeter* meter);
    void showResult(int32_t boxState);
    // Shows the news the download thread left.
    void applyDownloadNews();

    CUpdateSession* session_;
    CUpdateInfoIcon* icon_ = nullptr;
    CUpdateMessageBox* box_ = nullptr;
    CProgressMeter* meter_ = nullptr;

    enum : int32_t
    {
        kNoNews = 0,
        kNewsFinished = 1,
        kNewsFailed = 2,
    };
    std::atomic<float> progressNews_{0.0f};
    std::atomic<bool> hasProgressNews_{false};
    std::atomic<int32_t> resultNews_{kNoNews};
};

// What the effect's editor does at every open of its window, after building its other views:
// names the product to the session and places the notification on the frame.
inline constexpr const char* kEditorUpdateProduct = "YUF Sidechain";
inline constexpr const char* kEditorUpdateWebId = "SIDECHAIN";
inline constexpr int32_t kEditorUpdateVersion = 0x00030005; // "3.0.5"
inline constexpr CPoint2D kEditorUpdateBadgePosition{5, 655};
CUpdateNotification* openUpdateNotifier(CUpdateSession* session, Vesk::CViewContainer* frame);

} // namespace Loriv
