#include "platform/os/ScriptedDialogResponder.h"

namespace Os
{

ScriptedDialogResponder::ScriptedDialogResponder()
{
    Dialogs::setResponder(this);
}

ScriptedDialogResponder::~ScriptedDialogResponder()
{
    Dialogs::setResponder(nullptr);
}

void ScriptedDialogResponder::queueAnswer(DialogAnswer answer)
{
    std::lock_guard<std::mutex> guard(mutex_);
    answers_.push_back(answer);
}

void ScriptedDialogResponder::queueChoice(std::vector<std::string> paths)
{
    std::lock_guard<std::mutex> guard(mutex_);
    choices_.push_back(std::move(paths));
}

std::vector<MessageRequest> ScriptedDialogResponder::messages() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return messages_;
}

std::vector<FileDialogRequest> ScriptedDialogResponder::fileDialogs() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return fileDialogs_;
}

DialogAnswer ScriptedDialogResponder::showMessage(const MessageRequest& request)
{
    // Each request is recorded before the queue is checked, so unscripted requests also show up in
    // messages().
    std::lock_guard<std::mutex> guard(mutex_);
    messages_.push_back(request);
    if (answers_.empty())
        return DialogAnswer::None;
    const DialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::vector<std::string> ScriptedDialogResponder::chooseFiles(const FileDialogRequest& request)
{
    std::lock_guard<std::mutex> guard(mutex_);
    fileDialogs_.push_back(request);
    if (choices_.empty())
        return {};
    std::vector<std::string> paths = std::move(choices_.front());
    choices_.pop_front();
    return paths;
}

} // namespace Os
