/*
 * Tests for the FW file writer and its PackedStream subclass, each run in its own TempDir. A
 * target appears only once Close runs, or once the writer is destroyed without an exception
 * unwinding; an exception leaves the old file. The tests also cover little-endian values, the
 * Create flags that choose append or replace, case-insensitive matching of existing names, the
 * errors each failure reports, cleanup of leftover ".tmpN" files, kept permission bits and the
 * SEPK packed format. FileCount equal to 1 is the recurring check that no temporary file is left
 * beside the target.
 */
#include "foundation/fw.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "foundation/block_reader.h"
#include "foundation/byte_order.h"
#include "foundation/data_block.h"
#include "foundation/exceptions.h"
#include "foundation/packed_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_faults/write_faults.h"

namespace {

// Joins the name under the test folder and converts it to the String type that FW::Create and
// FileBlockReader::Open take.
String PathOf(const TempDir& dir, const std::string& name) {
    return String((dir / name).string().c_str());
}

// Counts only the folder's direct entries, without recursing, so a stray temporary file beside the
// target raises the count above 1.
size_t FileCount(const TempDir& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++n;
    return n;
}

}  // namespace

TEST(FW, ValuesAreWrittenLittleEndian) {
    TempDir dir;
    FW fw;
    fw.Create(PathOf(dir, "v.bin"));
    fw.WriteU32(258);
    fw.WriteU16(258);
    fw.Write("z", 1);
    fw.Close();
    // 258 is 0x0102, so the U32 gives 02 01 00 00 and the U16 gives 02 01, least significant byte
    // first, then 'z'. The length 7 is passed explicitly because the expected bytes contain NULs.
    EXPECT_EQ(dir.Read("v.bin"), std::string("\x02\x01\x00\x00\x02\x01z", 7));
}

TEST(FW, CreateFlagsChooseReplaceOrAppend) {
    TempDir dir;
    dir.Write("a.txt", "old");
    auto write = [&](uint8_t flags, const char* text) {
        FW fw;
        fw.Create(PathOf(dir, "a.txt"), flags);
        fw.Write(text, static_cast<uint32_t>(std::strlen(text)));
        fw.Close();
    };
    // Traced through the results: flags 1 and 3 append ("old" becomes "old+bin", then
    // "old+bin+text"), while 0 and 2 replace. The second bit changes nothing in the bytes checked
    // here.
    write(1, "+bin");
    EXPECT_EQ(dir.Read("a.txt"), "old+bin");
    write(3, "+text");
    EXPECT_EQ(dir.Read("a.txt"), "old+bin+text");
    write(0, "new");
    EXPECT_EQ(dir.Read("a.txt"), "new");
    write(2, "text");
    EXPECT_EQ(dir.Read("a.txt"), "text");
    // After two appends and two replacements there is still only the one file, with no second name
    // and no temporary left.
    EXPECT_EQ(FileCount(dir), 1u);
}

TEST(FW, CreateMatchesExistingNamesWithoutCase) {
    TempDir dir;
    dir.Write("Saves/KEYS.inpd", "old");
    FW fw;
    // "saves" differs in case from the existing "Saves", the file name differs in case, and a
    // backslash separates the parts. The existing file must still be found and replaced rather
    // than a new one created.
    fw.Create(String((dir.Path().string() + "/saves\\Keys.INPD").c_str()));
    fw.Write("new", 3);
    fw.Close();
    EXPECT_EQ(dir.Read("Saves/KEYS.inpd"), "new");
    EXPECT_EQ(FileCount(dir), 1u);
}

