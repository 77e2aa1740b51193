#pragma once
// Modal message boxes with printf-formatted UTF-8 text. Outside text (names, paths) goes in as
// an argument of "%s", never as the format. The calling thread waits for the answer.

#include "CORE/CoreFormat.h"

#include <cstdint>

namespace Vesk
{
class CFrame;
}

// 0 error with OK, 1 warning with OK and Cancel, 2 question with Yes and No.
using CoreMessageBoxKind = int;
constexpr CoreMessageBoxKind kCoreMessageBoxError = 0;
constexpr CoreMessageBoxKind kCoreMessageBoxWarning = 1;
constexpr CoreMessageBoxKind kCoreMessageBoxQuestion = 2;

// A native window (an X11 window id); 0 for none.
using CoreWindowHandle = std::uintptr_t;

// The text of the last three is cut to 255 bytes, that of CoreShowError to 1023, never inside a
// UTF-8 sequence.

// An error box without an owner window.
void CoreShowError(const char* caption, const char* format, ...) CORE_PRINTF_LIKE(2, 3);
// A question without an owner window; true when the answer is Yes.
bool CoreAskYesNo(const char* caption, const char* format, ...) CORE_PRINTF_LIKE(2, 3);
// True for kind 0, for kind 1 when the answer is OK, for kind 2 when it is Yes; false when no
// box could be shown (kinds 1 and 2) or the kind is unknown.
bool CoreMessageBox(CoreWindowHandle owner, CoreMessageBoxKind kind, const char* caption, const char* format,
                    ...) CORE_PRINTF_LIKE(4, 5);
// The same, owned by the frame's window; a null frame gives a box without an owner. A box that
// cannot be shown puts its text in the frame's status line.
bool CoreFrameMessageBox(Vesk::CFrame* frame, CoreMessageBoxKind kind, const char* caption,
                         const char* format, ...) CORE_PRINTF_LIKE(4, 5);

// The GUI library tells how to find a frame's native window (through its platform frame); until
// it does, boxes of frames have no owner.
using CoreFrameWindowLookup = CoreWindowHandle (*)(Vesk::CFrame* frame);
void CoreSetFrameWindowLookup(CoreFrameWindowLookup lookup);
// And how to show a text in a frame's status line; until it does, such texts reach only the
// standard error stream.
using CoreFrameStatusSink = void (*)(Vesk::CFrame* frame, const char* text);
void CoreSetFrameStatusSink(CoreFrameStatusSink sink);

// For an action of the frame's editor that cannot run here: the reason goes to the frame's
// status line, and "title: reason" as one line to the standard error stream, the host's log.
void CoreFrameSayWhy(Vesk::CFrame* frame, const char* title, const char* reason);
