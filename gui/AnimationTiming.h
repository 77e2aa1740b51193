#pragma once
// Pacing of widget animations by the system's millisecond tick count (CoreGetTickCount).

// The milliseconds since *lastTick in 60 ms steps, clamped to 0..1000; *lastTick becomes now.
float getAnimationStep(unsigned* lastTick);

// The milliseconds since *lastTick over 60 x duration, clamped to 0..1; *lastTick becomes now.
float getAnimationProgress(unsigned* lastTick, float duration);
