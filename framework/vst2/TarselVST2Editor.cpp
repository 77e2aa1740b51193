#include "framework/vst2/TarselVST2Editor.h"

#include "framework/PluginEditor.h"
#include "platform/window/X11ChildWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Truncated toward zero; beyond the 16-bit range (or not a number) the nearest end.
int16_t edge16(double value)
{
    if (!(value == value))
        return 0;
    const double cut = std::trunc(value);
    return int16_t(std::clamp(cut, double(std::numeric_limits<int16_t>::min()),
                              double(std::numeric_limits<int16_t>::max())));
}

int pixels(double extent)
{
    return extent > 0.0 && extent < 65536.0 ? int(extent) : 0;
}

} // namespace

CTarselVST2_Editor::CTarselVST2_Editor(Tarsel::IPluginEditor* editorObject) : editorObject(editorObject) {}

CTarselVST2_Editor::~CTarselVST2_Editor()
{
    // A host may close the plug-in with its editor still open: the windows go first.
    close();
}

bool CTarselVST2_Editor::getRect(Vst2::Rect** out)
{
    if (!out)
        return false;
    CRectangle* rect = nullptr;
    if (editorObject && editorObject->getRect(&rect) && rect)
        hostRect =
            Vst2::Rect{edge16(rect->top), edge16(rect->left), edge16(rect->bottom), edge16(rect->right)};
    *out = &hostRect;
    return true;
}

bool CTarselVST2_Editor::open(void* parentWindow)
{
    if (!parentWindow || !editorObject)
        return false;
    // A second open without a close would leave the first window behind.
    close();
    openRect = CRectangle{0, 0, 100, 100};
    CRectangle* rect = nullptr;
    if (editorObject->getRect(&rect) && rect)
        openRect = *rect;
    auto child = std::make_unique<Os::X11ChildWindow>(reinterpret_cast<unsigned long>(parentWindow),
                                                      pixels(openRect.right - openRect.left),
                                                      pixels(openRect.bottom - openRect.top), kBackground);
    void* window = parentWindow;
    if (child->isOpen())
        window = reinterpret_cast<void*>(child->handle());
    else if (child->reachedServer())
        return false; // the server knows no such parent window
    else
        child.reset(); // no X server: the editor keeps its picture in memory
    systemWindow = parentWindow;
    editorWindow = window;
    childWindow = std::move(child);
    try
    {
        editorObject->open(window);
    }
    catch (...)
    {
        systemWindow = editorWindow = nullptr;
        childWindow.reset();
        throw;
    }
    return true;
}

void CTarselVST2_Editor::close()
{
    if (!systemWindow)
        return;
    systemWindow = editorWindow = nullptr;
    if (editorObject)
        editorObject->close();
    childWindow.reset();
}

void CTarselVST2_Editor::idle()
{
    if (editorObject)
        editorObject->idle();
}

KeyStroke CTarselVST2_Editor::strokeOf(const Vst2::KeyCode& key)
{
    KeyStroke stroke;
    stroke.character = key.character;
    stroke.virtualKey = key.virtualKey;
    stroke.modifiers = key.modifier;
    return stroke;
}

bool CTarselVST2_Editor::onKeyDown(const Vst2::KeyCode& key)
{
    KeyStroke stroke = strokeOf(key);
    return editorObject && editorObject->onKeyDown(stroke);
}

bool CTarselVST2_Editor::onKeyUp(const Vst2::KeyCode& key)
{
    KeyStroke stroke = strokeOf(key);
    return editorObject && editorObject->onKeyUp(stroke);
}

bool CTarselVST2_Editor::onWheel(float distance)
{
    return editorObject && editorObject->onWheel(distance);
}
