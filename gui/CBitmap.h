#pragma once
// A picture decoded once from one of the module's PNG resources into
// premultiplied blue, green, red, alpha pixels, drawn by plain copy, with a
// colour key, or by alpha blending.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/CReferenceCounter.h"
#include "gui/GuiTypes.h"

class CDrawContext;
class CFrame;
namespace platform {
class NativeImage;
}

class CBitmap : public CReferenceCounter {
public:
    explicit CBitmap(int32_t resourceId);
    // An empty picture of the given size, without alpha. Not used by the editor.
    CBitmap(CFrame* frame, int32_t width, int32_t height);
    CBitmap();
    ~CBitmap() override;

    virtual void draw(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0));
    virtual void drawTransparent(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0));
    virtual void drawAlphaBlend(CDrawContext* context, CRect& rect, const CPoint& offset = CPoint(0, 0),
                                uint8_t alpha = 255);
    virtual void dispose();
    virtual bool loadFromResource(int32_t resourceId);
    virtual bool loadFromPath(const void* platformPath);

    // The decoding steps of loadFromResource on bytes in memory (the tests and
    // the fuzzer feed it directly). Answers true once a decode was attempted,
    // whether or not it succeeded, as loadFromResource does.
    bool loadFromPngData(const void* data, size_t size);

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    int32_t getResourceId() const { return resourceID; }
    bool isLoaded() const;
    bool hasAlpha() const { return !noAlpha; }
    void setTransparentColor(CColor color);
    CColor getTransparentColor() const { return transparentCColor; }
    void setTransparencyMask(CDrawContext* context, const CPoint& offset = CPoint(0, 0));
    // The pixels, for the off-screen context; null when empty.
    platform::NativeImage* getHandle() const { return pHandle.get(); }

protected:
    int32_t resourceID = 0;
    int32_t width = 0;
    int32_t height = 0;
    CColor transparentCColor = kTransparentCColor;
    bool noAlpha = true;
    std::unique_ptr<platform::NativeImage> pHandle;
    std::unique_ptr<platform::NativeImage> pMask;

private:
    void decodePng(const void* data, size_t size);
};
