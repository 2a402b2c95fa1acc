#pragma once
// A view that owns child views and dispatches drawing (first child at the
// bottom), mouse, key and wheel input (last child first) to them.
#include <cstdint>

#include "gui/CView.h"

class COffscreenContext;

class CViewContainer : public CView {
public:
    // A node of the child list; it holds one reference on its view.
    struct CCView {
        explicit CCView(CView* view);
        ~CCView();
        CCView(const CCView&) = delete;
        CCView& operator=(const CCView&) = delete;
        CView* pView;
        CCView* pNext = nullptr;
        CCView* pPrevious = nullptr;
    };

    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    ~CViewContainer() override;

    virtual void addView(CView* view, const CRect& mouseableArea, bool mouseEnabled = true);
    virtual void addView(CView* view);
    virtual void removeView(CView* view, bool withForget = true);
    virtual void removeAll(bool withForget = true);
    virtual bool isChild(CView* view) const;
    virtual int32_t getNbViews() const;
    virtual CView* getView(int32_t index) const;
    virtual void setBackgroundColor(CColor color);
    virtual CColor getBackgroundColor() const;
    virtual void setBackgroundOffset(const CPoint& point);
    virtual const CPoint& getBackgroundOffset() const;
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);
    virtual void setMode(int32_t newMode);
    virtual int32_t getMode() const;
    virtual void useOffscreen(bool state);
    virtual CView* getCurrentView();
    virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
    virtual bool advanceNextFocusView(CView* oldFocus, bool reverse = false);

    // Shift a context into this container's coordinates and back: save holds
    // offsetScreen and offset (h, v each).
    void modifyDrawContext(int32_t save[4], CDrawContext* context) const;
    void restoreDrawContext(CDrawContext* context, const int32_t save[4]) const;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void mouse(CDrawContext* context, CPoint& where, int32_t buttons = -1) override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;
    bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis, float distance) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    bool onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
    void looseFocus(CDrawContext* context = nullptr) override;
    void takeFocus(CDrawContext* context = nullptr) override;
    bool isDirty() const override;
    bool hitTest(const CPoint& where, int32_t buttons = -1) override;
    void setViewSize(const CRect& rect) override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;
    int32_t notify(CView* sender, const char* message) override;
    void redrawRect(CDrawContext* context, const CRect& rect) override;
    bool isTypeOf(const char* className) const override;
    void update(CDrawContext* context) override;

protected:
    // The context children draw into: the private buffer or the given context
    // shifted into this container's coordinates (then save is filled).
    CDrawContext* beginDrawing(CDrawContext* context, int32_t save[4]);
    // The given context's clip (kept, to restore it) and the clip the
    // children are drawn under.
    CRect drawingClip(CDrawContext* context, bool buffered, CRect& kept) const;
    void makeOffscreen();
    void releaseOffscreen();
    int32_t dispatchKey(VstKeyCode& keyCode, int32_t (CView::*handler)(VstKeyCode&));

    CCView* pFirstView = nullptr;
    CCView* pLastView = nullptr;
    int32_t mode = kOnlyDirtyUpdate;
    COffscreenContext* pOffscreenContext = nullptr;  // counted
    CColor backgroundColor = kBlackCColor;
    CPoint backgroundOffset;
    bool bDrawInOffscreen = false;
    CView* currentDragView = nullptr;  // not counted
};
