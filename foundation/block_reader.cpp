/*
 * Reads content from a file, an archive entry or a byte string, either as plain bytes or, when it
 * begins with a SEPK header, as an LZW code stream unpacked as it is read. Fill moves bytes from
 * the stream into input_; Read and ReadByte take them from the look-ahead first, which holds
 * peeked and unread bytes in front of input_, then from input_. position_ counts content bytes
 * taken out of input_, so Tell is position_ less the look-ahead's bytes. A subclass's Open must
 * come before any read: it closes, opens its stream, then StartContent detects packing. The text
 * helpers read words and quoted texts and skip blanks and // comments.
 */
#include "foundation/block_reader.h"

#include <algorithm>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/fd_file.h"

BlockReader::BlockReader(uint32_t inputCapacity, uint32_t packedCapacity, uint32_t lookAheadCapacity)
    : input_(inputCapacity), lookAhead_(lookAheadCapacity) {
    (void)packedCapacity;
}

BlockReader::~BlockReader() = default;

const String& BlockReader::Name() const {
    return Stream().Name();
}

void BlockReader::Close() {
    unpacker_.reset();
    packed_ = false;
    Stream().CloseStream();
    ResetBuffers();
}

// Forgets every buffered byte and the position; used on Close, so a reopened reader starts clean.
void BlockReader::ResetBuffers() {
    input_.Clear();
    lookAhead_.Clear();
    position_ = 0;
    produced_ = 0;
    blockLimit_ = UINT32_MAX;
}

// Reads as much of a header as the stream holds; when it is no SEPK header the content is read
// plain from its first byte, so nothing read here is lost.
void BlockReader::OpenPacked() {
    FRStream& stream = Stream();
    packed_ = false;
    unpacker_.reset();
    uint8_t bytes[kSepkHeaderSize];
    size_t got = 0;
    while (got < sizeof bytes) {
        size_t k = stream.RawRead(bytes + got, sizeof bytes - got);
        if (k == 0) break;
        got += k;
    }
    if (ParseSepkHeader(bytes, got, header_, stream.Name())) {
        CheckUnpackedSize(header_, stream.RawSize(), stream.Name());
        packed_ = true;
        unpacker_ = std::make_unique<LzwUnpacker>(stream.Name());
    }
    // A packed stream is rewound to its first code, a plain one to byte 0.
    stream.RawSeek(packed_ ? header_.CodeStreamStart() : 0, 0);
    position_ = 0;
    produced_ = 0;
}

void BlockReader::ResetTable() {
    if (packed_) unpacker_->Reset();
}

// The unpacker's table depends on every code decoded before, so going back means decoding again
// from the first code with a reset table.
void BlockReader::RestartContent() {
    Stream().RawSeek(packed_ ? header_.CodeStreamStart() : 0, 0);
    ResetTable();
    produced_ = 0;
}

uint32_t BlockReader::Size() {
    return packed_ ? header_.unpackedSize : Stream().RawSize();
}

uint32_t BlockReader::ReadPacked(uint8_t* destination, uint32_t n) {
    // The header's size is the content size: a stream that unpacks to more is cut there.
    n = std::min(n, header_.unpackedSize - std::min(produced_, header_.unpackedSize));
    if (n == 0) return 0;
    auto got = static_cast<uint32_t>(unpacker_->Read(Stream(), destination, n));
    produced_ += got;
    return got;
}

// With deliver false it skips n content bytes and returns how many were skipped, which counts
// packed skips in produced_ too; with deliver true it fills input_'s free span (all of it when n
// is 0) and returns the bytes added, 0 at the end.
uint32_t BlockReader::Fill(uint32_t n, bool deliver) {
    if (!deliver) {
        if (packed_) return ReadPacked(nullptr, n);
        // Skipping plain content is a seek, kept within the content.
        uint32_t rawPosition = position_ + input_.Used();
        uint32_t size = Size();
        n = std::min(n, size - std::min(rawPosition, size));
        if (n != 0) Stream().RawSeek(n, 1);
        return n;
    }
    uint32_t span;
    uint8_t* destination = input_.WritableSpan(span);
    if (n == 0 || n > span) n = span;
    uint32_t got = 0;
    if (packed_) {
        got = ReadPacked(destination, n);
    } else {
        FRStream& stream = Stream();
        // Short raw reads are repeated until n bytes arrive or a read brings none.
        while (got < n) {
            size_t k = stream.RawRead(destination + got, n - got);
            if (k == 0) break;
            got += static_cast<uint32_t>(k);
        }
    }
    input_.Commit(got);
    return got;
}

