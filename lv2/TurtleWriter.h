#pragma once
// Writes the bundle's manifest.ttl and Quorl.ttl from the parameter table,
// so the LV2 ports always carry the VST 2 parameters' names, ranges and
// defaults. Run at build time by quorl-lv2-turtle.
#include <string>

class TurtleWriter {
public:
    TurtleWriter(int minorVersion, int microVersion);

    std::string manifest() const;
    std::string plugin() const;

    // The port symbol for a parameter name: "SpringTension" -> "spring_tension".
    static std::string symbolFor(const char* name);

private:
    int minorVersion;
    int microVersion;
};
