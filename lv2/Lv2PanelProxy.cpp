/*
 * Stands in for the plug-in on the panel's side while the DSP runs elsewhere. It keeps its own
 * copy of every parameter value and MIDI binding, updated from port values and DSP messages and
 * read back by the panel. Changes made on the panel go out through the host's write function,
 * either as float writes to control ports or as small atom objects forged into a stack buffer and
 * sent to the control input. showValue is the one path that updates the value copy, optionally
 * writes the port, and refreshes the attached panel.
 */
#include "lv2/Lv2PanelProxy.h"

#include <lv2/atom/forge.h>

#include "gui/AEffGUIEditor.h"
#include "host/HostText.h"
#include "lv2/AtomObjectReader.h"
#include "lv2/Lv2Uris.h"
#include "params/ParameterInfo.h"

namespace {

// The largest message sent here is an object with one int property, 40 bytes with headers and
// padding, which fits with room to spare.
constexpr std::size_t kMessageBytes = 128;

}  // namespace

Lv2PanelProxy::Lv2PanelProxy(const Lv2Urids& ids, LV2UI_Write_Function writeFunction, LV2UI_Controller host,
                             const LV2UI_Touch* touchHost)
    : PanelPlugin(nullptr, 1, kNumParams), urids(ids), write(writeFunction), controller(host), touchFeature(touchHost) {
    // Until the DSP reports, the panel shows the parameter defaults and default controller
    // numbers.
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        values[i] = kParameterInfo[i].defaultValue;
        bindings[i] = kParameterInfo[i].defaultCc;
    }
}

Lv2PanelProxy::~Lv2PanelProxy() {
    // Detaching before the delete clears both the base's editor pointer and panel, so nothing
    // refers to the editor once it is destroyed.
    AEffEditor* attached = editor;
    setEditor(nullptr);
    delete attached;
}

void Lv2PanelProxy::setEditor(AEffEditor* newEditor) {
    PanelPlugin::setEditor(newEditor);
    // panel is null when the editor is not an AEffGUIEditor; value changes then update only the
    // copy and the port.
    panel = dynamic_cast<AEffGUIEditor*>(newEditor);
}

void Lv2PanelProxy::showValue(VstInt32 index, float value, bool writePort) {
    values[index] = value;
    if (writePort && write != nullptr) {
        // Format 0 tells the host this is a plain float, written to the port at kFirstControl plus
        // the parameter index.
        write(controller, lv2ports::kFirstControl + static_cast<std::uint32_t>(index), sizeof(float), 0, &value);
    }
    if (panel != nullptr) {
        panel->setParameter(index, value);
    }
}

void Lv2PanelProxy::portValue(std::uint32_t port, float value) {
    if (lv2ports::isControl(port)) {
        // Non-control ports are ignored, and the value is not written back because it came from
        // the host.
        showValue(static_cast<VstInt32>(port - lv2ports::kFirstControl), value, false);
    }
}

void Lv2PanelProxy::dspMessage(const LV2_Atom* atom) {
    const AtomObjectReader message(urids, atom);
    // The reader reports type 0 for a null atom, a non-object and missing URIDs alike.
    if (message.type() == 0) {
        return;
    }
    if (message.type() == urids.parameterChange) {
        std::int32_t index = -1;
        float value = 0.0f;
        // A report equal to the shown value is dropped, so the port is not written again for
        // nothing.
        if (message.findInt(urids.parameter, index) && isParameterIndex(index) &&
            message.findFloat(urids.value, value) && value != values[index]) {
            // A controller moved it: the host's port follows, so the host
            // shows it and saves it with the project.
            showValue(index, value, true);
        }
    } else if (message.type() == urids.learnState) {
        bool learningNow = false;
        if (message.findBool(urids.learning, learningNow)) {
            learning = learningNow;
        }
        // The vector must hold its body header plus one int per parameter; a shorter one is
        // ignored whole.
        const LV2_Atom* vector = message.find(urids.bindings, urids.atomVector,
                                              sizeof(LV2_Atom_Vector_Body) + kNumParams * sizeof(std::int32_t));
        if (vector != nullptr) {
            const auto* body = reinterpret_cast<const LV2_Atom_Vector_Body*>(vector + 1);
            // Only a vector of 4-byte ints is taken, so its entries can be read as int32 with no
            // conversion.
            if (body->child_type == urids.atomInt && body->child_size == sizeof(std::int32_t)) {
                const auto* entries = reinterpret_cast<const std::int32_t*>(body + 1);
                for (std::int32_t i = 0; i < kNumParams; ++i) {
                    bindings[i] = entries[i];
                }
            }
        }
    }
}