TEST(FW, Failures) {
    TempDir dir;
    FW fw;
    try {
        fw.Create(PathOf(dir, "missing/x.bin"));
        FAIL();
    } catch (const FileWriteError& e) {
        // The message carries the full path and the strerror text, and error keeps the errno value
        // itself.
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(std::string(e.message.View()), "FW::Unable to create file \"" +
                                                     (dir / "missing/x.bin").string() +
                                                     "\": No such file or directory");
        EXPECT_EQ(e.error, ENOENT);
    }
    try {
        // After a failed Create the writer is not open, so a write raises WarnExep rather than
        // FileWriteError.
        fw.WriteU16(1);
        FAIL();
    } catch (const WarnExep& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.message, "File not OPENED!");
    }
    // Seek on an unopened writer returns 0 instead of throwing.
    EXPECT_EQ(fw.Seek(0, 1), 0u);
    // A name that climbs out of the game folder is refused before anything is created.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::create_directory(dir.Path() / "game");
    // Relative names resolve against the working directory, so the test moves into "game" for
    // "..\outside.bin" to point above it.
    std::filesystem::current_path(dir.Absolute() / "game");
    EXPECT_THROW(fw.Create(String("..\\outside.bin")), FileWriteError);
    // EXPECT_THROW catches whatever is thrown, so the working directory is restored before any
    // later test runs.
    std::filesystem::current_path(saved);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "outside.bin"));
}

TEST(FW, AnExceptionMidWriteLeavesTheOldFile) {
    TempDir dir;
    dir.Write("Keys.INPD", "old content");
    // Runs the same checks for the plain writer and for PackedStream through a base pointer, so
    // the destructor reached is the one the object really has.
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        try {
            std::unique_ptr<FW> fw = packed ? std::make_unique<PackedStream>() : std::make_unique<FW>();
            fw->Create(PathOf(dir, "Keys.INPD"));
            fw->Write("partial", 7);
            // The throw destroys fw during unwinding. Nothing has called Close, so the old content
            // must survive and the temporary must be removed.
            throw std::runtime_error("interrupted");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(dir.Read("Keys.INPD"), "old content");
        EXPECT_EQ(FileCount(dir), 1u);  // the temporary file is gone
    }
}

TEST(FW, DestroyedWithoutCloseCommitsUnlessAnExceptionUnwinds) {
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        TempDir dir;
        dir.Write("Keys.INPD", "old");
        // The writer goes at the end of the call, or while its exception unwinds.
        auto write = [&](const char* text, bool interrupted) {
            std::unique_ptr<FW> fw = packed ? std::make_unique<PackedStream>() : std::make_unique<FW>();
            fw->Create(PathOf(dir, "Keys.INPD"));
            fw->Write(text, static_cast<uint32_t>(std::strlen(text)));
            if (interrupted) throw std::runtime_error("interrupted");
        };
        // Reads through FileBlockReader so that plain and packed files can both be compared
        // against the same unpacked text.
        auto content = [&] {
            FileBlockReader reader;
            reader.Open(PathOf(dir, "Keys.INPD"));
            std::string bytes(reader.Size(), '\0');
            reader.Read(bytes.data(), reader.Size());
            return bytes;
        };
        // No exception is in flight, so the destructor at the end of the lambda commits
        // "committed".
        write("committed", false);
        EXPECT_EQ(content(), "committed");
        EXPECT_THROW(write("never seen", true), std::runtime_error);
        EXPECT_EQ(content(), "committed");
        EXPECT_EQ(FileCount(dir), 1u);
    }
}

// Leftovers are named after the target plus ".tmp" and a number. Only those of the target being
// written are removed; Other's leftover is kept.
TEST(FW, TemporaryFilesOfKilledWritesAreRemovedByTheNextWrite) {
    TempDir dir;
    dir.Write("Keys.INPD", "old");
    dir.Write("Keys.INPD.tmp0", "left by a killed write");
    dir.Write("Keys.INPD.tmp3", "left by another");
    dir.Write("Other.INPD.tmp0", "another target's");
    FW fw;
    fw.Create(PathOf(dir, "Keys.INPD"));
    fw.Write("new", 3);
    fw.Close();
    EXPECT_EQ(dir.Read("Keys.INPD"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "Keys.INPD.tmp0"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Keys.INPD.tmp3"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Other.INPD.tmp0"));
}

