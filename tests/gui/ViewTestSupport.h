/*
 * Test doubles for the GUI. Views and controls append each event they receive to a shared EventLog
 * as "name:event" and answer with values the test sets. A frame keeps every hint text in order,
 * and a host callback logs begin, automate and end edits under the name "host". A test creates one
 * EventLog, hands its address to the probes, drives input, then compares log.events. The optional
 * destroyed flags let it see that a container deleted a view or a frame. SmallPlugin ties a
 * RecordingHost to the framework base so an editor can be built on it.
 */
#pragma once
// Views that record what reaches them, a frame that records its hints, and a small plug-in
// whose host records the edit gestures.

#include "framework/TarselCallback.h"
#include "framework/TarselOS.h"
#include "gui/Control.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/ObjectConstructorInfo.h"
#include "gui/ViewContainer.h"

#include <cstdio>
#include <string>
#include <vector>

// Every event of a test, in order, as "name:event".
struct EventLog
{
    std::vector<std::string> events;
    // The entry is the name, a colon, then the event: add("a", "down 5,6 1") stores "a:down 5,6
    // 1".
    void add(const std::string& who, const std::string& what) { events.push_back(who + ":" + what); }
    void clear() { events.clear(); }
};

// %g drops trailing zeros, so the point (5, 6.5) reads "5,6.5". The pointer is dereferenced, so it
// must not be null.
inline std::string pointText(const CPoint2D* p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g,%g", p->x, p->y);
    return text;
}

inline CRectangle rect(double l, double t, double r, double b)
{
    return CRectangle{l, t, r, b};
}

// Exact comparison of all four edges, with no tolerance.
inline bool sameRect(const CRectangle& a, const CRectangle& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string rectText(const CRectangle& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g,%g,%g,%g)", r.left, r.top, r.right, r.bottom);
    return text;
}

// One drawing pass of the frame into its back buffer, as its window's idle makes it.
inline void drawFrameOnce(Vesk::CFrame* frame)
{
    // The draw context is made for this one pass and given up with forget once the frame has drawn
    // into it.
    Vesk::CDrawContext* context = frame->createDrawContext();
    frame->draw(context);
    context->forget();
}

// A plain view that logs its events and answers as told.
class ProbeView : public Vesk::CView
{
public:
    // The name prefixes every log entry. If a destroyed flag is given, the destructor sets it, so
    // a test can see that a container deleted the view.
    ProbeView(const CRectangle& size, const char* name, EventLog* log, bool* destroyed = nullptr)
        : CView(&size), name_(name), log_(log), destroyed_(destroyed)
    {
    }
    ~ProbeView() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }

    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override
    {
        // The buttons are logged as their integer value, e.g. "down 5,6 1" for a left press at
        // (5,6).
        log("down " + pointText(where) + " " + std::to_string(*buttons));
        return downAnswer;
    }
    MouseEventResult onMouseUp(CPoint2D* where, int*) override
    {
        log("up " + pointText(where));
        return kMouseEventHandled;
    }
    MouseEventResult onMouseMoved(CPoint2D* where, int*) override
    {
        log("moved " + pointText(where));
        return movedAnswer;
    }
    MouseEventResult onMouseEntered(CPoint2D*, int*) override
    {
        log("entered");
        return kMouseEventHandled;
    }
    MouseEventResult onMouseExited(CPoint2D*, int*) override
    {
        log("exited");
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint2D* where, const float* distance, int*) override
    {
        // std::to_string prints six decimals, and the first four characters are kept: 1.5 gives
        // "1.500000" and then "1.50", while -1.5 gives "-1.5".
        log("wheel " + pointText(where) + " " + std::to_string(*distance).substr(0, 4));
        return wheelAnswer;
    }
    int onKeyDown(KeyStroke* key) override
    {
        // Only the virtual key is logged. Key down and key up both return keyAnswer.
        log("key " + std::to_string(key->virtualKey));
        return keyAnswer;
    }
    int onKeyUp(KeyStroke* key) override
    {
        log("keyup " + std::to_string(key->virtualKey));
        return keyAnswer;
    }
    bool onDrop(Vesk::CDragContainer*, const CPoint2D* where) override
    {
        log("drop " + pointText(where));
        return true;
    }
    void onDragEnter(Vesk::CDragContainer*, const CPoint2D*) override { log("dragenter"); }
    void onDragLeave(Vesk::CDragContainer*, const CPoint2D*) override { log("dragleave"); }
    void onDragMove(Vesk::CDragContainer*, const CPoint2D*) override { log("dragmove"); }
    void looseFocus() override { log("loosefocus"); }
    void drawRect(Vesk::CDrawContext* context, const CRectangle* update) override
    {
        // Every update rectangle is recorded before drawing. The view's whole size is filled only
        // when fill has a non-zero alpha, so the default transparent fill adds no pixels.
        updates.push_back(*update);
        if (fill.alpha != 0)
        {
            context->setFillColor(&fill);
            const CRectangle area = size_;
            context->drawRect(&area, Vesk::kDrawFilled);
        }
        CView::drawRect(context, update);
    }

    // The answers the handlers return; a test may change them before sending input. keyAnswer
    // starts at -1.
    MouseEventResult downAnswer = kMouseEventHandled;
    MouseEventResult movedAnswer = kMouseEventHandled;
    bool wheelAnswer = true;
    int keyAnswer = -1;
    CColorRGBA fill{0, 0, 0, 0};
    std::vector<CRectangle> updates;

