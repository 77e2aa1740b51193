#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Os
{

// The native window that owns a dialog: an X11 window id, 0 for none.
using NativeWindow = std::uintptr_t;

enum class MessageKind
{
    Error,           // an error icon and OK
    WarningOkCancel, // a warning icon, OK and Cancel
    QuestionYesNo,   // a question icon, Yes and No
};

// Answers, numbered as Windows numbers the buttons of its message boxes; None when no box could
// be shown.
enum class DialogAnswer
{
    None = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 6,
    No = 7,
};

struct MessageRequest
{
    MessageKind kind = MessageKind::Error;
    std::string caption;
    std::string text;
    NativeWindow owner = 0;
};

enum class FileDialogMode
{
    Save,
    Open,
    Folder,
};

struct FileTypeChoice
{
    std::string description;
    std::vector<std::string> extensions; // without the dot; "*" stands for every file
};

struct FileDialogRequest
{
    FileDialogMode mode = FileDialogMode::Open;
    std::string title; // empty: the dialog's own title
    std::string startFolder;
    std::string defaultName;
    std::vector<FileTypeChoice> types;
    bool multiSelect = false;
    NativeWindow owner = 0;
};

// Whatever answers the system's dialogs: the desktop's dialog programs, or a script in tests.
class DialogResponder
{
public:
    virtual ~DialogResponder() = default;
    virtual DialogAnswer showMessage(const MessageRequest& request) = 0;
    // The chosen paths; empty when the dialog was cancelled or could not be shown.
    virtual std::vector<std::string> chooseFiles(const FileDialogRequest& request) = 0;
    // Empty while file dialogs can be shown; otherwise why not, in words for the user.
    virtual std::string whyNoFileDialog() { return {}; }
};

// Every message box and file dialog of the system goes through here. Dialogs are modal: the
// calling thread waits for the answer.
class Dialogs
{
public:
    static DialogAnswer showMessage(const MessageRequest& request);
    static std::vector<std::string> chooseFiles(const FileDialogRequest& request);
    // Empty while file dialogs can be shown; otherwise why not, so that the caller can tell the
    // user rather than take it for a cancel.
    static std::string whyNoFileDialog();
    // Installs a responder in place of the desktop's dialogs; null restores them.
    static void setResponder(DialogResponder* responder);
};

// Shows dialogs through zenity, or kdialog, when a display is present; started from argument
// vectors with markup off, so no text is taken for a command or for markup. Without a display
// or a dialog program, messages go to the standard error stream and answer None.
class DesktopDialogResponder : public DialogResponder
{
public:
    DialogAnswer showMessage(const MessageRequest& request) override;
    std::vector<std::string> chooseFiles(const FileDialogRequest& request) override;
    std::string whyNoFileDialog() override;

    // The argument vectors for each program, for the given request (tests check them).
    static std::vector<std::string> zenityMessage(const MessageRequest& request);
    static std::vector<std::string> kdialogMessage(const MessageRequest& request);
    static std::vector<std::string> zenityFiles(const FileDialogRequest& request);
    static std::vector<std::string> kdialogFiles(const FileDialogRequest& request);
    // The answer a program's exit status means for that kind of message.
    static DialogAnswer answerFromExitStatus(MessageKind kind, int exitStatus);
};

} // namespace Os
