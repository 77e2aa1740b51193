// yuf_demo_audio: makes the demo's input files and measures how much the rendered demo ducked.
//   yuf_demo_audio generate DIR [--tempo BPM] [--seconds S] [--sample-rate HZ]
//   yuf_demo_audio measure DRY.wav WET.wav SPLIT_HZ LABEL

#include "BandDucking.h"
#include "DemoSignals.h"

#include "CORE/CoreFormat.h"

#include <iostream>
#include <string>
#include <vector>

namespace
{

int usage()
{
    std::cerr << "usage: yuf_demo_audio generate DIR [--tempo BPM] [--seconds S] [--sample-rate HZ]\n"
                 "       yuf_demo_audio measure DRY.wav WET.wav SPLIT_HZ LABEL\n";
    return 2;
}

bool number(const std::string& text, double* out)
{
    const char* end = nullptr;
    *out = CoreParseNumber(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && *out > 0.0;
}

int generate(const std::vector<std::string>& args)
{
    if (args.empty())
        return usage();
    demo::DemoSettings settings;
    for (size_t i = 1; i < args.size(); i += 2)
    {
        if (i + 1 >= args.size())
            return usage();
        double value = 0.0;
        if (!number(args[i + 1], &value))
        {
            std::cerr << "yuf_demo_audio: " << args[i] << " takes a positive number\n";
            return 2;
        }
        if (args[i] == "--tempo")
            settings.tempo = value;
        else if (args[i] == "--seconds")
            settings.seconds = value;
        else if (args[i] == "--sample-rate")
            settings.sampleRate = value;
        else
            return usage();
    }
    const std::string folder = args[0];
    std::string error;
    if (!host::writeWav(folder + "/kick.wav", demo::makeKick(settings), &error) ||
        !host::writeWav(folder + "/loop.wav", demo::makeLoop(settings), &error))
    {
        std::cerr << "yuf_demo_audio: " << error << "\n";
        return 1;
    }
    return 0;
}

void printBand(const char* name, const demo::BandReduction& band)
{
    // Beyond 60 dB the band is silent at the bottom of its ducks; + 0.0 keeps 0 from printing
    // as -0.0.
    const double deepest = -band.deepestDb + 0.0;
    const std::string depth =
        deepest > 60.0 ? std::string("to silence") : CoreFormatString("by %.1f dB", deepest);
    std::cout << CoreFormatString("  %s band: %5.1f dB lower on average, ducked %s at the deepest\n", name,
                                  -band.averageDb + 0.0, depth.c_str());
}

int measure(const std::vector<std::string>& args)
{
    double split = 0.0;
    if (args.size() != 4 || !number(args[2], &split))
        return usage();
    host::StereoAudio dry, wet;
    std::string error;
    demo::DuckingReport report;
    if (!host::readWav(args[0], &dry, &error) || !host::readWav(args[1], &wet, &error) ||
        !demo::measureDucking(dry, wet, split, &report, &error))
    {
        std::cerr << "yuf_demo_audio: " << error << "\n";
        return 1;
    }
    std::cout << args[3] << ": " << args[1] << " (look-ahead " << report.delay << " samples), bands split at "
              << args[2] << " Hz\n";
    printBand("low ", report.low);
    printBand("high", report.high);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "generate")
        return generate(rest);
    if (args[0] == "measure")
        return measure(rest);
    return usage();
}
