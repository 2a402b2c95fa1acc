// The popup menu on X11: an override-redirect window per open menu level,
// drawn with cairo into an image in memory and sent to the window in one
// request, so a highlight change never shows a half-drawn menu (drawing in
// memory also keeps cairo's per-display state off the connection). The
// pointer and the keyboard are grabbed while it is open; the button that
// opened it (the right one when asked) chooses on release, a release outside
// the menu or Escape dismisses it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/PopupMenu.h"
#include "platform/x11/X11Connection.h"

namespace platform {

namespace {

// Metrics in pixels; colours as 0..1 components.
constexpr int kBorder = 1;
// Padding sits between the border and the item boxes on every side; layout adds kBorder + kPadding
// before the first row and again after the last, so a menu of one plain item is 1 + 2 + 22 + 2 + 1
// = 28 pixels tall.
constexpr int kPadding = 2;
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 9;
// Item text starts this far into its box; the check mark is drawn inside this gutter.
constexpr int kCheckGutter = 24;
constexpr int kTextRightPadding = 20;
constexpr int kArrowArea = 14;
// A column is never narrower than this, since layout starts each column's widest value here, even
// for very short texts.
constexpr int kMinimumColumnWidth = 100;
constexpr double kFontSize = 13.0;
// grab tries this many times, kGrabRetryDelay apart, so it gives up after roughly 200 ms while
// another client keeps the pointer grabbed.
constexpr int kGrabAttempts = 20;
constexpr auto kGrabRetryDelay = std::chrono::milliseconds(10);
// Upper bound on how long run sleeps on the socket when idle, so ownerAlive is rechecked and the
// frame's paint pump runs again within about this time.
constexpr int kPollTimeoutMs = 20;

struct Rgb {
    double r, g, b;
};
constexpr Rgb kMenuBackground{0.96, 0.96, 0.96};
constexpr Rgb kMenuBorder{0.55, 0.55, 0.55};
constexpr Rgb kText{0.0, 0.0, 0.0};
constexpr Rgb kGreyedText{0.55, 0.55, 0.55};
constexpr Rgb kHighlight{0.20, 0.42, 0.80};
constexpr Rgb kHighlightText{1.0, 1.0, 1.0};
constexpr Rgb kSeparatorLine{0.78, 0.78, 0.78};

void setColour(cairo_t* cr, const Rgb& colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

// Both layout and paint select the font here, so measured widths match the drawn text; face or
// size must change only in this place.
void selectMenuFont(cairo_t* cr) {
    cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
}

// Where each item of one menu sits inside its window.
struct ItemBox {
    // Pixels relative to the menu window's top-left corner, border included.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One open menu level.
class MenuWindow {
public:
    // Order matters: layout fixes width_ and height_, which place needs to keep the menu on
    // screen, and create makes the window at the h_ and v_ that place chose.
    MenuWindow(Display* display, const PopupMenu& menu, int anchorH, int anchorV, bool besideParent, int parentLeft)
        : display_(display), menu_(menu) {
        layout();
        place(anchorH, anchorV, besideParent, parentLeft);
        create();
    }
    // Unwatching first stops the connection routing further events of this window to the session;
    // the window itself is destroyed last.
    ~MenuWindow() {
        X11Connection::watch(window_, nullptr);
        if (image_ != nullptr) {
            XDestroyImage(image_);  // frees the pixels too
        }
        if (gc_ != nullptr) {
            XFreeGC(display_, gc_);
        }
        XDestroyWindow(display_, window_);
    }
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    Window window() const { return window_; }
    const PopupMenu& menu() const { return menu_; }
    int highlighted() const { return highlighted_; }
    int left() const { return h_; }

    // Root coordinates, half-open on the right and bottom; the border counts as inside.
    bool contains(int rootH, int rootV) const {
        return rootH >= h_ && rootH < h_ + width_ && rootV >= v_ && rootV < v_ + height_;
    }
    // The item under a root point, or -1.
    int itemAt(int rootH, int rootV) const {
        // Separators have boxes too, so their index can be returned; only border and padding give
        // -1.
        const int h = rootH - h_;
        const int v = rootV - v_;
        for (std::size_t i = 0; i < boxes_.size(); i++) {
            const ItemBox& box = boxes_[i];
            if (h >= box.left && h < box.left + box.width && v >= box.top && v < box.top + box.height) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Root coordinates of an item's top-right corner, where its submenu opens.
    void itemAnchor(int index, int& rootH, int& rootV) const {
        const ItemBox& box = boxes_[index];
        // The submenu's first item lines up with this item: its top is placed kPadding + kBorder
        // higher, and layout puts its first item kBorder + kPadding lower. With v_ = 100 and
        // box.top = 25 the submenu opens at 122, its first item at 125.
        rootH = h_ + box.left + box.width + kPadding;
        rootV = v_ + box.top - kPadding - kBorder;
    }
    bool selectable(int index) const {
        // A negative index means no item; a non-negative one must be below the item count.
        if (index < 0) {
            return false;
        }
        const PopupMenu::Item& item = menu_.items()[index];
        return (item.flags & (PopupMenu::kSeparator | PopupMenu::kGrayed | PopupMenu::kDisabled)) == 0;
    }

    void setHighlight(int index) {
        // Separators, greyed and disabled items never stay highlighted; repainting only on a
        // change keeps motion inside one item from redrawing.
        if (!selectable(index)) {
            index = -1;
        }
        if (index != highlighted_) {
            highlighted_ = index;
            paint();
        }
    }

    // Draws the whole menu in memory, then sends it in one request.
    void paint() {
        // RGB24 keeps each pixel as a 32-bit 0x00RRGGBB word, the layout toPixel unpacks. The
        // whole image is filled with the border colour first, then the inside is painted over,
        // leaving a kBorder frame.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
        cairo_t* cr = cairo_create(surface);
        setColour(cr, kMenuBorder);
        cairo_paint(cr);
        setColour(cr, kMenuBackground);
        cairo_rectangle(cr, kBorder, kBorder, width_ - 2 * kBorder, height_ - 2 * kBorder);
        cairo_fill(cr);
        selectMenuFont(cr);
        cairo_font_extents_t font;
        // Font extents are read once per paint and shared by every item's baseline.
        cairo_font_extents(cr, &font);
        for (std::size_t i = 0; i < boxes_.size(); i++) {
            paintItem(cr, font, static_cast<int>(i));
        }
        cairo_destroy(cr);
        // Flushing makes cairo's drawing visible in the surface data before it is read directly.
        cairo_surface_flush(surface);
        // Without an image from create the drawing is discarded and the window keeps whatever it
        // showed.
        if (image_ != nullptr) {
            const unsigned char* data = cairo_image_surface_get_data(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < height_; y++) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
                for (int x = 0; x < width_; x++) {
                    // Each pixel is converted because the window's visual may order and size its
                    // channels differently from cairo's layout.
                    XPutPixel(image_, x, y, toPixel(row[x]));
                }
            }
            XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(width_),
                      static_cast<unsigned>(height_));
            XFlush(display_);
        }
        cairo_surface_destroy(surface);
    }

private:
    // 0x00RRGGBB to the visual's pixel value.
    unsigned long toPixel(std::uint32_t rgb) const {
        // Finds the mask's lowest set bit, scales 0..255 to the mask's width with rounding and
        // shifts it into place. For a mask of 0xF800, top is 31; a value of 128 gives (128·31 +
        // 127) / 255 = 16, placed as 16 << 11.
        auto channel = [](std::uint32_t value, unsigned long mask) {
            if (mask == 0) {
                return 0ul;
            }
            int shift = 0;
            while (((mask >> shift) & 1ul) == 0) {
                shift++;
            }
            const unsigned long top = mask >> shift;
            return ((static_cast<unsigned long>(value) * top + 127) / 255) << shift;
        };
        return channel((rgb >> 16) & 0xFF, visual_->red_mask) | channel((rgb >> 8) & 0xFF, visual_->green_mask) |
               channel(rgb & 0xFF, visual_->blue_mask);
    }

    void paintItem(cairo_t* cr, const cairo_font_extents_t& font, int index) {
        const PopupMenu::Item& item = menu_.items()[index];
        const ItemBox& box = boxes_[index];
        // A separator is a one-pixel line across its box's middle, inset 4 pixels at each end,
        // with no text.
        if (item.flags & PopupMenu::kSeparator) {
            setColour(cr, kSeparatorLine);
            cairo_rectangle(cr, box.left + 4, box.top + box.height / 2, box.width - 8, 1);
            cairo_fill(cr);
            return;
        }
        const bool lit = index == highlighted_;
        if (lit) {
            setColour(cr, kHighlight);
            cairo_rectangle(cr, box.left, box.top, box.width, box.height);
            cairo_fill(cr);
        }
        // Highlight text wins over greyed text, though a greyed item is never highlighted since
        // selectable excludes it.
        const Rgb& ink = lit ? kHighlightText : (item.flags & PopupMenu::kGrayed) ? kGreyedText : kText;
        setColour(cr, ink);
        // Centres the font's ascent and descent in the box: height 22, ascent 12 and descent 3
        // give 15.5 below the box top, floored to 15 so the text sits on a whole pixel row.
        const double baseline = box.top + (box.height + font.ascent - font.descent) / 2.0;
        cairo_move_to(cr, box.left + kCheckGutter, std::floor(baseline));
        cairo_show_text(cr, item.text.c_str());
        if (item.flags & PopupMenu::kChecked) {
            // A two-stroke tick in the text colour, starting 7.5 pixels into the gutter at the
            // box's vertical middle.
            const double cx = box.left + 7.5;
            const double cy = box.top + box.height / 2.0;
            cairo_set_line_width(cr, 2.0);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + 3.0, cy + 3.5);
            cairo_line_to(cr, cx + 9.0, cy - 4.0);
            cairo_stroke(cr);
        }
        if (item.subMenu) {
            // A filled triangle 4 pixels wide and 8 tall, inside the kArrowArea at the box's right
            // end.
            const double ax = box.left + box.width - kArrowArea + 3.0;
            const double ay = box.top + box.height / 2.0;
            cairo_move_to(cr, ax, ay - 4.0);
            cairo_line_to(cr, ax + 4.0, ay);
            cairo_line_to(cr, ax, ay + 4.0);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }

    void layout() {
        // The one-pixel surface exists only to measure text with the menu font.
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(scratch);
        selectMenuFont(cr);
        const auto& items = menu_.items();
        boxes_.resize(items.size());
        // Columns: each break starts a new one; a column is as wide as its
        // widest text.
        std::vector<std::size_t> columnStarts{0};
        // Starting at 1 means a break flag on the first item adds no empty column.
        for (std::size_t i = 1; i < items.size(); i++) {
            if (items[i].flags & PopupMenu::kColumnBreak) {
                columnStarts.push_back(i);
            }
        }
        columnStarts.push_back(items.size());
        int columnLeft = kBorder + kPadding;
        int tallest = 0;
        for (std::size_t c = 0; c + 1 < columnStarts.size(); c++) {
            // Each text needs gutter + text + right padding + arrow area: a 60-pixel text needs 24
            // + 60 + 20 + 14 = 118, wider than the minimum.
            int widest = kMinimumColumnWidth;
            int top = kBorder + kPadding;
            for (std::size_t i = columnStarts[c]; i < columnStarts[c + 1]; i++) {
                const bool separator = (items[i].flags & PopupMenu::kSeparator) != 0;
                if (!separator) {
                    cairo_text_extents_t extents;
                    cairo_text_extents(cr, items[i].text.c_str(), &extents);
                    const int textWidth = static_cast<int>(std::ceil(extents.x_advance));
                    widest = std::max(widest, kCheckGutter + textWidth + kTextRightPadding + kArrowArea);
                }
                // Tops stack down the column: plain, separator, plain gives tops 3, 25 and 34,
                // ending at 56, so the window is 56 + 2 + 1 = 59 pixels tall.
                boxes_[i].top = top;
                boxes_[i].height = separator ? kSeparatorHeight : kItemHeight;
                top += boxes_[i].height;
            }
            // Widths are set in a second pass once the widest text is known, so every box of a
            // column has one width and a highlight spans the whole column.
            for (std::size_t i = columnStarts[c]; i < columnStarts[c + 1]; i++) {
                boxes_[i].left = columnLeft;
                boxes_[i].width = widest;
            }
            columnLeft += widest;
            tallest = std::max(tallest, top);
        }
        // columnLeft already holds the border, the left padding and every column's width.
        width_ = columnLeft + kPadding + kBorder;
        height_ = tallest + kPadding + kBorder;
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }

    // Opens at the anchor, or flipped to the other side where the screen
    // ends there, always inside the screen.
    void place(int anchorH, int anchorV, bool besideParent, int parentLeft) {
        const int screen = DefaultScreen(display_);
        // Only the default screen's size is used for the bounds.
        const int screenWidth = DisplayWidth(display_, screen);
        const int screenHeight = DisplayHeight(display_, screen);
        h_ = anchorH;
        v_ = anchorV;
        if (h_ + width_ > screenWidth) {
            // With the screen 1920 wide, an anchor at 1800 and a width of 200, a top-level menu
            // moves to 1601 so its right edge meets the anchor; a submenu moves to parentLeft −
            // 200, the other side of its parent.
            h_ = besideParent ? parentLeft - width_ : anchorH - width_ + 1;
        }
        if (v_ + height_ > screenHeight) {
            // A submenu that would run off the bottom is pushed up to end at the screen's bottom
            // rather than flipped above its anchor.
            v_ = besideParent ? screenHeight - height_ : anchorV - height_ + 1;
        }
        // The max with 0 keeps the clamp range valid when the menu is larger than the screen; it
        // then sits at 0.
        h_ = std::clamp(h_, 0, std::max(0, screenWidth - width_));
        v_ = std::clamp(v_, 0, std::max(0, screenHeight - height_));
    }

    void create() {
        const int screen = DefaultScreen(display_);
        XSetWindowAttributes attributes{};
        // override_redirect keeps the window manager from moving or decorating the menu;
        // save_under asks the server to keep what it covers.
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.background_pixmap = None;  // no clearing to grey before each paint
        // StructureNotifyMask delivers the UnmapNotify and DestroyNotify that end the session when
        // the top level is taken away.
        attributes.event_mask =
            ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | StructureNotifyMask;
        window_ = XCreateWindow(display_, RootWindow(display_, screen), h_, v_, static_cast<unsigned>(width_),
                                static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
        XStoreName(display_, window_, "Quorl menu");
        // The window was made on the root with CopyFromParent, so it has the root's visual and
        // depth, the screen's defaults, which the image must match.
        visual_ = DefaultVisual(display_, screen);
        const int depth = DefaultDepth(display_, screen);
        // Passing 0 bytes per line lets Xlib compute the row size with 32-bit padding; the pixels
        // are then allocated with calloc.
        image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
        if (image_ != nullptr) {
            image_->data = static_cast<char*>(
                std::calloc(static_cast<std::size_t>(image_->bytes_per_line), static_cast<std::size_t>(height_)));
            if (image_->data == nullptr) {
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
        XGCValues values{};
        // Without graphics exposures XPutImage queues no GraphicsExpose or NoExpose events for
        // this GC.
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
        // The first paint is sent right after mapping; the Expose that follows paints again.
        XMapRaised(display_, window_);
        paint();
    }

    Display* display_;
    const PopupMenu& menu_;
    std::vector<ItemBox> boxes_;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    XImage* image_ = nullptr;
    GC gc_ = nullptr;
    int h_ = 0;
    int v_ = 0;
    int width_ = 0;
    int height_ = 0;
    int highlighted_ = -1;
};

// The open levels, the top-level menu first.
class PopupSession final : public X11Connection::EventHandler {
public:
    // The top level's window is watched so the frame's pump also routes its events here; request_
    // is kept by reference and must outlive the session.
    PopupSession(Display* display, const PopupMenu& menu, const PopupRequest& request)
        : display_(display), request_(request) {
        levels_.push_back(std::make_unique<MenuWindow>(display, menu, request.x, request.y, false, 0));
        X11Connection::watch(levels_.front()->window(), this);
    }
    ~PopupSession() {
        // The grabs are released before the windows go; popping from the back destroys submenus
        // before their parents.
        XUngrabKeyboard(display_, CurrentTime);
        XUngrabPointer(display_, CurrentTime);
        while (!levels_.empty()) {
            levels_.pop_back();
        }
        XFlush(display_);
    }
    PopupSession(const PopupSession&) = delete;
    PopupSession& operator=(const PopupSession&) = delete;

    bool grab() {
        // All levels are covered by one pointer grab on the top-level window; handlers use root
        // coordinates, so which level an event names does not matter. Only the pointer grab's
        // result decides success.
        const Window window = levels_.front()->window();
        for (int attempt = 0; attempt < kGrabAttempts; attempt++) {
            const int pointer =
                XGrabPointer(display_, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            if (pointer == GrabSuccess) {
                XGrabKeyboard(display_, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
                return true;
            }
            std::this_thread::sleep_for(kGrabRetryDelay);
        }
        return false;
    }

    // Each pass checks that the owner still lives, handles only events of menu windows, lets the
    // frame paint, then sleeps on the socket if there was nothing to do. Returns the chosen id, or
    // -1.
    std::int32_t run() {
        while (!done_) {
            if (request_.ownerAlive != nullptr && !request_.ownerAlive(request_.ownerAliveContext)) {
                return -1;
            }
            XEvent event;
            bool handled = false;
            // XCheckIfEvent takes only matching events off the queue, so the frame's presses and
            // keys stay queued in their order.
            while (!done_ && XCheckIfEvent(display_, &event, isOurs, reinterpret_cast<XPointer>(this))) {
                handleEvent(event);
                handled = true;
            }
            if (done_) {
                break;
            }
            // The frame keeps painting while the menu is open.
            X11Connection::pump(true);
            // XPending also flushes our requests before the wait on the connection's descriptor.
            if (!handled && XPending(display_) == 0) {
                pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
                poll(&descriptor, 1, kPollTimeoutMs);
            }
        }
        return result_;
    }

    void handleEvent(XEvent& event) override {
        switch (event.type) {
            case Expose:
                // Only the last Expose of a series repaints, and the whole menu at once.
                if (event.xexpose.count == 0) {
                    if (MenuWindow* level = levelOf(event.xexpose.window)) {
                        level->paint();
                    }
                }
                break;
            case MotionNotify:
                follow(event.xmotion.x_root, event.xmotion.y_root);
                break;
            case ButtonPress:
                // A choosing press outside every level dismisses; one inside does nothing, since
                // the choice is made on release.
                if (levelAt(event.xbutton.x_root, event.xbutton.y_root) < 0 && countsAsChoice(event.xbutton.button)) {
                    finish(-1);
                }
                break;
            case ButtonRelease:
                if (countsAsChoice(event.xbutton.button)) {
                    release(event.xbutton.x_root, event.xbutton.y_root);
                }
                break;
            case KeyPress:
                key(event.xkey);
                break;
            case UnmapNotify:
            case DestroyNotify:
                // Somebody took the menu off the screen.
                if (levelOf(event.xany.window) == levels_.front().get()) {
                    finish(-1);
                }
                break;
            default:
                break;
        }
    }

private:
    // self is the session that run passes as the predicate's argument.
    static Bool isOurs(Display*, XEvent* event, XPointer self) {
        return reinterpret_cast<PopupSession*>(self)->levelOf(event->xany.window) != nullptr ? True : False;
    }

    MenuWindow* levelOf(Window window) const {
        for (const auto& level : levels_) {
            if (level->window() == window) {
                return level.get();
            }
        }
        return nullptr;
    }

    // The deepest level under a root point, or -1.
    int levelAt(int rootH, int rootV) const {
        // Searching from the deepest level lets a submenu win where it overlaps its parent.
        for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; i--) {
            if (levels_[i]->contains(rootH, rootV)) {
                return i;
            }
        }
        return -1;
    }

    bool countsAsChoice(unsigned button) const {
        // Button 1 always chooses; button 3 only when the request asks for the right button. Both
        // are logical buttons, after the pointer mapping.
        return button == Button1 || (request_.rightButton && button == Button3);
    }

    // Only sets the result; run leaves its loop at the next check, and the destructor closes the
    // windows.
    void finish(std::int32_t result) {
        result_ = result;
        done_ = true;
    }

    void closeLevelsAbove(int level) {
        // closeLevelsAbove(0) keeps just the top-level menu.
        while (static_cast<int>(levels_.size()) > level + 1) {
            levels_.pop_back();
        }
    }

    void openSubMenu(int level, int index) {
        const MenuWindow& parent = *levels_[level];
        const PopupMenu::Item& item = parent.menu().items()[index];
        // Items without a submenu, or with an empty one, open nothing.
        if (!item.subMenu || item.subMenu->items().empty()) {
            return;
        }
        int h = 0;
        int v = 0;
        parent.itemAnchor(index, h, v);
        levels_.push_back(std::make_unique<MenuWindow>(display_, *item.subMenu, h, v, true, parent.left()));
        X11Connection::watch(levels_.back()->window(), this);
    }

    void follow(int rootH, int rootV) {
        const int level = levelAt(rootH, rootV);
        if (level < 0) {
            // Outside every menu the deepest one loses its highlight, unless
            // that highlight is the item whose submenu is open.
            MenuWindow& deepest = *levels_.back();
            deepest.setHighlight(-1);
            return;
        }
        MenuWindow& menu = *levels_[level];
        const int index = menu.itemAt(rootH, rootV);
        // Staying on the highlighted item, or moving within the border or a separator while
        // nothing is highlighted, changes nothing.
        if (index == menu.highlighted()) {
            return;
        }
        // Deeper levels close before the new highlight, so moving back into a parent closes its
        // old submenu; setHighlight may turn the index into -1, and then no submenu opens.
        closeLevelsAbove(level);
        menu.setHighlight(index);
        if (menu.highlighted() >= 0) {
            openSubMenu(level, menu.highlighted());
        }
    }

    void release(int rootH, int rootV) {
        const int level = levelAt(rootH, rootV);
        // A release outside every level dismisses the menu.
        if (level < 0) {
            finish(-1);
            return;
        }
        const MenuWindow& menu = *levels_[level];
        const int index = menu.itemAt(rootH, rootV);
        // Only an item for which choosable() holds ends the session with its id.
        if (index >= 0 && menu.menu().items()[index].choosable()) {
            finish(menu.menu().items()[index].id);
        }
        // Over a separator, a title, a greyed entry or the border the menu
        // stays open for another try.
    }

    void key(XKeyEvent& event) {
        // Index 0 gives the key's unshifted symbol.
        const KeySym symbol = XLookupKeysym(&event, 0);
        MenuWindow& menu = *levels_.back();
        const int count = static_cast<int>(menu.menu().items().size());
        switch (symbol) {
            case XK_Escape:
                // Escape closes just the deepest submenu; at the top level it dismisses.
                if (levels_.size() > 1) {
                    levels_.pop_back();
                } else {
                    finish(-1);
                }
                break;
            case XK_Up:
            case XK_Down: {
                // Adding count − 1 modulo count steps back by one: with 5 items, Up from 0 gives
                // 4. The loop tries each item at most once, and count is never 0 since empty menus
                // are not opened.
                const int step = symbol == XK_Down ? 1 : count - 1;
                int index = menu.highlighted();
                for (int tries = 0; tries < count; tries++) {
                    index = index < 0 ? (symbol == XK_Down ? 0 : count - 1) : (index + step) % count;
                    if (menu.selectable(index)) {
                        menu.setHighlight(index);
                        break;
                    }
                }
                break;
            }
            case XK_Right:
                if (menu.highlighted() >= 0) {
                    // Opens the submenu of the deepest level's highlighted item as a new level.
                    openSubMenu(static_cast<int>(levels_.size()) - 1, menu.highlighted());
                }
                break;
            case XK_Left:
                if (levels_.size() > 1) {
                    levels_.pop_back();
                }
                break;
            case XK_Return:
            case XK_KP_Enter:
            case XK_space:
                if (menu.highlighted() >= 0 && menu.menu().items()[menu.highlighted()].choosable()) {
                    finish(menu.menu().items()[menu.highlighted()].id);
                }
                break;
            default:
                break;
        }
    }

    Display* display_;
    const PopupRequest& request_;
    // Owns the open levels; the back is the deepest, the only one keys act on.
    std::vector<std::unique_ptr<MenuWindow>> levels_;
    bool done_ = false;
    std::int32_t result_ = -1;
};

}  // namespace

// Returns the chosen item's id, or -1 for an empty menu, no display, a failed grab, a dismissal or
// a dead owner.
std::int32_t trackNativePopupMenu(const PopupMenu& menu, const PopupRequest& request) {
    if (menu.items().empty()) {
        return -1;
    }
    Display* display = X11Connection::acquire();
    if (display == nullptr) {
        return -1;
    }
    std::int32_t result = -1;
    {
        PopupSession session(display, menu, request);
        if (session.grab()) {
            result = session.run();
        }
    }
    X11Connection::release();
    return result;
}

}  // namespace platform
