/*
 * Holds child views in a doubly linked list of CCView nodes, each holding a counted reference, and
 * passes drawing, mouse, key, wheel, drag and focus events to them. List order is paint order:
 * children are drawn first to last, so later ones lie on top, and input searches run last to first
 * to reach the top-most child. Children use coordinates relative to the container's corner, so
 * each entry point subtracts size.left and size.top. Drawing either shifts the context by that
 * corner or, with buffering on, draws into an offscreen context that is then copied out.
 */
#include "gui/CViewContainer.h"

#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/COffscreenContext.h"

// The node takes a reference that its destructor gives back, so a listed view is not released
// while it is in the list.
CViewContainer::CCView::CCView(CView* view) : pView(view) {
    pView->remember();
}

CViewContainer::CCView::~CCView() {
    pView->forget();
}

// The frame is set here because addView passes this container's frame on to each child it adds.
CViewContainer::CViewContainer(const CRect& size_, CFrame* frame, CBitmap* background) : CView(size_) {
    pParentFrame = frame;
    setBackground(background);
}

CViewContainer::~CViewContainer() {
    // Children are removed with forget before the buffer goes.
    removeAll(true);
    releaseOffscreen();
}

// The area becomes the child's mouseable area before linking; like the child's size, it is in this
// container's coordinates.
void CViewContainer::addView(CView* view, const CRect& area, bool mouseEnabled) {
    if (view == nullptr) {
        return;
    }
    view->setMouseEnabled(mouseEnabled);
    view->setMouseableArea(area);
    addView(view);
}

void CViewContainer::addView(CView* view) {
    if (view == nullptr) {
        return;
    }
    // Appended at the tail, so the new child is painted last and gets input first. Adding the same
    // view twice makes two nodes and two references.
    auto* node = new CCView(view);
    // Parent links are set before attached runs, so the child can already reach its frame and
    // parent there.
    view->pParentFrame = pParentFrame;
    view->pParentView = this;
    node->pPrevious = pLastView;
    if (pLastView != nullptr) {
        pLastView->pNext = node;
    } else {
        pFirstView = node;
    }
    pLastView = node;
    view->attached(this);
    view->setDirty(true);
}

void CViewContainer::removeView(CView* view, bool withForget) {
    // Focus is cleared first, so the frame is not left pointing at a view that may be released
    // below.
    if (pParentFrame != nullptr && view != nullptr && pParentFrame->getFocusView() == view) {
        pParentFrame->setFocusView(nullptr);
    }
    CCView* node = pFirstView;
    while (node != nullptr && node->pView != view) {
        node = node->pNext;
    }
    // A view not in the list is ignored, though the focus check above has already run.
    if (node == nullptr) {
        return;
    }
    if (node->pPrevious != nullptr) {
        node->pPrevious->pNext = node->pNext;
    } else {
        pFirstView = node->pNext;
    }
    if (node->pNext != nullptr) {
        node->pNext->pPrevious = node->pPrevious;
    } else {
        pLastView = node->pPrevious;
    }
    // With withForget one reference is released here, besides the node's own, which deleting the
    // node gives back.
    view->removed(this);
    if (withForget) {
        view->forget();
    }
    delete node;
}

void CViewContainer::removeAll(bool withForget) {
    // Unlinked first, so that nothing reached from a view's destructor sees a
    // half-destroyed list.
    CCView* node = pFirstView;
    pFirstView = nullptr;
    pLastView = nullptr;
    while (node != nullptr) {
        CCView* next = node->pNext;
        // Children are told in list order, first to last.
        node->pView->removed(this);
        if (withForget) {
            node->pView->forget();
        }
        delete node;
        node = next;
    }
}

bool CViewContainer::isChild(CView* view) const {
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        if (node->pView == view) {
            return true;
        }
    }
    return false;
}

// Counted by walking the list on each call.
int32_t CViewContainer::getNbViews() const {
    int32_t count = 0;
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        count++;
    }
    return count;
}

// Index 0 is the bottom-most child; a negative or past-the-end index gives null.
CView* CViewContainer::getView(int32_t index) const {
    if (index < 0) {
        return nullptr;
    }
    CCView* node = pFirstView;
    for (int32_t i = 0; node != nullptr && i < index; i++) {
        node = node->pNext;
    }
    return node != nullptr ? node->pView : nullptr;
}

void CViewContainer::setBackgroundColor(CColor color) {
    backgroundColor = color;
    setDirty(true);
}

CColor CViewContainer::getBackgroundColor() const {
    return backgroundColor;
}

void CViewContainer::setBackgroundOffset(const CPoint& point) {
    backgroundOffset = point;
}

