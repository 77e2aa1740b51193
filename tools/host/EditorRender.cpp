#include "EditorRender.h"

#include "HiddenDisplay.h"
#include "PngWriter.h"
#include "X11HostWindow.h"

#include "framework/PluginEditor.h"
#include "gui/Frame.h"
#include "gui/OSBitmap.h"
#include "gui/VeskaneEditor.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace host
{

namespace
{

// Idle turns of a headless render, each after the idle list's 25 ms period has passed.
constexpr int kHeadlessTurns = 4;
constexpr auto kHeadlessTurnTime = std::chrono::milliseconds(30);
// How long a window may take to show what the editor drew, turn by turn.
constexpr auto kWindowDeadline = std::chrono::seconds(5);
constexpr auto kWindowTurnTime = std::chrono::milliseconds(5);
// The host window's side before a road tells the editor's size.
constexpr int kProvisionalSize = 64;

} // namespace

bool pictureHeadless(IHostedEditor& editor, RgbaPicture* picture, std::string* error)
{
    HiddenDisplay hidden;
    if (!editor.open(kHeadlessParent, error))
        return false;
    for (int turn = 0; turn < kHeadlessTurns; ++turn)
    {
        std::this_thread::sleep_for(kHeadlessTurnTime);
        editor.idle();
    }
    *picture = pictureOf(editorBackBuffer(editor));
    editor.close();
    if (picture->rgba.empty())
    {
        *error = "the editor drew nothing";
        return false;
    }
    return true;
}

namespace
{

bool renderInWindow(IHostedEditor& editor, const std::string& title, RgbaPicture* picture, std::string* error)
{
    // Some roads tell the size only once the editor is open (AAX): the window starts small then
    // and takes the size it is told, as those hosts do.
    int width = 0;
    int height = 0;
    const bool sizeKnown = editor.getSize(&width, &height) && width > 0 && height > 0;
    X11HostWindow window(sizeKnown ? width : kProvisionalSize, sizeKnown ? height : kProvisionalSize, title);
    if (!window.isOpen())
    {
        *error = window.failure();
        return false;
    }
    if (!editor.open(reinterpret_cast<void*>(window.id()), error))
        return false;
    if (!sizeKnown)
    {
        editor.idle();
        if (!editor.getSize(&width, &height) || width <= 0 || height <= 0)
        {
            editor.close();
            *error = "the editor tells no size";
            return false;
        }
        window.resize(width, height);
    }
    const auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(kWindowTurnTime);
        editor.idle();
        window.sync();
        const PixelBufferDesc pixels = editorBackBuffer(editor);
        shown = window.shows(pixels);
        if (shown)
            *picture = window.capture(int(pixels.width), int(pixels.height));
    }
    editor.close();
    if (!shown)
    {
        *error = "the window never showed what the editor drew";
        return false;
    }
    return true;
}

} // namespace

PixelBufferDesc editorBackBuffer(IHostedEditor& editor)
{
    auto* object = static_cast<Vesk::CVeskaneEditor*>(editor.editorObject());
    Vesk::CFrame* frame = object ? object->getFrame() : nullptr;
    Vesk::IOSBitmap* buffer = frame ? frame->getBackBuffer() : nullptr;
    return buffer ? buffer->describe() : PixelBufferDesc{};
}

bool renderEditorPicture(IHostedPlugin& plugin, bool inWindow, const std::string& path,
                         EditorPictureReport* report, std::string* error)
{
    std::unique_ptr<IHostedEditor> editor = plugin.createEditor(inWindow, error);
    if (!editor)
        return false;
    RgbaPicture picture;
    const bool rendered = inWindow ? renderInWindow(*editor, plugin.getName(), &picture, error)
                                   : pictureHeadless(*editor, &picture, error);
    editor.reset();
    if (!rendered)
    {
        *error = plugin.getName() + "'s editor: " + *error;
        return false;
    }
    report->width = picture.width;
    report->height = picture.height;
    return writePng(path, picture, error);
}

} // namespace host
