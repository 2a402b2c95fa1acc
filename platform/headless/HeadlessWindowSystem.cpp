/*
 * Implements the display-less window system. Windows are heap records owned by windows_, and the
 * NativeWindow handed out is the record's own address, which find() looks up in the list before
 * any use. Construction installs openWindow as the drawing backend's window surface opener and
 * makes this object the drawingSystem it consults; destruction puts the previous opener back.
 * Events reach a listener at once through deliver(), or later through the events_ queue that
 * pumpEvents drains. Scripted pointer steps and the poll hook run inside mouseButtons(), and sleep
 * only moves the scripted clock.
 */
#include "platform/headless/HeadlessWindowSystem.h"

#include <algorithm>

namespace platform {

// One window's state; the object's address doubles as its handle. Resizing or destroying moves a
// child's surface into retired_ rather than freeing it.
struct HeadlessWindowSystem::Window {
    Window* parent = nullptr;  // null for host windows
    WindowListener* listener = nullptr;
    int screenH = 0;
    int screenV = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<ImageSurface> surface;  // made on first drawing
    int cursor = kCursorTypeDefault;
    bool dropTarget = false;
};

namespace {

// Exchanges the left and right bits and keeps every other bit as it is; e.g. left alone becomes
// right alone, and left plus right stays left plus right.
int swapLeftRight(int buttons) {
    const int left = buttons & kMouseLeft;
    const int right = buttons & kMouseRight;
    return (buttons & ~(kMouseLeft | kMouseRight)) | (left != 0 ? kMouseRight : 0) | (right != 0 ? kMouseLeft : 0);
}

}  // namespace

namespace {

// The one system whose windows drawing contexts open (the newest).
HeadlessWindowSystem* drawingSystem = nullptr;

}  // namespace

// The newest system takes over drawingSystem; the opener it replaces is kept for the destructor.
HeadlessWindowSystem::HeadlessWindowSystem() {
    previousOpener_ = setWindowSurfaceOpener(openWindow);
    drawingSystem = this;
}

// drawingSystem is cleared only while it still points here, so destroying an older system leaves a
// newer one drawing.
HeadlessWindowSystem::~HeadlessWindowSystem() {
    setWindowSurfaceOpener(previousOpener_);
    if (drawingSystem == this)
        drawingSystem = nullptr;
}

// Called by the drawing backend with a window handle. Only a known child window with a positive
// size gets a surface; host windows, empty windows and handles this system does not know get null.
// The image is made once and kept in the window, and each call returns a share of it, so every
// drawing context on that window draws into the pixels that pixel() reads.
std::unique_ptr<DrawSurface> HeadlessWindowSystem::openWindow(void* window) {
    Window* target = drawingSystem != nullptr ? drawingSystem->find(window) : nullptr;
    if (target == nullptr || target->parent == nullptr || target->width <= 0 || target->height <= 0)
        return nullptr;
    // A resize leaves the surface null, so the next drawing makes one of the new size.
    if (target->surface == nullptr)
        target->surface = createImageSurface(target->width, target->height);
    return target->surface != nullptr ? target->surface->share() : nullptr;
}

// Leaves window.surface null; retired surfaces live until this system is destroyed.
void HeadlessWindowSystem::retire(Window& window) {
    if (window.surface != nullptr)
        retired_.push_back(std::move(window.surface));
}

// Linear search by address. A handle no longer in windows_ gives null, so every public call
// ignores stale handles.
HeadlessWindowSystem::Window* HeadlessWindowSystem::find(NativeWindow window) const {
    if (window == nullptr)
        return nullptr;
    for (const auto& candidate : windows_)
        if (candidate.get() == window)
            return candidate.get();
    return nullptr;
}

// Negative sizes are stored as 0. A host window has no listener, so deliver drops any event
// addressed to it.
NativeWindow HeadlessWindowSystem::createHostWindow(int width, int height, int screenH, int screenV) {
    auto window = std::make_unique<Window>();
    window->screenH = screenH;
    window->screenV = screenV;
    window->width = std::max(0, width);
    window->height = std::max(0, height);
    windows_.push_back(std::move(window));
    return windows_.back().get();
}

void HeadlessWindowSystem::destroyHostWindow(NativeWindow hostWindow) {
    // Unknown handles and child windows are ignored.
    Window* host = find(hostWindow);
    if (host == nullptr || host->parent != nullptr)
        return;
    // Children first, as a real system destroys them with their parent.
    std::vector<Window*> children;
    // The children are collected first, because erasing from windows_ while iterating over it
    // would break the loop.
    for (const auto& window : windows_)
        if (window->parent == host)
            children.push_back(window.get());
    for (Window* child : children) {
        // The listener is read before the erase frees the record. windowDestroyed runs only after
        // the window and its queued events are gone, so a listener that calls back with the handle
        // finds nothing.
        WindowListener* listener = child->listener;
        retire(*child);
        std::erase_if(windows_, [child](const auto& w) { return w.get() == child; });
        std::erase_if(events_, [child](const Event& e) { return e.window == child; });
        if (listener != nullptr)
            listener->windowDestroyed();
    }
    // The host goes last; openWindow never gives a host a surface, so there is nothing to retire.
    std::erase_if(windows_, [host](const auto& w) { return w.get() == host; });
}

void HeadlessWindowSystem::setPointer(int screenH, int screenV) {
    pointerH_ = screenH;
    pointerV_ = screenV;
}

// Adds the window's screen origin. For an unknown window the origin stays (0, 0), so (h, v) is
// taken as screen coordinates.
void HeadlessWindowSystem::setPointerIn(NativeWindow window, int h, int v) {
    int originH = 0;
    int originV = 0;
    windowScreenOrigin(window, originH, originV);
    setPointer(originH + h, originV + v);
}

void HeadlessWindowSystem::setButtons(int buttons) {
    buttons_ = buttons;
}

void HeadlessWindowSystem::setButtonsSwapped(bool swapped) {
    swapped_ = swapped;
}

// Appends, so steps queued earlier are polled first.
void HeadlessWindowSystem::queueSteps(const std::vector<Step>& steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
}

void HeadlessWindowSystem::setPollHook(std::function<void()> hook) {
    pollHook_ = std::move(hook);
}

void HeadlessWindowSystem::setClock(std::uint32_t milliseconds) {
    clock_ = milliseconds;
}

void HeadlessWindowSystem::advanceClock(std::uint32_t milliseconds) {
    clock_ += milliseconds;
}

void HeadlessWindowSystem::press(NativeWindow window, int h, int v, int buttons) {
    deliver({Event::Kind::kPress, window, h, v, buttons, kWheelAxisY, 0.0f, {}});
}

void HeadlessWindowSystem::wheel(NativeWindow window, int h, int v, float distance, int axis) {
    deliver({Event::Kind::kWheel, window, h, v, 0, axis, distance, {}});
}

// An unknown window gets nothing; a known one is exposed from (0, 0) to its full size.
void HeadlessWindowSystem::expose(NativeWindow window) {
    const Window* target = find(window);
    if (target != nullptr)
        expose(window, WindowRect{0, 0, target->width, target->height});
}

void HeadlessWindowSystem::expose(NativeWindow window, const WindowRect& area) {
    deliver({Event::Kind::kExpose, window, 0, 0, 0, kWheelAxisY, 0.0f, area});
}

// Only the handle is stored. deliver looks it up again when the event is pumped, and destroying
// the window erases its queued events.
void HeadlessWindowSystem::postPress(NativeWindow window, int h, int v, int buttons) {
    events_.push_back({Event::Kind::kPress, window, h, v, buttons, kWheelAxisY, 0.0f, {}});
}

void HeadlessWindowSystem::postWheel(NativeWindow window, int h, int v, float distance, int axis) {
    events_.push_back({Event::Kind::kWheel, window, h, v, 0, axis, distance, {}});
}

void HeadlessWindowSystem::postExpose(NativeWindow window, const WindowRect& area) {
    events_.push_back({Event::Kind::kExpose, window, 0, 0, 0, kWheelAxisY, 0.0f, area});
}

// Events for unknown windows, or for windows without a listener, are dropped. A press or wheel
// first moves the pointer to the event's place, so pointerInWindow gives back (h, v). A press also
// replaces buttons_, which the listener reads through mouseButtons(). A paint passes the area and
// a null second argument.
void HeadlessWindowSystem::deliver(const Event& event) {
    Window* target = find(event.window);
    if (target == nullptr || target->listener == nullptr)
        return;
    switch (event.kind) {
        case Event::Kind::kPress:
            setPointerIn(event.window, event.h, event.v);
            setButtons(event.buttons);
            target->listener->windowPress(event.h, event.v, -1);
            break;
        case Event::Kind::kWheel:
            setPointerIn(event.window, event.h, event.v);
            target->listener->windowWheel(event.h, event.v, event.axis, event.distance);
            break;
        case Event::Kind::kExpose:
            target->listener->windowPaint(event.area, nullptr);
            break;
    }
}

int HeadlessWindowSystem::childWindowCount() const {
    return static_cast<int>(
        std::count_if(windows_.begin(), windows_.end(), [](const auto& w) { return w->parent != nullptr; }));
}

// Searches from the newest end, so the most recently created child wins. The parent test keeps a
// null hostWindow from matching host windows.
NativeWindow HeadlessWindowSystem::childOf(NativeWindow hostWindow) const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->parent != nullptr && (*it)->parent == hostWindow)
            return it->get();
    return nullptr;
}

