/*
 * Drives CUpdateNotification and its views inside a headless frame. The fixture builds a
 * StatusLineFrame over a press-counting view, places the notifier at (5, 655), and moves time by
 * advancing a fake clock in 15 ms steps and pumping the interface timers. It reads drawing back as
 * pixels from the headless window. Tests cover layout and hiding, how placing restarts a session,
 * the whole offer flow from badge through question and download to result, and download news from
 * another thread waiting for a tick. They also cover veil and hover drawing, opening the update
 * page, and closing the editor mid-download.
 */
#include "update/UpdateNotification.h"

#include "UpdateTestSupport.h"
#include "core/ProgramsOnPath.h"
#include "core/RecordedProcessStarts.h"
#include "gui/Frame.h"
#include "gui/HeadlessFrame.h"
#include "platform/os/UiTimers.h"
#include "update/SimpleHTTPDownloader.h"
#include "update/UpdateViews.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using Loriv::CProgressMeter;
using Loriv::CUpdateInfoIcon;
using Loriv::CUpdateMessageBox;
using Loriv::CUpdateNotification;
using Loriv::CUpdateSession;

namespace
{

// A view under the notifier's views that counts the presses reaching it.
class Underneath : public Vesk::CView
{
public:
    // Covers the whole frame beneath the notifier, so its count rises only for presses that no
    // notifier view took.
    explicit Underneath(const CRectangle& size) : CView(&size) {}
    MouseEventResult onMouseDown(CPoint2D*, int*) override
    {
        ++presses;
        return kMouseEventHandled;
    }
    int presses = 0;
};

bool sameRect(const CRectangle& a, const CRectangle& b)
{
    // Exact comparison of all four edges; the expected half-pixel values are exact in floating
    // point.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A frame with a status line, as the effect's editor has.
class StatusLineFrame : public Vesk::CFrame
{
public:
    // Keeps the last hint text so tests can read what the notifier put on the status line.
    explicit StatusLineFrame(const CRectangle& size) : CFrame(&size, nullptr, nullptr) {}
    void setHintText(const char* text) override { statusLine = text; }
    std::string statusLine;
};

// Red is bits 16-23 of the pixel and green bits 8-15, so 0x00FF8000 gives red 255 and green 128.
int red(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}
int green(uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}

class UpdateNotificationTest : public UpdateTestBase
{
protected:
    UpdateNotificationTest()
    {
        // The frame is 800 by 740. The Underneath view is added first, so it stays view 0 beneath
        // whatever the notifier adds.
        const CRectangle size{0, 0, 800, 740};
        frame = new StatusLineFrame(size);
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
        under = new Underneath(size);
        frame->addView(under);
    }
    ~UpdateNotificationTest() override
    {
        // The frame goes before the interface timers are stopped.
        closeFrame();
        Vesk::stopTimers(true);
    }
    void closeFrame()
    {
        // Clearing frame makes the destructor's second call do nothing after a test has already
        // closed it.
        if (!frame)
            return;
        frame->removeAll(true);
        frame->forget();
        frame = nullptr;
    }
    CUpdateNotification* place(CUpdateSession* session)
    {
        notification = CUpdateNotification::create(frame, CPoint2D{5, 655}, session);
        return notification;
    }
    // One tick of the interface timers, 15 ms later.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves first, so each pump finds 15 ms elapsed on the timers.
            clock.advance(15);
            Os::pumpUiTimers();
        }
    }
    // Ticks until the condition holds (the session's threads run in real time).
    bool tickUntil(const std::function<bool()>& condition)
    {
        // Each check of the condition costs one tick, so timer-driven work keeps moving while the
        // session's threads catch up.
        return waitFor(
            [&]
            {
                tick();
                return condition();
            });
    }
    // Draws what changed and shows it.
    void redraw()
    {
        frame->idle();
        window->paint();
    }
    int press(double x, double y)
    {
        // Down and up land on the same point; only the answer to the press is returned.
        const int answer = window->mouseDown(x, y, kMouseLeft);
        window->mouseUp(x, y, kMouseLeft);
        return answer;
    }
    // Sessions outlive the frame, as the editor's own does.
    CUpdateSession& makeSession(int32_t kind)
    {
        // The vector keeps each session alive after closeFrame, so a later frame can be given the
        // same session.
        sessions.push_back(std::make_unique<CUpdateSession>(kind));
        return *sessions.back();
    }
    // An offer of the update page, its question asked.
    void askToOpenTheUpdatePage()
    {
        // Kind 2 with a URL ending in "news" makes an open-page offer; its box shows mode 2 where
        // a plain placement shows mode 1. The helper's assertions stop only the helper, so callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        serveReply(200, "UPDATE=1\nURL=" + serverUrl("news") + "\n");
        startServer();
        CUpdateSession& session = makeSession(2);
        ASSERT_EQ(runCheck(session, nullptr), Loriv::kUpdateStateOffered);
        place(&session);
        ASSERT_EQ(box()->getMode(), 2);
        notification->askQuestion();
    }
    void pressOk()
    {
        const CRectangle& ok = box()->getOkRect();
        // Presses 10 pixels inside the OK button's top-left corner.
        press(ok.left + 10, ok.top + 10);
    }
    // The cast holds only while frame is still the StatusLineFrame made in the constructor.
    std::string statusLine() const { return static_cast<StatusLineFrame*>(frame)->statusLine; }
    CUpdateInfoIcon* icon() { return notification->getIcon(); }
    CUpdateMessageBox* box() { return notification->getMessageBox(); }
    CProgressMeter* meter() { return notification->getProgressMeter(); }