const CPoint& CViewContainer::getBackgroundOffset() const {
    return backgroundOffset;
}

void CViewContainer::setMode(int32_t newMode) {
    mode = newMode;
}

int32_t CViewContainer::getMode() const {
    return mode;
}

// Turning buffering on only sets the flag; the buffer itself is made later by beginDrawing or
// attached.
void CViewContainer::useOffscreen(bool state) {
    bDrawInOffscreen = state;
    if (!state) {
        releaseOffscreen();
    }
}

void CViewContainer::makeOffscreen() {
    releaseOffscreen();
    // Sized to the container alone, so the buffer's origin is the container's top-left corner.
    pOffscreenContext = new COffscreenContext(pParentFrame, size.getWidth(), size.getHeight(), kBlackCColor);
    // A buffer without pixels is no buffer: the container then draws directly.
    if (pOffscreenContext->getSurface() == nullptr) {
        releaseOffscreen();
    }
}

void CViewContainer::releaseOffscreen() {
    if (pOffscreenContext != nullptr) {
        pOffscreenContext->forget();
        pOffscreenContext = nullptr;
    }
}

// save gets offsetScreen then offset, h before v; restoreDrawContext reads the same order, so both
// calls must share one array.
void CViewContainer::modifyDrawContext(int32_t save[4], CDrawContext* context) const {
    save[0] = context->offsetScreen.h;
    save[1] = context->offsetScreen.v;
    save[2] = context->offset.h;
    save[3] = context->offset.v;
    context->offsetScreen.offset(size.left, size.top);
    context->offset.offset(size.left, size.top);
}

void CViewContainer::restoreDrawContext(CDrawContext* context, const int32_t save[4]) const {
    context->offsetScreen = CPoint(save[0], save[1]);
    context->offset = CPoint(save[2], save[3]);
}

// Returns the context that children draw into. With transparency on and a buffer present, the
// pixels under the container are first copied into it so that they show through. Without a buffer
// the real context is shifted by the corner and save keeps the old offsets; callers restore them
// only in that case.
CDrawContext* CViewContainer::beginDrawing(CDrawContext* context, int32_t save[4]) {
    if (bDrawInOffscreen && pOffscreenContext == nullptr) {
        makeOffscreen();
    }
    if (pOffscreenContext != nullptr && bTransparencyEnabled) {
        pOffscreenContext->copyFromContext(context, size, CPoint(0, 0));
    }
    if (bDrawInOffscreen && pOffscreenContext != nullptr) {
        return pOffscreenContext;
    }
    modifyDrawContext(save, context);
    return context;
}

// Returns the current clip, moved to start at 0,0 when buffering, and the unchanged clip in kept
// for restoring later. For example a clip of (100,50,300,150) becomes (0,0,200,100). A container
// that is a CFrame keeps its clip as it is.
CRect CViewContainer::drawingClip(CDrawContext* context, bool buffered, CRect& kept) const {
    context->getClipRect(kept);
    CRect clip = kept;
    // The private buffer starts at the container's corner.
    if (buffered && !isTypeOf("CFrame")) {
        clip.offset(-clip.left, -clip.top);
    }
    return clip;
}

