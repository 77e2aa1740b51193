#pragma once
// An effect with its editor open on the headless window, as a host opens it: the editor's maker
// installed, the window opened on a parent that is no X window, input through the window.

#include "editor/YUF_GQO_Editor.h"
#include "effect/EffectRig.h"
#include "gui/HeadlessFrame.h"
#include "update/UpdateNotification.h"
#include "update/UpdateServer.h"
#include "update/UpdateSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

class EffectEditorRig
{
public:
    EffectEditorRig() : rig(makeRig()), editor(static_cast<YUF_GQO_Editor*>(rig.effect.getEditor())) {}

    bool open()
    {
        rig.effect.openEditor(&parent);
        return editor && editor->isOpen();
    }
    void close() { rig.effect.closeEditor(); }

    Vesk::CFrame* frame() const { return editor ? editor->getFrame() : nullptr; }
    Vesk::CHeadlessFrame* window() const
    {
        return frame() ? static_cast<Vesk::CHeadlessFrame*>(frame()->getPlatformFrame()) : nullptr;
    }
    Tarsel::ParameterProperty* parameter(int32_t index)
    {
        return rig.effect.getPropertyManager().getPropertyByIndex(index);
    }

    // The frame's children of a class, in the order they were added.
    std::vector<Vesk::CView*> views(const char* className) const
    {
        std::vector<Vesk::CView*> found;
        if (!frame())
            return found;
        for (int i = 0; i < frame()->getNbViews(); ++i)
        {
            Vesk::CView* view = frame()->getView(i);
            if (view && std::strcmp(view->getClassName(), className) == 0)
                found.push_back(view);
        }
        return found;
    }
    // The first child of the class whose view rectangle starts at (x, y).
    Vesk::CView* viewAt(const char* className, double x, double y) const
    {
        for (Vesk::CView* view : views(className))
        {
            const CRectangle* size = view->getViewSizePtr();
            if (size->left == x && size->top == y)
                return view;
        }
        return nullptr;
    }

    // A vertical drag of the left button from the point, up by dy pixels.
    void drag(double x, double y, double dy, int buttons = 2)
    {
        window()->mouseDown(x, y, buttons);
        for (int step = 1; step <= 4; ++step)
            window()->mouseMoved(x, y - dy * step / 4, buttons);
        window()->mouseUp(x, y - dy, buttons);
    }
    void click(double x, double y, int buttons = 2)
    {
        window()->mouseDown(x, y, buttons);
        window()->mouseUp(x, y, buttons);
    }

    static EffectRig makeRig()
    {
        // No update check leaves the machine: the session's server is a closed local port.
        Loriv::writeProductSetting(Loriv::kEditorUpdateProduct, Loriv::kUpdateServerValue, "127.0.0.1:9");
        installYUF_GQO_Editor();
        return EffectRig();
    }

    int parent = 0;
    EffectRig rig;
    YUF_GQO_Editor* editor;
};
