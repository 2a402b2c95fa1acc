#include "platform/WindowSystem.h"

namespace platform {

namespace {

// Only the user-interface thread installs and reads it.
WindowSystem* installed = nullptr;

}  // namespace

WindowSystem& windowSystem() {
    return installed != nullptr ? *installed : nativeWindowSystem();
}

void setWindowSystem(WindowSystem* system) {
    installed = system;
}

}  // namespace platform