void CViewContainer::draw(CDrawContext* context) {
    if (context == nullptr) {
        setDirty(false);
        return;
    }
    int32_t save[4] = {};
    CDrawContext* target = beginDrawing(context, save);
    // The returned context differs from the given one only when the offscreen buffer is used.
    const bool buffered = target != context;

    // From here on everything is in the container's own coordinates, since both the shifted
    // context and the buffer start at its corner.
    const CRect local(0, 0, size.getWidth(), size.getHeight());
    CRect oldClip;
    const CRect clip = drawingClip(context, buffered, oldClip);
    CRect drawClip = local;
    drawClip.bound(clip);
    target->setClipRect(drawClip);

    // A bitmap takes precedence over the colour; with neither, and transparency on, nothing is
    // painted and what lies behind shows through.
    if (pBackground != nullptr) {
        drawBackgroundBitmap(target, local, backgroundOffset);
    } else if (!bTransparencyEnabled) {
        target->setFillColor(backgroundColor);
        target->fillRect(local);
    }

    // Each child is clipped to its own rectangle within the container's clip, and later children
    // paint over earlier ones.
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        CRect viewClip = node->pView->size;
        viewClip.bound(clip);
        target->setClipRect(viewClip);
        node->pView->draw(target);
    }
    target->setClipRect(oldClip);

    // A buffered draw copies the whole container out; otherwise the shifted offsets are put back.
    if (buffered) {
        pOffscreenContext->copyToContext(context, size, CPoint(0, 0));
    } else {
        restoreDrawContext(context, save);
    }
    setDirty(false);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    if (context == nullptr) {
        setDirty(false);
        return;
    }
    int32_t save[4] = {};
    CDrawContext* target = beginDrawing(context, save);
    const bool buffered = target != context;

    // The update is cut to the container and then moved into its coordinates: with size
    // (10,20,110,120) and an update of (0,0,50,50), update becomes (10,20,50,50) and client
    // (0,0,40,30).
    CRect update = updateRect;
    update.bound(size);
    CRect client = update;
    client.offset(-size.left, -size.top);

    CRect oldClip;
    const CRect clip = drawingClip(context, buffered, oldClip);
    CRect newClip = client;
    newClip.bound(clip);
    target->setClipRect(newClip);

    // Only the updated part of the background is repainted before the children.
    drawBackgroundRect(target, client);

    const bool scrolling = isTypeOf("CScrollContainer");
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        CView* view = node->pView;
        // Children outside the update area are skipped, as are those whose part inside the clip is
        // empty.
        if (!view->checkUpdate(client)) {
            continue;
        }
        CRect viewClip = view->size;
        viewClip.bound(newClip);
        if (viewClip.getWidth() == 0 || viewClip.getHeight() == 0) {
            continue;
        }
        target->setClipRect(viewClip);
        // Read before drawing, because the child's drawRect may clear the flag.
        const bool wasDirty = view->isDirty();
        view->drawRect(target, client);
        // A child painted only in part is painted whole later.
        if (wasDirty && viewClip != view->size && !scrolling) {
            view->setDirty(true);
        }
    }
    target->setClipRect(oldClip);

    if (buffered) {
        // Only the updated part of the buffer is copied back: from client's corner in the buffer
        // to update in the real context.
        pOffscreenContext->copyToContext(context, update, CPoint(client.left, client.top));
    } else {
        restoreDrawContext(context, save);
    }
    setDirty(false);
}

// updateRect is in the container's coordinates; the colour path fills only that area, while the
// bitmap path relies on the clip to trim the picture.
void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect) {
    if (context == nullptr) {
        return;
    }
    if (pBackground != nullptr) {
        // The whole picture at the origin, limited to the area by the clip.
        CRect oldClip;
        context->getClipRect(oldClip);
        CRect newClip = updateRect;
        newClip.bound(oldClip);
        context->setClipRect(newClip);
        drawBackgroundBitmap(context, CRect(0, 0, pBackground->getWidth(), pBackground->getHeight()), backgroundOffset);
        context->setClipRect(oldClip);
    } else if (!bTransparencyEnabled) {
        context->setFillColor(backgroundColor);
        context->fillRect(updateRect);
    }
}

// Only the top-most enabled child under the point gets the click, in the container's coordinates;
// a click over no such child is dropped. A buttons value of -1 is replaced from the context, and
// stays -1 when there is none.
void CViewContainer::mouse(CDrawContext* context, CPoint& where, int32_t buttons) {
    CPoint local = where;
    local.offset(-size.left, -size.top);
    if (buttons == -1 && context != nullptr) {
        buttons = context->getMouseButtons();
    }
    for (CCView* node = pLastView; node != nullptr; node = node->pPrevious) {
        CView* view = node->pView;
        if (view->getMouseEnabled() && view->hitTest(local, buttons)) {
            view->mouse(context, local, buttons);
            return;
        }
    }
}

int32_t CViewContainer::onKeyDown(VstKeyCode& keyCode) {
    return dispatchKey(keyCode, &CView::onKeyDown);
}

int32_t CViewContainer::onKeyUp(VstKeyCode& keyCode) {
    return dispatchKey(keyCode, &CView::onKeyUp);
}

// The top-most child that handles the key answers.
int32_t CViewContainer::dispatchKey(VstKeyCode& keyCode, int32_t (CView::*handler)(VstKeyCode&)) {
    // Keys have no position, so children are tried from the top down until one returns something
    // other than -1.
    for (CCView* node = pLastView; node != nullptr; node = node->pPrevious) {
        const int32_t result = (node->pView->*handler)(keyCode);
        if (result != -1) {
            return result;
        }
    }
    return -1;
}

bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis, float distance) {
    // The child is found from the point in parent coordinates but receives it in this container's,
    // with the context shifted by the corner for the call.
    CView* view = getViewAt(where, false);
    if (view == nullptr) {
        return false;
    }
    CPoint local = where;
    local.offset(-size.left, -size.top);
    // Without a context there is nothing to shift.
    if (context == nullptr) {
        return view->onWheel(context, local, axis, distance);
    }
    int32_t save[4];
    modifyDrawContext(save, context);
    const bool result = view->onWheel(context, local, axis, distance);
    restoreDrawContext(context, save);
    return result;
}

bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, float distance) {
    // The axis-less form is treated as a vertical wheel.
    return onWheel(context, where, kMouseWheelAxisY, distance);
}

// A drop ends the drag: the child that last got an enter is told to leave when the drop lands
// elsewhere, and currentDragView is cleared whether or not a child is hit.
bool CViewContainer::onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
    CView* view = getViewAt(where, false);
    if (currentDragView != nullptr && currentDragView != view) {
        currentDragView->onDragLeave(context, drag, where);
    }
    currentDragView = nullptr;
    if (view == nullptr) {
        return false;
    }
    CPoint local = where;
    local.offset(-size.left, -size.top);
    return view->onDrop(context, drag, local);
}

void CViewContainer::onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
    // Remembered so that later moves and the leave reach the child that got the enter.
    currentDragView = getViewAt(where, false);
    if (currentDragView != nullptr) {
        CPoint local = where;
        local.offset(-size.left, -size.top);
        currentDragView->onDragEnter(context, drag, local);
    }
}

void CViewContainer::onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
    if (currentDragView != nullptr) {
        CPoint local = where;
        local.offset(-size.left, -size.top);
        currentDragView->onDragLeave(context, drag, local);
    }
    currentDragView = nullptr;
}

void CViewContainer::onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
    CView* view = getViewAt(where, false);
    CPoint local = where;
    local.offset(-size.left, -size.top);
    // Crossing to another child sends leave to the old one and enter to the new; staying over the
    // same child sends a move. Over no child the move goes nowhere.
    if (view != currentDragView) {
        if (currentDragView != nullptr) {
            currentDragView->onDragLeave(context, drag, local);
        }
        currentDragView = view;
        if (view != nullptr) {
            view->onDragEnter(context, drag, local);
        }
    } else if (view != nullptr) {
        view->onDragMove(context, drag, local);
    }
}

// Every child is told, not only the one with focus.
void CViewContainer::looseFocus(CDrawContext* context) {
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        node->pView->looseFocus(context);
    }
}

void CViewContainer::takeFocus(CDrawContext* context) {
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        node->pView->takeFocus(context);
    }
}

bool CViewContainer::isDirty() const {
    if (bDirty) {
        return true;
    }
    // A dirty child counts only where it can be seen.
    const CRect local(0, 0, size.getWidth(), size.getHeight());
    for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
        if (node->pView->isDirty()) {
            CRect visible = node->pView->size;
            visible.bound(local);
            if (visible.getWidth() > 0 && visible.getHeight() > 0) {
                return true;
            }
        }
    }
    return false;
}

bool CViewContainer::hitTest(const CPoint& where, int32_t buttons) {
    return CView::hitTest(where, buttons);
}

// An existing buffer is rebuilt at the new size; if there is none, it is made on the next draw.
void CViewContainer::setViewSize(const CRect& rect) {
    CView::setViewSize(rect);
    if (pOffscreenContext != nullptr && bDrawInOffscreen) {
        makeOffscreen();
    }
}

// Leaving a parent frees the buffer; attached makes a new one when buffering is on.
bool CViewContainer::removed(CView* /*parent*/) {
    releaseOffscreen();
    return true;
}

bool CViewContainer::attached(CView* /*parent*/) {
    if (bDrawInOffscreen && pOffscreenContext == nullptr) {
        makeOffscreen();
    }
    return true;
}

