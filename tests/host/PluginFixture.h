#pragma once
// A CPlugin with a recording host. Its map file lies in a folder of the
// test's own, so tests never share one or read what an earlier run left.
#include <gtest/gtest.h>

#include <memory>

#include "host/CPlugin.h"
#include "tests/module/RecordingHost.h"
#include "tests/params/TempFolder.h"

class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingHost::reset();
        plugin = std::make_unique<CPlugin>(RecordingHost::callback,
                                           MidiMapFile(folder.path("Quorl.so"), folder.path("config")));
    }

    TempFolder folder;  // declared first: outlives the plug-in, which writes its map file last
    std::unique_ptr<CPlugin> plugin;
};
