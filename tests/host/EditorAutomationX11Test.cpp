// What a host hears when a user drags a knob of the effect's editor on a private X server,
// through the built module's VST 2 and VST 3 entry points: one message per change of the
// dragged parameter, inside its own begin and end, and with the band link on, the high band's
// strength (and whatever else the link moves) in an edit of its own around its changes.

#include <gtest/gtest.h>

#include "HostRun.h"
#include "PluginModule.h"
#include "Vst2Instance.h"
#include "Vst3Bundle.h"
#include "Vst3HostFrame.h"

#include "common/XvfbDisplay.h"
#include "platform/vst2/Vst2Constants.h"
#include "platform/vst3/Vst3ControllerInterfaces.h"
#include "platform/vst3/Vst3ViewInterfaces.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Window pixels of the effect editor: the low band's strength knob (an 80-pixel dial at 228, 407)
// and the band link button.
constexpr int kStrengthX = 268, kStrengthY = 447;
constexpr int kLinkX = 467, kLinkY = 523;
constexpr int kDragSteps = 8;
constexpr int kStepPixels = 8;

// One message a host received, in order.
struct Message
{
    char kind; // 'b' begin, 'p' perform (automate), 'e' end
    int32_t index;
    float value;
};

// What the messages of one drag show: for every parameter each perform lies inside its own
// begin and end, no two performs in a row carry the same value, and the values each got.
std::map<int32_t, std::vector<float>> checkEdits(const std::vector<Message>& messages)
{
    std::map<int32_t, std::vector<float>> values;
    std::map<int32_t, bool> open;
    for (const Message& m : messages)
    {
        SCOPED_TRACE(std::string(1, m.kind) + " " + std::to_string(m.index));
        switch (m.kind)
        {
        case 'b':
            EXPECT_FALSE(open[m.index]) << "a second begin";
            open[m.index] = true;
            values[m.index];
            break;
        case 'e':
            EXPECT_TRUE(open[m.index]) << "an end without a begin";
            open[m.index] = false;
            break;
        default:
            EXPECT_TRUE(open[m.index]) << "a change outside its parameter's edit";
            if (!values[m.index].empty())
            {
                EXPECT_NE(values[m.index].back(), m.value) << "the same value twice";
            }
            values[m.index].push_back(m.value);
            break;
        }
    }
    for (const auto& [index, isOpen] : open)
        EXPECT_FALSE(isOpen) << "the edit of " << index << " never ended";
    return values;
}

class EditorAutomationOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = x.inputMissing(); !missing.empty())
            GTEST_SKIP() << missing;
    }

    // Opens a host window of the editor's size at the screen's top-left.
    Window hostWindow(int width, int height)
    {
        window = x.createTopLevel(0, 0, width, height);
        return window;
    }
    void press(int wx, int wy)
    {
        x.movePointer(wx, wy);
        x.button(1, true);
    }
    // A drag of the strength knob as a user makes it: the button goes down on the knob, the
    // pointer moves in steps (each waited for until the parameter moved), the button comes up.
    // Moves down from a value above the middle, else up.
    bool dragStrength(const std::function<void()>& pump, const std::function<float()>& strength)
    {
        const int direction = strength() > 0.5f ? 1 : -1;
        press(kStrengthX, kStrengthY);
        // The window folds a run of moves into the last one: the press goes first on its own.
        settle(pump);
        bool moved = true;
        for (int step = 1; step <= kDragSteps; ++step)
        {
            const float before = strength();
            x.movePointer(kStrengthX, kStrengthY + direction * step * kStepPixels);
            moved = x.pumpUntil(pump, [&] { return strength() != before; }) && moved;
        }
        x.button(1, false);
        settle(pump);
        return moved;
    }
    // Lets the module take what the server has sent it: a few turns of the host's loop, with
    // the server's round trips in between.
    void settle(const std::function<void()>& pump)
    {
        for (int i = 0; i < 10; ++i)
        {
            XSync(x.display(), False);
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A click on the band link button; the link is not the host's to see, what follows the drag
    // shows it took.
    void clickLink(const std::function<void()>& pump)
    {
        press(kLinkX, kLinkY);
        settle(pump);
        x.button(1, false);
        settle(pump);
    }
    // The dragged parameter performs once per step; without the link nothing else is heard, with
    // it the high band's strength follows each step in an edit of its own.
    void expectOneMessagePerChange(const std::vector<Message>& messages, int32_t strength, int32_t strengthHigh,
                                   bool linked)
    {
        const std::map<int32_t, std::vector<float>> values = checkEdits(messages);
        ASSERT_TRUE(values.count(strength));
        EXPECT_EQ(values.at(strength).size(), size_t(kDragSteps));
        if (!linked)
        {
            EXPECT_EQ(values.size(), 1u) << "only the dragged parameter is heard of";
            return;
        }
        ASSERT_TRUE(values.count(strengthHigh)) << "the linked parameter is not heard of";
        EXPECT_EQ(values.at(strengthHigh), values.at(strength));
        // Its edit opens after the dragged one's and ends with it.
        size_t firstBegin = messages.size(), highBegin = messages.size(), strengthEnd = 0, highEnd = 0;
        for (size_t i = 0; i < messages.size(); ++i)
        {
            const Message& m = messages[i];
            if (m.kind == 'b' && m.index == strength)
                firstBegin = std::min(firstBegin, i);
            if (m.kind == 'b' && m.index == strengthHigh)
                highBegin = i;
            if (m.kind == 'e' && m.index == strength)
                strengthEnd = i;
            if (m.kind == 'e' && m.index == strengthHigh)
                highEnd = i;
        }
        EXPECT_LT(firstBegin, highBegin);
        EXPECT_GT(highEnd, strengthEnd);
    }

    XvfbDisplay x;
    Window window = 0;
};

// The host's side of the VST 3 controller: records the edits, on which thread, and takes a
// performed value back as a host does (which the controller stores without a word).
class RecordingHandler final : public Vst3::HostObject<Vst3::IComponentHandler>
{
public:
    explicit RecordingHandler(Vst3::IEditController* controller) : controller(controller) {}
    Vst3::tresult beginEdit(Vst3::ParamID id) override { return record('b', id, 0.0); }
    Vst3::tresult performEdit(Vst3::ParamID id, Vst3::ParamValue value) override
    {
        record('p', id, value);
        controller->setParamNormalized(id, value);
        return Vst3::kResultOk;
    }
    Vst3::tresult endEdit(Vst3::ParamID id) override { return record('e', id, 0.0); }
    Vst3::tresult restartComponent(int32_t) override { return Vst3::kResultOk; }

    std::vector<Message> messages;
    std::thread::id thread = std::this_thread::get_id();
    int otherThreadCalls = 0;

private:
    Vst3::tresult record(char kind, Vst3::ParamID id, double value)
    {
        if (std::this_thread::get_id() != thread)
            ++otherThreadCalls;
        messages.push_back({kind, int32_t(id), float(value)});
        return Vst3::kResultOk;
    }
    Vst3::IEditController* controller;
};

} // namespace

