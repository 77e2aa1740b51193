#pragma once
// The time bases of the envelope time axis (the "Time Base" menu: labels and the multipliers the
// envelope times are shown with) and note values at a tempo.

#include <cstdint>

constexpr int32_t kTimeBaseCount = 15;
// Index = menu entry: straight, triplet and dotted values from a sixteenth to a bar.
extern const char* const kTimeBaseLabels[kTimeBaseCount];
extern const float kTimeBaseMultipliers[kTimeBaseCount];

// The index of the multiplier in kTimeBaseMultipliers; 0 when it is none of them.
int32_t timeBaseIndexOf(float multiplier);

// Note-value types 1 ("4/1") to 11 ("1/256"); 5 is a quarter note.
constexpr int32_t kNoteValueQuarter = 5;
constexpr int32_t kNoteValueEighth = 6;

// The length of the note value at the tempo in ms; 0 at 0 BPM. Other types count as a whole note.
float noteValueToMilliseconds(float bpm, int32_t type);
// "4/1" to "1/256"; the empty text for other types.
const char* noteValueName(int32_t type);
