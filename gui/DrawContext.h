#pragma once
// The object every view draws through. It keeps the view layer's drawing state (origin offset,
// colours, line width, draw mode, clip, font) and turns each call into canvas calls. Every
// coordinate a view passes is local to the view: the context adds its origin offset, which
// containers advance while their children draw. The clip rectangle is kept in device
// coordinates and always equals the canvas clip box the context last set.
//
// A frame's context draws through the frame's canvas into its back buffer; a bitmap's context
// through the bitmap's canvas; a context without either makes a buffer and canvas of its own.
// Used on the user-interface thread only.

#include "framework/EditorRecords.h"
#include "gui/BaseObject.h"
#include "gui/Color.h"

#include <cstdint>

class AggCanvas;

namespace Vesk
{

class CFontDesc;
class CFrame;
class IOSBitmap;
class IPixelSink;

// Shape calls: 0 outline, 1 filled, 2 filled and outlined, any other value (3) the canvas's own
// colours or gradients.
enum DrawStyle : int32_t
{
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
    kDrawCanvasColours = 3,
};

// Text calls: the text is always centred vertically.
enum TextAlignment : int32_t
{
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
};

// 4 additive blending; any other value plain blending (callers switch back with 3).
enum DrawMode : int32_t
{
    kDrawModeNormal = 3,
    kDrawModeAdditive = 4,
};

class CDrawContext : public CBaseObject
{
public:
    // With a frame that has a canvas, draws into the frame's back buffer; otherwise makes a
    // buffer of the clip's size (1000 x 1000 without a frame) and a canvas, and owns both.
    // systemContext is where copyToScreen copies to by default; window the frame's window.
    CDrawContext(CFrame* frame, IPixelSink* systemContext, void* window);
    // A context over a canvas someone else owns (a bitmap's): nothing is set on the canvas.
    CDrawContext(AggCanvas* canvas, IOSBitmap* backBuffer);
    ~CDrawContext() override;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Frees an owned buffer and canvas and draws through the given canvas from now on.
    void setCanvas(AggCanvas* canvas);
    AggCanvas* getCanvas() const { return canvas_; }
    IOSBitmap* getBackBuffer() const { return backBuffer_; }
    void setBackBuffer(IOSBitmap* backBuffer) { backBuffer_ = backBuffer; }
    CFrame* getFrame() const { return frame_; }
    // Copies the whole back buffer to the sink (null: the context's own; without one, a frame's
    // context asks its window to show the back buffer again).
    void copyToScreen(IPixelSink* sink);

    const CPoint2D& getOffset() const { return offset_; }
    void setOffset(const CPoint2D& offset) { offset_ = offset; }
    const CPoint2D& getWindowOffset() const { return windowOffset_; }
    void setWindowOffset(const CPoint2D& offset) { windowOffset_ = offset; }

    void setFrameColor(const CColorRGBA* colour);
    const CColorRGBA& getFrameColor() const { return frameColor_; }
    void setFillColor(const CColorRGBA* colour);
    const CColorRGBA& getFillColor() const { return fillColor_; }
    void setFontColor(const CColorRGBA* colour) { fontColor_ = *colour; }
    const CColorRGBA& getFontColor() const { return fontColor_; }
    void setLineWidth(double width);
    double getLineWidth() const { return lineWidth_; }
    void setDrawMode(int mode);
    int getDrawMode() const { return drawMode_; }
    // Scales the alpha of colours set after it (1.0 opaque).
    void setGlobalAlpha(float alpha);
    // r is local: the clip becomes r plus the origin offset.
    void setClipRect(const CRectangle* r);
    // The frame's size (or 1000 x 1000) plus the origin offset.
    void resetClipRect();
    // The clip in device coordinates, and in local ones (minus the origin offset).
    CRectangle* getClipRect(CRectangle* out) const;
    CRectangle* getLocalClipRect(CRectangle* out) const;
    // face 0 regular, 1 bold; height 0 takes the descriptor's own height.
    void setFont(CFontDesc* font, const double* height, const int* face);
    CFontDesc* getFont() const { return font_; }
    double getFontHeight() const { return fontHeight_; }
    // Every pixel transparent black.
    void clear();

    void drawLine(double x1, double y1, double x2, double y2);
    void moveTo(const CPoint2D* p);
    void lineTo(const CPoint2D* p);
    const CPoint2D& getPenPosition() const { return pen_; }
    // One pixel blended straight into the buffer: column x, the row above y.
    void drawPoint(double x, double y, const CColorRGBA* colour);
    // The stored pixel at (x, y), without the origin offset; inside the buffer only.
    CColorRGBA* getPoint(CColorRGBA* out, double x, double y);

    void drawRect(const CRectangle* r, int style);
    void drawRoundRect(const CRectangle* r, float radius, int style);
    // Radii left-top, right-top, right-bottom, left-bottom; corners snapped to pixel centres.
    void drawRoundRectCorners(const CRectangle* r, float r1, float r2, float r3, float r4, int style);
    void drawEllipse(const CRectangle* r, int style);
    // Angles in degrees.
    void drawArc(const CRectangle* r, float startDegrees, float sweepDegrees, int style);

    // Drawn with whatever colours the canvas has.
    void drawPolygon(const CPoint2D* points, int count, int style, bool close, bool alignToPixels);
    void drawPolyline(const CPoint2D* points, const int* count);
    // Points in 0..1 mapped into r, closed.
    void drawNormalizedPolygon(const CPoint2D* points, int count, const CRectangle* r, int style);

    // One line of text in r, centred vertically; with useFontColor in the font colour, else in
    // the canvas's fill colour.
    void drawString(const char* utf8, const CRectangle* r, bool useFontColor, int alignment);
    // Lines separated by '\n', as many as fit at the font's pitch, centred when all fit.
    void drawMultiLineString(const char* utf8, const CRectangle* r, bool useFontColor, int alignment);
    double getStringWidth(const char* utf8);

private:
    void releaseOwnedCanvas();
    // The canvas's colours for a shape of this style.
    void prepareStyle(int style);
    void applyClip();

    CPoint2D windowOffset_;
    CPoint2D offset_;
    IPixelSink* systemContext_ = nullptr;
    void* window_ = nullptr;
    CFrame* frame_ = nullptr;
    CFontDesc* font_ = nullptr;
    CColorRGBA fontColor_ = gColorWhite;
    CPoint2D pen_;
    double lineWidth_ = 1.0;
    CColorRGBA frameColor_ = gColorWhite;
    CColorRGBA fillColor_ = gColorBlack;
    int drawMode_ = 0;
    CRectangle clip_;
    bool ownsCanvas_ = false;
    AggCanvas* canvas_ = nullptr;
    IOSBitmap* backBuffer_ = nullptr;
    double fontHeight_ = 12.0;
};

} // namespace Vesk