TEST_F(EditorAutomationOnX, Vst2DragsReachTheHostOncePerChangeAndLinkedParametersInEditsOfTheirOwn)
{
    host::PluginModule module;
    std::string error;
    std::unique_ptr<host::Vst2Instance> plugin = openVst2Effect(module, "OKDL", &error);
    ASSERT_NE(plugin, nullptr) << error;
    auto indexOf = [&](const std::string& name)
    {
        for (int32_t i = 0; i < plugin->getEffect()->numParams; ++i)
            if (plugin->parameterName(i) == name)
                return i;
        return -1;
    };
    const int32_t strength = indexOf("Low Band Strength");
    const int32_t strengthHigh = indexOf("Highband Strength");
    ASSERT_GE(strength, 0);
    ASSERT_GE(strengthHigh, 0);

    Vst2::Rect* rect = nullptr;
    plugin->dispatch(Vst2::effEditGetRect, 0, 0, &rect);
    ASSERT_NE(rect, nullptr);
    const Window parent = hostWindow(rect->right - rect->left, rect->bottom - rect->top);
    ASSERT_EQ(plugin->dispatch(Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    const auto pump = [&] { plugin->dispatch(Vst2::effEditIdle); };
    for (int i = 0; i < 10; ++i)
        pump();

    auto messages = [&]
    {
        std::vector<Message> found;
        for (const host::Vst2Instance::Notice& notice : plugin->getNotices())
        {
            if (notice.opcode == Vst2::audioMasterBeginEdit)
                found.push_back({'b', notice.index, 0.0f});
            else if (notice.opcode == Vst2::audioMasterEndEdit)
                found.push_back({'e', notice.index, 0.0f});
            else if (notice.opcode == Vst2::audioMasterAutomate)
                found.push_back({'p', notice.index, notice.value});
        }
        return found;
    };
    for (bool linked : {false, true})
    {
        SCOPED_TRACE(linked ? "linked" : "alone");
        if (linked)
            clickLink(pump);
        plugin->clearNotices();
        EXPECT_TRUE(dragStrength(pump, [&] { return plugin->getParameter(strength); }));
        expectOneMessagePerChange(messages(), strength, strengthHigh, linked);
        if (linked)
        {
            EXPECT_EQ(plugin->getParameter(strengthHigh), plugin->getParameter(strength));
        }
    }
    plugin->dispatch(Vst2::effEditClose);
}

TEST_F(EditorAutomationOnX, Vst3DragsReachTheHostOncePerChangeAndLinkedParametersInEditsOfTheirOwn)
{
    vst3bundle::Module module;
    vst3bundle::Plugin plugin(module, "OKDL");
    Vst3::IEditController* controller = plugin.controller.get();
    const auto strength = int32_t(vst3bundle::parameterIdOf(controller, u"Low Band Strength"));
    const auto strengthHigh = int32_t(vst3bundle::parameterIdOf(controller, u"Highband Strength"));
    ASSERT_GE(strength, 0);
    ASSERT_GE(strengthHigh, 0);
    RecordingHandler handler(controller);
    ASSERT_EQ(controller->setComponentHandler(&handler), Vst3::kResultOk);

    {
        host::Vst3HostFrame frame;
        auto view = Vst3::RefPtr<Vst3::IPlugView>::adopt(controller->createView(Vst3::kEditorViewType));
        ASSERT_TRUE(view);
        Vst3::ViewRect size{};
        ASSERT_EQ(view->getSize(&size), Vst3::kResultOk);
        view->setFrame(&frame);
        const Window parent = hostWindow(size.right - size.left, size.bottom - size.top);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), Vst3::kPlatformTypeX11EmbedWindowID),
                  Vst3::kResultOk);
        const auto pump = [&] { frame.turn(); };
        for (int i = 0; i < 10; ++i)
            pump();

        for (bool linked : {false, true})
        {
            SCOPED_TRACE(linked ? "linked" : "alone");
            if (linked)
                clickLink(pump);
            handler.messages.clear();
            EXPECT_TRUE(dragStrength(
                pump, [&] { return float(controller->getParamNormalized(Vst3::ParamID(strength))); }));
            expectOneMessagePerChange(handler.messages, strength, strengthHigh, linked);
        }
        view->removed();
        view->setFrame(nullptr);
    }
    EXPECT_EQ(handler.otherThreadCalls, 0);
    controller->setComponentHandler(nullptr);
}