// Reads the window's current surface, so after a resize and before the next drawing it answers 0.
std::uint32_t HeadlessWindowSystem::pixel(NativeWindow window, int h, int v) const {
    const Window* target = find(window);
    if (target == nullptr || target->surface == nullptr || h < 0 || v < 0 || h >= target->width || v >= target->height)
        return 0;
    const std::uint8_t* row = target->surface->image().row(v);
    if (row == nullptr)
        return 0;
    // Blue, green, red, alpha in memory.
    const std::uint8_t* bytes = row + static_cast<std::size_t>(h) * 4u;
    // Four bytes per pixel; e.g. bytes 10, 20, 30, 255 give 0xFF1E140A.
    return (std::uint32_t{bytes[3]} << 24) | (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[1]} << 8) |
           bytes[0];
}

int HeadlessWindowSystem::cursor(NativeWindow window) const {
    const Window* target = find(window);
    return target != nullptr ? target->cursor : kCursorTypeDefault;
}

bool HeadlessWindowSystem::dropTargetActive(NativeWindow window) const {
    const Window* target = find(window);
    return target != nullptr && target->dropTarget;
}

// Fails on an unknown parent or a negative size. A zero size is accepted, but openWindow gives
// such a window no surface. The child starts at its host's screen origin, and its listener may be
// null.
NativeWindow HeadlessWindowSystem::createChildWindow(NativeWindow parent, int width, int height,
                                                     WindowListener* listener) {
    Window* host = find(parent);
    if (host == nullptr || width < 0 || height < 0)
        return nullptr;
    auto window = std::make_unique<Window>();
    window->parent = host;
    window->listener = listener;
    window->screenH = host->screenH;
    window->screenV = host->screenV;
    window->width = width;
    window->height = height;
    windows_.push_back(std::move(window));
    return windows_.back().get();
}

