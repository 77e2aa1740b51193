/*
 * Copies one file over another through two CoreFastFile streams, 512 bytes at a time, and turns
 * the loop's ending into one of four outcomes. copyThroughFastFiles does the work for both public
 * entry points. CoreCopyFile passes no callbacks and wants Completed only. CoreCopyFileCancellable
 * forwards its callbacks and decides, for a cancelled copy, whether the partial target is deleted
 * and what the caller is told.
 */
#include "CORE/CoreFastFile.h"
#include "CORE/CoreFileSystem.h"
#include "platform/os/OsFileSystem.h"

namespace
{

enum class CopyOutcome
{
    NotOpened,
    Completed,
    Cancelled,
    Failed,
};

CopyOutcome copyThroughFastFiles(const char* source, const char* target,
                                 const std::function<bool()>& keepGoing,
                                 const std::function<void(float)>& progress)
{
    // The same-file test comes before either file is opened, because opening the target for
    // writing would empty the source.
    if (!source || !target || Os::isSameFile(source, target))
        return CopyOutcome::NotOpened;
    CoreFastFile input;
    CoreFastFile output;
    if (!input.open("%s", kCoreFastFileShareRead, source) || !output.open("%s", kCoreFastFileWrite, target))
        return CopyOutcome::NotOpened;

    const int64_t size = input.getSize();
    // An empty source would otherwise divide by zero; with the base at 1 the fraction simply stays
    // 0.
    const double fractionBase = size > 0 ? static_cast<double>(size) : 1.0;
    uint64_t total = 0;
    CopyOutcome outcome = CopyOutcome::Completed;
    unsigned char chunk[512];
    // For a 1000-byte source the reads give 512 and then 488, so progress reports 0.512 and then
    // 1.0; a read of 0 ends the loop.
    for (uint64_t got = input.read(chunk, sizeof chunk); got > 0; got = input.read(chunk, sizeof chunk))
    {
        const uint64_t put = output.write(chunk, got);
        total += put;
        // Progress is reported before the write shortfall and cancellation checks, so the last
        // value seen covers the bytes that were actually written.
        if (progress)
            progress(static_cast<float>(static_cast<double>(total) / fractionBase));
        if (put < got)
        {
            outcome = CopyOutcome::Failed;
            break;
        }
        if (keepGoing && !keepGoing())
        {
            outcome = CopyOutcome::Cancelled;
            break;
        }
    }
    // A source that stopped delivering early leaves a target that is not a copy.
    if (outcome == CopyOutcome::Completed && total < static_cast<uint64_t>(size))
        outcome = CopyOutcome::Failed;
    // A close result of 0 counts as failure, so bytes that are lost when the buffered target is
    // closed fail an otherwise complete copy.
    if (output.close() == 0 && outcome == CopyOutcome::Completed)
        outcome = CopyOutcome::Failed;
    input.close();
    return outcome;
}

} // namespace

bool CoreCopyFile(const char* source, const char* target)
{
    return copyThroughFastFiles(source, target, nullptr, nullptr) == CopyOutcome::Completed;
}

bool CoreCopyFileCancellable(const char* source, const char* target, std::function<bool()> keepGoing,
                             std::function<void(float)> progress, bool deleteOnCancel)
{
    switch (copyThroughFastFiles(source, target, keepGoing, progress))
    {
    case CopyOutcome::Completed:
        return true;
    // Without deleteOnCancel, a cancelled copy reports success even though the target holds only
    // the chunks written so far.
    case CopyOutcome::Cancelled:
        if (!deleteOnCancel)
            return true;
        Os::deleteFile(target);
        return false;
    case CopyOutcome::NotOpened:
    case CopyOutcome::Failed:
        break;
    }
    return false;
}
