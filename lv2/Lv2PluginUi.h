#pragma once
// Quorl's LV2 UI: the plug-in's own panel in the host's window (ui:parent),
// idled through ui:idleInterface, following and driving the DSP only through
// port writes and port events (Lv2PanelProxy).
#include <cstdint>

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2/Lv2PanelProxy.h"
#include "lv2/Lv2Urids.h"

class CPluginEditor;

class Lv2PluginUi {
public:
    Lv2PluginUi(const LV2_URID_Map* map, LV2UI_Write_Function write, LV2UI_Controller controller, void* parent,
                const LV2UI_Resize* resize, const LV2UI_Touch* touch);
    ~Lv2PluginUi();
    Lv2PluginUi(const Lv2PluginUi&) = delete;
    Lv2PluginUi& operator=(const Lv2PluginUi&) = delete;

    // Whether the panel is showing in the host's window.
    bool isOpen() const;
    // The panel's own X11 window.
    LV2UI_Widget widget() const;

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    // 0 while the panel lives; 1 once its window is gone.
    int idle();

private:
    Lv2Urids urids;
    Lv2PanelProxy proxy;
    CPluginEditor* editor = nullptr;  // owned by proxy
};