// Queued events are erased so that a later pumpEvents never reaches the freed record. Unlike
// destroyHostWindow, no windowDestroyed is sent.
void HeadlessWindowSystem::destroyChildWindow(NativeWindow window) {
    Window* target = find(window);
    if (target == nullptr || target->parent == nullptr)
        return;
    std::erase_if(events_, [target](const Event& e) { return e.window == target; });
    retire(*target);
    std::erase_if(windows_, [target](const auto& w) { return w.get() == target; });
}

// Works on host and child windows alike; the surface is retired even when the size does not
// change.
bool HeadlessWindowSystem::resizeWindow(NativeWindow window, int width, int height) {
    Window* target = find(window);
    if (target == nullptr || width < 0 || height < 0)
        return false;
    target->width = width;
    target->height = height;
    retire(*target);  // a new image of the new size on the next drawing
    return true;
}

bool HeadlessWindowSystem::resizeWindowChain(NativeWindow window, int width, int height) {
    // There is no chain here; only the window itself is resized.
    return resizeWindow(window, width, height);
}

bool HeadlessWindowSystem::windowPlacement(NativeWindow window, WindowRect& placement) {
    const Window* target = find(window);
    if (target == nullptr)
        return false;
    // Always at (0, 0) in its own coordinates; only the size comes from the window.
    placement = {0, 0, target->width, target->height};
    return true;
}

