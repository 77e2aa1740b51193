/*
 * Routes message boxes and file choosers through a swappable responder: one installed with
 * setResponder, or else a built-in desktop one that runs zenity or kdialog when a display is
 * present. The desktop responder builds each program's command line from the request, turns its
 * exit status into a DialogAnswer and splits a chooser's output into one path per line.
 * responderMutex guards only the pointer; the responder chosen is used after the lock is dropped.
 */
#include "platform/os/Dialogs.h"

#include "platform/os/Processes.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Os
{
namespace
{

std::mutex responderMutex;
DialogResponder* installedResponder = nullptr;

DialogResponder& currentResponder()
{
    // Built once, on first use, before the lock is taken.
    static DesktopDialogResponder desktop;
    std::lock_guard<std::mutex> guard(responderMutex);
    // Only the pointer read is locked; a responder passed to setResponder is still used by calls
    // that picked it before it was replaced.
    return installedResponder != nullptr ? *installedResponder : desktop;
}

bool displayPresent()
{
    // Either variable counts when set and non-empty; an empty value counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

// zenity reads C escapes in its message text; doubling each backslash keeps the text as it is.
std::string zenityLiteral(const std::string& text)
{
    std::string literal;
    for (char c : text)
    {
        // Example: the two characters backslash and n become three, so zenity shows them as typed
        // instead of a line break.
        if (c == '\\')
            literal += '\\';
        literal += c;
    }
    return literal;
}

// kdialog guesses between plain and rich text; rich text with everything escaped shows the
// text exactly as it is.
std::string kdialogLiteral(const std::string& text)
{
    // Example: a<b becomes <qt>a&lt;b</qt>; a newline becomes <br> because rich text would fold it
    // into a space.
    std::string literal = "<qt>";
    for (char c : text)
    {
        switch (c)
        {
        case '<':
            literal += "&lt;";
            break;
        case '>':
            literal += "&gt;";
            break;
        case '&':
            literal += "&amp;";
            break;
        case '"':
            literal += "&quot;";
            break;
        case '\n':
            literal += "<br>";
            break;
        default:
            literal += c;
        }
    }
    return literal + "</qt>";
}

std::string startPath(const FileDialogRequest& request)
{
    std::string path = request.startFolder;
    // Folder mode uses the start folder alone, or "." when it is empty. Other modes join folder
    // and default name: /tmp and a.wav give /tmp/a.wav, and an empty folder gives the bare name.
    if (request.mode == FileDialogMode::Folder)
        return path.empty() ? "." : path;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + request.defaultName;
}

std::string patternList(const FileTypeChoice& type)
{
    std::string patterns;
    for (const std::string& extension : type.extensions)
    {
        if (!patterns.empty())
            patterns += ' ';
        // Example: extensions {"wav", "*"} give "*.wav *".
        patterns += extension == "*" ? std::string("*") : "*." + extension;
    }
    return patterns;
}

std::vector<std::string> splitLines(const std::string& output)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        // Empty lines are skipped, so "a\n\nb\n" gives {"a", "b"}, and a trailing newline adds
        // nothing.
        if (end > start)
            lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

DialogAnswer Dialogs::showMessage(const MessageRequest& request)
{
    // Each call asks for the responder again, so setResponder takes effect from the next call.
    return currentResponder().showMessage(request);
}

std::vector<std::string> Dialogs::chooseFiles(const FileDialogRequest& request)
{
    return currentResponder().chooseFiles(request);
}

std::string Dialogs::whyNoFileDialog()
{
    return currentResponder().whyNoFileDialog();
}

void Dialogs::setResponder(DialogResponder* responder)
{
    std::lock_guard<std::mutex> guard(responderMutex);
    installedResponder = responder;
}

std::vector<std::string> DesktopDialogResponder::zenityMessage(const MessageRequest& request)
{
    std::vector<std::string> argv = {"zenity"};
    switch (request.kind)
    {
    case MessageKind::Error:
        argv.push_back("--error");
        break;
    case MessageKind::WarningOkCancel:
        // The OK/Cancel warning reuses the question box with relabelled buttons.
        argv.insert(argv.end(), {"--question", "--ok-label=OK", "--cancel-label=Cancel"});
        break;
    case MessageKind::QuestionYesNo:
        argv.insert(argv.end(), {"--question", "--ok-label=Yes", "--cancel-label=No"});
        break;
    }
    // With markup off, only backslash escapes remain to neutralise, which zenityLiteral does.
    argv.insert(argv.end(),
                {"--no-markup", "--title=" + request.caption, "--text=" + zenityLiteral(request.text)});
    // An owner of 0 means no window to attach the box to.
    if (request.owner != 0)
        argv.push_back("--attach=" + std::to_string(request.owner));
    return argv;
}

std::vector<std::string> DesktopDialogResponder::kdialogMessage(const MessageRequest& request)
{
    std::vector<std::string> argv = {"kdialog", "--title=" + request.caption};
    if (request.owner != 0)
        argv.push_back("--attach=" + std::to_string(request.owner));
    switch (request.kind)
    {
    case MessageKind::Error:
        argv.push_back("--error");
        break;
    case MessageKind::WarningOkCancel:
        argv.insert(argv.end(), {"--continue-label=OK", "--warningcontinuecancel"});
        break;
    case MessageKind::QuestionYesNo:
        argv.push_back("--yesno");
        break;
    }
    // The text goes last, as the positional argument after the mode option.
    argv.push_back(kdialogLiteral(request.text));
    return argv;
}

std::vector<std::string> DesktopDialogResponder::zenityFiles(const FileDialogRequest& request)
{
    std::vector<std::string> argv = {"zenity", "--file-selection"};
    if (request.mode == FileDialogMode::Save)
        argv.push_back("--save");
    else if (request.mode == FileDialogMode::Folder)
        argv.push_back("--directory");
    if (request.multiSelect && request.mode == FileDialogMode::Open)
        argv.insert(argv.end(), {"--multiple", "--separator=\n"});
    if (!request.title.empty())
        argv.push_back("--title=" + request.title);
    const std::string start = startPath(request);
    if (!start.empty())
        argv.push_back("--filename=" + start);
    if (request.mode != FileDialogMode::Folder)
        for (const FileTypeChoice& type : request.types)
            argv.push_back("--file-filter=" + type.description + " | " + patternList(type));
    if (request.owner != 0)
        argv.push_back("--attach=" + std::to_string(request.owner));
    return argv;
}

std::vector<std::string> DesktopDialogResponder::kdialogFiles(const FileDialogRequest& request)
{
    std::vector<std::string> argv = {"kdialog"};
    if (!request.title.empty())
        argv.push_back("--title=" + request.title);
    if (request.owner != 0)
        argv.push_back("--attach=" + std::to_string(request.owner));
    if (request.multiSelect && request.mode == FileDialogMode::Open)
        argv.insert(argv.end(), {"--multiple", "--separate-output"});
    switch (request.mode)
    {
    case FileDialogMode::Save:
        argv.push_back("--getsavefilename");
        break;
    case FileDialogMode::Open:
        argv.push_back("--getopenfilename");
        break;
    case FileDialogMode::Folder:
        argv.push_back("--getexistingdirectory");
        break;
    }
    const std::string start = startPath(request);
    // kdialog takes the start path as a positional argument, so "." stands in when none is known.
    argv.push_back(start.empty() ? std::string(".") : start);
    if (request.mode != FileDialogMode::Folder && !request.types.empty())
    {
        std::string filter;
        for (const FileTypeChoice& type : request.types)
        {
            if (!filter.empty())
                filter += '\n';
            // One line per type, patterns then description: *.wav *.aif|Audio.
            filter += patternList(type) + "|" + type.description;
        }
        argv.push_back(filter);
    }
    return argv;
}

DialogAnswer DesktopDialogResponder::answerFromExitStatus(MessageKind kind, int exitStatus)
{
    // Both programs answer 0 for the affirmative button and 1 (or 2) for the other one or for
    // closing the window; anything else means the box did not come up.
    const bool affirmative = exitStatus == 0;
    const bool negative = exitStatus == 1 || exitStatus == 2;
    if (!affirmative && !negative)
        return DialogAnswer::None;
    switch (kind)
    {
    case MessageKind::Error:
        // The error box has one button, so either way of closing it counts as Ok.
        return DialogAnswer::Ok;
    case MessageKind::WarningOkCancel:
        return affirmative ? DialogAnswer::Ok : DialogAnswer::Cancel;
    case MessageKind::QuestionYesNo:
        return affirmative ? DialogAnswer::Yes : DialogAnswer::No;
    }
    // Reached only for a kind outside the three handled above.
    return DialogAnswer::None;
}

DialogAnswer DesktopDialogResponder::showMessage(const MessageRequest& request)
{
    if (displayPresent())
    {
        // zenity is tried first when both programs are installed.
        if (programExists("zenity"))
            return answerFromExitStatus(request.kind, runProcess(zenityMessage(request), nullptr));
        if (programExists("kdialog"))
            return answerFromExitStatus(request.kind, runProcess(kdialogMessage(request), nullptr));
    }
    // No box can be shown; the message at least reaches the host's log.
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return DialogAnswer::None;
}

std::string DesktopDialogResponder::whyNoFileDialog()
{
    if (!displayPresent())
        return "No file dialog: there is no display to show it on";
    // An empty string means a file dialog can be shown.
    if (!programExists("zenity") && !programExists("kdialog"))
        return "No file dialog: install zenity or kdialog";
    return {};
}

std::vector<std::string> DesktopDialogResponder::chooseFiles(const FileDialogRequest& request)
{
    if (!displayPresent())
        return {};
    std::vector<std::string> argv;
    if (programExists("zenity"))
        argv = zenityFiles(request);
    else if (programExists("kdialog"))
        argv = kdialogFiles(request);
    else
        return {};
    std::string output;
    // Any non-zero status, such as a cancel or a closed window, yields no paths.
    if (runProcess(argv, &output) != 0)
        return {};
    std::vector<std::string> paths = splitLines(output);
    // A single-selection request keeps only the first line if the program prints more.
    if (!request.multiSelect && paths.size() > 1)
        paths.resize(1);
    return paths;
}

} // namespace Os
