#pragma once
// What each command takes: printed for --help and, its first line, for a
// mistake on the command line.
#include <string>

// A command's usage, starting "usage: quorl-host NAME"; null for an unknown command.
const char* commandUsage(const std::string& command);
// Every command's usage.
std::string overallUsage();
