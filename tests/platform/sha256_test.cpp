// SHA-256 against the published test vectors, fed whole and in pieces that cross the 64-byte block,
// and the content identities built on it.
#include "platform/sha256.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/file_identity.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Hex(const Sha256& sha) {
    const Sha256::Digest digest = sha.Final();
    return HexDigits(digest.data(), digest.size());
}

}  // namespace

TEST(Sha256, PublishedVectorsWholeAndInPieces) {
    const std::pair<std::string, const char*> vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [bytes, digest] : vectors) {
        for (const size_t piece :
             {size_t{1}, size_t{55}, size_t{63}, size_t{64}, size_t{65}, bytes.size() + 1}) {
            SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in pieces of " + std::to_string(piece));
            Sha256 sha;
            for (size_t at = 0; at < bytes.size(); at += piece)
                sha.Update(std::string_view(bytes).substr(at, piece));
            EXPECT_EQ(Hex(sha), digest);
            // A digest taken midway leaves the sum going on.
            EXPECT_EQ(Hex(sha), digest);
        }
    }
}

// What a file holds is its size and digest, the same whether given as it is written or read back;
// only that form is taken for one.
TEST(ContentIdentity, OfBytesAsWrittenAndAsRead) {
    EXPECT_EQ(ContentIdentity("abc"), "3:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    TempDir dir;
    const std::string content(100000, 'x');
    dir.Write("file", content);
    const int fd = open((dir.Absolute() / "file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadContentIdentity(fd), ContentIdentity(content));
    close(fd);
    const std::string good = ContentIdentity("abc");
    EXPECT_TRUE(IsContentIdentity(good));
    EXPECT_TRUE(IdentitySizeIs(good, 3));
    EXPECT_FALSE(IdentitySizeIs(good, 33));
    for (const std::string& bad :
         {good.substr(1), good.substr(0, good.size() - 1), good + "0", "-3" + good.substr(1),
          "3:" + std::string(64, 'A'), std::string("2049:12:5:1700000000.000000001")})
        EXPECT_FALSE(IsContentIdentity(bad)) << bad;
}

// Random digits come as many as asked, past one digest's worth too, and differ from call to call.
TEST(RandomHexDigits, AsManyAsAskedAndNeverTheSame) {
    for (const size_t count : {size_t{1}, size_t{8}, size_t{16}, size_t{33}}) {
        const std::string one = RandomHexDigits(count), other = RandomHexDigits(count);
        EXPECT_TRUE(IsHexDigits(one, 2 * count)) << one;
        if (count >= 8) {
            EXPECT_NE(one, other);
        }
    }
}
