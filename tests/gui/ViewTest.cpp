/*
 * Tests check single views: dirty areas recorded in frame coordinates and clipped by the parent,
 * hit and update tests, wheel axes, sample rate, type names, attribute blocks, copies, attach and
 * detach, and background references. The fixture puts a container at (100, 50, 300, 250) in a 400
 * by 300 frame. Drawing the frame once empties its dirty list, so each check sees only the areas
 * recorded by the step under test.
 */
#include "gui/View.h"

#include "ViewTestSupport.h"
#include "gui/Bitmap.h"
#include "gui/VeskaneEditor.h"

#include <gtest/gtest.h>

#include <cstring>

using Vesk::CView;
using Vesk::CViewContainer;

namespace
{
// A frame of 400 x 300 with a container at (100, 50, 300, 250) inside it.
class ViewInFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new HintFrame(rect(0, 0, 400, 300));
        const CRectangle area = rect(100, 50, 300, 250);
        container = new CViewContainer(&area, nullptr, nullptr);
        frame->addView(container);
        // The first draw after construction repaints everything; start from an empty list.
        frame->setDirty(false);
        clearDirtyRects();
    }
    void TearDown() override
    {
        frame->removeAll(true);
        frame->forget();
    }
    void clearDirtyRects() { drawFrameOnce(frame); }
    // Copies the frame's dirty areas in the order they were recorded.
    std::vector<CRectangle> dirtyRects()
    {
        std::vector<CRectangle> rects;
        for (int32_t i = 0; i < frame->getDirtyRectCount(); ++i)
        {
            CRectangle r;
            frame->getDirtyRect(i, &r);
            rects.push_back(r);
        }
        return rects;
    }
    // Clears the dirty list after adding, so the area recorded by the add itself is not counted.
    ProbeView* addProbe(const CRectangle& size)
    {
        auto* view = new ProbeView(size, "v", nullptr);
        container->addView(view);
        clearDirtyRects();
        return view;
    }

    HintFrame* frame = nullptr;
    CViewContainer* container = nullptr;
};
} // namespace

TEST(ViewTest, DirtyWithoutFrameOnlySetsTheFlag)
{
    ProbeView view(rect(0, 0, 10, 10), "v", nullptr);
    EXPECT_FALSE(view.isDirty());
    view.setDirty(true);
    EXPECT_TRUE(view.isDirty());
    CRectangle visible = rect(1, 2, 3, 4);
    view.getVisibleSize(&visible);
    // A view without a frame reports an empty visible size, overwriting the rectangle passed in.
    EXPECT_TRUE(sameRect(visible, rect(0, 0, 0, 0)));
}

TEST_F(ViewInFrame, DirtyRecordsTheVisibleAreaInFrameCoordinates)
{
    // Each size is shifted by the container's (100, 50) and cut to the container. For example,
    // (150, 0, 250, 20) becomes (250, 50, 350, 70), which is then cut at x = 300.
    const struct
    {
        CRectangle size;
        CRectangle recorded;
    } cases[] = {
        {rect(10, 10, 60, 40), rect(110, 60, 160, 90)},      // inside: shifted by the container
        {rect(150, 0, 250, 20), rect(250, 50, 300, 70)},     // cut at the container's right edge
        {rect(-20, -10, 20, 10), rect(100, 50, 120, 60)},    // cut at its top-left corner
        {rect(300, 300, 320, 320), rect(400, 350, 400, 350)} // clipped away: an empty rectangle
    };
    for (const auto& c : cases)
    {
        ProbeView* view = addProbe(c.size);
        view->setDirty(true);
        EXPECT_TRUE(view->isDirty());
        const auto rects = dirtyRects();
        ASSERT_EQ(rects.size(), 1u) << rectText(c.size);
        EXPECT_TRUE(sameRect(rects[0], c.recorded)) << rectText(rects[0]);
        container->removeView(view, true);
        clearDirtyRects();
    }
}

