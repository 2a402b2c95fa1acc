/*
 * Gives the default behaviour of every view. Most handlers do nothing or report "not handled", and
 * drawing paints the background bitmap. Coordinate, mouse and redraw requests climb through
 * pParentView towards the frame. The background is held with remember and forget, and a small list
 * of id-tagged byte blobs is kept beside the view's state.
 */
#include "gui/CView.h"

#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/CViewContainer.h"

CView::CView(const CRect& size_) : size(size_), mouseableArea(size_) {}

CView::~CView() {
    if (pBackground != nullptr) {
        pBackground->forget();
    }
}

void CView::draw(CDrawContext* context) {
    // The bitmap's corner at source (0,0) goes to the view's top-left, and the view then counts as
    // fully painted.
    drawBackgroundBitmap(context, size, CPoint(0, 0));
    setDirty(false);
}

void CView::drawBackgroundBitmap(CDrawContext* context, const CRect& destination, const CPoint& source) {
    if (pBackground == nullptr) {
        return;
    }
    CRect area = destination;
    if (bTransparencyEnabled) {
        pBackground->drawTransparent(context, area, source);
    } else {
        pBackground->draw(context, area, source);
    }
}

// The update rectangle is ignored and the whole view is drawn; the clip that CViewContainer sets
// before calling this limits what changes.
void CView::drawRect(CDrawContext* context, const CRect& /*updateRect*/) {
    draw(context);
}

bool CView::checkUpdate(const CRect& updateRect) const {
    // Both rectangles are in the parent's coordinates; a view outside the update area is skipped
    // by the container.
    return updateRect.rectOverlap(size);
}

void CView::mouse(CDrawContext* /*context*/, CPoint& /*where*/, int32_t /*buttons*/) {}

void CView::setBackground(CBitmap* background) {
    // Releases the old bitmap and keeps a counted reference to the new one; null just clears it,
    // and the view is marked dirty either way.
    if (pBackground != nullptr) {
        pBackground->forget();
    }
    pBackground = background;
    if (pBackground != nullptr) {
        pBackground->remember();
    }
    setDirty(true);
}

CBitmap* CView::getBackground() const {
    return pBackground;
}

int32_t CView::onKeyDown(VstKeyCode& /*keyCode*/) {
    return -1;
}

int32_t CView::onKeyUp(VstKeyCode& /*keyCode*/) {
    return -1;
}

// The axis is dropped, so a subclass that overrides only the three-argument form gets horizontal
// wheel events too.
bool CView::onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis /*axis*/, float distance) {
    return onWheel(context, where, distance);
}

bool CView::onWheel(CDrawContext* /*context*/, const CPoint& /*where*/, float /*distance*/) {
    return false;
}

bool CView::onDrop(CDrawContext* /*context*/, CDragContainer* /*drag*/, const CPoint& /*where*/) {
    return false;
}

void CView::onDragEnter(CDrawContext* /*context*/, CDragContainer* /*drag*/, const CPoint& /*where*/) {}

void CView::onDragLeave(CDrawContext* /*context*/, CDragContainer* /*drag*/, const CPoint& /*where*/) {}

void CView::onDragMove(CDrawContext* /*context*/, CDragContainer* /*drag*/, const CPoint& /*where*/) {}

void CView::looseFocus(CDrawContext* /*context*/) {}

void CView::takeFocus(CDrawContext* /*context*/) {}

bool CView::isDirty() const {
    return bDirty;
}

void CView::setDirty(bool state) {
    bDirty = state;
}

void CView::setMouseEnabled(bool enable) {
    bMouseEnabled = enable;
}

bool CView::getMouseEnabled() const {
    return bMouseEnabled;
}

void CView::setMouseableArea(const CRect& rect) {
    mouseableArea = rect;
}

CRect& CView::getMouseableArea(CRect& rect) const {
    rect = mouseableArea;
    return rect;
}

bool CView::hitTest(const CPoint& where, int32_t /*buttons*/) {
    // Tests against the mouseable area, not the drawn size; the two start equal and differ only
    // after setMouseableArea.
    return where.isInside(mouseableArea);
}

void CView::setTransparency(bool state) {
    bTransparencyEnabled = state;
}

bool CView::getTransparency() const {
    return bTransparencyEnabled;
}

void CView::setViewSize(const CRect& rect) {
    size = rect;
    setDirty(true);
}

CRect& CView::getViewSize(CRect& rect) const {
    rect = size;
    return rect;
}

bool CView::removed(CView* /*parent*/) {
    return true;
}

bool CView::attached(CView* /*parent*/) {
    return true;
}