// Returns fewer than n bytes only at the end of the content.
uint32_t BlockReader::Read(void* buffer, uint32_t n) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = lookAhead_.Read(out, n);
    while (done < n) {
        if (input_.Used() == 0 && Fill(0, true) == 0) break;
        uint32_t k = input_.Read(out + done, n - done);
        position_ += k;
        done += k;
    }
    return done;
}

int BlockReader::ReadByte() {
    uint8_t b;
    if (lookAhead_.Read(&b, 1) == 1) return b;
    if (input_.Used() == 0 && Fill(0, true) == 0) return -1;
    input_.Read(&b, 1);
    ++position_;
    return b;
}

// Drops look-ahead bytes first, then buffered ones, and skips the rest in the stream without
// buffering it.
void BlockReader::Skip(uint32_t n) {
    n -= lookAhead_.Skip(n);
    uint32_t k = input_.Skip(n);
    position_ += k;
    n -= k;
    if (n != 0) position_ += Fill(n, false);
}

// The look-ahead's overflow, named by the file and the position it happened at.
void BlockReader::ThrowBufferTooSmall() const {
    ThrowFatalCoded(1, 0, "FR::Buffer is too small at position %u in \"%s\"", Tell(), Name().Text());
}

// offset + n is summed in 64 bits, so a huge offset cannot wrap past the capacity check; at the
// end of the content it answers fewer than n bytes.
uint32_t BlockReader::PeekAt(void* destination, uint32_t n, uint32_t offset) {
    uint64_t need = uint64_t{offset} + n;
    if (need > lookAhead_.Capacity()) ThrowBufferTooSmall();
    uint8_t piece[256];
    while (lookAhead_.Used() < need) {
        if (input_.Used() == 0 && Fill(0, true) == 0) break;
        uint32_t want = std::min<uint32_t>(static_cast<uint32_t>(need) - lookAhead_.Used(), sizeof piece);
        uint32_t k = input_.Read(piece, want);
        position_ += k;
        lookAhead_.Write(piece, k);
    }
    return lookAhead_.Peek(destination, n, offset);
}

void BlockReader::Unread(const void* bytes, uint32_t n) {
    if (n > lookAhead_.Free()) ThrowBufferTooSmall();
    lookAhead_.Unread(bytes, n);
}

uint32_t BlockReader::Tell() const {
    // Bytes in the look-ahead were already counted in position_ but not yet delivered, so they are
    // taken off.
    return position_ - lookAhead_.Used();
}

// Origin 0 is the start, 1 the current position, any other the end; the target is clamped to 0
// through UINT32_MAX, then to Size.
uint32_t BlockReader::Seek(int64_t offset, int origin) {
    int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t{Tell()} : int64_t{Size()};
    return SeekTo(static_cast<uint32_t>(std::clamp<int64_t>(base + offset, 0, UINT32_MAX)));
}

uint32_t BlockReader::SeekTo(uint32_t target) {
    target = std::min(target, Size());
    const uint32_t logical = Tell();
    // Within the bytes already buffered: move the read pointers only.
    if (target >= logical && target - logical <= lookAhead_.Used() + input_.Used()) {
        Skip(target - logical);
        return target;
    }
    // Every byte produced so far has been either consumed or buffered, so for packed content this
    // equals produced_ and is never above a forward target.
    const uint32_t buffered = position_ + input_.Used();
    lookAhead_.Clear();
    input_.Clear();
    // A backward seek on packed content, even by one byte, decodes again from the start.
    if (packed_) {
        // A code stream can only be walked forward: go back to its start when the target lies behind.
        if (target < buffered) RestartContent();
        position_ = produced_;
        position_ += ReadPacked(nullptr, target - produced_);
    } else {
        position_ = Stream().RawSeek(target, 0);
    }
    return position_;
}

bool BlockReader::AtEnd() {
    return lookAhead_.Used() == 0 && input_.Used() == 0 && Fill(0, true) == 0;
}

