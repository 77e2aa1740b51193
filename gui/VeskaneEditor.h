#pragma once
// The base of every plug-in editor: what the host adapters size, open, idle and close. While
// open it sits in the framework's idle list, which idles it every 25 ms on the user-interface
// thread. The frame, its window and the view tree join it with the GUI library's frame.

#include "CORE/CoreMutex.h"
#include "framework/PluginEditor.h"

#include <cstdint>

namespace Tarsel
{
class ParameterProperty;
class TarselOS;
} // namespace Tarsel

namespace Vesk
{

class CFrame;

class CVeskaneEditor : public Tarsel::IPluginEditor
{
public:
    explicit CVeskaneEditor(Tarsel::TarselOS* plugin);
    // Leaves the idle list under the editor lock.
    ~CVeskaneEditor() override;
    CVeskaneEditor(const CVeskaneEditor&) = delete;
    CVeskaneEditor& operator=(const CVeskaneEditor&) = delete;

    // The rect times the zoom factor, in a record the editor keeps.
    bool getRect(CRectangle** rect) override;
    // Runs a first idle, stores the parent window and joins the idle list; always true.
    bool open(void* parentWindow) override;
    // Waits for the editor lock, leaves the idle list and forgets the parent window.
    void close() override;
    // Skipped when the editor lock is busy; otherwise draws and calls idleHook.
    void idle() override;
    // Without a frame no view can take keys or the wheel.
    bool onKeyDown(KeyStroke& key) override;
    bool onKeyUp(KeyStroke& key) override;
    bool onWheel(float distance) override;
    // True from the end of open until close.
    bool isOpen() override { return parentWindow_ != nullptr; }

    // Called at the end of every idle that got the lock.
    virtual void idleHook() {}
    // The editor's size in GUI units: rect (0, 0, width, height).
    virtual void setSize(int width, int height);

    // Edit gestures of the controls, passed to the plug-in, which tells the host for
    // automatable parameters only.
    virtual void beginEdit(Tarsel::ParameterProperty* parameter);
    virtual void endEdit(Tarsel::ParameterProperty* parameter);
    virtual void performEdit(Tarsel::ParameterProperty* parameter);

    CFrame* getFrame() const { return frame_; }
    Tarsel::TarselOS* getPlugin() const { return plugin_; }
    double getZoomFactor() const { return zoomFactor_; }
    std::uint32_t getOpenTime() const { return openTime_; }

protected:
    CRectangle windowRect_;
    CRectangle rect_;
    CFrame* frame_ = nullptr;
    void* parentWindow_ = nullptr;
    Tarsel::TarselOS* plugin_;
    std::uint32_t openTime_ = 0;
    CoreMutex lock_ = nullptr;
    double zoomFactor_ = 1.0;
};

} // namespace Vesk
