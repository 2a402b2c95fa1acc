/*
 * Tests MidiMapFile's reading, writing and path rules, and checks that MidiMapParser fed the same
 * bytes reaches the same bindings. A map file holds one line per parameter in index order, each a
 * name, a separator and a number; line n only ever sets parameter n. Writes go beside the module,
 * at the path pathForModule derives, or to a per-user file under the configuration folder when
 * that place cannot be written, and must leave no partial or temporary file. bindings() turns a
 * map into a vector so whole maps compare in one EXPECT_EQ.
 */
#include "params/MidiMapFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "params/MidiCcMap.h"
#include "params/MidiMapParser.h"
#include "params/ParameterInfo.h"
#include "tests/params/TempFolder.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// Written files end each line with the platform's newline, as the expected text in
// FirstInstanceWritesTheDefaultFile shows.
const std::string kNewline = "\r\n";
#else
const std::string kNewline = "\n";
#endif

std::vector<std::int32_t> bindings(const MidiCcMap& map) {
    std::vector<std::int32_t> result;
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        result.push_back(map.binding(i));
    }
    return result;
}

// Defaults with one entry changed; the cases call defaultsWith(0, 20) to mean the plain defaults,
// since entry 0 already holds 20.
std::vector<std::int32_t> defaultsWith(std::int32_t index, std::int32_t cc) {
    MidiCcMap map;
    map.setBinding(index, cc);
    return bindings(map);
}

std::string nineOtherLines() {
    // Nine newlines put whatever follows on the tenth line, the one read for Kick.
    return std::string(9, '\n');
}

struct ReadCase {
    const char* what;
    std::string content;
    std::vector<std::int32_t> expected;
};

std::vector<ReadCase> readCases() {
    // Values beyond the 32-bit range are expected to clamp to these bounds.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Keeps the first line very long; text inside it must not start a new line.
    const std::string longTail(100000, 'x');
    MidiCcMap both;
    both.setBinding(kInputVolume, 5);
    both.setBinding(kDecay, 6);
    // The cases show these rules: only a line starting with its own parameter's exact name counts;
    // the one character after the name is the separator, whatever it is; blanks and a sign may
    // follow; the number ends at the first non-digit; digits missing after a separator give 0,
    // while a bare name keeps the entry; lines past the tenth are ignored. For example
    // "DecayTime=30" takes 'T' as separator, finds no digits and sets Decay to 0.
    return {
        {"empty file", "", defaultsWith(0, 20)},
        {"Decay on its own line", "InputVolume=20\nDecay=30\n", defaultsWith(kDecay, 30)},
        {"Decay on another parameter's line", "InputVolume=20\nDamp=22\nDecay=30\n", defaultsWith(kDecay, 21)},
        {"any separator", "\nDecay:30\n", defaultsWith(kDecay, 30)},
        {"blank separator, no final newline", "\nDecay 30", defaultsWith(kDecay, 30)},
        {"longer name reads no number", "\nDecayTime=30\n", defaultsWith(kDecay, 0)},
        {"separator without number", "\nDecay=\n", defaultsWith(kDecay, 0)},
        {"name only keeps the entry", "\nDecay\n", defaultsWith(kDecay, 21)},
        {"other case, leading blank", "\ndecay=30\n Decay=31\n", defaultsWith(kDecay, 21)},
        {"blanks, sign and trailing text", "InputVolume=  \t+12abc\n", defaultsWith(kInputVolume, 12)},
        {"negative value on the last line", nineOtherLines() + "Kick=-1", defaultsWith(kKick, -1)},
        {"eleventh line ignored", nineOtherLines() + "Kick=1\nInputVolume=2\n", defaultsWith(kKick, 1)},
        {"carriage return line ends", "InputVolume=5\r\nDecay=6\r\n", bindings(both)},
        {"too large", "InputVolume=99999999999999999999999\n", defaultsWith(kInputVolume, kMax)},
        {"too small", "InputVolume=-2147483649\n", defaultsWith(kInputVolume, kMin)},
        {"very long line stays one line", "InputVolume=7" + longTail + "Decay=9\nDecay=8\n",
         [] {
             // The embedded Decay=9 belongs to InputVolume's line, so only the next line's Decay=8
             // applies.
             MidiCcMap map;
             map.setBinding(kInputVolume, 7);
             map.setBinding(kDecay, 8);
             return bindings(map);
         }()},
        {"long line at a buffer size", std::string(259, 'A') + "Decay=9\n" + std::string(4095, 'B') + "Damp=9\n",
         defaultsWith(0, 20)},
        {"NUL as separator",
         std::string("InputVolume\0"
                     "42\n",
                     15),
         defaultsWith(kInputVolume, 42)},
        {"NUL inside the name", std::string("Input\0Volume=3\n", 15), defaultsWith(0, 20)},
        {"NUL ends the number",
         std::string("InputVolume=4\0"
                     "5\n",
                     16),
         defaultsWith(kInputVolume, 4)},
        {"binary data",
         std::string("\xff\xfe\x00\x01\n\x80"
                     "Decay=1\n\x1b[",
                     16),
         defaultsWith(0, 20)},
    };
}