TEST_F(ViewInFrame, AnEmptyVisibleRectangleStillTakesAPlace)
{
    ProbeView* hidden = addProbe(rect(500, 500, 520, 520));
    ProbeView* shown = addProbe(rect(0, 0, 10, 10));
    hidden->setDirty(true);
    shown->setDirty(true);
    // The empty area of the view outside the container still takes a place in the list.
    EXPECT_EQ(dirtyRects().size(), 2u);
}

TEST_F(ViewInFrame, HidingAViewRecordsItsArea)
{
    ProbeView* view = addProbe(rect(10, 10, 20, 20));
    view->setVisible(false);
    const auto rects = dirtyRects();
    ASSERT_EQ(rects.size(), 1u);
    // Hiding records the view's area, (10, 10, 20, 20) shifted to (110, 60, 120, 70).
    EXPECT_TRUE(sameRect(rects[0], rect(110, 60, 120, 70)));
    EXPECT_FALSE(Vesk::isViewShown(view));
}

TEST_F(ViewInFrame, ResizingRecordsTheOldAndTheNewAreaOnlyWhenAsked)
{
    ProbeView* view = addProbe(rect(10, 10, 20, 20));
    view->setDirty(false);
    clearDirtyRects();

    const CRectangle moved = rect(30, 30, 50, 40);
    // Resizing without asking for a redraw records nothing and leaves the view clean.
    view->setViewSize(&moved, false);
    EXPECT_TRUE(dirtyRects().empty());
    EXPECT_FALSE(view->isDirty());
    CRectangle mouseable;
    view->getMouseableArea(&mouseable);
    // The mouseable area keeps the old size. setViewSize does not move it.
    EXPECT_TRUE(sameRect(mouseable, rect(10, 10, 20, 20))); // not moved with the size

    const CRectangle again = rect(60, 60, 70, 70);
    // When asked, resizing records the old area and then the new one. (30, 30, 50, 40) and (60,
    // 60, 70, 70) shift to (130, 80, 150, 90) and (160, 110, 170, 120), and the view becomes
    // dirty.
    view->setViewSize(&again, true);
    const auto rects = dirtyRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_TRUE(sameRect(rects[0], rect(130, 80, 150, 90)));
    EXPECT_TRUE(sameRect(rects[1], rect(160, 110, 170, 120)));
    EXPECT_TRUE(view->isDirty());
}

TEST(ViewTest, HitTestAndCheckUpdateCountTheEdgesAsInside)
{
    ProbeView view(rect(10, 10, 20, 20), "v", nullptr);
    const struct
    {
        CPoint2D point;
        bool hit;
    } points[] = {{{20, 20}, true}, {{10, 10}, true}, {{20.01, 15}, false}, {{15, 9.99}, false}};
    for (const auto& p : points)
        EXPECT_EQ(view.hitTest(&p.point, 0), p.hit) << pointText(&p.point);

    const struct
    {
        CRectangle update;
        bool overlaps;
    } updates[] = {{rect(20, 20, 30, 30), true},
                   {rect(0, 0, 10, 10), true},
                   {rect(21, 0, 30, 30), false},
                   {rect(0, 0, 30, 9), false}};
    for (const auto& u : updates)
        EXPECT_EQ(view.checkUpdate(&u.update), u.overlaps) << rectText(u.update);
}

TEST(ViewTest, WheelAxisZeroTurnsTheDistanceRound)
{
    EventLog log;
    ProbeView view(rect(0, 0, 10, 10), "v", &log);
    const CPoint2D where{1, 2};
    const float distance = 1.5f;
    int buttons = 0;
    // Axis 0 negates the distance, so 1.5 arrives as -1.5. Axis 1 passes it unchanged.
    for (int axis : {0, 1})
        view.onWheelAxis(&where, &axis, &distance, &buttons);
    EXPECT_EQ(log.events, (std::vector<std::string>{"v:wheel 1,2 -1.5", "v:wheel 1,2 1.50"}));
}