TEST(FW, WritersOfOneTargetAtOnceKeepToTheirOwnFiles) {
    TempDir dir;
    FW first, second;
    first.Create(PathOf(dir, "Keys.INPD"));
    // The second Create must not delete the first writer's live temporary. Each Close then commits
    // its own bytes, and the later Close wins.
    second.Create(PathOf(dir, "Keys.INPD"));  // a live writer's file is no leftover
    first.Write("first", 5);
    second.Write("second", 6);
    first.Close();
    EXPECT_EQ(dir.Read("Keys.INPD"), "first");
    second.Close();
    EXPECT_EQ(dir.Read("Keys.INPD"), "second");
    EXPECT_EQ(FileCount(dir), 1u);
}

// A pipe at an appended file's name (a log, "fps.txt") is refused at once: with no reader an open
// would wait for one, and with one the writes could not be cut back.
TEST(FW, AnAppendNeverWaitsOnAPipe) {
    TempDir dir;
    // mkfifo puts a named pipe where the log would be. Create with flag 3 (append) must fail with
    // an errno instead of blocking for a reader.
    ASSERT_EQ(mkfifo((dir / "vondrel.log").c_str(), 0644), 0);
    FW fw;
    try {
        fw.Create(PathOf(dir, "vondrel.log"), 3);
        FAIL();
    } catch (const FileWriteError& e) {
        EXPECT_NE(e.error, 0);
    }
}

TEST(FW, AReplacedFileKeepsItsPermissionBits) {
    namespace fs = std::filesystem;
    // The sets include group and others bits, so the check shows the replaced file takes the exact
    // mode of the old one.
    const fs::perms modes[] = {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write};
    for (const fs::perms mode : modes) {
        TempDir dir;
        dir.Write("HighScores.HISC", "old");
        fs::permissions(dir / "HighScores.HISC", mode);
        PackedStream fw;
        fw.Create(PathOf(dir, "HighScores.HISC"));
        fw.Write("new", 3);
        fw.Close();
        EXPECT_EQ(fs::status(dir / "HighScores.HISC").permissions(), mode);
    }
}

// A drive that keeps no modes (FAT) refuses to set one: the file is written all the same. A
// refusal for another reason fails the write.
TEST(FW, AModeTheDriveCannotKeepIsNoFailure) {
    // Each pair is an errno injected into the mode-setting step and whether the write should still
    // land. ENOSYS, EPERM and EOPNOTSUPP are tolerated; EIO fails and keeps "old".
    const std::pair<int, bool> cases[] = {{ENOSYS, true}, {EPERM, true}, {EOPNOTSUPP, true}, {EIO, false}};
    for (const auto& [error, written] : cases) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        dir.Write("Sound.SNDS", "old");
        bool failed = false;
        {
            // Held only within this block, so reading the file back afterwards runs without the
            // injected refusal.
            const RefusedSteps noModes({{WriteStep::kMode, error}});
            try {
                FW fw;
                fw.Create(PathOf(dir, "Sound.SNDS"));
                fw.Write("new", 3);
                fw.Close();
            } catch (const FileWriteError&) {
                failed = true;
            }
        }
        EXPECT_EQ(failed, !written);
        EXPECT_EQ(dir.Read("Sound.SNDS"), written ? "new" : "old");
        EXPECT_EQ(FileCount(dir), 1u);
    }
}

TEST(FW, NothingIsVisibleBeforeClose) {
    TempDir dir;
    FW fw;
    fw.Create(PathOf(dir, "new.bin"));
    fw.Write("abc", 3);
    // Before Close the bytes exist only in the temporary, so the target name is absent.
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bin"));
    fw.Close();
    EXPECT_EQ(dir.Read("new.bin"), "abc");
}

