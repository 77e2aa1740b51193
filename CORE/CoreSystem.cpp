/*
 * Maps the special-folder kinds to platform folders and copies paths into caller buffers or a
 * per-thread buffer. Also wraps starting a process, opening with the desktop, and the tick count.
 * CoreFrameShellOpen first asks the platform whether anything can open the target and, when
 * nothing can, reports the reason instead of opening.
 */
#include "CORE/CoreSystem.h"

#include "CORE/CoreMessageBox.h"
#include "platform/os/Processes.h"
#include "platform/os/SpecialFolders.h"
#include "platform/os/TickClock.h"

#include <cstring>
#include <string>

namespace
{

// Unknown kinds give "", which CoreGetSpecialFolder passes on as the empty text.
std::string specialFolder(CoreSpecialFolderKind kind)
{
    switch (kind)
    {
    case kCoreFolderDesktop:
        return Os::desktopFolder();
    case kCoreFolderCommonProgramFilesX86:
        return Os::dataHomeFolder();
    case kCoreFolderCommonDocuments:
        return Os::documentsFolder();
    case kCoreFolderCommonAppData:
        return Os::cacheHomeFolder();
    default:
        return {};
    }
}

// With size 1024, a 1024-byte text does not fit because the terminator needs a byte, and the empty
// text is written instead.
void copyIfItFits(char* out, size_t size, const std::string& text)
{
    if (text.size() >= size)
        out[0] = '\0';
    else
        std::memcpy(out, text.c_str(), text.size() + 1);
}

} // namespace

char* CoreGetSpecialFolder(char* out, CoreSpecialFolderKind kind, const char* subFolder)
{
    // One per thread: plug-ins are made on several threads at once.
    thread_local char sharedBuffer[4096];
    std::string path = specialFolder(kind);
    // The sub-folder is added only to a found folder, so an unknown kind gives "" rather than the
    // bare sub-folder.
    if (!path.empty())
    {
        if (path.back() != '/')
            path += '/';
        if (subFolder != nullptr)
            path += subFolder;
    }
    if (out == nullptr)
    {
        copyIfItFits(sharedBuffer, sizeof(sharedBuffer), path);
        return sharedBuffer;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return out;
}

void CoreGetModulePath(char* out)
{
    copyIfItFits(out, kCoreModulePathSize, Os::modulePath());
}

void CoreGetModuleFolder(char* out)
{
    CoreGetModulePath(out);
    // A path with no '/', including the empty text from a path that did not fit, stays as it is.
    if (char* slash = std::strrchr(out, '/'))
        *slash = '\0';
}

bool CoreStartProcess(const char* commandLine)
{
    if (commandLine == nullptr)
        return false;
    // The line is split into arguments first, so no shell interprets it.
    return Os::startProcess(Os::splitCommandLine(commandLine));
}

void CoreShellOpen(const char* pathOrAddress)
{
    if (pathOrAddress != nullptr)
        Os::openWithDesktop(pathOrAddress);
}

void CoreFrameShellOpen(Vesk::CFrame* frame, const char* title, const char* pathOrAddress)
{
    if (pathOrAddress == nullptr)
        return;
    // A non-empty reason means nothing would open the target.
    const std::string why = Os::whyNothingOpens(pathOrAddress);
    if (!why.empty())
    {
        CoreFrameSayWhy(frame, title, why.c_str());
        return;
    }
    CoreShellOpen(pathOrAddress);
}

std::uint32_t CoreGetTickCount()
{
    return Os::tickCount();
}
