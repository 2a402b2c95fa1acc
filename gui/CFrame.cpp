/*
 * The top-level view container bound to a native child window. It turns window-system presses,
 * wheel moves, paints and destruction into calls on its views. idle pumps events and, when views
 * are dirty, redraws them into a back buffer, then copies the buffer to the window. windowPaint
 * redraws only the exposed area. The frame also holds the modal view and the keyboard focus,
 * routes keys to them, and forwards edit and idle calls to the editor. After windowDestroyed,
 * windowAlive keeps most native window calls from touching the window.
 */
#include "gui/CFrame.h"

#include <cstring>

#include "gui/AEffGUIEditor.h"
#include "gui/CDrawContext.h"
#include "gui/COffscreenContext.h"
#include "host/AudioEffectX.h"

namespace {

// Presses being handled, over every frame of the module. While one runs (a
// control's mouse loop), reading events delivers paints only: another press
// waits for the next idle pass, as a message loop would keep it queued.
int pressesInProgress = 0;

// Returns a copy of the view's rectangle.
CRect viewSize(const CView* view) {
    CRect rect;
    view->getViewSize(rect);
    return rect;
}

}  // namespace

// The frame is its own parent frame. componentLibrary is set only when initialisation succeeded,
// so the destructor exits the library only if it was entered. If initFrame fails, pHwnd stays null
// and windowAlive false.
CFrame::CFrame(const CRect& size_, void* systemWindow, AEffGUIEditor* editor)
    : CViewContainer(size_, nullptr, nullptr), pEditor(editor), pSystemWindow(systemWindow) {
    setOpenFlag(true);
    pParentFrame = this;
    // Drag and drop needs the component library on this thread.
    if (platform::windowSystem().initComponentLibrary()) {
        componentLibrary = &platform::windowSystem();
    }
    initFrame(systemWindow);
}

// Creates no native window; bAddedWindow makes the destructor call close().
CFrame::CFrame(const CRect& size_, const char* /*title*/, AEffGUIEditor* editor, int32_t /*style*/)
    : CViewContainer(size_, nullptr, nullptr), pEditor(editor), pSystemWindow(nullptr) {
    setOpenFlag(true);
    pParentFrame = this;
    bAddedWindow = true;
}

// Cursor reset and drop-target removal run while windowAlive can still be true, because
// setDropActive needs a live window. The back buffer is released before the child window is
// destroyed.
CFrame::~CFrame() {
    if (pModalView != nullptr) {
        removeView(pModalView, false);
        pModalView = nullptr;
    }
    setCursor(kCursorDefault);
    setDropActive(false);
    if (pFrameContext != nullptr) {
        pFrameContext->forget();
        pFrameContext = nullptr;
    }
    if (componentLibrary != nullptr) {
        componentLibrary->exitComponentLibrary();
    }
    releaseBackBuffer();
    if (pHwnd != nullptr) {
        platform::windowSystem().destroyChildWindow(pHwnd);
        pHwnd = nullptr;
        windowAlive = false;
    }
    if (bAddedWindow) {
        close();
    }
}

bool CFrame::initFrame(void* systemWindow) {
    if (systemWindow == nullptr) {
        return false;
    }
    // The child window gets the frame's size, and the frame itself is passed with it.
    pHwnd = platform::windowSystem().createChildWindow(systemWindow, size.getWidth(), size.getHeight(), this);
    if (pHwnd == nullptr) {
        return false;
    }
    windowAlive = true;
    // Drop targeting is enabled only once the window exists.
    setDropActive(true);
    return true;
}

bool CFrame::open(CPoint* /*point*/) {
    return false;
}

bool CFrame::close() {
    return false;
}

bool CFrame::isTypeOf(const char* className) const {
    // A null name is not compared here and goes to the base class check.
    return (className != nullptr && std::strcmp(className, "CFrame") == 0) || CViewContainer::isTypeOf(className);
}

// --- painting ---

