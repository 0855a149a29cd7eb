#include "setup/extraction.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "foundation/block_reader.h"
#include "foundation/exceptions.h"
#include "platform/headless/headless_install_store.h"
#include "setup/file_identity.h"
#include "setup/install_room.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/working_folder.h"

namespace {

class Extraction : public ::testing::Test {
  protected:
    // Writes an archive of entries and extracts it into the install folder as a run of the install
    // room, which undoes it when it does not finish.
    bool Extract(const std::vector<FdEntry>& entries, const EntryHook& afterEntry = {}) {
        return ExtractWith(control, entries, afterEntry);
    }
    bool ExtractWith(InstallControl& with, const std::vector<FdEntry>& entries, const EntryHook& afterEntry,
                     const JournalHook& afterStep = {}) {
        FdWriter writer;
        writer.Group(entries);
        const auto archive = temp.Write("data.fd", writer.Build());
        FileBlockReader reader;
        reader.Open(archive.c_str());
        WorkingFolder inFolder(folder);
        HeadlessDesktop desktop;
        const SystemDrives drives;
        InstallRoom::Opening opening =
            InstallRoom::Open((temp.Absolute() / "room").string(), record, Words(), "", desktop, drives);
        InstallRoom& room = *opening.room;
        Journal& journal = room.Begin(folder.string() + "/", 0, afterStep);
        bool done = false;
        try {
            done = ExtractArchive(folder.string() + "/", reader, with, texts, journal, afterEntry);
        } catch (...) {
            room.RollBack();
            throw;
        }
        if (done) {
            room.Finish();
        } else {
            room.RollBack();
        }
        return done;
    }
    std::vector<std::string> Tree() const { return ::Tree(folder); }

    TempDir temp;
    std::filesystem::path folder = [this] {
        std::filesystem::create_directories(temp.Absolute() / "game");
        return temp.Absolute() / "game";
    }();
    InstallControl control;
    HeadlessInstallStore record;
    ExtractionTexts texts{"cannot make ", "no list", Words()};
};

// What the file at path holds, as the journal records it.
std::string IdentityOf(const std::filesystem::path& path) {
    return ContentIdentity(ReadFile(path));
}

// Written in directory order: Misc\Sub\c.dat, Misc\b.dat, d.txt, a.txt.
const std::vector<FdEntry> kFour = {
    {"d.txt", "4"}, {"Misc\\Sub\\c.dat", "3"}, {"Misc\\b.dat", "2"}, {"a.txt", "1"}};

}  // namespace

TEST_F(Extraction, PercentAndNamePerEntryFoldersAndList) {
    std::vector<int32_t> percents;
    std::vector<std::vector<std::string>> begun;
    EXPECT_TRUE(Extract(kFour, [&](uint32_t) {
        percents.push_back(control.Percent());
        begun.push_back(control.TakeBegunEntries());
    }));
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 25, 50, 75}));
    EXPECT_EQ(begun, (std::vector<std::vector<std::string>>{
                         {"Misc\\Sub\\c.dat"}, {"Misc\\b.dat"}, {"d.txt"}, {"a.txt"}}));
    // Whole once the install is recorded.
    EXPECT_EQ(control.Percent(), 100);
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Misc/", "Misc/Sub/", "Misc/Sub/c.dat", "Misc/b.dat", "a.txt",
                                                "d.txt", "uninst.lst"}));
    EXPECT_EQ(ListedNames(folder / "uninst.lst"), "Misc\\Sub\\c.dat\nMisc\\b.dat\nd.txt\na.txt\n");
    EXPECT_EQ(ReadFile(folder / "Misc/Sub/c.dat"), "3");
}

TEST_F(Extraction, OneEntryIsAtZeroUntilTheInstallIsRecorded) {
    std::vector<int32_t> percents;
    EXPECT_TRUE(Extract({{"only", "x"}}, [&](uint32_t) { percents.push_back(control.Percent()); }));
    EXPECT_EQ(percents, (std::vector<int32_t>{0}));
    EXPECT_EQ(control.Percent(), 100);
}

// Names are written as the archive spells them: a folder of another case is not the archive's, and
// the archive's own is made beside it.
TEST_F(Extraction, ExistingFoldersOfAnotherCaseAreNotTheArchives) {
    std::filesystem::create_directories(folder / "MISC");
    EXPECT_TRUE(Extract({{"Misc\\b.dat", "2"}}));
    EXPECT_EQ(Tree(), (std::vector<std::string>{"MISC/", "Misc/", "Misc/b.dat", "uninst.lst"}));
}