bool HeadlessWindowSystem::windowScreenOrigin(NativeWindow window, int& h, int& v) {
    const Window* target = find(window);
    if (target == nullptr)
        return false;
    h = target->screenH;
    v = target->screenV;
    return true;
}

// An idle pass delivers queued events in order until the queue is empty, including events that
// listeners post while it runs. A paint pass first splits out the exposes, leaving presses and
// wheels queued in their order, and only then delivers the paints. Anything posted during those
// paints therefore waits for a later pump.
void HeadlessWindowSystem::pumpEvents(PumpMode mode) {
    if (mode == PumpMode::kIdlePass) {
        ++idlePumps_;
        while (!events_.empty()) {
            // Copied and popped before delivery, because the listener may post or erase events.
            const Event event = events_.front();
            events_.pop_front();
            deliver(event);
        }
        return;
    }
    ++paintPumps_;
    // Paints leave the queue; presses and wheel turns keep their order.
    std::deque<Event> kept;
    std::vector<Event> paints;
    for (const Event& event : events_) {
        if (event.kind == Event::Kind::kExpose)
            paints.push_back(event);
        else
            kept.push_back(event);
    }
    events_.swap(kept);
    for (const Event& event : paints)
        deliver(event);
}

bool HeadlessWindowSystem::pointerOnScreen(int& h, int& v) {
    h = pointerH_;
    v = pointerV_;
    return true;
}

// False only for an unknown window. Otherwise the pointer is given relative to the window's
// origin; e.g. pointer (130, 70) and origin (100, 50) give (30, 20), and values go negative left
// of or above the window.
bool HeadlessWindowSystem::pointerInWindow(NativeWindow window, int& h, int& v) {
    int originH = 0;
    int originV = 0;
    if (!windowScreenOrigin(window, originH, originV))
        return false;
    h = pointerH_ - originH;
    v = pointerV_ - originV;
    return true;
}

int HeadlessWindowSystem::mouseButtons() {
    // Each poll consumes at most one step, and the hook runs after it and can override what the
    // step set. The swap applies only to the answer, so buttons_ keeps the physical bits.
    if (!steps_.empty()) {
        const Step step = steps_.front();
        steps_.pop_front();
        setPointer(step.h, step.v);
        setButtons(step.buttons);
    }
    if (pollHook_)
        pollHook_();
    return swapped_ ? swapLeftRight(buttons_) : buttons_;
}

void HeadlessWindowSystem::setCursor(NativeWindow window, int cursorType) {
    Window* target = find(window);
    if (target != nullptr)
        target->cursor = cursorType;
}

bool HeadlessWindowSystem::setDropTarget(NativeWindow window, bool active) {
    Window* target = find(window);
    if (target == nullptr)
        return false;
    target->dropTarget = active;
    return true;
}

// Only counts nesting; nothing is loaded, and the call always succeeds.
bool HeadlessWindowSystem::initComponentLibrary() {
    ++componentDepth_;
    return true;
}

void HeadlessWindowSystem::exitComponentLibrary() {
    --componentDepth_;
}

// Never blocks; the requested time is added to the clock and to the totals.
void HeadlessWindowSystem::sleep(std::uint32_t milliseconds) {
    ++sleepCalls_;
    sleptMilliseconds_ += milliseconds;
    clock_ += milliseconds;
}

}  // namespace platform
