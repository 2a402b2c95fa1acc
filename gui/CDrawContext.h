#pragma once
// The drawing context every view paints through: a native device context with
// the toolkit's pixel rules, its current pen, brush, font and clip, and the
// drawing origin. Coordinates given to it are shifted by offset.
#include <cstdint>
#include <memory>

#include "gui/CReferenceCounter.h"
#include "gui/GuiTypes.h"

class CFrame;
namespace platform {
class DrawSurface;
}

class CDrawContext : public CReferenceCounter {
public:
    // Without a native context but with a window, the window's own context is
    // obtained here and released by the destructor. Both may be null: such a
    // context draws nothing.
    CDrawContext(CFrame* frame, void* systemContext, void* window = nullptr);
    ~CDrawContext() override;

    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);  // the end pixel is not drawn
    void drawLines(const CPoint* points, int32_t numberOfLines);
    void polyLine(const CPoint* points, int32_t numberOfPoints);
    void fillPolygon(const CPoint* points, int32_t numberOfPoints);
    void drawPolygon(const CPoint* points, int32_t numberOfPoints, CDrawStyle drawStyle = kDrawStroked);
    void drawRect(const CRect& rect, CDrawStyle drawStyle = kDrawStroked);
    void fillRect(const CRect& rect);  // leaves the rectangle's top row and left column alone
    void frameEllipse(const CRect& rect);
    void fillEllipse(const CRect& rect);
    void drawArc(const CRect& rect, const CPoint& point1, const CPoint& point2);
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle drawStyle = kDrawStroked);
    void fillArc(const CRect& rect, const CPoint& point1, const CPoint& point2);
    void drawPoint(const CPoint& point, CColor color);
    CColor getPoint(const CPoint& point);
    void floodFill(const CPoint& start);

    void setLineStyle(CLineStyle style);
    CLineStyle getLineStyle() const { return lineStyle; }
    void setLineWidth(int32_t width);
    int32_t getLineWidth() const { return frameWidth; }
    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const { return drawMode; }

    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    void setFillColor(CColor color);
    CColor getFillColor() const { return fillColor; }
    void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor; }
    // size 0 is the font's default height; an unknown id is kSystemFont.
    void setFont(CFont fontId, int32_t size = 0, int32_t style = 0);
    CFont getFont() const { return fontId; }
    int32_t getFontSize() const { return fontSize; }

    int32_t getStringWidth(const char* string);
    void drawString(const char* string, const CRect& rect, bool opaque = false, CHoriTxtAlign hAlign = kCenterText);

    // The physical buttons and Shift, Ctrl, Alt at the time of the call.
    int32_t getMouseButtons();
    // The pointer in screen coordinates minus offsetScreen.
    void getMouseLocation(CPoint& point);
    bool waitDoubleClick();
    bool waitDrag();

    void* getSystemContext() const;
    void* getWindow() const { return pWindow; }
    CFrame* getFrame() const { return pFrame; }
    // The native surface, null when the context has none.
    platform::DrawSurface* getSurface() const { return surface.get(); }

    CPoint offsetScreen;  // screen position of the context's window
    CPoint offset;        // drawing origin added to every coordinate

protected:
    // For the off-screen buffer, which brings its own surface and clip.
    CDrawContext(CFrame* frame, std::unique_ptr<platform::DrawSurface> ownSurface, const CRect& clip);
    void initState();
    CRect defaultClip() const;

    void* pWindow;
    CFrame* pFrame;
    int32_t fontSize = -1;
    int32_t fontStyle = 0;
    CFont fontId = static_cast<CFont>(8);
    CColor fontColor{};
    CPoint penLoc;
    int32_t frameWidth = 0;
    CColor frameColor{};
    CColor fillColor{};
    CLineStyle lineStyle = static_cast<CLineStyle>(1);
    CDrawMode drawMode = static_cast<CDrawMode>(3);
    CRect clipRect;
    std::unique_ptr<platform::DrawSurface> surface;

private:
    static constexpr std::uint32_t kDoubleClickMilliseconds = 500;
    void rebuildPen();
    // The frame's idle work while a wait loop runs.
    void idleWhileWaiting();
};