CDrawContext* CFrame::createDrawContext() {
    // While update runs, pFrameContext is the back buffer, so views that ask for a context get the
    // buffer. The extra reference means callers always forget whatever they receive.
    if (pFrameContext != nullptr) {
        pFrameContext->remember();
        return pFrameContext;
    }
    // A window destroyed with the host's has nothing to draw into.
    return new CDrawContext(this, nullptr, windowAlive ? pHwnd : nullptr);
}

// Created lazily at the frame's current size and released on resize, so the next call matches the
// new size. Its surface can be null, and callers check getSurface.
COffscreenContext* CFrame::getBackBuffer() {
    if (backBuffer == nullptr) {
        backBuffer = new COffscreenContext(this, size.getWidth(), size.getHeight(), kBlackCColor);
    }
    return backBuffer;
}

void CFrame::releaseBackBuffer() {
    if (backBuffer != nullptr) {
        backBuffer->forget();
        backBuffer = nullptr;
    }
}

// Clears bFirstDraw so idle starts updating. With no context and no pFrameContext, drawView opens
// a window context.
void CFrame::draw(CDrawContext* context) {
    bFirstDraw = false;
    if (context == nullptr) {
        context = pFrameContext;
    }
    if (context == nullptr) {
        drawView(nullptr);
        return;
    }
    CViewContainer::draw(context);
}

// Narrows the clip to the update area within the current clip and restores it afterwards. An
// update rectangle with no width or height draws nothing.
void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
    bFirstDraw = false;
    const bool ownContext = context == nullptr;
    if (ownContext) {
        context = createDrawContext();
    }
    CRect oldClip;
    context->getClipRect(oldClip);
    CRect newClip = updateRect;
    newClip.bound(oldClip);
    context->setClipRect(newClip);
    if (updateRect.getWidth() > 0 && updateRect.getHeight() > 0) {
        CViewContainer::drawRect(context, updateRect);
    }
    context->setClipRect(oldClip);
    if (ownContext) {
        context->forget();
    }
}

void CFrame::drawView(CView* view) {
    CDrawContext* context = createDrawContext();
    // Only direct children are drawn alone; any other view redraws the whole frame.
    if (view != nullptr && isChild(view)) {
        view->draw(context);
    } else {
        bFirstDraw = false;
        CViewContainer::draw(context);
    }
    context->forget();
}

void CFrame::deliverPendingInput() {
    // During a press only paints are delivered, so a second press waits for a later idle pass.
    platform::windowSystem().pumpEvents(pressesInProgress > 0 ? platform::PumpMode::kPaintOnly
                                                              : platform::PumpMode::kIdlePass);
}

bool CFrame::isPressInProgress() {
    return pressesInProgress > 0;
}

void CFrame::idle() {
    platform::WindowSystem& system = platform::windowSystem();
    deliverPendingInput();
    // Input is handled first. Redrawing is skipped when the frame is closed, has not had its first
    // draw, or has nothing dirty.
    if (!bOpenFlag || bFirstDraw || !isDirty()) {
        return;
    }
    CDrawContext* context = createDrawContext();
    update(context);
    context->forget();
    // Sends the drawing on where the window system buffers it.
    system.pumpEvents(platform::PumpMode::kPaintOnly);
}

void CFrame::update(CDrawContext* context) {
    if (!bOpenFlag || bUpdatesDisabled || context == nullptr) {
        return;
    }
    // Falls back to updating the views straight into the window when the buffer has no surface.
    COffscreenContext* buffer = getBackBuffer();
    if (buffer->getSurface() == nullptr) {
        // No buffer to draw into: the dirty views paint the window directly.
        CViewContainer::update(context);
        return;
    }
    // The previous pFrameContext is saved and restored around the buffer swap.
    CDrawContext* const savedFrameContext = pFrameContext;
    pFrameContext = buffer;
    if (bDirty) {
        draw(buffer);
        setDirty(false);
    } else {
        CRect oldClip;
        buffer->getClipRect(oldClip);
        if (pModalView != nullptr && pModalView->isDirty()) {
            pModalView->update(buffer);
        }
        for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
            // Each child's clip is its own rectangle within the buffer's clip, so its update is
            // limited to its area.
            CRect clip = viewSize(node->pView);
            clip.bound(oldClip);
            buffer->setClipRect(clip);
            node->pView->update(buffer);
        }
        buffer->setClipRect(oldClip);
    }
    // The whole frame area in one copy.
    buffer->copyToContext(context, size, CPoint(0, 0));
    pFrameContext = savedFrameContext;
}

