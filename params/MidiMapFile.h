#pragma once
// The text file that keeps the controller bindings from one session to the
// next: ten lines "name=controller", read when an instance is created and
// written when it is destroyed. Its place is beside the module (the module's
// path with ".dat" as extension). Where that file cannot be written, a
// per-user file in the user's configuration folder stands in for it; each
// place a module is kept in has its own, so copies of the module never share
// or remove each other's bindings.
#include <string>

class MidiCcMap;

class MidiMapFile {
public:
    // Either path may be empty when the platform cannot tell it.
    MidiMapFile(const std::string& modulePath, const std::string& userConfigDir);

    // The file beside the module; empty when the module's path is unknown.
    const std::string& path() const { return primaryPath; }
    // The per-user file, named after the module and a key made from the
    // module's full path; empty when there is no per-user folder.
    const std::string& userPath() const { return fallbackPath; }

    // Reads the file beside the module, or the per-user file where that
    // stands in for it (see fallbackStandsIn). Whatever is missing or
    // malformed leaves the map's entries as they are.
    void read(MidiCcMap& map) const;

    // Replaces the file beside the module in one step and then removes this
    // module's per-user file, or failing that replaces the per-user file
    // (creating its folders). Readers, a crash or another instance writing at
    // the same time never see a partial file. Returns false when neither
    // place could be written.
    bool write(const MidiCcMap& map) const;

    // The module's path with its extension replaced by ".dat".
    static std::string pathForModule(const std::string& modulePath);
    // The file's full text, keyed by the parameter table's names, with '\n' line ends.
    static std::string format(const MidiCcMap& map);

private:
    // The per-user file holds this module's bindings when it exists and
    // either was written after the file beside the module (or that file is
    // missing), or the file beside the module cannot be written now.
    bool fallbackStandsIn() const;

    std::string primaryPath;
    std::string fallbackPath;
};