// Skips LF, CR and spaces but not tabs; the byte that ends the word is consumed. Returns the
// word's length, 0 at the end of the content.
uint32_t BlockReader::ReadWordInto(String& word) {
    int c;
    do {
        c = ReadByte();
    } while (c == '\n' || c == '\r' || c == ' ');
    std::string bytes;
    while (c >= 0 && c != '\n' && c != '\r' && c != ' ') {
        bytes.push_back(static_cast<char>(c));
        c = ReadByte();
    }
    word = String::FromBytes(bytes.data(), bytes.size());
    return static_cast<uint32_t>(bytes.size());
}

BlockReader& BlockReader::operator>>(String& word) {
    ReadWordInto(word);
    return *this;
}

// Without an opening quote the byte goes back and a plain word is read. A quoted text runs to the
// next quote, a 0xFF byte or the end, with no escapes; the closing byte is consumed.
BlockReader& BlockReader::operator>>(QuotedText text) {
    int c = ReadByte();
    if (c != '"') {
        if (c >= 0) {
            uint8_t b = static_cast<uint8_t>(c);
            Unread(&b, 1);
        }
        ReadWordInto(text.text);
        return *this;
    }
    std::string bytes;
    while ((c = ReadByte()) >= 0 && c != '"' && c != 0xFF) bytes.push_back(static_cast<char>(c));
    text.text = String::FromBytes(bytes.data(), bytes.size());
    return *this;
}

// One slash is held until the next byte shows whether it starts a // comment; whitespace drops it.
void BlockReader::SkipSpace() {
    bool heldSlash = false;
    for (;;) {
        int c = ReadByte();
        if (c < 0) {
            if (heldSlash) Unread("/", 1);
            return;
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            heldSlash = false;
            continue;
        }
        if (c == '/') {
            if (!heldSlash) {
                heldSlash = true;
                continue;
            }
            // A comment: the rest of the line, its LF and a CR directly after it.
            heldSlash = false;
            while ((c = ReadByte()) >= 0 && c != '\n') {
            }
            if (c == '\n') {
                c = ReadByte();
                if (c >= 0 && c != '\r') {
                    uint8_t b = static_cast<uint8_t>(c);
                    Unread(&b, 1);
                }
            }
            continue;
        }
        uint8_t b = static_cast<uint8_t>(c);
        Unread(&b, 1);
        // The byte and the held slash are pushed back in reverse order, so the next read sees the
        // slash and then that byte.
        if (heldSlash) Unread("/", 1);
        return;
    }
}

// A failed header or size check closes the reader before rethrowing, so it is never left half
// open.
void BlockReader::StartContent() {
    try {
        OpenPacked();
        ResetTable();
    } catch (...) {
        Close();
        throw;
    }
}

EntryBlockReader::EntryBlockReader(FD::File* archive, uint32_t inputCapacity, uint32_t packedCapacity,
                                   uint32_t lookAheadCapacity)
    : BlockReader(inputCapacity, packedCapacity, lookAheadCapacity), stream_(archive) {}

EntryBlockReader::~EntryBlockReader() {
    Close();
}

// Each Open closes what was open first, so one reader can be opened again and again.
void EntryBlockReader::Open(const String& name) {
    Close();
    stream_.OpenEntry(name);
    StartContent();
}

FileBlockReader::FileBlockReader(uint32_t inputCapacity, uint32_t packedCapacity, uint32_t lookAheadCapacity)
    : BlockReader(inputCapacity, packedCapacity, lookAheadCapacity) {}

FileBlockReader::~FileBlockReader() {
    Close();
}

void FileBlockReader::Open(const String& name) {
    Close();
    stream_.OpenFile(name);
    StartContent();
}

BytesBlockReader::BytesBlockReader(std::string_view bytes, uint32_t inputCapacity, uint32_t packedCapacity,
                                   uint32_t lookAheadCapacity)
    : BlockReader(inputCapacity, packedCapacity, lookAheadCapacity), bytes_(bytes) {}

BytesBlockReader::~BytesBlockReader() {
    Close();
}

void BytesBlockReader::Open(const String& name) {
    Close();
    stream_.OpenBytes(bytes_, name);
    StartContent();
}
