// The effect's envelope links act on its editor's own edits alone: while the editor copies or
// swaps the band envelopes on the user-interface thread, a host's change of an attack made
// meanwhile on another thread moves that attack alone, even where the editor's gesture touches
// it, and the rows the editor wrote end as it wrote them, each reported inside an edit of its own.
// Run plainly, under the address sanitizer and (make test-thread) under ThreadSanitizer.
//
// Threads meet at a latch, never by timing.

#include "OtherThreadAtFirstChange.h"

#include "editor/EditorTestSupport.h"
#include "editor/MouseWatcher.h"
#include "effect/YUF_GQO.h"
#include "framework/ParameterProperty.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kBandRows = 6;

// What the host heard of the parameter with the public index, in order: "begin", "automate"
// with the value as the log writes it, "end".
std::vector<std::string> heardOf(const EventLog& log, int32_t index)
{
    std::vector<std::string> heard;
    for (const std::string& event : log.events)
    {
        char verb[16] = {};
        int told = -1;
        int length = 0;
        if (std::sscanf(event.c_str(), "host:%15s %d%n", verb, &told, &length) == 2 && told == index)
            heard.push_back(verb + event.substr(size_t(length)));
    }
    return heard;
}

std::string automateText(float normalized)
{
    char text[32];
    std::snprintf(text, sizeof(text), "automate %.4f", double(normalized));
    return text;
}

struct BandCopy
{
    const char* entry; // under "Copy / Swap"
    bool swap;
    // The row whose write lets the host's automation thread in: the copy's first, the swap's
    // last (then the swap's gesture touches the attack the host changes).
    int32_t hookedRow;
};

void PrintTo(const BandCopy& copy, std::ostream* out)
{
    *out << copy.entry;
}

class LinkThreads : public ::testing::TestWithParam<BandCopy>
{
};

TEST_P(LinkThreads, WhileTheEditorCopiesABandTheHostsChangeOfAnAttackOnAnotherThreadMovesItAlone)
{
    EffectWindow fx;
    CMouseWatcherInfo info;
    info.rect = rect(135, 77, 705, 327);
    info.effect = &fx.effect;
    info.frame = fx.window.frame;
    info.create();
    CMouseWatcher* watcher = fx.window.add(static_cast<CMouseWatcher*>(info.view));

    // The low band as it starts (attack 0, release 450, hold 20), the high band apart from it.
    for (int32_t row = 0; row < kBandRows; ++row)
        fx.parameter(kParamAttackTimeHi + row)->setNormalizedValue(0.6f + 0.05f * float(row));
    std::array<float, 2 * kBandRows> before{};
    for (int32_t row = 0; row < kBandRows; ++row)
    {
        before[size_t(row)] = fx.parameter(kParamAttackTime + row)->getValue();
        before[size_t(kBandRows + row)] = fx.parameter(kParamAttackTimeHi + row)->getValue();
    }
    ASSERT_EQ(before[0], 0.0f);
    fx.log.clear();

    // As the editor writes the hooked row, the host's automation thread lengthens the low attack
    // to 30 ms and this thread waits for it.
    {
        OtherThreadAtFirstChange automation(fx.parameter(GetParam().hookedRow),
                                            [&fx] { fx.parameter(kParamAttackTime)->setValue(30.0f); });
        fx.window.window->setPopupScript(
            choosePath([watcher] { return watcher->getRootMenu(); }, {"Copy / Swap", GetParam().entry}));
        fx.window.click(300, 200, kMouseRight);
        ASSERT_TRUE(automation.hasRun()) << "the editor wrote nothing";
    }

    for (int32_t row = 0; row < kBandRows; ++row)
    {
        SCOPED_TRACE(row);
        // The high band holds the low band's rows as the editor read them.
        EXPECT_EQ(fx.parameter(kParamAttackTimeHi + row)->getValue(), before[size_t(row)]);
        // The low band as the editor left it (its own, or the high band's in a swap), but for the
        // host's attack: no hold or release followed that.
        const float low = row == 0 ? 30.0f : before[size_t(GetParam().swap ? kBandRows + row : row)];
        EXPECT_EQ(fx.parameter(kParamAttackTime + row)->getValue(), low);
    }

    // Each row the editor moved reached the host inside an edit of its own, with the value the
    // row ended with; nothing else did, the host's own change least of all. Of the attack the
    // host set after the swap wrote it, the edit need not tell the value: the host holds it.
    for (const int32_t first : {kParamAttackTime, kParamAttackTimeHi})
    {
        const bool moved = GetParam().swap || first == kParamAttackTimeHi;
        for (int32_t id = first; id < first + kBandRows; ++id)
        {
            SCOPED_TRACE(id);
            Tarsel::ParameterProperty* parameter = fx.parameter(id);
            const std::vector<std::string> heard = heardOf(fx.log, parameter->getIndex());
            const std::vector<std::string> told =
                moved
                    ? std::vector<std::string>{"begin", automateText(parameter->getNormalizedValue()), "end"}
                    : std::vector<std::string>{};
            if (moved && id == kParamAttackTime && heard.size() == 2)
                EXPECT_EQ(heard, (std::vector<std::string>{"begin", "end"}));
            else
                EXPECT_EQ(heard, told);
        }
    }
}

const BandCopy kBandCopies[] = {
    {"Copy Low --> Hi", false, kParamAttackTimeHi},
    {"Swap Low <-> High", true, kParamStrength},
};

INSTANTIATE_TEST_SUITE_P(Editor, LinkThreads, ::testing::ValuesIn(kBandCopies),
                         [](const ::testing::TestParamInfo<BandCopy>& info)
                         { return info.param.swap ? std::string("Swap") : std::string("Copy"); });

} // namespace