// Each container up the chain subtracts its corner: a point at (50,40) in a container at (10,10)
// that sits in one at (20,0) ends as (20,30).
CPoint& CViewContainer::frameToLocal(CPoint& point) const {
    point.offset(-size.left, -size.top);
    if (pParentView != nullptr && pParentView->isTypeOf("CViewContainer")) {
        return pParentView->frameToLocal(point);
    }
    return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const {
    point.offset(size.left, size.top);
    if (pParentView != nullptr && pParentView->isTypeOf("CViewContainer")) {
        return pParentView->localToFrame(point);
    }
    return point;
}

int32_t CViewContainer::notify(CView* /*sender*/, const char* message) {
    // Compares pointers, not text, so only the kMsgCheckIfViewContainer constant itself is
    // recognised.
    return message == kMsgCheckIfViewContainer ? kMessageNotified : kMessageUnknown;
}

void CViewContainer::redrawRect(CDrawContext* context, const CRect& rect) {
    if (context == nullptr) {
        return;
    }
    // rect is in this container's coordinates; moved is the same area in the parent's.
    CRect moved = rect;
    moved.offset(size.left, size.top);
    if (bTransparencyEnabled) {
        // What lies behind shows through: the parent repaints the area.
        if (pParentView != nullptr) {
            pParentView->redrawRect(context, moved);
        } else if (pParentFrame != nullptr && static_cast<CView*>(pParentFrame) != this) {
            pParentFrame->drawRect(context, moved);
        }
        return;
    }
    // With no parent view, the context's offsets are used unchanged.
    if (pParentView == nullptr) {
        drawRect(context, moved);
        return;
    }
    // The context is shifted to the parent's position in the frame, because drawRect works in
    // parent coordinates; the offsets are put back afterwards.
    CPoint origin(0, 0);
    pParentView->localToFrame(origin);
    const CPoint oldScreen = context->offsetScreen;
    const CPoint oldOffset = context->offset;
    context->offsetScreen.offset(origin.h, origin.v);
    context->offset.offset(origin.h, origin.v);
    drawRect(context, moved);
    context->offsetScreen = oldScreen;
    context->offset = oldOffset;
}

bool CViewContainer::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CViewContainer") == 0) {
        return true;
    }
    return CView::isTypeOf(className);
}

// In a mode other than the two handled here nothing is redrawn and no flag is cleared.
void CViewContainer::update(CDrawContext* context) {
    const CRect local(0, 0, size.getWidth(), size.getHeight());
    // Normal mode repaints the whole container when it, or any child it can show, is dirty.
    if (mode == kNormalUpdate) {
        if (isDirty()) {
            redrawRect(context, local);
            setDirty(false);
        }
    } else if (mode == kOnlyDirtyUpdate) {
        if (bDirty) {
            redrawRect(context, local);
        } else {
            for (CCView* node = pFirstView; node != nullptr; node = node->pNext) {
                CView* view = node->pView;
                if (!view->isDirty() || !view->checkUpdate(local)) {
                    continue;
                }
                // Any answer other than 0 is taken to mean the child is a container.
                if (view->notify(this, kMsgCheckIfViewContainer) != 0) {
                    view->update(context);
                } else {
                    CRect area = view->size;
                    area.bound(local);
                    view->redrawRect(context, area);
                }
            }
        }
        setDirty(false);
    }
}

// Walks the children forward or backward, starting after oldFocus, or at the start when it is
// null, and gives focus to the first that wants it, looking inside nested containers. Returns
// false, leaving focus unchanged, when oldFocus is not a direct child or nothing after it wants
// focus.
bool CViewContainer::advanceNextFocusView(CView* oldFocus, bool reverse) {
    bool passed = oldFocus == nullptr;
    for (CCView* node = reverse ? pLastView : pFirstView; node != nullptr;
         node = reverse ? node->pPrevious : node->pNext) {
        CView* view = node->pView;
        if (!passed) {
            passed = view == oldFocus;
            continue;
        }
        if (view->wantsFocus()) {
            if (pParentFrame != nullptr) {
                pParentFrame->setFocusView(view);
            }
            return true;
        }
        // Nested containers are searched from their own start, since oldFocus was found at this
        // level.
        if (view->isTypeOf("CViewContainer") &&
            static_cast<CViewContainer*>(view)->advanceNextFocusView(nullptr, reverse)) {
            return true;
        }
    }
    return false;
}

// Takes the frame's current pointer location, moves it into this container's coordinates and
// returns the top-most child whose mouseable area holds it, mouse-disabled children included.
CView* CViewContainer::getCurrentView() {
    if (pParentFrame == nullptr) {
        return nullptr;
    }
    CPoint where;
    pParentFrame->getCurrentLocation(where);
    frameToLocal(where);
    for (CCView* node = pLastView; node != nullptr; node = node->pPrevious) {
        if (where.isInside(node->pView->mouseableArea)) {
            return node->pView;
        }
    }
    return nullptr;
}

// where is in parent coordinates, and without a frame nothing is found. With deep set, a nested
// container under the point is asked in turn, and its answer, null included, is returned.
CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
    if (pParentFrame == nullptr) {
        return nullptr;
    }
    CPoint local = where;
    local.offset(-size.left, -size.top);
    for (CCView* node = pLastView; node != nullptr; node = node->pPrevious) {
        CView* view = node->pView;
        if (local.isInside(view->mouseableArea)) {
            if (deep && view->isTypeOf("CViewContainer")) {
                return static_cast<CViewContainer*>(view)->getViewAt(local, true);
            }
            return view;
        }
    }
    return nullptr;
}
