/*
 * The container copies the payload and hands out its items through first and next: index_ is the
 * cursor and item_ holds the text behind each returned pointer. The session makes a container on
 * enter, passes each step to the frame and releases the container through forget in end.
 */
#include "gui/DragContainer.h"

#include "gui/Frame.h"

#include <filesystem>
#include <system_error>

namespace Vesk
{

CDragContainer::CDragContainer(const Os::DragPayload* payload)
{
    // Without a payload, payload_ stays empty and getType answers kNoData.
    if (payload)
        payload_ = *payload;
}

int32_t CDragContainer::getType() const
{
    if (!payload_)
        return kNoData;
    switch (payload_->kind)
    {
    case Os::DragPayload::kFiles:
        return kFile;
    case Os::DragPayload::kText:
        return kText;
    default:
        return kUnknown;
    }
}

int32_t CDragContainer::getCount() const
{
    switch (getType())
    {
    case kFile:
        return int32_t(payload_->files.size());
    case kText:
        return 1;
    default:
        return 0;
    }
}

const char* CDragContainer::first(int32_t* size, int32_t* type)
{
    index_ = 0;
    return next(size, type);
}

const char* CDragContainer::next(int32_t* size, int32_t* type)
{
    *size = 0;
    *type = getType();
    // Clearing item_ here is what ends the life of the previously returned text.
    item_.clear();
    if (*type == kFile)
    {
        // index_ advances even past the end, so further calls keep answering null until first is
        // called.
        const std::size_t i = std::size_t(index_++);
        if (i >= payload_->files.size())
            return nullptr;
        item_ = resolveLink(payload_->files[i]);
    }
    else if (*type == kText)
    {
        // The text is one item: handed out once per first.
        if (index_++ != 0)
            return nullptr;
        item_ = payload_->text;
    }
    else
        return nullptr;
    *size = int32_t(item_.size());
    return item_.c_str();
}

std::string CDragContainer::resolveLink(const std::string& path)
{
    std::error_code error;
    // On an error is_symlink answers false, so the path comes back as given. canonical follows
    // every link and fails when the target is gone.
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

void CFrameDragSession::enter(CFrame* frame, const Os::DragPayload* payload, const CPoint2D* where)
{
    // Releases a container left by an enter that had no leave or drop.
    end();
    if (frame == nullptr)
        return;
    drag_ = new CDragContainer(payload);
    frame->onDragEnter(drag_, where);
}

void CFrameDragSession::move(CFrame* frame, const CPoint2D* where)
{
    if (drag_ && frame)
        frame->onDragMove(drag_, where);
}

void CFrameDragSession::leave(CFrame* frame, const CPoint2D* where)
{
    if (drag_ && frame)
        frame->onDragLeave(drag_, where);
    end();
}

bool CFrameDragSession::drop(CFrame* frame, const CPoint2D* where)
{
    // onDrop is not called unless there is both a container and a frame.
    const bool taken = drag_ && frame && frame->onDrop(drag_, where);
    end();
    return taken;
}

void CFrameDragSession::end()
{
    if (drag_)
    {
        // Nulling drag_ lets end run again, as the destructor does, without a second forget.
        drag_->forget();
        drag_ = nullptr;
    }
}

} // namespace Vesk
