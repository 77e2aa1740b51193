/*
 * Tests cover how view containers own, attach, find, route events to, draw and copy their
 * children. The container takes over the caller's reference in addView. removeView with true
 * releases that reference, with false it hands it back, and forgetting a container releases all
 * its children. Many tests use a frame of 400 by 300 holding outer at (100, 50) and inner at (10,
 * 20) inside it, so inner's origin lies at (110, 70) in frame coordinates. Most expected points
 * are a frame point minus these offsets, and the logged points are in the coordinates of the
 * child's parent.
 */
#include "gui/ViewContainer.h"

#include "ViewTestSupport.h"
#include "gui/OSBitmap.h"

#include <gtest/gtest.h>

#include <string>

using Vesk::CView;
using Vesk::CViewContainer;

namespace
{
// Builds a detached container with no background. It hands back the one reference, which the
// caller or a parent then owns.
CViewContainer* newContainer(const CRectangle& size)
{
    return new CViewContainer(&size, nullptr, nullptr);
}

// A frame of 400 x 300 holding an outer container at (100, 50) with an inner one at (10, 20).
class NestedContainers : public ::testing::Test
{
protected:
    // inner is placed in outer before outer joins the frame, so attaching outer must give the
    // frame to the whole subtree.
    void SetUp() override
    {
        frame = new HintFrame(rect(0, 0, 400, 300));
        outer = newContainer(rect(100, 50, 300, 250));
        inner = newContainer(rect(10, 20, 110, 120));
        outer->addView(inner);
        frame->addView(outer);
    }
    void TearDown() override
    {
        // Removing with release frees the children and the views they hold, and then the frame's
        // own reference is dropped.
        frame->removeAll(true);
        frame->forget();
    }
    // The colour of a back-buffer pixel as (r, g, b).
    std::string pixelAt(int x, int y)
    {
        // The back buffer uses 4 bytes per pixel and stride bytes per row, with blue first, so
        // p[2] is red. For example, (115, 75) is at firstRow + 75 * stride + 460.
        const PixelBufferDesc desc = frame->getBackBuffer()->describe();
        const uint8_t* p = desc.firstRow + y * desc.stride + x * 4;
        return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
    }
    void drawFrame() { drawFrameOnce(frame); }

    EventLog log;
    HintFrame* frame = nullptr;
    CViewContainer* outer = nullptr;
    CViewContainer* inner = nullptr;
};
} // namespace

TEST(ViewContainerTest, AddingHandsTheReferenceOverAndForgettingReleasesIt)
{
    bool destroyed = false;
    CViewContainer* container = newContainer(rect(0, 0, 100, 100));
    auto* view = new ProbeView(rect(0, 0, 10, 10), "v", nullptr, &destroyed);
    EXPECT_TRUE(container->addView(view));
    // addView did not add a reference of its own, so the one reference now belongs to the
    // container.
    EXPECT_EQ(view->remember(), 1); // still the one reference, now the container's
    view->forget();
    // A null view is refused.
    EXPECT_FALSE(container->addView(nullptr));

    // Removing without release gives the reference back to the caller and leaves the view alive.
    EXPECT_TRUE(container->removeView(view, false));
    EXPECT_FALSE(destroyed); // the caller holds it again
    EXPECT_TRUE(container->addView(view));
    EXPECT_TRUE(container->removeView(view, true));
    EXPECT_TRUE(destroyed);

    bool first = false, second = false;
    container->addView(new ProbeView(rect(0, 0, 1, 1), "a", nullptr, &first));
    container->addView(new ProbeView(rect(0, 0, 1, 1), "b", nullptr, &second));
    // Forgetting the last reference to the container releases every child it still holds.
    container->forget();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST(ViewContainerTest, RemovingWithoutForgettingLeavesTheViewsToTheCaller)
{
    auto* frame = new HintFrame(rect(0, 0, 100, 100));
    bool destroyed = false;
    auto* view = new ProbeView(rect(0, 0, 10, 10), "v", nullptr, &destroyed);
    frame->addView(view);
    EXPECT_TRUE(view->isAttached());
    // An attached view keeps a reference to its frame.
    EXPECT_EQ(frame->remember(), 2); // the view holds the frame
    frame->forget();

    // removeAll(false) detaches each view and drops the view's hold on the frame, but keeps the
    // views themselves alive.
    EXPECT_TRUE(frame->removeAll(false));
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->getFrame(), nullptr);
    // This forget returns 0, so no view kept a reference to the frame.
    EXPECT_EQ(frame->forget(), 0); // nothing holds the frame any more

    ProbeView stranger(rect(0, 0, 1, 1), "s", nullptr);
    CViewContainer* container = newContainer(rect(0, 0, 10, 10));
    container->addView(view);
    // A view that is not a child cannot be removed, and the child count is unchanged.
    EXPECT_FALSE(container->removeView(&stranger, true));
    EXPECT_EQ(container->getNbViews(), 1);
    container->forget();
    // The view was handed to the second container, so forgetting that container destroyed it.
    EXPECT_TRUE(destroyed);
}

