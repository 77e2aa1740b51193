// The texts with which five groups of the effect's parameters show their values.

#include "CORE/CoreFormat.h"
#include "effect/YUF_GQO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The hooks get no size; every text here is short, and the framework's buffer holds far more.
constexpr size_t kHookTextRoom = 64;

void copyItemText(float value, char* text, const char* const items[3])
{
    const double shifted = double(value) + 0.02;
    const int32_t item = std::isnan(shifted) ? 0 : std::clamp(int32_t(std::clamp(shifted, -1.0, 3.0)), 0, 2);
    std::strcpy(text, items[item]);
}

} // namespace

void CYUF_GQO::formatTime(Tarsel::ParameterProperty*, float value, char* text, bool withUnit, void* userData)
{
    float shown = value;
    if (const auto* tempo = static_cast<const TempoBlock*>(userData); tempo != nullptr && tempo->bpmScale.load())
    {
        const float scale = float(128.0 / double(tempo->tempo.load()));
        shown = value * scale * tempo->timeMultiplier.load();
    }
    CoreFormatToBuffer(text, kHookTextRoom, withUnit ? "%.2f ms" : "%.2f",
                       CoreZeroIfShownAsZero(double(shown), 2));
}

void CYUF_GQO::formatSensitivity(Tarsel::ParameterProperty* property, float value, char* text, bool,
                                 void* userData)
{
    const auto* effect = static_cast<const CYUF_GQO*>(userData);
    if (effect != nullptr && effect->getAudioTriggerMode() == kAudioTriggerLevel)
    {
        CoreFormatToBuffer(text, kHookTextRoom, "%.2fdB",
                           CoreZeroIfShownAsZero(20.0 * std::log10(double(value)), 2));
        return;
    }
    const float normalized = property != nullptr ? property->getNormalizedValue() : 0.0f;
    CoreFormatToBuffer(text, kHookTextRoom, "%.2f%%", CoreZeroIfShownAsZero(100.0 * double(normalized), 2));
}

void CYUF_GQO::formatFilterType(float value, char* text, bool)
{
    static const char* const kItems[3] = {"Digital", "Notch", "Steep"};
    copyItemText(value, text, kItems);
}

void CYUF_GQO::formatTriggerMode(float value, char* text, bool)
{
    static const char* const kItems[3] = {"Audio", "MIDI", "Host Sync"};
    copyItemText(value, text, kItems);
}

void CYUF_GQO::formatListenTo(float value, char* text, bool)
{
    static const char* const kItems[3] = {"All Bands", "Low Envelope", "High Envelope"};
    copyItemText(value, text, kItems);
}
