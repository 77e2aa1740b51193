/*
 * Builds modal message boxes on the OS dialog layer: each public entry formats its printf
 * arguments into a std::string of capped size, trimmed back to whole UTF-8 sequences, and passes
 * kind, caption, text and owner window to Os::Dialogs::showMessage. The GUI registers two
 * callbacks held in atomics: one maps a frame to its native window for CoreFrameMessageBox, the
 * other writes into a frame's status line, used when a box gets no answer and by CoreFrameSayWhy.
 * Until they are stored, frame boxes have no owner and the status line is left alone.
 */
#include "CORE/CoreMessageBox.h"

#include "platform/os/Dialogs.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Atomic so the GUI can register callbacks while other threads show boxes; each use loads the
// pointer once and calls that copy.
std::atomic<CoreFrameWindowLookup> frameWindowLookup{nullptr};
std::atomic<CoreFrameStatusSink> frameStatusSink{nullptr};

// The text in the frame's status line, where the GUI told how.
void showInStatusLine(Vesk::CFrame* frame, const char* text)
{
    if (frame == nullptr || text == nullptr)
        return;
    if (const CoreFrameStatusSink sink = frameStatusSink.load())
        sink(frame, text);
}

// Formats into size bytes; a text that had to be cut loses a UTF-8 sequence it ended inside.
std::string formatMessage(size_t size, const char* format, va_list args)
{
    std::string text(size, '\0');
    // A returned length of size or more is taken to mean the text was cut to fit.
    const int length = CoreVFormatToBuffer(text.data(), size, format, args);
    // The string is shortened to where the formatter's terminator landed.
    text.resize(std::strlen(text.c_str()));
    if (length > 0 && size_t(length) >= size)
    {
        size_t lead = text.size();
        // Backs over continuation bytes (10xxxxxx) to a lead byte; a text ending in E2 82 has its
        // lead at E2, which needs 3 bytes while 2 are present, so both go.
        while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0 && static_cast<unsigned char>(text[lead - 1]) >= 0xC0)
        {
            const unsigned char first = static_cast<unsigned char>(text[lead - 1]);
            // The lead byte's top bits give the sequence length: 0xF0 and up four bytes, 0xE0 and
            // up three, otherwise two.
            const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
            // A complete final sequence is kept; only a short one is removed, together with its
            // lead byte.
            if (text.size() - (lead - 1) < needed)
                text.resize(lead - 1);
        }
    }
    return text;
}

Os::DialogAnswer show(Os::MessageKind kind, CoreWindowHandle owner, const char* caption, std::string text)
{
    // A null caption is shown as empty text.
    return Os::Dialogs::showMessage({kind, caption != nullptr ? caption : "", std::move(text), owner});
}

bool answerCounts(CoreMessageBoxKind kind, Os::DialogAnswer answer)
{
    switch (kind)
    {
    case kCoreMessageBoxError:
        // An error box counts as accepted whatever the answer.
        return true;
    case kCoreMessageBoxWarning:
        return answer == Os::DialogAnswer::Ok;
    case kCoreMessageBoxQuestion:
        return answer == Os::DialogAnswer::Yes;
    default:
        return false;
    }
}

// frame, when given, shows the text in its status line where no box could be shown.
bool messageBox(CoreWindowHandle owner, Vesk::CFrame* frame, CoreMessageBoxKind kind, const char* caption,
                const char* format, va_list args)
{
    // Indexed by the kind 0 to 2, which the range check just below ensures.
    static constexpr Os::MessageKind kKinds[] = {Os::MessageKind::Error, Os::MessageKind::WarningOkCancel,
                                                 Os::MessageKind::QuestionYesNo};
    if (kind < kCoreMessageBoxError || kind > kCoreMessageBoxQuestion)
        return false;
    // The 256-byte buffer is what limits these boxes to 255 bytes of text.
    const std::string text = formatMessage(256, format, args);
    const Os::DialogAnswer answer = show(kKinds[kind], owner, caption, text);
    if (answer == Os::DialogAnswer::None)
        showInStatusLine(frame, text.c_str());
    return answerCounts(kind, answer);
}

} // namespace

void CoreShowError(const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Errors get a 1024-byte buffer, so up to 1023 bytes of text.
    std::string text = formatMessage(1024, format, args);
    va_end(args);
    // The answer is ignored, since an error box only informs.
    show(Os::MessageKind::Error, 0, caption, std::move(text));
}

bool CoreAskYesNo(const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatMessage(256, format, args);
    va_end(args);
    return show(Os::MessageKind::QuestionYesNo, 0, caption, std::move(text)) == Os::DialogAnswer::Yes;
}

bool CoreMessageBox(CoreWindowHandle owner, CoreMessageBoxKind kind, const char* caption, const char* format,
                    ...)
{
    va_list args;
    va_start(args, format);
    const bool result = messageBox(owner, nullptr, kind, caption, format, args);
    va_end(args);
    return result;
}

bool CoreFrameMessageBox(Vesk::CFrame* frame, CoreMessageBoxKind kind, const char* caption,
                         const char* format, ...)
{
    const CoreFrameWindowLookup lookup = frameWindowLookup.load();
    // Without a frame or a registered lookup the owner is 0, so the box has no owner window.
    const CoreWindowHandle owner = frame != nullptr && lookup != nullptr ? lookup(frame) : 0;
    va_list args;
    va_start(args, format);
    const bool result = messageBox(owner, frame, kind, caption, format, args);
    va_end(args);
    return result;
}

void CoreSetFrameStatusSink(CoreFrameStatusSink sink)
{
    frameStatusSink.store(sink);
}

void CoreFrameSayWhy(Vesk::CFrame* frame, const char* title, const char* reason)
{
    // A null title or reason prints as empty, so the line keeps its "title: reason" shape.
    std::fprintf(stderr, "%s: %s\n", title != nullptr ? title : "", reason != nullptr ? reason : "");
    showInStatusLine(frame, reason);
}

void CoreSetFrameWindowLookup(CoreFrameWindowLookup lookup)
{
    frameWindowLookup.store(lookup);
}
