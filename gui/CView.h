#pragma once
// Base of everything shown in the editor's window: a rectangle in its parent's
// coordinates that draws itself, may take mouse, key and wheel input and the
// keyboard focus, and repaints at the next idle pass once marked dirty.
#include <cstdint>
#include <vector>

#include "gui/CReferenceCounter.h"
#include "gui/GuiTypes.h"
#include "host/AEffect.h"

class AEffGUIEditor;
class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const;
    virtual void mouse(CDrawContext* context, CPoint& where, int32_t buttons = -1);
    virtual void setBackground(CBitmap* background);
    virtual CBitmap* getBackground() const;
    // -1: not handled.
    virtual int32_t onKeyDown(VstKeyCode& keyCode);
    virtual int32_t onKeyUp(VstKeyCode& keyCode);
    virtual bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis, float distance);
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
    virtual bool onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where);
    virtual void onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where);
    virtual void looseFocus(CDrawContext* context = nullptr);
    virtual void takeFocus(CDrawContext* context = nullptr);
    virtual bool isDirty() const;
    virtual void setDirty(bool state = true);
    virtual void setMouseEnabled(bool enable = true);
    virtual bool getMouseEnabled() const;
    virtual void setMouseableArea(const CRect& rect);
    virtual CRect& getMouseableArea(CRect& rect) const;
    // Inclusive on all edges of the mouseable area.
    virtual bool hitTest(const CPoint& where, int32_t buttons = -1);
    virtual void setTransparency(bool state);
    virtual bool getTransparency() const;
    virtual void setViewSize(const CRect& rect);
    virtual CRect& getViewSize(CRect& rect) const;
    virtual bool removed(CView* parent);
    virtual bool attached(CView* parent);
    // The pointer in the coordinates of this view's parent.
    virtual void getMouseLocation(CDrawContext* context, CPoint& point);
    virtual CPoint& frameToLocal(CPoint& point) const;
    virtual CPoint& localToFrame(CPoint& point) const;
    virtual AEffGUIEditor* getEditor() const;
    virtual int32_t notify(CView* sender, const char* message);
    virtual void redrawRect(CDrawContext* context, const CRect& rect);
    virtual bool wantsFocus() const;
    virtual void setWantsFocus(bool state);
    virtual bool isTypeOf(const char* className) const;
    virtual void update(CDrawContext* context);

    CFrame* getFrame() const { return pParentFrame; }
    CView* getParentView() const { return pParentView; }
    // Draws this view at once through the frame.
    void redraw();

    // Tagged byte blobs; an existing entry is overwritten only when the new
    // data fits its size. Not used by the editor.
    bool getAttributeSize(int32_t id, int32_t& outSize) const;
    bool getAttribute(int32_t id, int32_t inSize, void* outData, int32_t& outSize) const;
    bool setAttribute(int32_t id, int32_t inSize, const void* inData);

protected:
    friend class CViewContainer;

    // The background bitmap, with its colour key when transparency is on.
    void drawBackgroundBitmap(CDrawContext* context, const CRect& destination, const CPoint& source);

    struct Attribute {
        int32_t id;
        std::vector<uint8_t> data;
    };

    CRect size;
    CRect mouseableArea;
    CFrame* pParentFrame = nullptr;  // not counted
    CView* pParentView = nullptr;    // not counted
    bool bDirty = false;
    bool bMouseEnabled = true;
    bool bTransparencyEnabled = false;
    bool bWantsFocus = false;
    CBitmap* pBackground = nullptr;  // counted
    std::vector<Attribute> pAttributeList;
};
