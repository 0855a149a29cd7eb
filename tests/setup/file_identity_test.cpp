// Content identities: SHA-256 against the published test vectors and lengths on both sides of where
// its padding takes a second block (55, 56 and 64 bytes modulo 64), fed whole and in pieces that
// cross the 64-byte block. The strings are those the last release wrote into its journals and
// records, which must still match.
#include "setup/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

TEST(ContentIdentity, PublishedVectorsAndPaddingLengthsWholeAndInPieces) {
    const std::pair<std::string, const char*> vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [bytes, digest] : vectors) {
        const std::string identity = std::to_string(bytes.size()) + ":" + digest;
        EXPECT_EQ(ContentIdentity(bytes), identity);
        for (const size_t piece : {size_t{1}, size_t{55}, size_t{63}, size_t{64}, size_t{65}}) {
            SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in pieces of " + std::to_string(piece));
            ContentDigest sum;
            for (size_t at = 0; at < bytes.size(); at += piece)
                sum.Update(std::string_view(bytes).substr(at, piece));
            EXPECT_EQ(sum.Identity(), identity);
            // An identity taken midway leaves the sum going on.
            sum.Update("abc");
            EXPECT_EQ(sum.Identity(), ContentIdentity(bytes + "abc"));
        }
    }
}

// What a file holds is its size and digest, the same whether given as it is written or read back;
// only that form is taken for one.
TEST(ContentIdentity, OfBytesAsWrittenAndAsRead) {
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
