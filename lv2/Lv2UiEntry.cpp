// The UI binary's one exported symbol, lv2ui_descriptor, and the C entries
// that forward to Lv2PluginUi.
#include <cstring>
#include <new>

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2/Lv2Features.h"
#include "lv2/Lv2PluginUi.h"
#include "lv2/Lv2Uris.h"

namespace {

// Accepts only this bundle's plugin URI, and requires urid:map and ui:parent; resize and touch are
// optional and may reach the UI as null. The handle returned is the Lv2PluginUi itself.
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::strcmp(pluginUri, lv2uris::kPlugin) != 0) {
        return nullptr;
    }
    const auto* map = static_cast<const LV2_URID_Map*>(findLv2Feature(features, LV2_URID__map));
    // The feature comes back as const void*, but the parent window handle is passed on as a plain
    // pointer.
    void* parent = const_cast<void*>(findLv2Feature(features, LV2_UI__parent));
    if (map == nullptr || parent == nullptr) {
        return nullptr;
    }
    auto* ui = new (std::nothrow)
        Lv2PluginUi(map, write, controller, parent, static_cast<const LV2UI_Resize*>(findLv2Feature(features, LV2_UI__resize)),
                    static_cast<const LV2UI_Touch*>(findLv2Feature(features, LV2_UI__touch)));
    // A UI whose window did not open is destroyed here, so the host never receives a handle for
    // it.
    if (ui == nullptr || !ui->isOpen()) {
        delete ui;
        return nullptr;
    }
    // The widget pointer is only written when the host supplied one.
    if (widget != nullptr) {
        *widget = ui->widget();
    }
    return ui;
}

void cleanup(LV2UI_Handle handle) {
    // The handle is always the Lv2PluginUi made by instantiate().
    delete static_cast<Lv2PluginUi*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    static_cast<Lv2PluginUi*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) {
    return static_cast<Lv2PluginUi*>(handle)->idle();
}

const void* extensionData(const char* uri) {
    // A function-local static, so the returned address stays valid for as long as the library is
    // loaded.
    static const LV2UI_Idle_Interface idleInterface = {idle};
    return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2uris::kUi, instantiate, cleanup, portEvent, extensionData};

}  // namespace

// Only index 0 names a UI; any other index returns null, which ends the host's enumeration.
extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