TEST(ViewTest, SampleRateComesFromThePluginThroughTheFrame)
{
    ProbeView alone(rect(0, 0, 10, 10), "v", nullptr);
    // Without a frame, or in a frame without an editor, the sample rate falls back to 44100.
    EXPECT_EQ(alone.getSampleRate(), 44100.0f);

    EventLog log;
    RecordingHost host(&log);
    SmallPlugin plugin(&host);
    Vesk::CVeskaneEditor editor(&plugin);
    {
        HintFrame frame(rect(0, 0, 100, 100));
        auto* inFrameWithoutEditor = new ProbeView(rect(0, 0, 10, 10), "v", nullptr);
        frame.addView(inFrameWithoutEditor);
        EXPECT_EQ(inFrameWithoutEditor->getSampleRate(), 44100.0f);
        frame.removeAll(true);
    }
    auto* frame = new HintFrame(rect(0, 0, 100, 100), &editor);
    auto* view = new ProbeView(rect(0, 0, 10, 10), "v", nullptr);
    frame->addView(view);
    // A view in a frame whose editor has a plugin gets the plugin's rate, here 48000, and reaches
    // that editor through the frame.
    EXPECT_EQ(view->getSampleRate(), 48000.0f);
    EXPECT_EQ(view->getEditor(), &editor);
    frame->removeAll(true);
    frame->forget();
}

TEST(ViewTest, TypeTestsFollowTheLibrarysBases)
{
    ProbeView view(rect(0, 0, 1, 1), "v", nullptr);
    ProbeControl control(rect(0, 0, 1, 1));
    const CRectangle area = rect(0, 0, 1, 1);
    CViewContainer container(&area, nullptr, nullptr);
    auto* frame = new HintFrame(rect(0, 0, 10, 10));
    const struct
    {
        const CView* object;
        const char* className;
        std::vector<const char*> accepted;
        std::vector<const char*> refused;
    } cases[] = {
        {&view, "CView", {"CView"}, {"CControl", "CViewContainer", "CView "}},
        {&control, "CView", {"CControl", "CView"}, {"CViewContainer", "CFrame"}},
        {&container, "CViewContainer", {"CViewContainer", "CView"}, {"CControl", "CFrame"}},
        {frame, "CFrame", {"CFrame", "CViewContainer", "CView"}, {"CControl"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.object->getClassName(), c.className);
        for (const char* name : c.accepted)
            EXPECT_TRUE(c.object->isTypeOf(name)) << c.className << " " << name;
        for (const char* name : c.refused)
            EXPECT_FALSE(c.object->isTypeOf(name)) << c.className << " " << name;
    }
    // A frame cannot be copied, so newCopy gives null.
    EXPECT_EQ(frame->newCopy(), nullptr);
    frame->forget();
}

TEST(ViewTest, AttributesKeepTheirBlocksByIdentifier)
{
    ProbeView view(rect(0, 0, 1, 1), "v", nullptr);
    const char first[] = "abcdef";
    EXPECT_TRUE(view.setAttribute(7, 6, first));
    // An empty block with a null pointer is accepted and kept, with size 0.
    EXPECT_TRUE(view.setAttribute(9, 0, nullptr));
    int size = -1;
    EXPECT_TRUE(view.getAttributeSize(9, &size));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(view.getAttributeSize(8, &size));

    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    // A buffer smaller than the stored block is refused, and nothing is written to it.
    EXPECT_FALSE(view.getAttribute(7, 5, buffer, &size)); // one byte short
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(view.getAttribute(7, 8, buffer, &size));
    // The size reported is the stored length, 6, not the buffer's 8.
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::memcmp(buffer, "abcdef", 6), 0);

    // Setting an identifier again replaces its block, whether the new one is shorter or longer.
    EXPECT_TRUE(view.setAttribute(7, 2, "zz")); // replaced, shorter
    EXPECT_TRUE(view.getAttribute(7, 2, buffer, &size));
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(view.setAttribute(7, 8, "12345678")); // grown
    EXPECT_TRUE(view.getAttribute(7, 8, buffer, &size));
    EXPECT_EQ(std::memcmp(buffer, "12345678", 8), 0);
}

