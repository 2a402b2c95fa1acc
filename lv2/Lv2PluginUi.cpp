/*
 * Builds the panel inside the host's parent window and relays host port events to the proxy. The
 * proxy is constructed from urids, so urids must stay declared before proxy. The editor belongs to
 * the proxy, which deletes it in its own destructor; this class only opens and closes it.
 */
#include "lv2/Lv2PluginUi.h"

#include <new>

#include <lv2/atom/atom.h>

#include "editor/CPluginEditor.h"
#include "gui/CFrame.h"
#include "lv2/Lv2Uris.h"

Lv2PluginUi::Lv2PluginUi(const LV2_URID_Map* map, LV2UI_Write_Function write, LV2UI_Controller controller,
                         void* parent, const LV2UI_Resize* resize, const LV2UI_Touch* touch)
    : urids(map), proxy(urids, write, controller, touch) {
    // Attaches itself to the proxy, which owns it from here on.
    editor = new (std::nothrow) CPluginEditor(&proxy);
    // Without a parent window no panel opens; idle then returns 1 so the host can drop the UI.
    if (editor == nullptr || parent == nullptr) {
        return;
    }
    ERect* size = nullptr;
    // The host is told the panel's size before it opens, when it offers the resize feature.
    if (editor->getRect(&size) && size != nullptr && resize != nullptr && resize->ui_resize != nullptr) {
        resize->ui_resize(resize->handle, size->right - size->left, size->bottom - size->top);
    }
    editor->open(parent);
    // Values the DSP has that the host's ports may not (moved by MIDI while
    // no panel was open), and the learn bindings.
    proxy.requestState();
}

Lv2PluginUi::~Lv2PluginUi() {
    // Closing here runs before the proxy's destructor deletes the editor, so the panel leaves the
    // host's window first.
    if (editor != nullptr) {
        editor->close();
    }
}

bool Lv2PluginUi::isOpen() const {
    return editor != nullptr && editor->getFrame() != nullptr && editor->getFrame()->getSystemWindow() != nullptr;
}

LV2UI_Widget Lv2PluginUi::widget() const {
    return isOpen() ? static_cast<LV2UI_Widget>(editor->getFrame()->getSystemWindow()) : nullptr;
}

void Lv2PluginUi::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    if (buffer == nullptr) {
        return;
    }
    // Format 0 is a plain float port value; a smaller buffer is ignored.
    if (format == 0 && size >= sizeof(float)) {
        proxy.portValue(port, *static_cast<const float*>(buffer));
    } else if (port == lv2ports::kNotifyOut && urids.valid() && format == urids.atomEventTransfer &&
               size >= sizeof(LV2_Atom)) {
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        // The atom's own size must fit within what the host delivered before the proxy reads its
        // body.
        if (sizeof(LV2_Atom) + static_cast<std::uint64_t>(atom->size) <= size) {
            proxy.dspMessage(atom);
        }
    }
}

int Lv2PluginUi::idle() {
    if (!isOpen()) {
        return 1;
    }
    editor->idle();
    return 0;
}
