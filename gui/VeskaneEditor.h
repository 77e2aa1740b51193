#pragma once
// The base of every plug-in editor: what the host adapters size, open, idle and close. Opening
// makes the frame (the window's top view) and lets the product editor build its views on it;
// while open the editor sits in the framework's idle list, which idles it every 25 ms on the
// user-interface thread so the frame redraws what changed. Keys and the wheel go to the frame,
// and the controls' edit gestures through the frame to the plug-in.
//
// The editor lock: close and destruction wait for it, idle only tries it (a tick that meets a
// closing editor is skipped), open does not take it. Product editors may take it around their
// own state changes (lock()/unlock()).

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

class CBitmap;
class CFrame;
class CView;
class CViewContainer;
struct Vesk_ObjectConstructorInfoBase;

// Makes the text display an info record of kinds 100, 101 or 103 to 107 describes. The controls
// library, which holds the display, installs it; until then such records make no view.
using TextDisplayFactory = CView* (*)(Vesk_ObjectConstructorInfoBase* info);
void setTextDisplayFactory(TextDisplayFactory factory);

class CVeskaneEditor : public Tarsel::IPluginEditor
{
public:
    static constexpr int kPendingTitleSize = 256;
    static constexpr int kPendingTextSize = 2048;
    // A pending message waits this long after open, so the window is up when it shows.
    static constexpr std::uint32_t kPendingMessageDelayMs = 1000;

    explicit CVeskaneEditor(Tarsel::TarselOS* plugin);
    // Closes the editor if it is open (leaving the idle list under the editor lock).
    ~CVeskaneEditor() override;
    CVeskaneEditor(const CVeskaneEditor&) = delete;
    CVeskaneEditor& operator=(const CVeskaneEditor&) = delete;

    // The rect times the zoom factor, in a record the editor keeps (overwritten by the next call).
    bool getRect(CRectangle** rect) override;
    // Makes the frame, lets openHook build the views, draws once, stores the parent window and
    // joins the idle list; always true (without a frame every frame step is skipped).
    bool open(void* parentWindow) override;
    // Under the lock: leaves the idle list, forgets the parent window, and releases the frame
    // with every view on it.
    void close() override;
    // Skipped when the lock is busy; otherwise the frame draws what changed, a pending message
    // shows once the window has been up a second, and idleHook runs.
    void idle() override;
    // Without a frame no view can take keys or the wheel: false.
    bool onKeyDown(KeyStroke& key) override;
    bool onKeyUp(KeyStroke& key) override;
    // At the last mouse position, with the current buttons.
    bool onWheel(float distance) override;
    // True from the end of open until close.
    bool isOpen() override { return parentWindow_ != nullptr; }

    // Draws the area (normalised; null: the whole frame) into the back buffer at once and shows it.
    virtual void redrawRect(const CRectangle* rect);
    // Called at the end of every idle that got the lock.
    virtual void idleHook() {}
    // Edit gestures of the controls, passed to the plug-in, which tells the host for
    // automatable parameters only.
    virtual void beginEdit(Tarsel::ParameterProperty* parameter);
    virtual void endEdit(Tarsel::ParameterProperty* parameter);
    virtual void performEdit(Tarsel::ParameterProperty* parameter);
    // The editor's size in GUI units: rect (0, 0, width, height); an open frame follows.
    virtual void setSize(int width, int height);
    // Product editors build their view tree here; isOpen is still false.
    virtual void openHook(CFrame* frame);
    virtual void setBackground(CBitmap* background);
    // A plain frame; product editors make their own frame class.
    virtual CFrame* createFrame(const CRectangle* rect, void* parentWindow, CVeskaneEditor* editor);

    // Makes the view an info record describes and adds it to the container (or the frame); the
    // record's view field tells what was made.
    void addViewFromInfo(Vesk_ObjectConstructorInfoBase* info, CViewContainer* container);

    // Window pixels and GUI units. Each converts io in place, copies it to out and returns out.
    CPoint2D* pointFromWindow(CPoint2D* out, CPoint2D* io) const;
    CPoint2D* pointToWindow(CPoint2D* out, CPoint2D* io) const;
    CRectangle* rectFromWindow(CRectangle* out, CRectangle* io) const;
    CRectangle* rectToWindow(CRectangle* out, CRectangle* io) const;

    // A message box (error kind) shown by the first idle more than a second after open.
    void postMessage(const char* title, const char* text);
    bool hasPendingMessage() const { return pendingMessage_ != 0; }

    void lock() { CoreMutexLock(&lock_); }
    void unlock() { CoreMutexUnlock(&lock_); }

    CFrame* getFrame() const { return frame_; }
    Tarsel::TarselOS* getPlugin() const { return plugin_; }
    double getZoomFactor() const { return zoomFactor_; }
    std::uint32_t getOpenTime() const { return openTime_; }
    void* getParentWindow() const { return parentWindow_; }

protected:
    CRectangle windowRect_;
    CRectangle rect_;
    CFrame* frame_ = nullptr;
    void* parentWindow_ = nullptr;
    std::uint8_t pendingMessage_ = 0;
    char pendingTitle_[kPendingTitleSize] = {};
    char pendingText_[kPendingTextSize] = {};
    Tarsel::TarselOS* plugin_;
    std::uint32_t openTime_ = 0;
    CoreMutex lock_ = nullptr;
    double zoomFactor_ = 1.0;

private:
    void showPendingMessage();
};

} // namespace Vesk