// Reads the text both from a real file and fed byte by byte.
TEST(MidiMapFile, ReadingFollowsThePositionalRules) {
    for (const ReadCase& c : readCases()) {
        TempFolder folder;
        // The map file is placed beside the module path given next, which itself never exists; the
        // configuration folder is left empty.
        TempFolder::writeBytes(folder.path("Quorl.dat"), c.content);
        MidiMapFile file(folder.path("Quorl.so"), "");
        MidiCcMap fromFile;
        file.read(fromFile);
        EXPECT_EQ(bindings(fromFile), c.expected) << c.what;

        MidiCcMap fed;
        MidiMapParser parser(fed);
        for (char byte : c.content) {
            // One byte per feed call makes every name, separator and number cross a call boundary.
            parser.feed(&byte, 1);
        }
        // finish() follows the last byte, and several cases end without a newline, yet their final
        // line is expected to count.
        parser.finish();
        EXPECT_EQ(bindings(fed), c.expected) << c.what;
    }
}

TEST(MidiMapFile, PathReplacesTheModuleExtension) {
    const std::string longFolder(1000, 'd');
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/lib/vst/Quorl.so", "/usr/lib/vst/Quorl.dat"},
        {"C:\\Effects\\Quorl.dll", "C:\\Effects\\Quorl.dat"},
        {"/opt/v1.2/Quorl", "/opt/v1.2/Quorl.dat"},
        {"C:\\v1.2\\Quorl", "C:\\v1.2\\Quorl.dat"},
        {"/plugins/.Quorl", "/plugins/.Quorl.dat"},
        {"Quorl.vst.so", "Quorl.vst.dat"},
        {"/" + longFolder + "/Quorl.so", "/" + longFolder + "/Quorl.dat"},
        {"", ""},
    };
    for (const auto& [module, expected] : cases) {
        // Only the file name's last extension is replaced: dots in folders do not count, a name
        // with none or only a leading dot gets .dat appended, and an empty path stays empty.
        EXPECT_EQ(MidiMapFile::pathForModule(module), expected) << module;
    }
}

TEST(MidiMapFile, FirstInstanceWritesTheDefaultFile) {
    TempFolder folder;
    MidiMapFile file(folder.path("Quorl.so"), folder.path("config"));
    EXPECT_EQ(file.path(), folder.path("Quorl.dat"));
    MidiCcMap map;
    file.read(map);
    EXPECT_EQ(bindings(map), bindings(MidiCcMap()));
    ASSERT_TRUE(file.write(map));
    std::string expected;
    for (const char* line : {"InputVolume=20", "Decay=21", "Damp=22", "Dispersion=23", "SpringTension=24", "Timbre=25",
                             "HiPass=26", "LoPass=27", "OutputMix=28", "Kick=64"}) {
        expected += line + kNewline;
    }
    // All ten entries in index order as name=value, one per line.
    EXPECT_EQ(TempFolder::readBytes(file.path()), expected);
    // The module's folder was writable, so the configuration folder is never created.
    EXPECT_FALSE(fs::exists(folder.path("config")));
    // Only the map file remains; the module file itself was never created.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path("")), fs::directory_iterator()), 1)
        << "no temporary left";
}

TEST(MidiMapFile, UnusualValuesSurviveARoundTrip) {
    TempFolder folder;
    MidiMapFile file(folder.path("Quorl.so"), "");
    // Kick is read from the tenth line; the nine blank lines before it leave their entries at
    // defaults.
    TempFolder::writeBytes(file.path(), nineOtherLines() + "Kick=-1\n");
    MidiCcMap map;
    file.read(map);
    map.clearBinding(kDamp);
    map.setBinding(kTimbre, std::numeric_limits<std::int32_t>::min());
    ASSERT_TRUE(file.write(map));
    const std::string text = TempFolder::readBytes(file.path());
    // A cleared binding is written as 0, and negative and minimum 32-bit values are written so the
    // read below restores them.
    EXPECT_NE(text.find("Damp=0" + kNewline), std::string::npos);
    EXPECT_NE(text.find("Kick=-1" + kNewline), std::string::npos);
    MidiCcMap again;
    file.read(again);
    EXPECT_EQ(bindings(again), bindings(map));
}

