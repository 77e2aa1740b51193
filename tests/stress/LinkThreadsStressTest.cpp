// The effect's envelope links rest only on the thread that rests them: while its editor copies one
// band over the other on the user-interface thread, a host's change of an attack made meanwhile on
// another thread still moves that band's hold and release by the link rule. Run plainly, under the
// address sanitizer and (make test-thread) under ThreadSanitizer.
//
// Threads meet at a latch, never by timing.

#include "editor/EditorTestSupport.h"

#include "editor/MouseWatcher.h"
#include "effect/YUF_GQO.h"
#include "framework/ParameterProperty.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{

// Runs its task once, on the thread that first tells it of a change.
class OnFirstChange : public Tarsel::ParameterChangeListener
{
public:
    explicit OnFirstChange(std::function<void()> task) : task(std::move(task)) {}
    void parameterChanged(Tarsel::ParameterProperty*) override
    {
        if (ran)
            return;
        ran = true;
        task();
    }
    bool ran = false;

private:
    std::function<void()> task;
};

TEST(LinkThreads, WhileTheEditorCopiesABandTheHostsChangeOfAnAttackOnAnotherThreadMovesItsPartners)
{
    EffectWindow fx;
    CMouseWatcherInfo info;
    info.rect = rect(135, 77, 705, 327);
    info.effect = &fx.effect;
    info.frame = fx.window.frame;
    info.create();
    CMouseWatcher* watcher = fx.window.add(static_cast<CMouseWatcher*>(info.view));

    // From attack 0, hold 20 and release 450 in both bands. As the copy writes the high band's
    // first value, the links resting on this thread, the host's automation thread lengthens the
    // low attack to 30 ms and this thread waits for it.
    OnFirstChange hostChange(
        [&fx]
        {
            std::thread automation([&fx] { fx.parameter(kParamAttackTime)->setValue(30.0f); });
            automation.join();
        });
    fx.parameter(kParamAttackTimeHi)->addListener(&hostChange, false);
    fx.window.window->setPopupScript(
        choosePath([watcher] { return watcher->getRootMenu(); }, {"Copy / Swap", "Copy Low --> Hi"}));
    fx.window.click(300, 200, kMouseRight);
    fx.parameter(kParamAttackTimeHi)->removeListener(&hostChange);

    ASSERT_TRUE(hostChange.ran) << "the copy wrote nothing";
    EXPECT_EQ(fx.parameter(kParamAttackTime)->getValue(), 30.0f);
    // The hold gave what it had above its 1 ms, the release the rest.
    EXPECT_EQ(fx.parameter(kParamHoldTime)->getValue(), 1.0f);
    EXPECT_EQ(fx.parameter(kParamReleaseTime)->getValue(), 431.0f);
}

} // namespace
