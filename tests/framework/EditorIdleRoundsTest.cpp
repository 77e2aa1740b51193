// However many editors a host idles in one round of its user-interface loop, on each road (VST 2
// idle calls, VST 3 run-loop timers of every view, AAX timer wake-ups), the module's interface
// timers run one pass in that round and each editor is drawn at most once in it: a pass that
// draws for longer than the idle list's period is not started again by the next editor's call,
// and a turn over editors that draw slowly is spread over the rounds, so that no single call
// draws them all. Headless windows; the test's clock stands still except where the editors'
// drawing moves it.

#include "AaxHostEditor.h"
#include "AaxHostInstance.h"
#include "AaxTestModule.h"
#include "Vst2Fixtures.h"
#include "Vst3TestFixture.h"

#include "common/TestEditor.h"
#include "core/ScopedEnvironment.h"
#include "framework/IdleList.h"
#include "platform/ManualTickClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using testeditor::TestEditor;

namespace
{

constexpr int kEditors = 4;
constexpr std::uint32_t kHostRoundMs = 20;
// Each editor's drawing: four of them would take 120 ms, nearly five idle-list periods.
constexpr std::uint32_t kDrawMs = 30;
void* const kParent = reinterpret_cast<void*>(uintptr_t(0x2C00005));

ManualTickClock* gClock = nullptr;

class SlowEditor : public TestEditor
{
public:
    using TestEditor::TestEditor;
    void idle() override
    {
        ++idles;
        gClock->advance(kDrawMs);
        TestEditor::idle();
    }
    int idles = 0;
};

class SlowPlugin : public Tarsel::TarselOS
{
public:
    explicit SlowPlugin(Tarsel::TarselCallback* host) : TarselOS(host) { editor = new SlowEditor(this); }
};

Tarsel::TarselOS* makeSlowPlugin(Tarsel::TarselCallback* host, int32_t)
{
    return new SlowPlugin(host);
}

// One road's plug-ins with their editors open, and the host's idle call for one of them.
class Road
{
public:
    virtual ~Road() = default;
    virtual SlowEditor* open() = 0;
    virtual void idle(size_t editor) = 0;
};

class Vst2Road final : public Road
{
public:
    Vst2Road() { host.currentId = vst2test::kEffectId; }
    ~Vst2Road() override
    {
        for (Vst2::Effect* effect : effects)
            effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
    }
    SlowEditor* open() override
    {
        Vst2::Effect* effect =
            createTarselVSTEffect(&vst2test::ScriptedHost::callback, vst2test::moduleList(), &makeSlowPlugin);
        effects.push_back(effect);
        effect->dispatcher(effect, Vst2::effEditOpen, 0, 0, kParent, 0.0f);
        auto* adapter = static_cast<TarselVST*>(Vst2::EffectInstance::fromEffect(effect));
        return static_cast<SlowEditor*>(adapter->getPlugin()->getEditor());
    }
    void idle(size_t editor) override
    {
        effects[editor]->dispatcher(effects[editor], Vst2::effEditIdle, 0, 0, nullptr, 0.0f);
    }

private:
    vst2test::ScriptedHost host;
    std::vector<Vst2::Effect*> effects;
};

class Vst3Road final : public Road
{
public:
    ~Vst3Road() override
    {
        for (Shown& shown : views)
        {
            shown.view->removed();
            shown.view->release();
            shown.component->terminate();
            shown.component->release();
        }
    }
    SlowEditor* open() override
    {
        Shown& shown = views.emplace_back();
        shown.component = new Tarsel_VST3(0, vst3test::effectEntry(), &makeSlowPlugin);
        shown.component->initialize(nullptr);
        shown.view = shown.component->createView("editor");
        shown.frame = std::make_unique<vst3test::RunLoopFrame>();
        shown.view->setFrame(shown.frame.get());
        shown.view->attached(kParent, "X11EmbedWindowID");
        return static_cast<SlowEditor*>(shown.component->getPlugin()->getEditor());
    }
    // Each view's host frame runs its own timers.
    void idle(size_t editor) override { views[editor].frame->turn(); }

private:
    struct Shown
    {
        Tarsel_VST3* component = nullptr;
        Vst3::IPlugView* view = nullptr;
        std::unique_ptr<vst3test::RunLoopFrame> frame;
    };
    std::vector<Shown> views;
};

class AaxRoad final : public Road
{
public:
    AaxRoad()
    {
        aaxtest::resetModule();
        aaxtest::nextEditor = [](Tarsel::TarselOS* plugin) -> Tarsel::IPluginEditor*
        { return new SlowEditor(plugin); };
        aaxtest::describe(collection);
    }
    ~AaxRoad() override
    {
        guis.clear();
        instances.clear();
        aaxtest::nextEditor = nullptr;
    }
    SlowEditor* open() override
    {
        instances.push_back(std::make_unique<host::AaxHostInstance>(collection.getEffects()[0]));
        instances.back()->initialize();
        guis.push_back(std::make_unique<host::AaxHostEditor>(*instances.back()));
        guis.back()->attach(kParent);
        return static_cast<SlowEditor*>(aaxtest::lastPlugin->getEditor());
    }
    void idle(size_t editor) override { guis[editor]->timerWakeup(); }

private:
    host::AaxRecordingCollection collection;
    std::vector<std::unique_ptr<host::AaxHostInstance>> instances;
    std::vector<std::unique_ptr<host::AaxHostEditor>> guis;
};

class EditorIdleRounds : public ::testing::Test
{
protected:
    EditorIdleRounds()
    {
        display.unset("DISPLAY");
        gClock = &clock;
    }
    ~EditorIdleRounds() override
    {
        Tarsel::IdleList::instance().stop();
        gClock = nullptr;
    }

    ScopedEnvironment display;
    ManualTickClock clock{40000};
};

} // namespace

TEST_F(EditorIdleRounds, EveryRoadDrawsEachEditorOnceARoundAtMostAndNoCallDrawsThemAll)
{
    struct Case
    {
        const char* road;
        std::function<std::unique_ptr<Road>()> make;
    };
    const Case cases[] = {
        {"VST 2", [] { return std::make_unique<Vst2Road>(); }},
        {"VST 3", [] { return std::make_unique<Vst3Road>(); }},
        {"AAX", [] { return std::make_unique<AaxRoad>(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.road);
        std::unique_ptr<Road> road = c.make();
        std::vector<SlowEditor*> editors;
        for (int i = 0; i < kEditors; ++i)
        {
            editors.push_back(road->open());
            ASSERT_NE(editors.back(), nullptr);
            ASSERT_TRUE(editors.back()->isOpen());
        }
        std::vector<int> opened;
        for (SlowEditor* editor : editors)
            opened.push_back(editor->idles);
        for (int round = 0; round < 12; ++round)
        {
            clock.advance(kHostRoundMs);
            std::vector<int> before;
            for (SlowEditor* editor : editors)
                before.push_back(editor->idles);
            for (size_t i = 0; i < editors.size(); ++i)
            {
                const std::uint32_t callStart = clock.now();
                road->idle(i);
                EXPECT_LE(clock.now() - callStart, kDrawMs)
                    << "round " << round << ", call " << i << " drew more than one editor";
            }
            for (size_t i = 0; i < editors.size(); ++i)
                EXPECT_LE(editors[i]->idles - before[i], 1) << "round " << round << ", editor " << i;
        }
        // Every editor still has its turns: one editor a round, then the period.
        for (size_t i = 0; i < editors.size(); ++i)
            EXPECT_GE(editors[i]->idles - opened[i], 2) << "editor " << i;
        road.reset();
        Tarsel::IdleList::instance().stop();
    }
}