// Where the bindings land for each state of the place beside the module. A
// link there is kept and what it points to replaced. Where that place cannot
// be written, the per-user file takes over, is read instead, and goes away
// once the place beside the module takes a write again.
TEST(MidiMapFile, WritesLandBesideTheModuleOrInThePerUserFile) {
    struct Place {
        const char* what;
        bool (*prepare)(const TempFolder&);  // false: not possible on this system
        void (*unblock)(const TempFolder&);  // null: the place beside the module is writable
    };
    // Each place is built in a fresh folder around plugins, where the module path points; unblock
    // later makes that place writable again.
    const Place places[] = {
        {"link to a file elsewhere",
         [](const TempFolder& f) {
             fs::create_directories(f.path("plugins"));
             fs::create_directories(f.path("elsewhere"));
             TempFolder::writeBytes(f.path("elsewhere/bindings.dat"), "InputVolume=1\n");
             std::error_code error;
             // The link target is relative to the plugins folder; where links cannot be made the
             // error skips the case.
             fs::create_symlink("../elsewhere/bindings.dat", f.path("plugins/Quorl.dat"), error);
             return !error;
         },
         nullptr},
        {"module folder missing", [](const TempFolder&) { return true; },
         [](const TempFolder& f) { fs::create_directories(f.path("plugins")); }},
        {"directory in place of the file",
         [](const TempFolder& f) { return fs::create_directories(f.path("plugins/Quorl.dat")); },
         [](const TempFolder& f) { fs::remove(f.path("plugins/Quorl.dat")); }},
        {"read-only folder",
         [](const TempFolder& f) {
             fs::create_directories(f.path("plugins"));
             fs::permissions(f.path("plugins"), fs::perms::owner_read | fs::perms::owner_exec);
             // Not for a privileged user, nor where folders have no such permissions.
             return !TempFolder::acceptsFiles(f.path("plugins"));
         },
         [](const TempFolder& f) { fs::permissions(f.path("plugins"), fs::perms::owner_all); }},
        {"read-only file",
         [](const TempFolder& f) {
             fs::create_directories(f.path("plugins"));
             TempFolder::writeBytes(f.path("plugins/Quorl.dat"), "InputVolume=1\n");
             fs::permissions(f.path("plugins/Quorl.dat"), fs::perms::owner_read);
             return true;
         },
         [](const TempFolder& f) { fs::permissions(f.path("plugins/Quorl.dat"), fs::perms::owner_all); }},
    };
    for (const Place& p : places) {
        TempFolder folder;
        if (!p.prepare(folder)) {
            continue;
        }
        // readBytes gives empty for a missing file or a folder, so before is empty in those
        // places.
        const std::string before = TempFolder::readBytes(folder.path("plugins/Quorl.dat"));
        MidiMapFile file(folder.path("plugins/Quorl.so"), folder.path("config"));
        MidiCcMap learned;
        learned.setBinding(kDecay, 99);
        // Every place must take the write, either beside the module or in the per-user file.
        ASSERT_TRUE(file.write(learned)) << p.what;
        MidiCcMap next;
        file.read(next);
        EXPECT_EQ(next.binding(kDecay), 99) << p.what;

        if (p.unblock == nullptr) {
            // The link itself stays, its target gets the formatted map, and no per-user file is
            // made.
            EXPECT_TRUE(fs::is_symlink(folder.path("plugins/Quorl.dat"))) << p.what;
            EXPECT_EQ(TempFolder::readBytes(folder.path("elsewhere/bindings.dat")), MidiMapFile::format(learned))
                << p.what;
            EXPECT_FALSE(fs::exists(file.userPath())) << p.what;
            // Only the target file remains in elsewhere, so the write left no temporary next to
            // it.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.path("elsewhere")), fs::directory_iterator()), 1)
                << "no temporary left";
            continue;
        }
        EXPECT_TRUE(fs::is_regular_file(file.userPath())) << p.what;
        // The blocked place keeps what it held before the write.
        EXPECT_EQ(TempFolder::readBytes(folder.path("plugins/Quorl.dat")), before) << p.what;

        p.unblock(folder);
        MidiCcMap unblocked;
        file.read(unblocked);
        // Even after unblocking, the read takes the per-user file.
        EXPECT_EQ(unblocked.binding(kDecay), 99) << p.what << ": the per-user file is newer";
        ASSERT_TRUE(file.write(next)) << p.what;
        // A write that lands beside the module removes the per-user file; the read below then
        // finds 99 beside the module.
        EXPECT_FALSE(fs::exists(file.userPath())) << p.what;
        MidiCcMap last;
        file.read(last);
        EXPECT_EQ(last.binding(kDecay), 99) << p.what;
    }
}

