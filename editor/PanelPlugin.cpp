/*
 * Forwards the host callback and program and parameter counts to AudioEffectX; destructor
 * defaulted.
 */
#include "editor/PanelPlugin.h"

PanelPlugin::PanelPlugin(audioMasterCallback host, VstInt32 programCount, VstInt32 paramCount)
    : AudioEffectX(host, programCount, paramCount) {}

PanelPlugin::~PanelPlugin() = default;
