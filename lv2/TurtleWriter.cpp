/*
 * Builds the bundle's two Turtle documents as strings. manifest() names the plugin and the UI with
 * their binaries and points both at Quorl.ttl. plugin() writes the prefixes, then the plugin with
 * its ports, then the UI description. Port indices come from lv2ports. Control ports follow
 * kParameterInfo in index order, with symbols from symbolFor() and defaults from decimal(), so
 * port 2 + i always describes parameter i.
 */
#include "lv2/TurtleWriter.h"

#include <cctype>
#include <cstdio>

#include "lv2/Lv2Uris.h"
#include "params/ParameterInfo.h"

namespace {

// These are the prefixes plugin() relies on; manifest() declares its own three.
constexpr char kPrefixes[] =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "\n";

// Wraps an absolute URI in angle brackets, the Turtle IRI form.
std::string uri(const char* text) {
    return std::string("<") + text + ">";
}

// Turtle decimals in the C locale's notation ("0.5", "1.0").
std::string decimal(float value) {
    char text[32];
    // Nine significant digits are enough to print any float so that it reads back unchanged.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    std::string out(text);
    // "%.9g" prints 1.0f as "1", which Turtle reads as an integer, so ".0" is appended to give
    // "1.0". "0.5" and "1e-10" already parse as decimal or double and are left alone.
    if (out.find_first_of(".e") == std::string::npos) {
        out += ".0";
    }
    return out;
}

// extra is inserted verbatim after the buffer type and must be empty or end with " ;\n". The block
// ends at its closing bracket; the caller appends " ,\n" or " .\n".
std::string atomPort(std::uint32_t index, const char* direction, const char* symbol, const char* name,
                     const char* extra) {
    return std::string("  [\n    a lv2:") + direction + " , atom:AtomPort ;\n" +
           "    atom:bufferType atom:Sequence ;\n" + extra +
           "    lv2:designation lv2:control ;\n"
           "    lv2:portProperty lv2:connectionOptional ;\n"
           "    rsz:minimumSize " +
           std::to_string(lv2ports::kAtomBufferBytes) + " ;\n    lv2:index " + std::to_string(index) +
           " ;\n    lv2:symbol \"" + symbol + "\" ;\n    lv2:name \"" + name + "\"\n  ]";
}

}  // namespace

TurtleWriter::TurtleWriter(int minor, int micro) : minorVersion(minor), microVersion(micro) {}

// Puts an underscore before each uppercase letter except the first, then lowercases every
// character. For example, "LFORate" becomes "l_f_o_rate". Other characters pass through unchanged.
// The unsigned char cast keeps isupper and tolower defined for bytes above 127.
std::string TurtleWriter::symbolFor(const char* name) {
    std::string symbol;
    for (const char* c = name; *c != '\0'; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (std::isupper(u) != 0 && c != name) {
            symbol += '_';
        }
        symbol += static_cast<char>(std::tolower(u));
    }
    return symbol;
}

// The manifest only locates the binaries and the data file; the full descriptions live in
// Quorl.ttl.
std::string TurtleWriter::manifest() const {
    return std::string(
               "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n") +
           uri(lv2uris::kPlugin) + "\n  a lv2:Plugin ;\n  lv2:binary <" + lv2uris::kDspBinary +
           "> ;\n  rdfs:seeAlso <Quorl.ttl> .\n\n" + uri(lv2uris::kUi) + "\n  a ui:X11UI ;\n  ui:binary <" +
           lv2uris::kUiBinary + "> ;\n  rdfs:seeAlso <Quorl.ttl> .\n";
}

std::string TurtleWriter::plugin() const {
    std::string t = kPrefixes;
    t += uri(lv2uris::kPlugin) +
         "\n"
         "  a lv2:Plugin , lv2:ReverbPlugin , doap:Project ;\n"
         "  doap:name \"Quorl\" ;\n"
         "  rdfs:comment \"Spring reverb\" ;\n"
         "  doap:maintainer [ foaf:name \"Ferrowind Audio\" ] ;\n"
         "  lv2:minorVersion " +
         std::to_string(minorVersion) + " ;\n  lv2:microVersion " + std::to_string(microVersion) +
         " ;\n"
         "  lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
         "  lv2:extensionData state:interface ;\n"
         "  ui:ui " +
         uri(lv2uris::kUi) + " ;\n  lv2:port\n";
    // Every port block but the last is followed by " ,\n"; the notify port closes the plugin
    // statement with " .\n\n".
    t += "  [\n    a lv2:AudioPort , lv2:InputPort ;\n    lv2:index " + std::to_string(lv2ports::kAudioIn) +
         " ;\n    lv2:symbol \"in\" ;\n    lv2:name \"In\"\n  ] ,\n";
    t += "  [\n    a lv2:AudioPort , lv2:OutputPort ;\n    lv2:index " + std::to_string(lv2ports::kAudioOut) +
         " ;\n    lv2:symbol \"out\" ;\n    lv2:name \"Out\"\n  ] ,\n";
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        // The range is always 0.0 to 1.0, so each default is written as a value within that
        // normalised range.
        t += std::string("  [\n    a lv2:ControlPort , lv2:InputPort ;\n    lv2:index ") +
             std::to_string(lv2ports::kFirstControl + static_cast<std::uint32_t>(i)) + " ;\n    lv2:symbol \"" +
             symbolFor(kParameterInfo[i].name) + "\" ;\n    lv2:name \"" + kParameterInfo[i].name +
             "\" ;\n    rdfs:comment \"" + kParameterDescriptions[i] + "\" ;\n    lv2:default " +
             decimal(kParameterInfo[i].defaultValue) + " ;\n    lv2:minimum 0.0 ;\n    lv2:maximum 1.0\n  ] ,\n";
    }
    // Only the input atom port advertises MIDI events; the UI's messages travel on it as well.
    t += atomPort(lv2ports::kControlIn, "InputPort", "control", "Control", "    atom:supports midi:MidiEvent ;\n") +
         " ,\n";
    t += atomPort(lv2ports::kNotifyOut, "OutputPort", "notify", "Notify", "") + " .\n\n";

    // portNotification subscribes the UI to atom:Blank objects on the port with symbol "notify",
    // which must match the symbol given to the output atom port above.
    t += uri(lv2uris::kUi) +
         "\n"
         "  a ui:X11UI ;\n"
         "  lv2:requiredFeature urid:map , ui:idleInterface ;\n"
         "  lv2:optionalFeature ui:parent , ui:resize , ui:touch , ui:noUserResize ;\n"
         "  lv2:extensionData ui:idleInterface ;\n"
         "  ui:portNotification [\n"
         "    ui:plugin " +
         uri(lv2uris::kPlugin) +
         " ;\n"
         "    lv2:symbol \"notify\" ;\n"
         "    ui:notifyType atom:Blank\n"
         "  ] .\n";
    return t;
}
