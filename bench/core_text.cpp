// Costs of the text layer: number formatting under the C locale against plain snprintf, natural
// sorting of preset-like names, UTF-8 / UTF-16 conversion of a path and repeated replacement.
#include "CORE/CoreFormat.h"
#include "CORE/CoreNaturalOrder.h"
#include "CORE/CoreString.h"
#include "CORE/CoreTextConversion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Baseline for formatToBuffer: the same "%.2f" pattern and the same values, but through the C
// library's snprintf, whose decimal point follows the process locale.
static void formatWithSnprintf(benchmark::State& state)
{
    char out[64];
    double value = 1.5;
    for (auto _ : state)
    {
        std::snprintf(out, sizeof out, "%.2f", value);
        benchmark::DoNotOptimize(out);
        // Stepping by 0.25 gives each iteration a new number (1.5, 1.75, 2.0, …), so the call
        // cannot be folded into one constant result.
        value += 0.25;
    }
}
BENCHMARK(formatWithSnprintf);

static void formatToBuffer(benchmark::State& state)
{
    char out[64];
    double value = 1.5;
    for (auto _ : state)
    {
        CoreFormatToBuffer(out, sizeof out, "%.2f", value);
        benchmark::DoNotOptimize(out);
        value += 0.25;
    }
}
BENCHMARK(formatToBuffer);

static void formatString(benchmark::State& state)
{
    double value = 1.5;
    for (auto _ : state)
    {
        // The timed cost covers building and destroying the returned std::string as well as
        // formatting the two arguments.
        std::string text = CoreFormatString("%s: %.2f", "Gain", value);
        benchmark::DoNotOptimize(text);
        value += 0.25;
    }
}
BENCHMARK(formatString);

static void parseNumber(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CoreParseNumber("-12.345 dB"));
}
BENCHMARK(parseNumber);

static void naturalSort(benchmark::State& state)
{
    std::vector<std::string> names;
    // Names are built once, outside timing; i % 7 repeats banks and (i * 37) % 1000 scatters
    // preset numbers, so the input is not already in order: i = 3 gives "Bank 3/Preset 111 take
    // 3".
    for (int i = 0; i < state.range(0); ++i)
        names.push_back(CoreFormatString("Bank %d/Preset %03d take %d", i % 7, (i * 37) % 1000, i));
    for (auto _ : state)
    {
        // Sorting a fresh copy means every iteration starts from the same unsorted order; the
        // copy's cost is part of the timing.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end(), CoreNaturalOrderNoCaseLess());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(naturalSort)->Arg(1000);

static void utf8ToWideAndBack(benchmark::State& state)
{
    const std::string path = "/home/user/Documents/Pr\xC3\xA4sets/\xF0\x9F\x8E\xB5 Duck Band/Lead 01.gqo";
    char16_t wide[256];
    char narrow[256];
    for (auto _ : state)
    {
        CoreUtf8ToWide(path.c_str(), wide, -1);
        CoreWideToUtf8(wide, narrow);
        benchmark::DoNotOptimize(narrow);
    }
}
BENCHMARK(utf8ToWideAndBack);

static void replaceAll(benchmark::State& state)
{
    // A text of spaces only makes every character a match, so Arg(64) means 64 replacements per
    // call.
    const std::string text(static_cast<size_t>(state.range(0)), ' ');
    for (auto _ : state)
    {
        // The work string is rebuilt from text each time, so every call sees all spaces again.
        std::string work = text;
        CoreReplaceAll(work, " ", "_");
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(replaceAll)->Arg(64)->Arg(4096);
