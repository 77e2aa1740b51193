#pragma once
// What Qtractor keeps of a VST 2 plug-in, kept as Qtractor keeps it: a view of its own of every
// parameter (read when it creates the plug-in), an undo step for every change its user makes in
// that view and for every audioMasterAutomate (from the value its view held to the one it is
// told, also one that arrives while an undo is being applied: it is filed as a new step, so an
// undo that sets off a report never gets past it), every value read again on
// audioMasterUpdateDisplay, and sessions that store the plug-in's state beside each value in six
// significant digits, which it sets again after the state when it opens one.

#include "Vst2TimelineHost.h"

#include "framework/HostRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace qtractor
{

// A value as a session file stores it: six significant digits.
inline float sixDigits(float value)
{
    if (value == 0.0f || !std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, 5.0 - std::floor(std::log10(std::fabs(double(value)))));
    return float(std::round(double(value) * scale) / scale);
}

class QtractorView
{
public:
    using Call = vst2host::TimelineHost::Call;

    struct UndoStep
    {
        int32_t index;
        float before;
        float after;
    };
    struct SavedSession
    {
        std::vector<uint8_t> state;
        std::vector<float> values;
    };

    explicit QtractorView(vst2host::TimelineHost& host) : host(host)
    {
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            values.push_back(host.parameter(i));
        host.onAutomate = [this](const Call& call) { told(call); };
        host.onUpdateDisplay = [this](const Call&) { readEveryValue(); };
    }
    ~QtractorView()
    {
        host.onAutomate = nullptr;
        host.onUpdateDisplay = nullptr;
    }
    QtractorView(const QtractorView&) = delete;
    QtractorView& operator=(const QtractorView&) = delete;

    // The host's own change that makes no undo step (its automation playing back, a session it
    // opens, an undo), on the calling thread.
    void set(int32_t index, float value)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            values[size_t(index)] = value;
            setByHost.insert(index);
        }
        host.setParameter(index, value);
    }
    // The user's change in the host's own parameter view, on the calling thread: an undo step.
    void edit(int32_t index, float value)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            steps.push_back({index, values[size_t(index)], value});
        }
        set(index, value);
    }

    float shows(int32_t index) const
    {
        std::lock_guard<std::mutex> hold(lock);
        return values[size_t(index)];
    }
    std::vector<float> shown() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return values;
    }
    std::vector<UndoStep> undoSteps() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return steps;
    }
    // What the host itself set since the last forget.
    std::set<int32_t> hostSet() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return setByHost;
    }
    void forgetHostSet()
    {
        std::lock_guard<std::mutex> hold(lock);
        setByHost.clear();
    }

    size_t stepCount() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return steps.size();
    }
    // Edit > Undo: the newest step goes and its parameter is set to the value the step began
    // with. What the plug-in tells meanwhile is filed as a new step. False when there is none.
    bool undo()
    {
        UndoStep step{};
        {
            std::lock_guard<std::mutex> hold(lock);
            if (steps.empty())
                return false;
            step = steps.back();
            steps.pop_back();
        }
        set(step.index, step.before);
        return true;
    }

    SavedSession save()
    {
        SavedSession session{host.chunk(true), shown()};
        for (float& value : session.values)
            value = sixDigits(value);
        return session;
    }
    // Opens the session on this plug-in: its state, then every value again as the session has it.
    void open(SavedSession& session)
    {
        EXPECT_TRUE(host.loadChunk(session.state, true));
        for (int32_t i = 0; i < int32_t(session.values.size()); ++i)
            set(i, session.values[size_t(i)]);
    }

    // Every value the view shows is the plug-in's, within the host's rounding.
    void expectInStep() const
    {
        const std::vector<float> view = shown();
        for (int32_t i = 0; i < int32_t(view.size()); ++i)
            EXPECT_NEAR(view[size_t(i)], host.parameter(i), Tarsel::kHostRounding) << "parameter " << i;
    }

private:
    void told(const Call& call)
    {
        std::lock_guard<std::mutex> hold(lock);
        steps.push_back({call.index, values[size_t(call.index)], call.opt});
        values[size_t(call.index)] = call.opt;
    }

    void readEveryValue()
    {
        for (int32_t i = 0; i < int32_t(values.size()); ++i)
        {
            const float value = host.parameter(i);
            std::lock_guard<std::mutex> hold(lock);
            values[size_t(i)] = value;
        }
    }

    vst2host::TimelineHost& host;
    mutable std::mutex lock;
    std::vector<float> values;
    std::vector<UndoStep> steps;
    std::set<int32_t> setByHost;
};

} // namespace qtractor