TEST(ViewContainerTest, AViewInATreeCannotBeAddedTwice)
{
    CViewContainer* container = newContainer(rect(0, 0, 10, 10));
    auto* frame = new HintFrame(rect(0, 0, 100, 100));
    frame->addView(container);
    auto* view = new ProbeView(rect(0, 0, 1, 1), "v", nullptr);
    EXPECT_TRUE(container->addView(view));
    // A view already in the tree is refused, both by the frame it indirectly belongs to and by its
    // own container through addViewBefore.
    EXPECT_FALSE(frame->addView(view));
    EXPECT_FALSE(container->addViewBefore(view, nullptr));
    EXPECT_EQ(frame->getNbViews(), 1);
    frame->removeAll(true);
    frame->forget();
}

TEST_F(NestedContainers, AttachingASubtreeGivesEveryViewTheFrame)
{
    CViewContainer* detached = newContainer(rect(0, 0, 50, 50));
    auto* leaf = new ProbeView(rect(1, 1, 2, 2), "leaf", nullptr);
    detached->addView(leaf);
    EXPECT_FALSE(leaf->isAttached());
    EXPECT_EQ(leaf->getFrame(), nullptr);
    // Attaching the detached container gives the frame to every view below it, while parent links
    // stay as built.
    inner->addView(detached);
    EXPECT_TRUE(leaf->isAttached());
    EXPECT_EQ(leaf->getFrame(), frame);
    EXPECT_EQ(leaf->getParentView(), detached);
    // Removing without release detaches the whole subtree again. The reference returns to the
    // test, which forgets it.
    inner->removeView(detached, false);
    EXPECT_FALSE(leaf->isAttached());
    EXPECT_EQ(leaf->getFrame(), nullptr);
    detached->forget();
}

TEST_F(NestedContainers, PointsConvertBetweenTheFrameAndNestedViews)
{
    auto* view = new ProbeView(rect(5, 5, 15, 15), "v", nullptr);
    inner->addView(view);
    CPoint2D p{120, 80};
    view->frameToLocal(&p);
    // (120, 80) minus outer's (100, 50) and inner's (10, 20) gives (10, 10).
    EXPECT_EQ(pointText(&p), "10,10"); // minus (100, 50) and (10, 20)
    view->localToFrame(&p);
    EXPECT_EQ(pointText(&p), "120,80");

    // A deep look-up at (15, 15) in outer's coordinates tests inner's children at (5, 5).
    const CPoint2D inOuter{15, 25};
    // (15, 25) in outer's coordinates is (5, 5) in inner's, exactly the view's top-left corner. A
    // deep look-up returns the view, and a shallow one stops at inner.
    EXPECT_EQ(outer->getViewAt(&inOuter, true), view);
    EXPECT_EQ(outer->getViewAt(&inOuter, false), inner);
    const CPoint2D miss{15 + 20, 25 + 20};
    // (35, 45) lies in inner at (25, 25) but outside the view. The deep look-up then gives null
    // rather than inner.
    EXPECT_EQ(outer->getViewAt(&miss, true), nullptr);

    // Containers are found from the parent's coordinates.
    const CPoint2D inFrame{115, 75};
    // (115, 75) in frame coordinates lies in inner. The shallow look-up answers the frame itself,
    // not outer.
    EXPECT_EQ(frame->getContainerAt(&inFrame, true), inner);
    EXPECT_EQ(frame->getContainerAt(&inFrame, false), frame);
}

