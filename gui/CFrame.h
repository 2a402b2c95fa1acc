#pragma once
// The root of the editor's view tree: a view container bound to a child
// window that it makes inside the window the host gives the editor. It turns
// the window's events into toolkit events (presses, wheel turns, paints),
// paints everything through one back buffer of its size, repaints dirty views
// when the editor idles, keeps the modal view and the keyboard focus, and
// connects the views to the editor (idle work, edit notifications, ticks,
// the knob mode).
//
// The native window comes from platform::windowSystem(): the host's own
// window system, or the headless one a test installs.
#include <cstdint>

#include "gui/CViewContainer.h"
#include "platform/WindowSystem.h"

class AEffGUIEditor;
class CDrawContext;
class COffscreenContext;

enum CCursorType : int32_t {
    kCursorDefault = 0,
    kCursorWait,
    kCursorHSize,
    kCursorVSize,
    kCursorSizeAll,
    kCursorNESWSize,
    kCursorNWSESize,
    kCursorCopy,
    kCursorNotAllowed,
    kCursorHand
};

class CFrame : public CViewContainer, private platform::WindowListener {
public:
    // The frame of an editor: a child window of systemWindow (the host's
    // window), placed at (0, 0) with the size of size. Without a parent, or
    // with one that is not a window, the frame has no window (getSystemWindow
    // is null) and receives no paint and no input.
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
    // A frame that would make its own top-level window through open; nothing
    // uses it, and open answers false.
    CFrame(const CRect& size, const char* title, AEffGUIEditor* editor, int32_t style = 0);
    ~CFrame() override;

    void draw(CDrawContext* context = nullptr) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Takes the focus away first; with a modal view only presses on it count.
    void mouse(CDrawContext* context, CPoint& where, int32_t buttons = -1) override;
    // The focus view, then the modal view; tab moves the focus.
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;
    bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis, float distance) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    void setViewSize(const CRect& rect) override;
    AEffGUIEditor* getEditor() const override { return pEditor; }
    bool isTypeOf(const char* className) const override;
    // Repaints the dirty views into the back buffer and copies the frame to the window.
    void update(CDrawContext* context) override;
    CView* getCurrentView() override;
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false) override;

    virtual bool open(CPoint* point = nullptr);
    virtual bool close();
    virtual bool isOpen() const { return bOpenFlag; }
    // Reads the window's pending events (where the host does not deliver
    // them) and, once painted, repaints the dirty views.
    virtual void idle();
    // Delivers the input the window system still holds for the window. A pass
    // that polls the pointer and the buttons calls it first, so that a press
    // reaches its control before the pass reacts to the button being down,
    // whatever the timing between the two.
    void deliverPendingInput();
    // Whether a press is being handled now, in any frame of the module (a
    // control's mouse loop runs further up the stack).
    static bool isPressInProgress();
    virtual void doIdleStuff();
    virtual uint32_t getTicks() const;
    virtual int32_t getKnobMode() const;
    virtual bool setPosition(int32_t h, int32_t v);
    virtual bool getPosition(int32_t& h, int32_t& v) const;
    virtual bool setSize(int32_t width, int32_t height);
    virtual bool getSize(CRect* rect) const;
    virtual bool getSize(CRect& rect) const;
    // Fails while another modal view is set.
    virtual bool setModalView(CView* view);
    virtual CView* getModalView() const { return pModalView; }
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);
    // The pointer relative to the frame window's top-left corner.
    virtual bool getCurrentLocation(CPoint& where);
    virtual void setCursor(CCursorType type);
    virtual void setFocusView(CView* view);
    virtual CView* getFocusView() const { return pFocusView; }
    virtual bool setDropActive(bool value);
    virtual bool isDropActive() const { return bDropActive; }
    virtual void setOpenFlag(bool value) { bOpenFlag = value; }
    virtual bool getOpenFlag() const { return bOpenFlag; }
    // Marks dirty every child that overlaps rect.
    virtual void invalidate(const CRect& rect);
    // Sets the flag and answers its previous value.
    virtual bool updatesDisabled(bool state);
    virtual bool updatesDisabled() const { return bUpdatesDisabled; }
    // Draws a direct child (or the whole frame) into the window at once.
    virtual void drawView(CView* view);

    bool initFrame(void* systemWindow);
    // A context on the frame window; the caller releases it with forget.
    CDrawContext* createDrawContext();
    // The back buffer of the frame's size, made on first use.
    COffscreenContext* getBackBuffer();
    // The frame's own child window (null without one).
    void* getSystemWindow() const { return pHwnd; }
    void setParentSystemWindow(void* window) { pSystemWindow = window; }
    void* getOuterWindow() const { return pSystemWindow; }

protected:
    AEffGUIEditor* pEditor;       // not counted
    void* pSystemWindow;          // the host's window
    CView* pModalView = nullptr;  // not counted
    CView* pFocusView = nullptr;  // not counted
    bool bFirstDraw = true;
    bool bOpenFlag = true;
    bool bDropActive = false;
    bool bUpdatesDisabled = false;
    void* pHwnd = nullptr;                    // the frame's own child window
    COffscreenContext* backBuffer = nullptr;  // counted
    CDrawContext* pFrameContext = nullptr;    // while an update pass runs
    bool bAddedWindow = false;                // made by the second constructor

private:
    void windowPress(int h, int v, int buttons) override;
    void windowWheel(int h, int v, int axis, float distance) override;
    void windowPaint(const platform::WindowRect& area, void* nativeContext) override;
    void windowDestroyed() override;
    // Each view container enclosing oldFocus, innermost first, continues the
    // traversal after the child that leads to it.
    bool advanceFromNested(CView* oldFocus, bool reverse);
    void releaseBackBuffer();

    platform::WindowSystem* componentLibrary = nullptr;  // the system that initialised it
    bool windowAlive = false;                            // pHwnd exists and has not been destroyed with its parent
};