TEST(ViewTest, ACopyKeepsGeometryFlagsAttributesAndBackgroundButNoTree)
{
    auto* bitmap = new Vesk::CBitmap();
    auto* frame = new HintFrame(rect(0, 0, 100, 100));
    auto* view = new ProbeView(rect(5, 6, 7, 8), "v", nullptr);
    view->setBackground(bitmap);
    view->setTransparency(true);
    view->setWantsFocus(true);
    view->setWheelEnabled(false);
    view->setAttribute(1, 3, "abc");
    frame->addView(view);
    view->setVisible(false);

    CView* copy = view->newCopy();
    EXPECT_FALSE(copy->isAttached());
    EXPECT_EQ(copy->getFrame(), nullptr);
    EXPECT_EQ(copy->getParentView(), nullptr);
    // The copy is visible, though the original was hidden, and clean. It has no frame or parent.
    EXPECT_TRUE(copy->isVisible());
    EXPECT_FALSE(copy->isDirty());
    EXPECT_TRUE(copy->getTransparency());
    EXPECT_TRUE(copy->wantsFocus());
    EXPECT_FALSE(copy->getWheelEnabled());
    EXPECT_EQ(copy->getBackground(), bitmap);
    EXPECT_TRUE(sameRect(*copy->getViewSizePtr(), rect(5, 6, 7, 8)));
    int size = 0;
    EXPECT_TRUE(copy->getAttributeSize(1, &size));
    EXPECT_EQ(size, 3);

    // Creator, view and copy each hold the bitmap.
    EXPECT_EQ(bitmap->remember(), 3);
    bitmap->forget();
    copy->forget();
    frame->removeAll(true);
    frame->forget();
    // Once the copy and the view are released, the test's reference is the last one.
    EXPECT_EQ(bitmap->forget(), 0);
}

TEST(ViewTest, AttachingTwiceOrRemovingADetachedViewChangesNothing)
{
    auto* frame = new HintFrame(rect(0, 0, 100, 100));
    ProbeView view(rect(0, 0, 10, 10), "v", nullptr);
    // Removing a view that was never attached fails.
    EXPECT_FALSE(view.removed(frame));
    EXPECT_TRUE(view.attached(frame));
    EXPECT_EQ(view.getFrame(), frame);
    // Attaching takes one reference to the frame, in addition to the test's own.
    EXPECT_EQ(frame->remember(), 2); // the creator and the attached view
    frame->forget();
    // A second attach to the same frame fails and takes no further reference.
    EXPECT_FALSE(view.attached(frame));
    EXPECT_EQ(frame->remember(), 2);
    frame->forget();
    // Detaching returns true and releases the frame, so the test's forget reaches 0.
    EXPECT_TRUE(view.removed(frame));
    EXPECT_EQ(view.getFrame(), nullptr);
    EXPECT_EQ(frame->forget(), 0);
}

TEST(ViewTest, SettingTheSameBackgroundAgainKeepsIt)
{
    auto* bitmap = new Vesk::CBitmap();
    ProbeView view(rect(0, 0, 10, 10), "v", nullptr);
    view.setBackground(bitmap);
    // If setBackground released the old bitmap before taking the new one, setting the same bitmap
    // would drop its only reference to zero.
    bitmap->forget(); // the view holds the only reference now
    view.setBackground(bitmap);
    EXPECT_EQ(view.getBackground(), bitmap);
    // The view still holds exactly one reference.
    EXPECT_EQ(bitmap->remember(), 1);
    bitmap->forget();
    // Clearing the background releases the view's reference.
    view.setBackground(nullptr);
}