TEST(ViewContainerTest, ADetachedContainerFindsNoViewAndTracksNoMouse)
{
    EventLog log;
    CViewContainer* container = newContainer(rect(0, 0, 100, 100));
    container->addView(new ProbeView(rect(0, 0, 50, 50), "v", &log));
    const CPoint2D where{10, 10};
    // A detached container finds no view, even over a child.
    EXPECT_EQ(container->getViewAt(&where, false), nullptr);
    CPoint2D moving{10, 10};
    int buttons = 0;
    container->onMouseMoved(&moving, &buttons);
    // The move is still forwarded to the child, yet no mouse-over view is recorded.
    EXPECT_EQ(log.events, (std::vector<std::string>{"v:moved 10,10"}));
    EXPECT_EQ(container->getMouseOverView(), nullptr);
    container->forget();
}

TEST_F(NestedContainers, TheLaterOfTwoOverlappingChildrenIsAskedFirst)
{
    auto* below = new ProbeView(rect(0, 0, 50, 50), "below", &log);
    auto* above = new ProbeView(rect(20, 20, 70, 70), "above", &log);
    inner->addView(below);
    inner->addView(above);
    // The point (140, 100) lies in both children. It reaches them as (30, 30) in inner's
    // coordinates.
    CPoint2D where{100 + 10 + 30, 50 + 20 + 30};
    int buttons = kMouseLeft;

    // The later child is asked first. Because it handles the click with capture, it becomes
    // inner's mouse-down view.
    EXPECT_EQ(frame->onMouseDown(&where, &buttons), kMouseEventHandled);
    EXPECT_EQ(log.events, (std::vector<std::string>{"above:down 30,30 2"}));
    EXPECT_EQ(inner->getMouseDownView(), above);
    log.clear();
    CPoint2D far{390, 290};
    // (390, 290) is far outside the child, at (280, 220) in inner's coordinates, but capture still
    // sends it the move and the release.
    frame->onMouseMoved(&far, &buttons); // captured: the move still reaches it
    frame->onMouseUp(&far, &buttons);
    EXPECT_EQ(log.events[0], "above:moved 280,220");
    EXPECT_EQ(log.events.back(), "above:up 280,220");
    // The release ended the capture.
    EXPECT_EQ(inner->getMouseDownView(), nullptr);

    log.clear();
    above->downAnswer = kMouseEventNotHandled;
    // When the upper child declines, the one below is asked next and takes the capture.
    EXPECT_EQ(frame->onMouseDown(&where, &buttons), kMouseEventHandled);
    EXPECT_EQ(log.events, (std::vector<std::string>{"above:down 30,30 2", "below:down 30,30 2"}));
    EXPECT_EQ(inner->getMouseDownView(), below);
}

TEST_F(NestedContainers, AMouseDownHandledWithoutCaptureLeavesNoMouseDownView)
{
    auto* view = new ProbeView(rect(0, 0, 50, 50), "v", &log);
    view->downAnswer = kMouseEventHandledNoCapture;
    frame->addView(view);
    CPoint2D where{10, 10};
    int buttons = kMouseLeft;
    // Handled without capture: the frame keeps no mouse-down view, so the release finds nobody and
    // is not handled.
    EXPECT_EQ(frame->onMouseDown(&where, &buttons), kMouseEventHandledNoCapture);
    EXPECT_EQ(frame->getMouseDownView(), nullptr);
    EXPECT_EQ(frame->onMouseUp(&where, &buttons), kMouseEventNotHandled);
}

TEST_F(NestedContainers, AModifiedClickCanGoToTheControlsListenerInstead)
{
    struct Taker : Vesk::CControlListener
    {
        void valueChanged(Vesk::CControl*) override {}
        int onModifiedMouseDown(Vesk::CControl*, int buttons) override
        {
            seen = buttons;
            return 1;
        }
        int seen = 0;
    } taker;
    auto* control = new ProbeControl(rect(0, 0, 50, 50), &taker);
    frame->addView(control);
    CPoint2D where{10, 10};
    int plain = kMouseLeft;
    // A plain click goes to the control itself.
    EXPECT_EQ(frame->onMouseDown(&where, &plain), kMouseEventHandled);
    EXPECT_EQ(control->mouseDowns, 1);
    EXPECT_EQ(taker.seen, 0);

    int shifted = kMouseLeft | kMouseShift;
    // With shift held, the listener's onModifiedMouseDown gets the buttons instead. Its answer of
    // 1 counts as handled, the control's own mouse-down is skipped, and nothing is captured.
    EXPECT_EQ(frame->onMouseDown(&where, &shifted), kMouseEventHandled);
    EXPECT_EQ(control->mouseDowns, 1);
    EXPECT_EQ(taker.seen, kMouseLeft | kMouseShift);
    EXPECT_EQ(frame->getMouseDownView(), nullptr);
}