void CView::getMouseLocation(CDrawContext* context, CPoint& point) {
    if (context == nullptr) {
        return;
    }
    if (pParentView != nullptr && pParentView->notify(this, kMsgCheckIfViewContainer) == kMessageNotified) {
        // Only containers answer the message: the parent shifts the context
        // into its own coordinates and asks its parent in turn.
        auto* parent = static_cast<CViewContainer*>(pParentView);
        // Holds the two offsets the parent shifts, so they can be put back after the recursive
        // query.
        int32_t save[4];
        parent->modifyDrawContext(save, context);
        parent->getMouseLocation(context, point);
        parent->restoreDrawContext(context, save);
        return;
    }
    // Reached at the top of the chain or under a parent that is not a container: the context
    // reports the pointer in its current, possibly shifted, coordinates.
    context->getMouseLocation(point);
}

CPoint& CView::frameToLocal(CPoint& point) const {
    // A plain view adds no offset; only container parents shift the point, each by its own corner.
    if (pParentView != nullptr && pParentView->isTypeOf("CViewContainer")) {
        return pParentView->frameToLocal(point);
    }
    return point;
}

CPoint& CView::localToFrame(CPoint& point) const {
    if (pParentView != nullptr && pParentView->isTypeOf("CViewContainer")) {
        return pParentView->localToFrame(point);
    }
    return point;
}

AEffGUIEditor* CView::getEditor() const {
    return pParentFrame != nullptr ? pParentFrame->getEditor() : nullptr;
}

int32_t CView::notify(CView* /*sender*/, const char* /*message*/) {
    return kMessageUnknown;
}

void CView::redrawRect(CDrawContext* context, const CRect& rect) {
    // The request goes to the parent, which moves it into its own coordinates; only a view with no
    // parent view asks the frame directly.
    if (pParentView != nullptr) {
        pParentView->redrawRect(context, rect);
    } else if (pParentFrame != nullptr) {
        pParentFrame->drawRect(context, rect);
    }
}

bool CView::wantsFocus() const {
    return bWantsFocus;
}

void CView::setWantsFocus(bool state) {
    bWantsFocus = state;
}

bool CView::isTypeOf(const char* className) const {
    // Null never matches; subclasses test their own name first and then call this.
    return className != nullptr && std::strcmp(className, "CView") == 0;
}

void CView::update(CDrawContext* context) {
    // With a context the view is painted through its parent at once; with none, the frame draws
    // it. The flag is cleared only after that.
    if (isDirty()) {
        if (context != nullptr) {
            redrawRect(context, size);
        } else {
            redraw();
        }
        setDirty(false);
    }
}

void CView::redraw() {
    if (pParentFrame != nullptr) {
        pParentFrame->drawView(this);
    }
}

bool CView::getAttributeSize(int32_t id, int32_t& outSize) const {
    // Linear search; setAttribute never adds a second entry for an id, so the first match is the
    // only one.
    for (const Attribute& attribute : pAttributeList) {
        if (attribute.id == id) {
            outSize = static_cast<int32_t>(attribute.data.size());
            return true;
        }
    }
    return false;
}

bool CView::getAttribute(int32_t id, int32_t inSize, void* outData, int32_t& outSize) const {
    for (const Attribute& attribute : pAttributeList) {
        if (attribute.id == id) {
            const auto stored = static_cast<int32_t>(attribute.data.size());
            // Fails without writing when the buffer is smaller than the stored data: with 4 bytes
            // stored and inSize 2 it returns false and leaves outSize untouched. An empty entry
            // succeeds with outSize 0 even if outData is null.
            if (inSize < stored || (stored > 0 && outData == nullptr)) {
                return false;
            }
            if (stored > 0) {
                std::memcpy(outData, attribute.data.data(), attribute.data.size());
            }
            outSize = stored;
            return true;
        }
    }
    return false;
}

bool CView::setAttribute(int32_t id, int32_t inSize, const void* inData) {
    // A negative size, or a non-empty size with no data, is refused before anything changes.
    if (inSize < 0 || (inSize > 0 && inData == nullptr)) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(inData);
    for (Attribute& attribute : pAttributeList) {
        if (attribute.id == id) {
            // An entry never grows: 8 bytes into a 4-byte entry fail, while 2 bytes overwrite the
            // first two and keep the size at 4.
            if (static_cast<size_t>(inSize) > attribute.data.size()) {
                return false;
            }
            std::copy(bytes, bytes + inSize, attribute.data.begin());
            return true;
        }
    }
    // A new id gets an entry of exactly inSize bytes, the limit for every later write to it.
    pAttributeList.push_back({id, std::vector<uint8_t>(bytes, bytes + inSize)});
    return true;
}
