/*
 * Builds the notifier's hidden view and its three visible helpers, and turns session events into
 * what they show. create restarts a session that is not done, adds the notifier, then adds the
 * badge, dialog and meter to the parent, all hidden. setViews keeps a reference on each helper and
 * cuts its link back when it is replaced. Download events only store atomic news; onTimer, running
 * while the notifier is attached, shows that news and then polls the session. The user's answers
 * go back through answerUpdateQuestion.
 */
#include "update/UpdateNotification.h"

#include "CORE/CoreSystem.h"
#include "gui/ViewContainer.h"
#include "update/UpdateViews.h"

#include <cstring>

namespace Loriv
{
namespace
{
// Outside the frame: the notification is never seen.
constexpr CRectangle kNotificationRect{-100, -100, -10, -10};
constexpr double kBadgeWidth = 100;
constexpr double kBadgeHeight = 40;
constexpr double kMeterWidth = 120;
constexpr double kMeterHeight = 50;
} // namespace

CUpdateNotification* CUpdateNotification::create(Vesk::CViewContainer* parent, CPoint2D where,
                                                 CUpdateSession* session)
{
    // Without a parent nothing is built and the caller gets null.
    if (parent == nullptr)
        return nullptr;
    // Only a session that is not done is restarted; a done one keeps its state.
    if (session != nullptr && !session->isDone())
        session->restart();

    auto* notification = new CUpdateNotification(session);
    parent->addView(notification);
    parent->bringViewToFront(notification);

    CRectangle parentSize;
    parent->getViewSize(&parentSize);
    const double width = parentSize.right - parentSize.left;
    const double height = parentSize.bottom - parentSize.top;

    // The badge is a fixed 100 by 40 box moved to where: at (5, 655) it spans 5 to 105 across and
    // 655 to 695 down.
    CRectangle badge{0, 0, kBadgeWidth, kBadgeHeight};
    badge.offset(&where);
    auto* icon = new CUpdateInfoIcon(&badge, notification);
    icon->setVisible(false);

    const CRectangle whole{0, 0, width, height};
    // Without a session the dialog is built for the download kind.
    auto* box =
        new CUpdateMessageBox(&whole, notification, session ? session->getKind() : kUpdateKindDownload);
    box->setVisible(false);

    // In an 800 by 600 parent the meter spans 680 to 800 across and 550 to 600 down.
    const CRectangle corner{width - kMeterWidth, height - kMeterHeight, width, height};
    auto* meter = new CProgressMeter(&corner, notification);
    meter->setVisible(false);

    // setViews takes the notifier's own reference on each helper before the parent adds them.
    notification->setViews(icon, box, meter);
    parent->addView(icon);
    parent->addView(box);
    parent->addView(meter);
    return notification;
}

CUpdateNotification::CUpdateNotification(CUpdateSession* session)
    : CView(&kNotificationRect), session_(session)
{
    // Never visible: its rectangle lies outside the frame and draw does nothing.
    visible_ = false;
}

CUpdateNotification::CUpdateNotification(const CUpdateNotification& other)
    : CView(other), ILorivSessionListener(), CTimerObject(), session_(other.session_)
{
    visible_ = false;
    // The copy shares the same helpers and takes its own reference on each through setViews.
    setViews(other.icon_, other.box_, other.meter_);
}

CUpdateNotification::~CUpdateNotification()
{
    if (session_ != nullptr)
        session_->clearListener();
    Vesk::unregisterTimer(this);
    // Passing nulls forgets every helper and cuts its link back to this object.
    setViews(nullptr, nullptr, nullptr);
}

void CUpdateNotification::setViews(CUpdateInfoIcon* icon, CUpdateMessageBox* box, CProgressMeter* meter)
{
    // The views may outlive this object inside the frame: they must not call back into it.
    if (icon_ && icon_ != icon)
    {
        icon_->setNotification(nullptr);
        icon_->forget();
    }
    if (box_ && box_ != box)
    {
        box_->setNotification(nullptr);
        box_->forget();
    }
    if (meter_ && meter_ != meter)
    {
        meter_->setNotification(nullptr);
        meter_->forget();
    }
    // A view is remembered only when it differs from the current one, so setting the same three
    // views twice leaves the counts even.
    if (icon && icon != icon_)
        icon->remember();
    if (box && box != box_)
        box->remember();
    if (meter && meter != meter_)
        meter->remember();
    icon_ = icon;
    box_ = box;
    meter_ = meter;
}

bool CUpdateNotification::attached(Vesk::CView* parent)
{
    // The poll timer runs only while the notifier is in a tree; removed and the destructor
    // unregister it.
    Vesk::registerTimer(this, kPollIntervalMs, false);
    return CView::attached(parent);
}

bool CUpdateNotification::removed(Vesk::CView* parent)
{
    Vesk::unregisterTimer(this);
    return CView::removed(parent);
}

bool CUpdateNotification::isTypeOf(const char* name) const
{
    // Answers true only for its own class name and for CView.
    return name != nullptr &&
           (std::strcmp(name, "CUpdateNotification") == 0 || std::strcmp(name, "CView") == 0);
}

Vesk::CView* CUpdateNotification::newCopy() const
{
    return new CUpdateNotification(*this);
}

void CUpdateNotification::onTimer(int32_t)
{
    // News is shown before the poll, so a result from the download thread appears within one timer
    // tick.
    applyDownloadNews();
    if (session_ != nullptr)
        session_->poll(this);
}

void CUpdateNotification::showUpdateAvailable()
{
    if (icon_)
        icon_->setVisible(true);
}

void CUpdateNotification::downloadProgress(float fraction)
{
    // The fraction is stored before the flag, so a timer call that sees the flag also sees this
    // fraction.
    progressNews_ = fraction;
    hasProgressNews_ = true;
}

void CUpdateNotification::downloadFinished()
{
    // A later result overwrites one not yet shown; only the last one reaches the dialog.
    resultNews_ = kNewsFinished;
}

void CUpdateNotification::downloadFailed()
{
    resultNews_ = kNewsFailed;
}

void CUpdateNotification::applyDownloadNews()
{
    // exchange clears the flag as it reads it, so each piece of news is shown once. Several
    // progress calls between two ticks collapse into the latest fraction.
    if (hasProgressNews_.exchange(false) && meter_)
    {
        meter_->setTarget(progressNews_.load());
        meter_->setDirty(true);
    }
    const int32_t result = resultNews_.exchange(kNoNews);
    if (result != kNoNews)
        showResult(result == kNewsFinished ? kBoxDownloadFinished : kBoxDownloadFailed);
}

void CUpdateNotification::showResult(int32_t boxState)
{
    if (icon_)
        icon_->setVisible(false);
    if (box_)
    {
        box_->setState(boxState);
        box_->setVisible(true);
    }
    if (meter_)
        meter_->setVisible(false);
}

void CUpdateNotification::askQuestion()
{
    if (icon_)
        icon_->setVisible(false);
    if (meter_)
        meter_->setVisible(false);
    if (box_)
    {
        box_->setState(kBoxQuestion);
        box_->setVisible(true);
    }
}

void CUpdateNotification::acceptUpdate()
{
    if (session_ == nullptr)
        return;
    // Every kind except open-page starts a download: the meter shows empty and the session is told
    // yes.
    if (session_->getKind() != kUpdateKindOpenPage)
    {
        if (meter_)
        {
            meter_->setVisible(true);
            meter_->setTarget(0.0f);
            meter_->setDirty(true);
        }
        session_->answerUpdateQuestion(true, this);
        return;
    }
    if (meter_)
        meter_->setVisible(false);
    // In the open-page kind the session is told no, so it starts no download. The page opens only
    // when the session gives an address.
    session_->answerUpdateQuestion(false, this);
    const std::string address = session_->getUpdatePageAddress();
    if (!address.empty())
        CoreFrameShellOpen(getFrame(), "Open Update Page", address.c_str());
}

void CUpdateNotification::declineUpdate()
{
    if (icon_)
        icon_->setVisible(true);
    if (box_)
        box_->setVisible(false);
    if (meter_)
        meter_->setVisible(false);
    if (session_ != nullptr)
        session_->answerUpdateQuestion(false, this);
}

CUpdateNotification* openUpdateNotifier(CUpdateSession* session, Vesk::CViewContainer* frame)
{
    // The session is named as the effect, with no interface name, before the notification is
    // built.
    if (session != nullptr)
        session->init(kEditorUpdateProduct, kEditorUpdateWebId, kEditorUpdateVersion, nullptr);
    return CUpdateNotification::create(frame, kEditorUpdateBadgePosition, session);
}

} // namespace Loriv