// Marks only direct children that overlap rect; the repaint happens on the next idle pass.
void CFrame::invalidate(const CRect& rect) {
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        if (viewSize(node->pView).rectOverlap(rect)) {
            node->pView->setDirty(true);
        }
    }
}

bool CFrame::updatesDisabled(bool state) {
    // Returns the earlier state so callers can restore it.
    const bool previous = bUpdatesDisabled;
    bUpdatesDisabled = state;
    return previous;
}

// --- input ---

void CFrame::mouse(CDrawContext* context, CPoint& where, int32_t buttons) {
    if (context == nullptr) {
        context = pFrameContext;
    }
    // Every press takes the focus away first, even one that hits nothing.
    if (pFocusView != nullptr) {
        setFocusView(nullptr);
    }
    // -1 means read the buttons now from the context.
    if (buttons == -1 && context != nullptr) {
        buttons = context->getMouseButtons();
    }
    // While a modal view exists it gets every press, and a press outside it is dropped.
    if (pModalView != nullptr) {
        if (pModalView->hitTest(where, buttons)) {
            pModalView->mouse(context, where, buttons);
        }
        return;
    }
    CViewContainer::mouse(context, where, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& keyCode) {
    // -1 means not handled. The key goes to the focus view, then the modal view, then Tab
    // navigation, where Shift reverses the direction.
    int32_t result = pFocusView != nullptr ? pFocusView->onKeyDown(keyCode) : -1;
    if (result == -1 && pModalView != nullptr) {
        result = pModalView->onKeyDown(keyCode);
    }
    if (result == -1 && keyCode.virt == VKEY_TAB) {
        result = advanceNextFocusView(pFocusView, (keyCode.modifier & MODIFIER_SHIFT) != 0) ? 1 : -1;
    }
    return result;
}

int32_t CFrame::onKeyUp(VstKeyCode& keyCode) {
    int32_t result = pFocusView != nullptr ? pFocusView->onKeyUp(keyCode) : -1;
    if (result == -1 && pModalView != nullptr) {
        result = pModalView->onKeyUp(keyCode);
    }
    return result;
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis, float distance) {
    // A modal view gets the wheel wherever the pointer is; otherwise the view under the point gets
    // it.
    CView* target = pModalView != nullptr ? pModalView : getViewAt(where, false);
    if (target == nullptr) {
        return false;
    }
    const bool ownContext = context == nullptr;
    if (ownContext) {
        context = createDrawContext();
    }
    const bool result = target->onWheel(context, where, axis, distance);
    if (ownContext) {
        context->forget();
    }
    return result;
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, float distance) {
    // Without an axis the wheel counts as vertical.
    return onWheel(context, where, kMouseWheelAxisY, distance);
}

CView* CFrame::getCurrentView() {
    return pModalView != nullptr ? pModalView : CViewContainer::getCurrentView();
}

bool CFrame::getCurrentLocation(CPoint& where) {
    int h = 0;
    int v = 0;
    platform::WindowSystem& system = platform::windowSystem();
    // Uses window coordinates when possible and screen coordinates otherwise. Always returns true;
    // if both queries fail, where is (0,0).
    if (pHwnd == nullptr || !system.pointerInWindow(pHwnd, h, v)) {
        system.pointerOnScreen(h, v);
    }
    where = CPoint(h, v);
    return true;
}

// --- modal view and focus ---

bool CFrame::setModalView(CView* view) {
    // One modal view cannot replace another; passing null removes the current one.
    if (view != nullptr && pModalView != nullptr) {
        return false;
    }
    if (pModalView != nullptr) {
        removeView(pModalView, false);
    }
    pModalView = view;
    if (view != nullptr) {
        addView(view);
    }
    return true;
}

void CFrame::setFocusView(CView* view) {
    CView* const oldFocus = pFocusView;
    // The new focus is stored before the old view loses it. Each view is marked dirty only if it
    // wants focus.
    pFocusView = view;
    if (view != nullptr && view->wantsFocus()) {
        view->setDirty(true);
    }
    if (oldFocus != nullptr) {
        oldFocus->looseFocus(nullptr);
        if (oldFocus->wantsFocus()) {
            oldFocus->setDirty(true);
        }
    }
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse) {
    // Tabbing is disabled while a modal view is shown. Focus inside a nested container is handled
    // by advanceFromNested.
    if (pModalView != nullptr) {
        return false;
    }
    if (oldFocus == nullptr) {
        oldFocus = pFocusView;
    }
    if (oldFocus == nullptr) {
        return CViewContainer::advanceNextFocusView(nullptr, reverse);
    }
    if (!isChild(oldFocus)) {
        return advanceFromNested(oldFocus, reverse);
    }
    if (CViewContainer::advanceNextFocusView(oldFocus, reverse)) {
        return true;
    }
    // Past the last view: the next tab starts from the beginning.
    setFocusView(nullptr);
    return false;
}

// Each ancestor container may move focus on from the child it contains, and the frame tries last.
// For example, focus on C inside container B inside the frame: B tries from C, and if B has
// nothing further, the frame tries from B.
bool CFrame::advanceFromNested(CView* oldFocus, bool reverse) {
    CView* child = oldFocus;
    CView* parent = oldFocus->getParentView();
    while (parent != nullptr && parent != this) {
        if (parent->isTypeOf("CViewContainer") &&
            static_cast<CViewContainer*>(parent)->advanceNextFocusView(child, reverse)) {
            return true;
        }
        child = parent;
        parent = parent->getParentView();
    }
    if (parent == this && CViewContainer::advanceNextFocusView(child, reverse)) {
        return true;
    }
    setFocusView(nullptr);
    return false;
}

// --- editor ---

void CFrame::doIdleStuff() {
    if (pEditor != nullptr) {
        pEditor->doIdleStuff();
    }
}

uint32_t CFrame::getTicks() const {
    // Returns 0 without an editor.
    return pEditor != nullptr ? pEditor->getTicks() : 0;
}

int32_t CFrame::getKnobMode() const {
    return AEffGUIEditor::getKnobMode();
}

void CFrame::beginEdit(int32_t index) {
    if (pEditor != nullptr) {
        pEditor->beginEdit(index);
    }
}

void CFrame::endEdit(int32_t index) {
    if (pEditor != nullptr) {
        pEditor->endEdit(index);
    }
}

// --- window ---

bool CFrame::setPosition(int32_t /*h*/, int32_t /*v*/) {
    // Does nothing and returns false.
    return false;
}

bool CFrame::getPosition(int32_t& h, int32_t& v) const {
    platform::WindowRect placement;
    // Returns false once the window is gone or its placement cannot be read.
    if (!windowAlive || !platform::windowSystem().windowPlacement(pHwnd, placement)) {
        return false;
    }
    h = placement.left;
    v = placement.top;
    return true;
}

bool CFrame::getSize(CRect* rect) const {
    // A null rectangle returns false.
    return rect != nullptr && getSize(*rect);
}

bool CFrame::getSize(CRect& rect) const {
    platform::WindowRect placement;
    if (!windowAlive || !platform::windowSystem().windowPlacement(pHwnd, placement)) {
        return false;
    }
    rect = CRect(placement.left, placement.top, placement.right, placement.bottom);
    return true;
}

void CFrame::setViewSize(const CRect& rect) {
    // Only the width and height are used; the rectangle's position is ignored.
    setSize(rect.getWidth(), rect.getHeight());
}

bool CFrame::setSize(int32_t width, int32_t height) {
    // Refuses when the frame is closed, a dimension is not positive, or the size is unchanged.
    if (!bOpenFlag || width <= 0 || height <= 0 || (width == size.getWidth() && height == size.getHeight())) {
        return false;
    }
    // Releasing the buffer makes the next getBackBuffer create one at the new size.
    releaseBackBuffer();
    platform::WindowSystem& system = platform::windowSystem();
    auto* effect = pEditor != nullptr ? dynamic_cast<AudioEffectX*>(pEditor->getEffect()) : nullptr;
    char sizeWindow[] = "sizeWindow";
    // When the host supports and accepts sizeWindow, only the child window is resized, and the
    // function returns here.
    if (effect != nullptr && effect->canHostDo(sizeWindow) != 0 && effect->sizeWindow(width, height)) {
        size.right = size.left + width;
        size.bottom = size.top + height;
        if (windowAlive) {
            system.resizeWindow(pHwnd, width, height);
        }
        return true;
    }
    // In the other path the window chain is resized and the container's own size becomes
    // (0,0,width,height).
    size.right = size.left + width;
    size.bottom = size.top + height;
    if (windowAlive) {
        system.resizeWindowChain(pHwnd, width, height);
    }
    CViewContainer::setViewSize(CRect(0, 0, width, height));
    return true;
}

void CFrame::setCursor(CCursorType type) {
    if (windowAlive) {
        platform::windowSystem().setCursor(pHwnd, type);
    }
}

bool CFrame::setDropActive(bool value) {
    // Returns true when already in the requested state. Without a window, only turning the target
    // off succeeds.
    if (value == bDropActive) {
        return true;
    }
    if (!windowAlive) {
        bDropActive = false;
        return !value;
    }
    const bool done = platform::windowSystem().setDropTarget(pHwnd, value);
    // bDropActive is true only when registration succeeded.
    bDropActive = value && done;
    return done;
}

// --- events of the frame window ---

void CFrame::windowPress(int h, int v, int buttons) {
    CDrawContext* context = new CDrawContext(this, nullptr, pHwnd);
    CPoint where(h, v);
    // The counter makes event pumping inside the control's mouse loop deliver paints only, until
    // this press returns.
    ++pressesInProgress;
    mouse(context, where, buttons);
    --pressesInProgress;
    context->forget();
}

void CFrame::windowWheel(int h, int v, int axis, float distance) {
    CDrawContext* context = new CDrawContext(this, nullptr, pHwnd);
    const CPoint where(h, v);
    // Any axis other than vertical is passed on as horizontal.
    if (axis == platform::kWheelAxisY) {
        onWheel(context, where, distance);
    } else {
        onWheel(context, where, kMouseWheelAxisX, distance);
    }
    context->forget();
}

void CFrame::windowPaint(const platform::WindowRect& area, void* nativeContext) {
    const CRect updateRect(area.left, area.top, area.right, area.bottom);
    COffscreenContext* buffer = getBackBuffer();
    // With no buffer surface, the area is drawn straight into the native context.
    if (buffer->getSurface() == nullptr) {
        CDrawContext* direct = new CDrawContext(this, nativeContext, pHwnd);
        drawRect(direct, updateRect);
        direct->forget();
        return;
    }
    // The exposed area is redrawn into the buffer, then copied to the window at the same position.
    drawRect(buffer, updateRect);
    CDrawContext* window = new CDrawContext(this, nativeContext, pHwnd);
    buffer->copyToContext(window, updateRect, CPoint(updateRect.left, updateRect.top));
    window->forget();
}

void CFrame::windowDestroyed() {
    // After this, createDrawContext passes no window, so its contexts have no surface and draw
    // nothing, and idle stops because the frame is closed.
    windowAlive = false;
    bDropActive = false;
    setOpenFlag(false);
    setParentSystemWindow(nullptr);
}