// A file size limit makes the disk's writes fail (EFBIG) instead of filling a disk: a plain write
// too large for it, and a small packed file whose bytes first reach the disk when its close seeks
// back to fill in the header.
TEST(FW, AFailedWriteIsReportedAndKeepsTheOldFile) {
    struct Case {
        const char* what;
        bool packed;
        size_t size;
    };
    // With a 10-byte limit, 100000 plain bytes overflow at once. The 20 packed bytes overflow only
    // when Close seeks back to write the header.
    const Case cases[] = {{"plain, larger than the limit", false, 100000}, {"packed, settings", true, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("Screen.SCRS", "old");
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // process.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tight = saved;
        tight.rlim_cur = 10;
        setrlimit(RLIMIT_FSIZE, &tight);
        std::string reported;
        try {
            std::unique_ptr<FW> fw = c.packed ? std::make_unique<PackedStream>() : std::make_unique<FW>();
            fw->Create(PathOf(dir, "Screen.SCRS"));
            const std::string bytes(c.size, 'x');
            fw->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
            fw->Close();
        } catch (const FileWriteError& e) {
            reported = std::string(e.message.View());
        }
        // The limit and the handler are put back before the expectations, so later file writes are
        // no longer cut short.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(reported,
                  "Error on writing into file \"" + (dir / "Screen.SCRS").string() + "\": File too large");
        EXPECT_EQ(dir.Read("Screen.SCRS"), "old");
        EXPECT_EQ(FileCount(dir), 1u);
    }
}

TEST(PackedStream, WritesAReadableSepkFile) {
    TempDir dir;
    DataBlock block(14, true);
    block.SetSignature("KEYS");
    block.SetPayloadSize(600);
    block.AllocPayload();
    // A byte pattern that repeats every 7 positions makes the payload compressible, which the size
    // check below relies on.
    for (uint32_t i = 0; i < 600; ++i) block.Payload()[i] = static_cast<uint8_t>(i % 7);
    {
        PackedStream out;
        out.Create(PathOf(dir, "Keys.INPD"));
        out << block << block;
        out.Close();
    }
    std::string bytes = dir.Read("Keys.INPD");
    ASSERT_GE(bytes.size(), 18u);
    // The header is "SEPK" and two zero bytes. A U32 at offset 8 holds the size of everything
    // after the 18-byte header, and a U32 at offset 14 holds the unpacked size of both chunks.
    EXPECT_EQ(bytes.substr(0, 6), std::string("SEPK\0\0", 6));
    EXPECT_EQ(LoadU32(bytes.data() + 8), bytes.size() - 18);       // code-stream size
    EXPECT_EQ(LoadU32(bytes.data() + 14), 2 * block.ChunkSize());  // unpacked size
    // Being smaller than the two unpacked chunks shows the data was actually compressed, not
    // stored.
    EXPECT_LT(bytes.size(), 2 * block.ChunkSize());

    FileBlockReader reader;
    reader.Open(PathOf(dir, "Keys.INPD"));
    EXPECT_TRUE(reader.IsPacked());
    // Both blocks must read back with tag, size and payload intact, and the reader must then be at
    // its end.
    for (int i = 0; i < 2; ++i) {
        DataBlock in(14, true);
        reader >> in;
        ASSERT_TRUE(in.HasTag("KEYS"));
        ASSERT_EQ(in.PayloadSize(), 600u);
        EXPECT_EQ(std::memcmp(in.Payload(), block.Payload(), 600), 0);
    }
    EXPECT_TRUE(reader.AtEnd());
}

TEST(PackedStream, OtherMethodsWritePlainly) {
    TempDir dir;
    // Constructed with 0, the stream writes unpacked: 0x4241 comes out little-endian as 0x41 'A'
    // then 0x42 'B'.
    PackedStream out(0);
    out.Create(PathOf(dir, "plain.bin"));
    out.WriteU16(0x4241);
    out.Close();
    EXPECT_EQ(dir.Read("plain.bin"), "AB");
}