// Copies of the module in other places never see each other's per-user file.
TEST(MidiMapFile, EachPlaceOfTheModuleHasItsOwnPerUserFile) {
    const std::string config = "/home/u/.config";
    // Only paths are computed here; nothing is written under this configuration folder.
    const MidiMapFile a("/opt/a/Quorl.so", config);
    const MidiMapFile b("/opt/b/Quorl.so", config);
    const fs::path userA = a.userPath();
    EXPECT_EQ(userA.parent_path(), fs::path(config) / "Quorl");
    // The per-user name starts with the module's base name and a dash, and differs between module
    // folders, as the comparison with b shows.
    EXPECT_TRUE(userA.filename().string().starts_with("Quorl-")) << userA;
    EXPECT_EQ(userA.extension(), ".dat");
    EXPECT_NE(a.userPath(), b.userPath());
    EXPECT_EQ(MidiMapFile("/opt/a/Quorl.so", config).userPath(), a.userPath());
    // An empty module path gives a fixed name with no dash part.
    EXPECT_EQ(MidiMapFile("", config).userPath(), (fs::path(config) / "Quorl" / "Quorl.dat").string());
}

TEST(MidiMapFile, NoPlaceToWriteFailsQuietly) {
    TempFolder folder;
    // The module's folder does not exist and no configuration folder is given, so write returns
    // false.
    MidiMapFile file(folder.path("missing/Quorl.so"), "");
    EXPECT_FALSE(file.write(MidiCcMap()));
    MidiMapFile nowhere("", "");
    // With both paths empty there is no place at all: write returns false and read leaves the
    // defaults.
    EXPECT_FALSE(nowhere.write(MidiCcMap()));
    MidiCcMap map;
    nowhere.read(map);
    EXPECT_EQ(bindings(map), bindings(MidiCcMap()));
}

// Neither a folder nor a FIFO (which would block the host) is read as the file.
TEST(MidiMapFile, SpecialFilesInPlaceOfTheFileReadAsMissing) {
    TempFolder folder;
    fs::create_directories(folder.path("plugins/Quorl.dat"));
#if !defined(_WIN32)
    // 0600 gives the owner read and write; Windows has no FIFO, so there only the folder case
    // runs.
    ASSERT_EQ(mkfifo(folder.path("Quorl.dat").c_str(), 0600), 0);
#endif
    for (const char* module : {"plugins/Quorl.so", "Quorl.so"}) {
        MidiMapFile file(folder.path(module), "");
        MidiCcMap map;
        file.read(map);
        EXPECT_EQ(bindings(map), bindings(MidiCcMap())) << module;
    }
}

// Instances closing one after the other: the last one decides. Several
// closing at once never leave a mixed or cut file behind, even for a reader
// looking at the same moment.
TEST(MidiMapFile, WritersReplaceTheWholeFile) {
    TempFolder folder;
    MidiMapFile file(folder.path("Quorl.so"), folder.path("config"));
    MidiCcMap first;
    MidiCcMap second;
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        // Every entry differs between the two maps, so a file mixing them matches neither.
        first.setBinding(i, 100 + i);
        second.setBinding(i, 1000000 + i);
    }
    ASSERT_TRUE(file.write(first));
    ASSERT_TRUE(file.write(second));
    MidiCcMap read;
    file.read(read);
    EXPECT_EQ(bindings(read), bindings(second));

    std::atomic<bool> stop{false};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        while (!stop.load()) {
            std::ifstream in(file.path(), std::ios::binary);
            if (!in.is_open()) {
                continue;  // Windows refuses opening while the file is being replaced
            }
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            MidiCcMap seen;
            MidiMapParser::parse(text.data(), text.size(), seen);
            // An empty text counts as partial as well as a mix of the two maps, since either means
            // a reader saw a write in progress.
            if (text.empty() || (bindings(seen) != bindings(first) && bindings(seen) != bindings(second))) {
                partial.fetch_add(1);
            }
        }
    });
    std::thread writerA([&] {
        for (int i = 0; i < 200; ++i) {
            file.write(first);
        }
    });
    std::thread writerB([&] {
        for (int i = 0; i < 200; ++i) {
            file.write(second);
        }
    });
    writerA.join();
    writerB.join();
    // The reader stops only after both writers finish, so it watches the file through all 400
    // writes.
    stop.store(true);
    reader.join();
    EXPECT_EQ(partial.load(), 0);
    // After the contention a plain write still succeeds and reads back in full.
    ASSERT_TRUE(file.write(first));
    MidiCcMap afterAll;
    file.read(afterAll);
    EXPECT_EQ(bindings(afterAll), bindings(first));
}

}  // namespace
