/*
 * Computes file identities: the content identity, which is the byte count and the SHA-256 hex
 * digest joined by ':', and the older number identity, built from a stat's device, inode, size and
 * modification time. ContentIdentity, ReadContentIdentity and RecordIdentity all feed their bytes
 * through ContentDigest, which holds a GLib checksum and a running byte count. IsContentIdentity
 * and IsNumberIdentity check only a text's form, using IsDecimalNumber for each number.
 */
#include "setup/file_identity.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/install_store.h"
#include "platform/random_digits.h"

namespace {

// The digest's length in bytes: 64 hex digits.
constexpr size_t kDigestBytes = 32;

}  // namespace

ContentDigest::ContentDigest() : sha_(g_checksum_new(G_CHECKSUM_SHA256)) {}

ContentDigest::~ContentDigest() {
    g_checksum_free(sha_);
}

void ContentDigest::Update(std::string_view bytes) {
    g_checksum_update(sha_, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
    // size_ counts exactly the bytes digested, so the identity's size prefix always matches the
    // digest beside it.
    size_ += bytes.size();
}

std::string ContentDigest::Identity() const {
    // A checksum whose value was taken takes no more bytes: the value is taken of a copy.
    GChecksum* sum = g_checksum_copy(sha_);
    std::string identity = std::to_string(size_) + ":" + g_checksum_get_string(sum);
    g_checksum_free(sum);
    return identity;
}

std::string ContentIdentity(std::string_view bytes) {
    ContentDigest digest;
    digest.Update(bytes);
    return digest.Identity();
}

std::optional<std::string> ReadContentIdentity(int fd) {
    ContentDigest digest;
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n == 0) return digest.Identity();
        // An interrupted read is retried; any other failure returns nothing, with errno as the
        // read left it.
        if (n < 0 && errno != EINTR) return std::nullopt;
        if (n > 0) digest.Update({block, static_cast<size_t>(n)});
    }
}

std::string RecordIdentity(InstallStore& store) {
    const std::optional<std::string> bytes = store.Bytes();
    // A missing record and an unreadable one both give the empty string, which IsContentIdentity
    // never accepts.
    return bytes ? ContentIdentity(*bytes) : std::string();
}

bool IsContentIdentity(std::string_view text) {
    const size_t colon = text.find(':');
    // At most 19 digits before the colon, then exactly 64 hex digits.
    if (colon == std::string_view::npos || !IsDecimalNumber(text.substr(0, colon), 19)) return false;
    return IsHexDigits(text.substr(colon + 1), 2 * kDigestBytes);
}

bool IdentitySizeIs(std::string_view identity, off_t size) {
    const std::string prefix = std::to_string(static_cast<long long>(size)) + ":";
    // Size 5 gives the prefix "5:", which matches "5:ab…" but not "50:…".
    return identity.substr(0, prefix.size()) == prefix;
}

std::string NumberIdentity(const struct stat& st) {
    std::string nanoseconds = std::to_string(st.st_mtim.tv_nsec);
    // The nanoseconds are zero-padded to nine digits, so 5000 becomes "000005000" and reads as the
    // fraction after the point.
    nanoseconds.insert(0, 9 - std::min<size_t>(9, nanoseconds.size()), '0');
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + ":" +
           std::to_string(static_cast<long long>(st.st_size)) + ":" +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." + nanoseconds;
}

bool IsNumberIdentity(std::string_view text) {
    // Three numbers, ':' after each; then the seconds (before 1970 below zero), '.', nine digits.
    for (int field = 0; field < 3; ++field) {
        const size_t end = text.find(':');
        if (end == std::string_view::npos || !IsDecimalNumber(text.substr(0, end), 20)) return false;
        text.remove_prefix(end + 1);
    }
    // Only the seconds may carry one leading minus.
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    const size_t point = text.find('.');
    return point != std::string_view::npos && IsDecimalNumber(text.substr(0, point), 20) &&
           text.size() - point - 1 == 9 && IsDecimalNumber(text.substr(point + 1), 9);
}

bool IsDecimalNumber(std::string_view text, size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
