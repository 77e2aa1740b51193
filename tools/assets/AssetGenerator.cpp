// Draws the editors' bitmaps with the project's canvas and writes them as PNG files:
//
//   asset_generator <output folder> <regular font file> <bold font file>
//
// Every picture is our own, drawn by code; the resource archive packs them under these names.

#include "BackgroundArt.h"
#include "ControlArt.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <output folder> <regular font> <bold font>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    art::Fonts fonts{readFile(argv[2]), readFile(argv[3])};
    if (fonts.regular.empty() || fonts.bold.empty())
    {
        std::fprintf(stderr, "asset_generator: cannot read the fonts '%s' and '%s'\n", argv[2], argv[3]);
        return 1;
    }
    std::string error;
    bool ok = true;
    art::makeBigDial(folder, &error, &ok);
    art::makeSmallDial(folder, &error, &ok);
    art::makeMiniDial(folder, &error, &ok);
    art::makeMeters(folder, &error, &ok);
    art::makeLeds(folder, &error, &ok);
    art::makeArrows(folder, fonts, &error, &ok);
    art::makeMemoryButton(folder, fonts, &error, &ok);
    art::makeLinkButton(folder, fonts, &error, &ok);
    art::makeButtonBar(folder, fonts, &error, &ok);
    art::makeEffectBackground(folder, fonts, &error, &ok);
    art::makeTransmitterBackground(folder, fonts, &error, &ok);
    art::makeKeyrelayBackground(folder, fonts, &error, &ok);
    if (!ok)
    {
        std::fprintf(stderr, "asset_generator: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