TEST_F(NestedContainers, HiddenOrInactiveChildrenAreNotHitButHiddenOnesStillGetKeys)
{
    auto* hidden = new ProbeView(rect(0, 0, 50, 50), "hidden", &log);
    auto* inactive = new ProbeView(rect(0, 0, 50, 50), "inactive", &log);
    frame->addView(hidden);
    frame->addView(inactive);
    hidden->setVisible(false);
    inactive->setActive(false);
    CPoint2D where{10, 10};
    int buttons = kMouseLeft;
    // Neither a hidden nor an inactive child can be hit.
    EXPECT_EQ(frame->onMouseDown(&where, &buttons), kMouseEventNotHandled);
    KeyStroke key;
    key.virtualKey = 40;
    // Keys still go to both children, the later one first. With none handling the key, the frame
    // answers -1.
    EXPECT_EQ(frame->onKeyDown(&key), -1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"inactive:key 40", "hidden:key 40"}));
}

TEST_F(NestedContainers, MouseOverFollowsThePointerWithEnteredAndExited)
{
    auto* left = new ProbeView(rect(0, 0, 50, 50), "left", &log);
    auto* right = new ProbeView(rect(60, 0, 110, 50), "right", &log);
    left->movedAnswer = right->movedAnswer = kMouseEventNotHandled;
    frame->addView(left);
    frame->addView(right);
    int buttons = 0;
    CPoint2D a{10, 10}, b{70, 10}, nowhere{55, 10};
    frame->onMouseMoved(&a, &buttons);
    frame->onMouseMoved(&a, &buttons);
    frame->onMouseMoved(&b, &buttons);
    frame->onMouseMoved(&nowhere, &buttons);
    // A move is logged before the entered it causes. A repeated move over the same child sends
    // only the move. Moving to the other child exits the first and enters the second. At (55, 10),
    // in the gap, no child gets the move and the last one is exited.
    EXPECT_EQ(log.events, (std::vector<std::string>{"left:moved 10,10", "left:entered", "left:moved 10,10",
                                                    "right:moved 70,10", "left:exited", "right:entered",
                                                    "right:exited"}));
    EXPECT_EQ(frame->getMouseOverView(), nullptr);
}

TEST_F(NestedContainers, AChildThatLeftGetsNoFurtherEvents)
{
    auto* view = new ProbeView(rect(0, 0, 50, 50), "v", &log);
    // The extra reference keeps the view alive after the frame releases it below.
    view->remember(); // the test keeps it alive to see what reaches it
    frame->addView(view);
    CPoint2D where{10, 10};
    int buttons = kMouseLeft;
    frame->onMouseDown(&where, &buttons);
    int none = 0;
    frame->onMouseMoved(&where, &none);
    EXPECT_EQ(frame->getMouseOverView(), view);
    // Removing the child must clear both its capture and its mouse-over role, or the events below
    // would reach it.
    frame->removeView(view, true);
    log.clear();
    frame->onMouseUp(&where, &buttons);
    frame->onMouseMoved(&where, &none);
    CPoint2D gone{500, 500};
    frame->onMouseExited(&gone, &none);
    EXPECT_TRUE(log.events.empty());
    view->forget();
}

