#pragma once
// What every subcommand does first: report errors in one line, load a module
// and create an instance from it.
#include "tools/host/ModuleLoader.h"
#include "tools/host/PluginInstance.h"

#include <initializer_list>
#include <memory>
#include <string>

// Prints "quorl-host: <message>" on stderr; returns 1, the status of a failure.
int reportError(const std::string& message);
// The same for a mistake on the command line; returns 2.
int reportUsageError(const std::string& message);
// Prints the first line of the command's usage on stderr; returns 2.
int reportUsage(const char* command);
// An option the command does not take, or one of its valueOptions given
// without a value; returns 2.
int reportOptionError(const char* command, const std::string& option, std::initializer_list<const char*> valueOptions);

// Null after printing the reason.
std::unique_ptr<PluginInstance> loadAndCreate(ModuleLoader& loader, const std::string& path);

// "1 program", "3 programs".
std::string counted(long long count, const std::string& noun);

// Turns a four-character code into text such as 'Qvrz'.
std::string fourCharText(int code);
