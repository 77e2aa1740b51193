#pragma once
// What the module's entry routine keeps: its handle (the base address the loader mapped it at)
// and its file's path, for the subsystems that look up module-wide things by them.

namespace Tarsel
{

// Called once by the module's entry routine.
void setModuleInstance(void* handle, const char* path);
// Null before the entry routine ran (for instance in a test program linking the code directly).
void* getModuleInstance();
// The module file's path as UTF-8; empty before the entry routine ran.
const char* getModuleFilePath();

} // namespace Tarsel