TEST_F(NestedContainers, TheWheelGoesToTheTopmostChildThatTakesIt)
{
    auto* below = new ProbeView(rect(0, 0, 50, 50), "below", &log);
    auto* above = new ProbeView(rect(0, 0, 50, 50), "above", &log);
    inner->addView(below);
    inner->addView(above);
    above->wheelAnswer = false;
    // (115, 75) reaches inner's children as (5, 5).
    CPoint2D where{115, 75};
    const float distance = 2.0f;
    int buttons = 0;
    // The upper child refuses the wheel and the lower one takes it. The lower child is then
    // recorded as inner's mouse-down view.
    EXPECT_TRUE(frame->onWheel(&where, &distance, &buttons));
    EXPECT_EQ(log.events, (std::vector<std::string>{"above:wheel 5,5 2.00", "below:wheel 5,5 2.00"}));
    EXPECT_EQ(inner->getMouseDownView(), below);

    log.clear();
    below->setWheelEnabled(false);
    // A child with the wheel disabled is not asked at all, so the refusal of the upper child
    // leaves the wheel unhandled.
    EXPECT_FALSE(frame->onWheel(&where, &distance, &buttons));
    EXPECT_EQ(log.events, (std::vector<std::string>{"above:wheel 5,5 2.00"}));
}

TEST_F(NestedContainers, FocusWalksTheChildrenThatWantItIntoNestedContainers)
{
    auto* first = new ProbeView(rect(0, 0, 1, 1), "first", &log);
    auto* skipped = new ProbeView(rect(0, 0, 1, 1), "skipped", &log);
    auto* nested = new ProbeView(rect(0, 0, 1, 1), "nested", &log);
    auto* last = new ProbeView(rect(0, 0, 1, 1), "last", &log);
    for (ProbeView* v : {first, nested, last})
        v->setWantsFocus(true);
    outer->addView(first);
    outer->addView(skipped);
    inner->addView(nested); // inner stands first in outer
    outer->bringViewToFront(inner);
    outer->addView(last); // order: first, skipped, inner (nested), last

    // Starting from null gives focus to the first child that wants it, so skipped never gets
    // focus.
    EXPECT_TRUE(outer->advanceNextFocusView(nullptr, false));
    EXPECT_EQ(frame->getFocusView(), first);
    // From first, the walk descends into inner and reaches nested.
    EXPECT_TRUE(outer->advanceNextFocusView(first, false));
    EXPECT_EQ(frame->getFocusView(), nested);
    // Advancing past inner as a whole moves on to last.
    EXPECT_TRUE(outer->advanceNextFocusView(inner, false));
    EXPECT_EQ(frame->getFocusView(), last);
    // Forward from the last candidate fails without wrapping. Backward from last goes into inner
    // and reaches nested.
    EXPECT_FALSE(outer->advanceNextFocusView(last, false));
    EXPECT_TRUE(outer->advanceNextFocusView(last, true));
    EXPECT_EQ(frame->getFocusView(), nested);
    ProbeView stranger(rect(0, 0, 1, 1), "s", nullptr);
    // A view outside the container cannot be the starting point.
    EXPECT_FALSE(outer->advanceNextFocusView(&stranger, false));
}

TEST(ViewContainerTest, ContainersAnswerTheirMessageByItsAddressOnly)
{
    CViewContainer* container = newContainer(rect(0, 0, 1, 1));
    // The container answers 1 to the message constant itself.
    EXPECT_EQ(container->notify(nullptr, Vesk::kMsgCheckIfViewContainer), 1);
    const std::string sameText = "kMsgCheckIfViewContainer";
    // The same text at another address gets 0, so the message is matched by address, not by
    // comparing strings.
    EXPECT_EQ(container->notify(nullptr, sameText.c_str()), 0);
    CViewContainer* child = newContainer(rect(0, 0, 1, 1));
    container->addView(child);
    // With a child container added, the answer to the copied text is still 0.
    EXPECT_EQ(container->notify(nullptr, sameText.c_str()), 0);
    container->forget();
}

TEST_F(NestedContainers, ADropReachesTheChildThenItsDragLeave)
{
    auto* target = new ProbeView(rect(0, 0, 50, 50), "t", &log);
    inner->addView(target);
    const CPoint2D where{115, 75};
    frame->onDragEnter(nullptr, &where);
    frame->onDragMove(nullptr, &where);
    EXPECT_TRUE(frame->onDrop(nullptr, &where));
    // The drop reaches the child at (5, 5) in inner's coordinates and is followed by a drag leave.
    // Both containers then forget their drag-over view.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"t:dragenter", "t:dragmove", "t:drop 5,5", "t:dragleave"}));
    EXPECT_EQ(inner->getDragOverView(), nullptr);
    EXPECT_EQ(outer->getDragOverView(), nullptr);
    const CPoint2D nowhere{5, 5};
    // A drop at (5, 5) in frame coordinates lies over no child and is refused.
    EXPECT_FALSE(frame->onDrop(nullptr, &nowhere));
}

