#pragma once
// The values a VST 2 host shows of its plug-in, kept as a host keeps them: what it read when it
// loaded the plug-in, then what it set and what it was told since, through the host double's
// record of the plug-in's calls, and every value read again as it is told audioMasterUpdateDisplay.

#include "Vst2TimelineHost.h"

#include "platform/vst2/Vst2Opcodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vst2host
{

class HostView
{
public:
    using Call = TimelineHost::Call;

    explicit HostView(TimelineHost& host) : host(host), seen(host.calls.size())
    {
        for (int32_t i = 0; i < host.effect->numParams; ++i)
            values.push_back(host.parameter(i));
        host.onUpdateDisplay = [this](const Call&) { readAgain(); };
    }
    ~HostView() { host.onUpdateDisplay = nullptr; }
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    // The host's own change, made on this thread.
    void set(int32_t index, float normalized)
    {
        edits();
        host.setParameter(index, normalized);
        values[size_t(index)] = host.parameter(index);
    }

    // A value the host set on another thread.
    void setElsewhere(int32_t index, float normalized) { values[size_t(index)] = normalized; }

    // What a host does when it is told audioMasterUpdateDisplay: it reads every value again.
    void readAgain()
    {
        edits();
        for (int32_t i = 0; i < int32_t(values.size()); ++i)
            values[size_t(i)] = host.parameter(i);
    }

    float shows(int32_t index) const { return values[size_t(index)]; }
    const std::vector<float>& shown() const { return values; }

    // The edits the host was told since the last look; each must bring a value it did not show.
    std::vector<Call> edits()
    {
        std::vector<Call> told;
        for (; seen < host.calls.size(); ++seen)
        {
            const Call& call = host.calls[seen];
            if (call.opcode != Vst2::audioMasterAutomate)
                continue;
            EXPECT_NE(values[size_t(call.index)], call.opt)
                << "an edit of the value parameter " << call.index << " had";
            values[size_t(call.index)] = call.opt;
            told.push_back(call);
        }
        return told;
    }

    // After the last edit the host shows what the plug-in holds.
    void expectInStep()
    {
        edits();
        for (int32_t i = 0; i < int32_t(values.size()); ++i)
            EXPECT_EQ(values[size_t(i)], host.parameter(i)) << "parameter " << i;
    }

private:
    TimelineHost& host;
    size_t seen;
    std::vector<float> values;
};

} // namespace vst2host
