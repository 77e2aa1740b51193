#pragma once

// The module's named raw-data blocks. The blocks are compiled into the module (the build packs
// the resource archives into byte arrays) and entered here under their names; readers look them
// up by name and get the bytes in place. Every module links its own copy of this table, so a
// lookup only ever sees the blocks of the module it is made from.

#include <cstddef>

namespace Os
{

// Enters `data` (`size` bytes, which must outlive the entry) under `name`; a block entered
// earlier under the same name is replaced. Names are compared without regard to ASCII case.
void registerModuleResource(const char* name, const void* data, std::size_t size);

// Removes the block entered under `name`, if any.
void unregisterModuleResource(const char* name);

// The block entered under `name` and its size; null (size 0) when there is none. Callable from
// any thread.
const void* findModuleResource(const char* name, std::size_t* size);

} // namespace Os
