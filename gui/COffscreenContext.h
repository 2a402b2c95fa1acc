#pragma once
// A drawing context on a buffer of its own: the frame's back buffer and a
// container's private buffer. Copies to and from other contexts are plain
// pixel copies.
#include <cstdint>

#include "gui/CDrawContext.h"

class CBitmap;

class COffscreenContext : public CDrawContext {
public:
    // A buffer of width x height filled with the background colour.
    COffscreenContext(CFrame* frame, int32_t width, int32_t height, CColor backgroundColor = kBlackCColor);
    // A buffer on (drawInBitmap) or copied from the bitmap's pixels. Not used
    // by the editor.
    COffscreenContext(CDrawContext* context, CBitmap* bitmap, bool drawInBitmap = false);
    ~COffscreenContext() override;

    // From the other context at source's top-left (moved by its offset) to destination here.
    void copyFromContext(CDrawContext* context, const CRect& source, const CPoint& destination = CPoint(0, 0));
    // From source here to the other context at destination's top-left (moved by its offset).
    void copyToContext(CDrawContext* context, const CRect& destination, const CPoint& source = CPoint(0, 0));

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

protected:
    CBitmap* pBitmap = nullptr;    // counted; nothing sets it
    CBitmap* pBitmapBg = nullptr;  // not counted
    int32_t height;
    int32_t width;
    bool bDestroyPixmap = false;
    CColor backgroundColor;
};
