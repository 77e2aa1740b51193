#pragma once
// Text a canvas has drawn, kept as the coverage its glyphs left: the same text drawn again in
// the same font, place and alignment is painted from the kept coverage instead of glyph by
// glyph. Glyphs that touch the same sub-pixel go to separate layers, painted in order, so the
// pixels take the blends that drawing glyph after glyph gives them. Internal to the canvas.

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

// What decides the pixels a text leaves, besides the colour and the clip box.
struct KeptTextKey
{
    std::string signature; // the font engine's: face, size, hinting, shape settings
    std::string text;
    int renderType = 0;
    int alignHorizontal = 0;
    int alignVertical = 0;
    bool roundOff = false;
    double x = 0, y = 0, ddx = 0, ddy = 0;
    bool operator==(const KeptTextKey&) const = default;
};

struct KeptTextLayer
{
    // Canvas pixels (x, y) .. (x + width - 1, y + height - 1); LCD text keeps blue, green, red
    // and an unused byte a pixel, grey text one byte.
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

struct KeptText
{
    KeptTextKey key;
    bool lcd = false;
    std::vector<KeptTextLayer> layers;
};

// The texts drawn last, the least recently used given up first.
class KeptTextCache
{
public:
    static constexpr size_t kMostTexts = 256;
    static constexpr size_t kMostBytes = size_t(1) << 20;

    // The kept text of that key, now the most recently used; null when there is none.
    const KeptText* find(const KeptTextKey& key);
    // Keeps the text, giving up the least recently used ones beyond the limits.
    void keep(KeptText text);
    void clear();

private:
    static uint64_t hashOf(const KeptTextKey& key);
    static size_t bytesOf(const KeptText& text);

    std::list<KeptText> texts_; // most recently used first
    std::unordered_multimap<uint64_t, std::list<KeptText>::iterator> index_;
    size_t bytes_ = 0;
};