TEST_F(NestedContainers, ChildrenDrawInOrderClippedToTheirSizeAndTheUpdateArea)
{
    outer->setBackgroundColor(&gColorBlue);
    auto* below = new ProbeView(rect(0, 0, 40, 40), "below", nullptr);
    auto* above = new ProbeView(rect(20, 20, 60, 60), "above", nullptr);
    below->fill = gColorRed;
    above->fill = gColorGreen;
    inner->addView(below);
    inner->addView(above);
    drawFrame();
    // inner's origin is at (110, 70) in the frame.
    EXPECT_EQ(pixelAt(115, 75), "255,0,0");
    EXPECT_EQ(pixelAt(135, 95), "0,255,0"); // the later child lies on top
    EXPECT_EQ(pixelAt(105, 60), "0,0,255"); // outer's background
    EXPECT_EQ(pixelAt(50, 20), "0,0,0");    // the frame's own black

    // An update area clear of a child leaves it undrawn; one touching its edge only too.
    below->updates.clear();
    above->updates.clear();
    // In inner's coordinates the area is (40, 40, 50, 50). It meets below (0, 0, 40, 40) only at
    // its corner, and overlaps above (20, 20, 60, 60).
    const CRectangle touching = rect(150, 110, 160, 120); // inner (40, 40, 50, 50): below's corner
    frame->addDirtyRect(&touching);
    drawFrame();
    EXPECT_TRUE(below->updates.empty());
    ASSERT_EQ(above->updates.size(), 1u);
    // above receives the update area in inner's coordinates.
    EXPECT_TRUE(sameRect(above->updates[0], rect(40, 40, 50, 50)));
}

TEST_F(NestedContainers, DrawingRestoresTheClipAndOffsetsExactly)
{
    const CRectangle fractional = rect(10.5, 20.25, 110.5, 120.25);
    // Fractional positions would expose any rounding when offsets are added and taken off again.
    inner->setViewSize(&fractional, false);
    Vesk::CDrawContext* context = frame->createDrawContext();
    const CRectangle clip = rect(3, 4, 200, 100);
    context->setClipRect(&clip);
    context->setOffset(CPoint2D{1.5, 2.5});
    // One update covers everything and one lies far from every child. After each, drawRect must
    // leave the clip and the offsets exactly as it found them.
    for (const CRectangle update : {rect(0, 0, 400, 300), rect(390, 290, 395, 295)})
    {
        outer->drawRect(context, &update);
        CRectangle after;
        context->getClipRect(&after);
        EXPECT_TRUE(sameRect(after, clip)) << rectText(after);
        EXPECT_EQ(pointText(&context->getOffset()), "1.5,2.5");
        EXPECT_EQ(pointText(&context->getWindowOffset()), "0,0");
    }
    context->forget();
}

TEST_F(NestedContainers, ACopyHasCopiesOfTheChildrenAndIsDetached)
{
    inner->addView(new ProbeView(rect(1, 2, 3, 4), "a", nullptr));
    inner->addView(new ProbeView(rect(5, 6, 7, 8), "b", nullptr));
    const CColorRGBA colour{1, 2, 3, 255};
    inner->setBackgroundColor(&colour);
    // The copy holds new copies of both children, with the same sizes and the same background
    // colour.
    auto* copy = static_cast<CViewContainer*>(inner->newCopy());
    EXPECT_FALSE(copy->isAttached());
    ASSERT_EQ(copy->getNbViews(), 2);
    EXPECT_NE(copy->getView(0), inner->getView(0));
    EXPECT_TRUE(sameRect(*copy->getView(1)->getViewSizePtr(), rect(5, 6, 7, 8)));
    // Neither the copy nor its children are attached.
    EXPECT_FALSE(copy->getView(0)->isAttached());
    // An index past the last child gives null.
    EXPECT_EQ(copy->getView(2), nullptr);
    CColorRGBA copied;
    copy->getBackgroundColor(&copied);
    EXPECT_EQ(copied, colour);
    copy->forget();
}