void Lv2PanelProxy::sendMessage(LV2_URID type, VstInt32 parameter) {
    if (write == nullptr || !urids.valid()) {
        return;
    }
    // Aligned to 8 like all atoms, because the forge writes headers straight into this buffer.
    alignas(8) std::uint8_t buffer[kMessageBytes];
    LV2_Atom_Forge forge{};
    // The forge needs only the URIDs we already hold.
    forge.Int = urids.atomInt;
    forge.Object = urids.atomObject;
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof(buffer));
    LV2_Atom_Forge_Frame frame;
    const LV2_Atom_Forge_Ref ref = lv2_atom_forge_object(&forge, &frame, 0, type);
    // A zero ref means the buffer could not hold the object header, and nothing is sent.
    if (ref == 0) {
        return;
    }
    // A negative parameter sends the object with no properties, as requestState and
    // cancelMidiLearn do.
    if (parameter >= 0) {
        lv2_atom_forge_key(&forge, urids.parameter);
        lv2_atom_forge_int(&forge, parameter);
    }
    // Popping the frame fixes the object's size, which lv2_atom_total_size then reads.
    lv2_atom_forge_pop(&forge, &frame);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    // The event-transfer format makes the host deliver the object as an event on the control
    // input.
    write(controller, lv2ports::kControlIn, static_cast<std::uint32_t>(lv2_atom_total_size(atom)),
          urids.atomEventTransfer, atom);
}

void Lv2PanelProxy::requestState() {
    sendMessage(urids.stateRequest, -1);
}

// Out-of-range indices from the panel are ignored.
void Lv2PanelProxy::setParameter(VstInt32 index, float value) {
    if (isParameterIndex(index)) {
        showValue(index, value, true);
    }
}

float Lv2PanelProxy::getParameter(VstInt32 index) {
    return isParameterIndex(index) ? values[index] : 0.0f;
}

void Lv2PanelProxy::getParameterName(VstInt32 index, char* text) {
    // An unknown index yields an empty name.
    copyHostText(text, isParameterIndex(index) ? kParameterInfo[index].name : "", kParameterNameCapacity);
}

void Lv2PanelProxy::touch(VstInt32 index, bool grabbed) {
    // Without the host's touch feature, gestures are dropped; edits still reach the port through
    // setParameter.
    if (touchFeature != nullptr && touchFeature->touch != nullptr && isParameterIndex(index)) {
        touchFeature->touch(touchFeature->handle, lv2ports::kFirstControl + static_cast<std::uint32_t>(index), grabbed);
    }
}

bool Lv2PanelProxy::beginEdit(VstInt32 index) {
    // Success is reported to the panel whether or not the host heard the touch.
    touch(index, true);
    return true;
}

bool Lv2PanelProxy::endEdit(VstInt32 index) {
    touch(index, false);
    return true;
}

void Lv2PanelProxy::startMidiLearn(VstInt32 index) {
    if (isParameterIndex(index)) {
        // Shown at once; the DSP's next report confirms it.
        learning = true;
        sendMessage(urids.learnStart, index);
    }
}

void Lv2PanelProxy::cancelMidiLearn() {
    learning = false;
    sendMessage(urids.learnCancel, -1);
}

void Lv2PanelProxy::clearMidiBinding(VstInt32 index) {
    if (isParameterIndex(index)) {
        // Cleared locally at once; the DSP's next learn-state report overwrites it.
        bindings[index] = 0;
        sendMessage(urids.bindingClear, index);
    }
}

VstInt32 Lv2PanelProxy::midiBinding(VstInt32 index) const {
    // Zero is what both an unknown index and a cleared binding read as.
    return isParameterIndex(index) ? bindings[index] : 0;
}