    std::vector<std::unique_ptr<CUpdateSession>> sessions;
    Vesk::CFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
    Underneath* under = nullptr;
    CUpdateNotification* notification = nullptr;
};

} // namespace

TEST_F(UpdateNotificationTest, TheViewsAreLaidOutOverTheEditorAndStayHidden)
{
    // With no session the notifier still adds its four views, in the order notification, icon,
    // box, meter. The notification itself sits off screen at -100..-10.
    place(nullptr);
    ASSERT_NE(notification, nullptr);
    ASSERT_EQ(frame->getNbViews(), 5);
    EXPECT_EQ(frame->getView(0), under);
    EXPECT_EQ(frame->getView(1), notification);
    EXPECT_EQ(frame->getView(2), icon());
    EXPECT_EQ(frame->getView(3), box());
    EXPECT_EQ(frame->getView(4), meter());

    EXPECT_TRUE(sameRect(*notification->getViewSizePtr(), CRectangle{-100, -100, -10, -10}));
    EXPECT_TRUE(sameRect(*icon()->getViewSizePtr(), CRectangle{5, 655, 105, 695}));
    EXPECT_TRUE(sameRect(*box()->getViewSizePtr(), CRectangle{0, 0, 800, 740}));
    // The 499 by 199 dialog is centred: (800 - 499) / 2 = 150.5 and (740 - 199) / 2 = 270.5. The
    // three 100-wide buttons share the row at 419.5.
    EXPECT_TRUE(sameRect(box()->getDialogRect(), CRectangle{150.5, 270.5, 649.5, 469.5}));
    EXPECT_TRUE(sameRect(box()->getOkRect(), CRectangle{250.5, 419.5, 350.5, 449.5}));
    EXPECT_TRUE(sameRect(box()->getResultRect(), CRectangle{350, 419.5, 450, 449.5}));
    EXPECT_TRUE(sameRect(box()->getCancelRect(), CRectangle{449.5, 419.5, 549.5, 449.5}));
    EXPECT_TRUE(sameRect(*meter()->getViewSizePtr(), CRectangle{680, 690, 800, 740}));
    for (Vesk::CView* view : {static_cast<Vesk::CView*>(notification), static_cast<Vesk::CView*>(icon()),
                              static_cast<Vesk::CView*>(box()), static_cast<Vesk::CView*>(meter())})
        EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(box()->getMode(), 1);
    EXPECT_EQ(Vesk::smallestTimerInterval(), 15);
    EXPECT_TRUE(notification->isTypeOf("CUpdateNotification"));
    EXPECT_TRUE(notification->isTypeOf("CView"));
    EXPECT_FALSE(notification->isTypeOf("CControl"));

    // Nothing of it is hit while hidden.
    press(50, 670);
    // (50, 670) lies inside the hidden badge's rectangle, yet the press reaches the view
    // underneath.
    EXPECT_EQ(under->presses, 1);
}