private:
    void log(const std::string& what)
    {
        // Without a log the probe stays silent, but it still returns its answers.
        if (log_)
            log_->add(name_, what);
    }

    std::string name_;
    EventLog* log_;
    bool* destroyed_;
};

// The smallest concrete control: it draws nothing of its own.
class ProbeControl : public Vesk::CControl
{
public:
    // The last constructor argument is passed as null.
    ProbeControl(const CRectangle& size, Vesk::CControlListener* listener = nullptr, int32_t tag = 0)
        : CControl(&size, listener, tag, nullptr)
    {
    }
    explicit ProbeControl(const Vesk::Vesk_ObjectConstructorInfoBase* info) : CControl(info) {}
    ProbeControl(const ProbeControl& other) = default;

    // Draws as a plain view, skipping CControl's own draw.
    void draw(Vesk::CDrawContext* context) override { CView::draw(context); }
    // The copy goes through the defaulted copy constructor, so mouseDowns is copied along with the
    // rest.
    Vesk::CView* newCopy() const override { return new ProbeControl(*this); }
    MouseEventResult onMouseDown(CPoint2D*, int*) override
    {
        ++mouseDowns;
        return kMouseEventHandled;
    }

    int mouseDowns = 0;
};

// A frame that keeps the hints it is given, as a product frame shows them.
class HintFrame : public Vesk::CFrame
{
public:
    HintFrame(const CRectangle& size, Vesk::CVeskaneEditor* editor = nullptr, bool* destroyed = nullptr)
        : CFrame(&size, nullptr, editor), destroyed_(destroyed)
    {
    }
    ~HintFrame() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }
    // Every hint is kept in arrival order, repeats included.
    void setHintText(const char* text) override { hints.push_back(text); }

    std::vector<std::string> hints;

private:
    bool* destroyed_;
};

// The host side of edit gestures: "begin 3", "automate 3 0.25", "end 3".
class RecordingHost : public Tarsel::TarselCallback
{
public:
    explicit RecordingHost(EventLog* log) : log_(log) {}
    int32_t beginEdit(int32_t index) override
    {
        log_->add("host", "begin " + std::to_string(index));
        // beginEdit and endEdit both answer 1.
        return 1;
    }
    int32_t endEdit(int32_t index) override
    {
        log_->add("host", "end " + std::to_string(index));
        return 1;
    }
    void automate(int32_t index, float normalized) override
    {
        char text[64];
        // Four decimals: index 3 with 0.25 logs "host:automate 3 0.2500".
        std::snprintf(text, sizeof(text), "automate %d %.4f", index, double(normalized));
        log_->add("host", text);
    }
    // A fixed tempo of 128, whatever the plug-in asks.
    float getTempo() override { return 128.0f; }

private:
    EventLog* log_;
};

// The smallest plug-in: the framework's base with a sample rate of its own.
class SmallPlugin : public Tarsel::TarselOS
{
public:
    // The sample rate is set in the body, after the base has been built with the host.
    explicit SmallPlugin(Tarsel::TarselCallback* host) : TarselOS(host) { setSampleRate(48000.0f); }
};
