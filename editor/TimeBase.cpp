/*
 * Defines the tables behind the time-base menu and turns 1-based note-value types into lengths in
 * milliseconds at a tempo.
 */
#include "editor/TimeBase.h"

const char* const kTimeBaseLabels[kTimeBaseCount] = {"1/16",  "1/8",  "1/4",  "1/2",  "1 Bar",
                                                     "1/16T", "1/8T", "1/4T", "1/2T", "1 Bar T",
                                                     "1/16D", "1/8D", "1/4D", "1/2D", "1 Bar D"};

// Lengths in quarter notes, index for index with the labels: "1/16" is 0.25, a triplet is two
// thirds of its straight value ("1/8T" = 1/3) and a dotted value is one and a half times it
// ("1/8D" = 0.75).
const float kTimeBaseMultipliers[kTimeBaseCount] = {
    0.25f,       0.5f,        1.0f,   2.0f,  4.0f, 1.0f / 6.0f, 1.0f / 3.0f, 2.0f / 3.0f,
    4.0f / 3.0f, 8.0f / 3.0f, 0.375f, 0.75f, 1.5f, 3.0f,        6.0f};

namespace
{
struct NoteValue
{
    float factor; // of a whole note
    const char* name;
};

constexpr NoteValue kNoteValues[] = {{4.0f, "4/1"},         {2.0f, "2/1"},         {1.0f, "1/1"},
                                     {0.5f, "1/2"},         {0.25f, "1/4"},        {0.125f, "1/8"},
                                     {0.0625f, "1/16"},     {0.03125f, "1/32"},    {0.015625f, "1/64"},
                                     {0.0078125f, "1/128"}, {0.00390625f, "1/256"}};
constexpr int32_t kNoteValueCount = int32_t(sizeof(kNoteValues) / sizeof(kNoteValues[0]));

const NoteValue* findNoteValue(int32_t type)
{
    // Types are 1-based; 0 and anything above 11 have no entry.
    return type >= 1 && type <= kNoteValueCount ? &kNoteValues[type - 1] : nullptr;
}
} // namespace

int32_t timeBaseIndexOf(float multiplier)
{
    for (int32_t i = 0; i < kTimeBaseCount; ++i)
    {
        // The float comparison is exact, so only values taken from this table match; anything else
        // falls back to entry 0, "1/16".
        if (kTimeBaseMultipliers[i] == multiplier)
            return i;
    }
    return 0;
}

float noteValueToMilliseconds(float bpm, int32_t type)
{
    if (bpm == 0.0f)
        return 0.0f;
    const NoteValue* value = findNoteValue(type);
    const float factor = value ? value->factor : 1.0f;
    // 60/bpm is one beat in seconds, and times 4000 it is a whole note in ms: 120 BPM with type 5
    // (0.25) gives 0.5 x 4000 x 0.25 = 500 ms.
    return 60.0f / bpm * 4000.0f * factor;
}

const char* noteValueName(int32_t type)
{
    const NoteValue* value = findNoteValue(type);
    return value ? value->name : "";
}