TEST_F(UpdateNotificationTest, ASessionThatIsNotDoneStartsAgainWithEachNotification)
{
    CUpdateSession& session = makeSession(1);
    session.init(kProduct, kWebId, kVersion, nullptr);
    // Recording the last check as now means no check is due, so after the start delay one poll
    // finishes the session.
    Loriv::writeProductSetting(kProduct, "LastUpdateCheck", std::to_string(kNow).c_str());
    passStartDelay(session, nullptr);
    session.poll(nullptr);
    ASSERT_TRUE(session.isDone());
    place(&session);
    // A finished session stays finished when placed, while a fresh kind-1 session placed
    // afterwards is moved to CheckDue.
    EXPECT_TRUE(session.isDone()); // a finished session stays finished

    CUpdateSession& waiting = makeSession(1);
    place(&waiting);
    EXPECT_EQ(waiting.getState(), Loriv::kUpdateStateCheckDue);
}

TEST_F(UpdateNotificationTest, AnOfferRunsThroughBadgeQuestionAndDownloadToTheResult)
{
    serveReply(200, "UPDATE=1\r\nURL=" + serverUrl("dl/setup.exe") + "\r\n");
    server.server().Get("/dl/setup.exe", [](const httplib::Request&, httplib::Response& response)
                        { response.set_content(std::string(50000, 'z'), "application/octet-stream"); });
    startServer();
    CUpdateSession& session = makeSession(1);
    // The notifier opened this way lands as view 1, just above the Underneath view.
    Loriv::openUpdateNotifier(&session, frame);
    notification = static_cast<CUpdateNotification*>(frame->getView(1));
    EXPECT_EQ(session.getProductName(), "YUF Sidechain");
    EXPECT_TRUE(sameRect(*icon()->getViewSizePtr(), CRectangle{5, 655, 105, 695}));

    // The timer polls the session: a second later the check runs, then the badge shows.
    tick(66);
    EXPECT_EQ(updateRequests, 0);
    ASSERT_TRUE(tickUntil([&] { return icon()->isVisible(); }));
    EXPECT_EQ(updateRequests, 1);
    redraw();

    // The badge opens the question.
    EXPECT_EQ(icon()->onMouseDown(nullptr, nullptr), kMouseEventHandledNoCapture);
    EXPECT_FALSE(icon()->isVisible());
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getState(), Loriv::kBoxQuestion);

    // Cancel brings the badge back; the question can come again.
    const CRectangle& cancel = box()->getCancelRect();
    press(cancel.left + 10, cancel.top + 10);
    EXPECT_FALSE(box()->isVisible());
    EXPECT_TRUE(icon()->isVisible());
    EXPECT_FALSE(session.isDone());
    // The press lands on the badge's spot again and reopens the question; the underlying view
    // never gets a press in this test.
    press(50, 670);
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(under->presses, 0);

    // OK starts the download with the meter at zero.
    const CRectangle& ok = box()->getOkRect();
    press(ok.left + 10, ok.top + 10);
    EXPECT_FALSE(box()->isVisible());
    EXPECT_TRUE(meter()->isVisible());
    // Accepting the download finishes the session at once, before any bytes arrive.
    EXPECT_TRUE(session.isDone());

    // The result reaches the views through the timer.
    ASSERT_TRUE(tickUntil([&] { return box()->isVisible(); }));
    EXPECT_EQ(box()->getState(), Loriv::kBoxDownloadFinished);
    EXPECT_FALSE(meter()->isVisible());
    EXPECT_FALSE(icon()->isVisible());
    EXPECT_EQ(meter()->getTarget(), 1.0f);
    // The finished download is saved to the desktop under the URL's file name.
    EXPECT_EQ(TempFolder::readFile(desktop("setup.exe")), std::string(50000, 'z'));
    redraw();

    // Its OK closes it; nothing stays visible.
    const CRectangle& result = box()->getResultRect();
    press(result.left + 50, result.top + 15);
    EXPECT_FALSE(box()->isVisible());
    EXPECT_EQ(under->presses, 0);
}

