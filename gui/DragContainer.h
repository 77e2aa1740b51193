#pragma once
// What is being dragged over an editor window from another program, as the views see it: the
// dropped files as UTF-8 paths (a symbolic link stands for the file it points to) or one block
// of text. The container keeps its own copy of the dragged data, so a view that remembers it
// past the drag reads nothing freed.

#include "framework/EditorRecords.h"
#include "gui/BaseObject.h"
#include "platform/window/DragPayload.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Vesk
{

class CDragContainer : public CBaseObject
{
public:
    // Item types.
    static constexpr int32_t kFile = 0;
    static constexpr int32_t kText = 1;
    static constexpr int32_t kUnknown = -1;
    static constexpr int32_t kNoData = -2;

    // Null: a drag without any data (type kNoData).
    explicit CDragContainer(const Os::DragPayload* payload);

    // Starts over at the first item; then as next.
    virtual const char* first(int32_t* size, int32_t* type);
    // The next item, or null at the end (type as the container's, size 0). The text stays the
    // container's until the next call or its destruction; size is its length in bytes.
    virtual const char* next(int32_t* size, int32_t* type);
    virtual int32_t getType() const;
    // Files: how many; text: 1; otherwise 0.
    virtual int32_t getCount() const;

    // The path a dropped path stands for: the target of a symbolic link (all links followed),
    // or the path itself when it is none or its target is gone.
    static std::string resolveLink(const std::string& path);

private:
    std::optional<Os::DragPayload> payload_;
    int32_t index_ = 0;
    std::string item_;
};

class CFrame;

// One drag from another program over a frame: the container lives from the enter to the leave
// or the drop, and each step goes to the frame at a point in frame coordinates.
class CFrameDragSession
{
public:
    CFrameDragSession() = default;
    ~CFrameDragSession() { end(); }
    CFrameDragSession(const CFrameDragSession&) = delete;
    CFrameDragSession& operator=(const CFrameDragSession&) = delete;

    // A new drag (ending one still open).
    void enter(CFrame* frame, const Os::DragPayload* payload, const CPoint2D* where);
    // Nothing without a drag in progress.
    void move(CFrame* frame, const CPoint2D* where);
    void leave(CFrame* frame, const CPoint2D* where);
    // The frame's answer; false without a drag in progress.
    bool drop(CFrame* frame, const CPoint2D* where);
    CDragContainer* container() const { return drag_; }

private:
    void end();

    CDragContainer* drag_ = nullptr;
};

} // namespace Vesk
