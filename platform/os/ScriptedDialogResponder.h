#pragma once

#include "platform/os/Dialogs.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Os
{

// Answers the system's dialogs from a script while it lives, and records what was asked.
// Unscripted messages answer None, as a box that could not be shown; unscripted file dialogs
// are cancelled.
class ScriptedDialogResponder : public DialogResponder
{
public:
    ScriptedDialogResponder();
    ~ScriptedDialogResponder() override;
    ScriptedDialogResponder(const ScriptedDialogResponder&) = delete;
    ScriptedDialogResponder& operator=(const ScriptedDialogResponder&) = delete;

    void queueAnswer(DialogAnswer answer);
    void queueChoice(std::vector<std::string> paths);

    std::vector<MessageRequest> messages() const;
    std::vector<FileDialogRequest> fileDialogs() const;

    DialogAnswer showMessage(const MessageRequest& request) override;
    std::vector<std::string> chooseFiles(const FileDialogRequest& request) override;

private:
    mutable std::mutex mutex_;
    std::deque<DialogAnswer> answers_;
    std::deque<std::vector<std::string>> choices_;
    std::vector<MessageRequest> messages_;
    std::vector<FileDialogRequest> fileDialogs_;
};

} // namespace Os