TEST_F(UpdateNotificationTest, DownloadNewsWaitsForTheTimerAndTheMeterEasesTowardIt)
{
    place(nullptr);
    meter()->setVisible(true);
    // The progress is reported from another thread and joined, so any change seen before the tick
    // would have come from that thread.
    std::thread([this] { notification->downloadProgress(0.5f); }).join();
    EXPECT_EQ(meter()->getTarget(), 0.0f); // nothing changes on the download's thread
    tick();
    EXPECT_EQ(meter()->getTarget(), 0.5f);
    // Each redraw moves the shown value a tenth of the way to the 0.5 target: 0.05, then 0.05 +
    // 0.045 = 0.095, then 0.095 + 0.0405 = 0.1355.
    const float expected[] = {0.05f, 0.095f, 0.1355f};
    for (const float value : expected)
    {
        redraw();
        EXPECT_NEAR(meter()->getShown(), value, 1e-6f);
    }

    // A failure from another thread also waits for the next tick before the box shows it and the
    // meter hides.
    std::thread([this] { notification->downloadFailed(); }).join();
    EXPECT_FALSE(box()->isVisible());
    tick();
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getState(), Loriv::kBoxDownloadFailed);
    EXPECT_FALSE(meter()->isVisible());
    redraw();
}

TEST_F(UpdateNotificationTest, APressBesideTheDialogOnlyFlashesTheVeil)
{
    place(nullptr);
    notification->askQuestion();
    // 400 ms lets the veil finish fading in to alpha 90, seen as red near 90 at a point outside
    // the dialog.
    clock.advance(400); // faded in
    redraw();
    const int rest = red(window->pixel(20, 20));
    EXPECT_NEAR(rest, 90, 6);
    EXPECT_EQ(box()->veilAlpha(), 90);

    // A press outside the dialog is swallowed: the question stays and the underlying view gets
    // nothing. The veil's red doubles to about 180 and is back near 90 after 101 ms.
    press(20, 20);
    EXPECT_EQ(under->presses, 0);
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getState(), Loriv::kBoxQuestion);
    redraw();
    EXPECT_NEAR(red(window->pixel(20, 20)), 180, 6);
    clock.advance(101);
    redraw();
    EXPECT_NEAR(red(window->pixel(20, 20)), 90, 6);
    // Pressing the dialog's own edge is inside it: no flash.
    press(150.5, 300);
    EXPECT_EQ(box()->veilAlpha(), 90);
}

TEST_F(UpdateNotificationTest, TheButtonUnderTheMouseGrowsByThreePixels)
{
    place(nullptr);
    notification->askQuestion();
    clock.advance(400);
    redraw();
    const CRectangle ok = box()->getOkRect();
    // Two pixels left of the OK button lies outside it at rest but inside once it has grown by
    // three pixels on hover.
    const int x = int(ok.left) - 2; // inside the grown button only
    const int y = int(ok.top) + 15;
    const int before = green(window->pixel(x, y));
    window->mouseMoved(ok.left + 20, ok.top + 10, 0);
    redraw();
    const int after = green(window->pixel(x, y));
    // The hovered button's green at that pixel rises by more than 40, and it returns exactly to
    // its first value once the mouse leaves.
    EXPECT_GT(after, before + 40);
    window->mouseMoved(10, 10, 0);
    redraw();
    EXPECT_EQ(green(window->pixel(x, y)), before);
}