// The folder is left as this run found it: its files deleted, an older list cut back to what it
// held, and only the folders it made removed (the user's empty "Misc" stays, "Misc\Sub" goes).
TEST_F(Extraction, AbortAfterThirdEntryRollsBackThisRun) {
    struct Case {
        const char* what;
        const char* list;  // an older "uninst.lst"; nullptr: none
        bool usersFolder;
        std::vector<std::string> left;
    } cases[] = {
        {"empty folder", nullptr, false, {}},
        {"older list", "old\n", false, {"uninst.lst"}},
        {"the user's empty folder", nullptr, true, {"Misc/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.list != nullptr) temp.Write("game/uninst.lst", c.list);
        if (c.usersFolder) std::filesystem::create_directories(folder / "Misc");
        InstallControl aborted;
        aborted.Begin();
        EXPECT_FALSE(ExtractWith(aborted, kFour, [&](uint32_t index) {
            if (index == 2) {
                aborted.Pause();
                aborted.Abort();
            }
        }));
        EXPECT_EQ(Tree(), c.left);
        if (c.list != nullptr) {
            EXPECT_EQ(ReadFile(folder / "uninst.lst"), c.list);
        }
    }
}

TEST_F(Extraction, PauseHoldsTheWorkerBetweenEntries) {
    control.Begin();
    std::atomic<bool> paused{false};
    std::thread worker([&] {
        EXPECT_TRUE(Extract(kFour, [&](uint32_t index) {
            if (index == 1) {
                control.Pause();
                paused = true;
                paused.notify_all();
            }
        }));
    });
    paused.wait(false);
    // The worker stays after its second entry until resumed.
    EXPECT_EQ(control.Percent(), 25);
    EXPECT_EQ(control.State(), InstallState::Paused);
    EXPECT_TRUE(std::filesystem::exists(folder / "Misc/b.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder / "d.txt"));
    EXPECT_TRUE(control.Resume());
    worker.join();
    EXPECT_EQ(control.Percent(), 100);
    EXPECT_TRUE(std::filesystem::exists(folder / "a.txt"));
}

TEST_F(Extraction, HostileNamesAreRefusedBeforeAnythingIsWritten) {
    const char* names[] = {"..\\..\\x", "../x", "Misc\\..\\..\\x", "/etc/x", "\\x",        "C:\\x", "C:x",
                           "a\\\\b",    "a\\",  "a\\.\\b",         ".",      "line\nbreak"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string error = ErrorMessage([&] { Extract({{"a.txt", "1"}, {name, "evil"}}); });
        EXPECT_NE(error.find(std::string("holds the entry \"") + name + "\""), std::string::npos) << error;
        EXPECT_TRUE(Tree().empty());
        EXPECT_EQ(::Tree(temp.Absolute()), (std::vector<std::string>{"data.fd", "game/"}));
    }
}

TEST_F(Extraction, PlantedLinksAreNeverWrittenThrough) {
    temp.Write("outside/b.dat", "precious");
    struct Case {
        const char* link;
        std::filesystem::path target;
        bool folder;
    } cases[] = {
        {"Misc", temp.Absolute() / "outside", true},
        {"a.txt", temp.Absolute() / "outside/b.dat", false},
        {"uninst.lst", temp.Absolute() / "outside/b.dat", false},
        {"d.txt", temp.Absolute() / "outside/missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.folder) {
            std::filesystem::create_directory_symlink(c.target, folder / c.link);
        } else {
            std::filesystem::create_symlink(c.target, folder / c.link);
        }
        EXPECT_NE(ErrorMessage([&] { Extract(kFour); }), "no error");
        EXPECT_EQ(ReadFile(temp.Absolute() / "outside/b.dat"), "precious");
        EXPECT_EQ(::Tree(temp.Absolute() / "outside"), (std::vector<std::string>{"b.dat"}));
        // Only the planted link is left: what this run wrote was rolled back.
        EXPECT_EQ(Tree(), (std::vector<std::string>{c.link}));
    }
}

// Something that is not a folder where an entry's folder goes is message 12 with its path, as a
// folder that cannot be made; a link there is refused and never followed.
TEST_F(Extraction, WhatIsNoFolderWhereAFolderGoesStopsTheInstall) {
    struct Case {
        const char* what;
        void (*plant)(const std::filesystem::path& misc, const std::filesystem::path& outside);
        const char* error;  // the path follows
    } cases[] = {
        {"file", [](const auto& misc, const auto&) { std::ofstream(misc) << "x"; }, "cannot make "},
        {"pipe", [](const auto& misc, const auto&) { mkfifo(misc.c_str(), 0644); }, "cannot make "},
        {"link",
         [](const auto& misc, const auto& outside) {
             std::filesystem::create_directory_symlink(outside, misc);
         },
         "Refused to write through \""},
    };
    std::filesystem::create_directories(temp.Absolute() / "outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.plant(folder / "Misc", temp.Absolute() / "outside");
        const std::string error = ErrorMessage([&] { Extract({{"Misc\\b.dat", "2"}}); });
        EXPECT_EQ(error.rfind(c.error + (folder / "Misc").string(), 0), 0u) << error;
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Misc"}));
        EXPECT_TRUE(::Tree(temp.Absolute() / "outside").empty());
    }
}

// Each change is in the journal before it is made: a folder before it is made, a file kept aside
// before it is, a file and its temporary before the temporary is made, and the identity of the file
// written before it is put at its name. The list is written as every file is, each line before the
// file it names.
TEST_F(Extraction, EachStepIsJournaledBeforeItIsTaken) {
    temp.Write("game/a.txt", "there");
    std::vector<std::string> seen;
    const JournalHook check = [&](size_t, const JournalEntry& entry) {
        const auto exists = [&](const std::string& name) { return std::filesystem::exists(folder / name); };
        switch (entry.step) {
            case Step::Made:
                EXPECT_FALSE(std::filesystem::exists(entry.values[0])) << entry.values[0];
                seen.push_back("made " +
                               std::filesystem::path(entry.values[0]).lexically_relative(folder).string());
                break;
            case Step::Kept:
                EXPECT_TRUE(exists(entry.values[0]) && !exists(entry.values[1]));
                seen.push_back("kept " + entry.values[0] + " as " + entry.values[1]);
                break;
            case Step::Wrote: {
                EXPECT_FALSE(exists(entry.values[1])) << entry.values[1];
                // Its list line is there already.
                if (entry.values[0] != "uninst.lst") {
                    const std::string list = ReadFile(folder / "uninst.lst.setup-new");
                    EXPECT_EQ(list.back(), '\n');
                }
                seen.push_back("wrote " + entry.values[0] + " as " + entry.values[1]);
                break;
            }
            case Step::Written: {
                // Whole under its temporary, not yet at its name.
                const std::string temporary = entry.values[0] + ".setup-new";
                EXPECT_EQ(IdentityOf(folder / temporary), entry.values[1]) << temporary;
                if (exists(entry.values[0])) {
                    EXPECT_NE(IdentityOf(folder / entry.values[0]), entry.values[1]);
                }
                seen.push_back("written " + entry.values[0]);
                break;
            }
            default:
                break;
        }
    };
    EXPECT_TRUE(ExtractWith(control, kFour, {}, check));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "wrote uninst.lst as uninst.lst.setup-new", "made Misc", "made Misc/Sub",
                        "wrote Misc/Sub/c.dat as Misc/Sub/c.dat.setup-new", "written Misc/Sub/c.dat",
                        "wrote Misc/b.dat as Misc/b.dat.setup-new", "written Misc/b.dat",
                        "wrote d.txt as d.txt.setup-new", "written d.txt", "kept a.txt as a.txt.setup-kept",
                        "wrote a.txt as a.txt.setup-new", "written a.txt", "written uninst.lst"}));
    // Once the run is settled, the file it replaced goes.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Misc/", "Misc/Sub/", "Misc/Sub/c.dat", "Misc/b.dat", "a.txt",
                                                "d.txt", "uninst.lst"}));
}

// A file that cannot be written is named with the system's reason: a full disk (here a file size
// limit), a list in place of which a link stands.
TEST_F(Extraction, FilesThatCannotBeWrittenAreNamedWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 2000;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::cerr << ErrorMessage([&] {
                Extract({{"small", "x"}, {"large", std::string(5000, 'x'), true}});
            });
            std::exit(Tree() == std::vector<std::string>{} ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Error on writing into file \".*/game/large\": File too large");
    std::filesystem::create_symlink(temp.Absolute() / "outside", folder / "uninst.lst");
    EXPECT_EQ(ErrorMessage([&] { Extract(kFour); }), "no list \"" + (folder / "uninst.lst").string() +
                                                         "\": a link or another kind of file stands there");
}
