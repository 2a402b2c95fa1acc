#pragma once
// Scripted sessions of `quorl-host edit --control`, for end-to-end tests and
// for trying a panel by hand: one command a line on standard input, one answer
// a line on standard output, between the editor's idle passes.
//
//   origin                  origin X Y       the panel's top-left corner on the screen
//   get NAME                value NAME V     a parameter, by name (letter case ignored)
//   set NAME V              ok               sets it as a host's automation would
//   cc CONTROLLER V [CH]    ok               a MIDI control change through effProcessEvents
//   pixel H V               pixel RRGGBB     one pixel of the panel as it is on the screen
//   probe L T R B           probe ink=N right=X mean=RRGGBB
//                                            in the panel's rectangle: how many pixels are
//                                            dark (text), the rightmost dark column (-1: none)
//                                            and the mean colour
//   screenshot FILE         ok               the panel as a PNG file
//   quit                    bye              closes the editor and the instance, then exits
//
// Commands are also answered while the module runs a mouse loop of its own
// (a knob drag, a held button), from its idle requests. The module's edit
// requests are printed as they arrive: "beginEdit I V", "endEdit I V" with the
// parameter's value at that moment (no V for indices that are no parameter,
// such as the menu's "endEdit 1005"). Unknown or
// malformed commands answer "error ..." and change nothing.
#include "host/AEffect.h"

#include <memory>
#include <string>

class EditorWindow;
class PluginInstance;

class EditControl {
public:
    EditControl(PluginInstance& plugin, EditorWindow& window);
    ~EditControl();
    EditControl(const EditControl&) = delete;
    EditControl& operator=(const EditControl&) = delete;

    // Starts reading standard input and watching the module's requests.
    void start();
    // Answers the commands read so far. False once "quit" came or the input
    // ended: the caller then closes the editor and the instance.
    bool poll();

private:
    void answer(const std::string& line);
    void probe(const std::string& command, std::istream& words);
    static void observe(void* self, VstInt32 opcode, VstInt32 index);

    PluginInstance& plugin;
    EditorWindow& window;
    struct Input;
    std::shared_ptr<Input> input;
    bool finished = false;
    bool answering = false;
};
