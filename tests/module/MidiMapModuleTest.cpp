// The controller map file as a host sees it: the module is copied into a
// fresh folder, loaded from there, and its map file appears beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/module/ModuleCopy.h"
#include "tests/module/RecordingHost.h"
#include "tests/support/EventList.h"
#include "tests/params/TempFolder.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* kNewline = "\r\n";
#else
constexpr const char* kNewline = "\n";
#endif

std::string lines(std::initializer_list<const char*> items) {
    std::string text;
    for (const char* item : items) {
        text += item;
        text += kNewline;
    }
    return text;
}

AEffect* openEffect(VstEntry entry) {
    RecordingHost::reset();
    AEffect* effect = entry(RecordingHost::callback);
    EXPECT_NE(effect, nullptr);
    return effect;
}

void closeEffect(AEffect* effect) {
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

void controlChange(AEffect* effect, int controller, int value) {
    EventList events;
    events.add(0xB0, controller, value);
    EXPECT_EQ(effect->dispatcher(effect, effProcessEvents, 0, 0, const_cast<VstEvents*>(events.get()), 0.0f), 1);
}

// Whether a new instance of the module lets `controller` drive Decay.
bool decayFollows(VstEntry entry, int controller) {
    AEffect* effect = openEffect(entry);
    controlChange(effect, controller, 127);
    const bool follows = effect->getParameter(effect, 1) == 1.0f;
    closeEffect(effect);
    return follows;
}

class MidiMapModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(copy.loaded()) << copy.path();
        entry = copy.entry("VSTPluginMain");
        ASSERT_NE(entry, nullptr);
        mapPath = copy.mapPath();
    }
    AEffect* open() { return openEffect(entry); }

    ModuleCopy copy;
    std::string mapPath;
    VstEntry entry = nullptr;
};

TEST_F(MidiMapModule, FirstInstanceWritesTheDefaultsOnClose) {
    AEffect* effect = open();
    EXPECT_FALSE(std::filesystem::exists(mapPath));
    controlChange(effect, 20, 127);
    EXPECT_EQ(effect->getParameter(effect, 0), 1.0f);
    closeEffect(effect);
    EXPECT_EQ(TempFolder::readBytes(mapPath),
              lines({"InputVolume=20", "Decay=21", "Damp=22", "Dispersion=23", "SpringTension=24", "Timbre=25",
                     "HiPass=26", "LoPass=27", "OutputMix=28", "Kick=64"}));
}

TEST_F(MidiMapModule, BindingsComeFromTheFileAndGoBackUnchanged) {
    // Line 3 names the wrong parameter; the last line has no newline.
    TempFolder::writeBytes(mapPath,
                           "InputVolume=20\nDecay=30\nDecay=31\r\nDispersion:23\nSpringTension 24\nTimbre=25\n"
                           "HiPass=26\nLoPass=27\nOutputMix=0\nKick=-1");
    AEffect* effect = open();
    controlChange(effect, 30, 127);
    controlChange(effect, 21, 0);
    controlChange(effect, 31, 0);
    controlChange(effect, 22, 0);
    EXPECT_EQ(effect->getParameter(effect, 1), 1.0f);  // Decay follows 30 only
    EXPECT_EQ(effect->getParameter(effect, 2), 0.0f);  // Damp kept its default 22
    closeEffect(effect);
    const std::string text = TempFolder::readBytes(mapPath);
    EXPECT_NE(text.find(std::string("Decay=30") + kNewline), std::string::npos);
    EXPECT_NE(text.find(std::string("Damp=22") + kNewline), std::string::npos);
    EXPECT_NE(text.find(std::string("OutputMix=0") + kNewline), std::string::npos);
    EXPECT_NE(text.find(std::string("Kick=-1") + kNewline), std::string::npos);
}

// With several instances open, the one closed last decides what the file holds.
TEST_F(MidiMapModule, TwoInstancesClosedInTurnLeaveTheLastOnesBindings) {
    TempFolder::writeBytes(mapPath, "InputVolume=5\n");
    AEffect* first = open();
    TempFolder::writeBytes(mapPath, "InputVolume=6\n");
    AEffect* second = open();
    closeEffect(second);
    EXPECT_NE(TempFolder::readBytes(mapPath).find("InputVolume=6"), std::string::npos);
    closeEffect(first);
    const std::string text = TempFolder::readBytes(mapPath);
    EXPECT_NE(text.find("InputVolume=5"), std::string::npos);
    EXPECT_NE(text.find("Kick=64"), std::string::npos);
}

// Two copies of the module, one in a folder its user cannot write: neither
// ever reads or removes the other's bindings.
TEST(MidiMapModuleCopies, EachCopyKeepsItsOwnBindings) {
    TempFolder root;
    ModuleCopy::setUserConfigDir(root.path("config"));
    const ModuleCopy a(root.path("read-only"));
    const ModuleCopy b(root.path("writable"));
    ASSERT_TRUE(a.loaded() && b.loaded());
    const std::string perUserFolder = root.path("config/Quorl");
    const auto perUserFiles = [&] {
        std::error_code error;
        return std::distance(fs::directory_iterator(perUserFolder, error), fs::directory_iterator());
    };
    const auto setReadOnly = [&](bool readOnly) {
        fs::permissions(root.path("read-only"), fs::perms::owner_write,
                        readOnly ? fs::perm_options::remove : fs::perm_options::add);
    };

    // A's bindings (Decay on 50) cannot be written beside it: the per-user file takes them.
    TempFolder::writeBytes(a.mapPath(), "InputVolume=20\nDecay=50\n");
    setReadOnly(true);
    if (TempFolder::acceptsFiles(root.path("read-only"))) {
        setReadOnly(false);
        GTEST_SKIP() << "folder permissions do not stop this user";
    }
    closeEffect(openEffect(a.entry("VSTPluginMain")));
    ASSERT_EQ(perUserFiles(), 1);

    // Meanwhile A's own file holds older bindings, B's its own.
    setReadOnly(false);
    TempFolder::writeBytes(a.mapPath(), "InputVolume=20\nDecay=45\n");
    fs::last_write_time(a.mapPath(), fs::last_write_time(a.mapPath()) - std::chrono::hours(1));
    setReadOnly(true);
    TempFolder::writeBytes(b.mapPath(), "InputVolume=20\nDecay=46\n");

    EXPECT_TRUE(decayFollows(a.entry("VSTPluginMain"), 50));
    EXPECT_TRUE(decayFollows(b.entry("VSTPluginMain"), 46));
    EXPECT_FALSE(decayFollows(b.entry("VSTPluginMain"), 50));
    EXPECT_NE(TempFolder::readBytes(b.mapPath()).find("Decay=46"), std::string::npos);
    EXPECT_EQ(perUserFiles(), 1);
    EXPECT_TRUE(decayFollows(a.entry("VSTPluginMain"), 50));
    EXPECT_FALSE(decayFollows(a.entry("VSTPluginMain"), 45));

    // A newer file beside A does not take over while A cannot write there.
    fs::last_write_time(a.mapPath(), fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_TRUE(decayFollows(a.entry("VSTPluginMain"), 50));
    setReadOnly(false);
}

}  // namespace