TEST_F(UpdateNotificationTest, TheBadgeDrawsRedAndFollowsTheMouse)
{
    place(nullptr);
    notification->showUpdateAvailable();
    redraw();
    int reddest = 0;
    for (int x = 5; x < 105; ++x)
        reddest = std::max(reddest, red(window->pixel(x, 660)));
    // Somewhere along row 660 across the badge's 100-pixel width, red must exceed 200.
    EXPECT_GT(reddest, 200);
    window->mouseMoved(50, 670, 0);
    EXPECT_TRUE(icon()->isHovered());
    window->mouseMoved(400, 100, 0);
    EXPECT_FALSE(icon()->isHovered());
}

TEST_F(UpdateNotificationTest, InTheOpenPageKindOKOpensTheUpdateAddress)
{
    ASSERT_NO_FATAL_FAILURE(askToOpenTheUpdatePage());
    // Only "xdg-open" is on the path here. OK must start exactly one process, whose last argument
    // is the offered address, and no download follows the check.
    ProgramsOnPath programs({"xdg-open"});
    RecordedProcessStarts starts;
    pressOk();
    EXPECT_FALSE(meter()->isVisible());
    EXPECT_FALSE(box()->isVisible());
    ASSERT_EQ(starts.started.size(), 1u);
    EXPECT_EQ(starts.started[0].back(), serverUrl("news"));
    EXPECT_EQ(server.requests().size(), 1u); // nothing downloaded
}

TEST_F(UpdateNotificationTest, InTheOpenPageKindWithAnEmptyPathOKSaysWhyAndStartsNothing)
{
    ASSERT_NO_FATAL_FAILURE(askToOpenTheUpdatePage());
    // With an empty PATH nothing can open the page. The reason goes to the status line and to
    // standard error with an "Open Update Page: " prefix, and no process starts.
    environment.set("PATH", "");
    RecordedProcessStarts starts;

    testing::internal::CaptureStderr();
    pressOk();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(statusLine(), "Nothing opens web pages here: install xdg-utils");
    EXPECT_EQ(errors, "Open Update Page: Nothing opens web pages here: install xdg-utils\n");
    EXPECT_TRUE(starts.started.empty());
    // The question is answered all the same: nothing is downloaded and nothing waits.
    EXPECT_FALSE(box()->isVisible());
    EXPECT_FALSE(meter()->isVisible());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateNotificationTest, ClosingTheEditorDuringADownloadDetachesTheNotification)
{
    // Once offerOwnInstaller has dealt with a connection, every other connection stalls after its
    // first bytes, so the download stays in progress.
    ScriptedSocketServer files(
        [&](int connection)
        {
            if (!offerOwnInstaller(files, connection))
                files.stallAfterFirstBytes(connection);
        });
    nameScriptedServer(files);
    CUpdateSession& session = makeSession(1);
    ASSERT_EQ(runCheck(session, nullptr), Loriv::kUpdateStateOffered);
    place(&session);
    notification->acceptUpdate();
    // Progress above zero shows the download has begun before the editor closes.
    ASSERT_TRUE(tickUntil([&] { return meter()->getTarget() > 0.0f; }));

    closeFrame(); // the views go; later events find no listener
    // A progress event delivered straight to the session after the views are gone must not reach
    // them.
    CUpdateSession::downloadCallback(&session, kDownloadProgress, 0, 0.5f, 0);

    // A new editor shows nothing of that download.
    const CRectangle size{0, 0, 800, 740};
    frame = new Vesk::CFrame(&size, nullptr, nullptr);
    place(&session);
    // Placing the same session in a new plain frame and ticking five times shows no badge, box or
    // meter for the old download.
    tick(5);
    EXPECT_FALSE(icon()->isVisible());
    EXPECT_FALSE(box()->isVisible());
    EXPECT_FALSE(meter()->isVisible());
}
