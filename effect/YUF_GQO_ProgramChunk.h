#pragma once
// The records every program chunk of the effect carries, shared by the effect's own state and
// the build step that writes the factory programs.

#include "framework/ChunkStore.h"
#include "framework/PropertyManager.h"

#include <cstdint>

namespace YUF_GQO_Chunk
{

// Resets the store and readies it for a program: the program tag and the name (which the store
// appends last, as "PresetName"; an empty one as "NoName").
void beginProgram(Tarsel::CChunkStore& store, const char* name);
// "SINGLEPRESET" (the name with its NUL) and "PPDATA" (the parameter chunk of every parameter).
void addProgramHead(Tarsel::CChunkStore& store, const char* name, Tarsel::CPropertyManager& properties);
// "ENV_TIME_ADJUST": the time multiplier as "%.8f".
void addTimeAdjust(Tarsel::CChunkStore& store, float multiplier);

} // namespace YUF_GQO_Chunk
