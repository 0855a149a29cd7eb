// Write stream over a disk file. A new file is written to a temporary file in the same folder
// ("<target>.tmp<n>") and renamed over the target when it is closed, so a file is replaced whole or
// not at all; it keeps the permission bits of the file it replaces, with its owner's reading and
// writing added. Where a symbolic link stands at the name, the link stays and its target is
// written, in the target's folder (LinkTarget). Only a regular file, or nothing, is replaced: a
// folder, a pipe, a socket or a device at the name or at the end of a link is refused
// (FileWriteError with notAFile), warned of once in the log (WarnNotWritten) and left as it is. The
// next write of the same target removes the temporary files of writes that were killed. Append mode
// writes in place ("fps.txt", the logs), and what a failed append wrote is cut off again. Every
// system call of a write is checked; the stream keeps its own buffer, so no byte is dropped unseen.
// A failure of a write, seek or Close abandons the file and throws FileWriteError kCannotWriteFile:
// the target is then byte for byte as it was. Only when the folder's sync fails is the target
// already replaced (with all that was written, but perhaps not for good after a power cut).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>

#include "foundation/engine_string.h"
#include "foundation/exceptions.h"

// The one error of the writer: the file as the game names it, and the system's reason. Code 1;
// the message is what failed, the name in double quotes and strerror's text ("Error on writing
// into file \"Saves\\00000001.gsf\": No space left on device"). A WarnExep: the player can make room
// and write again.
class FileWriteError : public WarnExep {
  public:
    FileWriteError(const char* what, const String& file, int error);
    // The refusal of what is not a file: "<what> \"<file>\": <notAFile>, left as it is".
    FileWriteError(const char* what, const String& file, const std::string& notAFile);

    String file;
    int error;
    // A refusal of what stands at the name, which the writer warned of in the log already.
    bool notAFile = false;
};

// Logs a write's failure that a caller passes over, but a refusal the writer warned of already.
void LogWriteFailure(const FileWriteError& error) noexcept;

constexpr const char* kCannotCreateFile = "FW::Unable to create file";
constexpr const char* kCannotWriteFile = "Error on writing into file";

class FW {
  public:
    FW() = default;
    FW(const FW&) = delete;
    FW& operator=(const FW&) = delete;
    // Without Close, the file is finished as Close does (a failure is swallowed and leaves the
    // target as it was), unless an exception is unwinding: then it is dropped.
    virtual ~FW();

    // flags bit 0: append instead of replace; bit 1: text (the same bytes on this system). A
    // stream still open is closed first. FileWriteError kCannotCreateFile when the file cannot be
    // opened, or name would leave the game folder (EACCES).
    void Create(const String& name, uint8_t flags = 0);
    // The stream's write: packs in a PackedStream, else the raw write.
    virtual void Write(const void* buffer, uint32_t n);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    // Writes n bytes as they are. WarnExep code 1 "File not OPENED!" without a file.
    uint32_t RawWrite(const void* buffer, uint32_t n);
    // Moves the write position as lseek does (origin 0, 1, 2) and gives it; 0 without a file.
    uint32_t Seek(int64_t offset, int origin);
    // Finishes the file: written out, synced, renamed over the target, and the folder synced. An
    // append is only written out.
    virtual void Close();
    bool IsOpen() const { return fd_ >= 0; }

  protected:
    // Called by Create after the file is open; a PackedStream writes its header here.
    virtual void BeginStream() {}
    // Drops the open file without finishing it: a temporary file is removed, an append cut back.
    void Abandon();
    // For destructors: Close, or Abandon while an exception unwinds. A derived stream that
    // finishes its own content in Close calls this from its own destructor.
    void CloseOnDestroy() noexcept;

  private:
    // Hands the buffered bytes to the file.
    void Flush();
    // Abandons the file and throws FileWriteError kCannotWriteFile for the system's error.
    [[noreturn]] void Fail(int error);
    // Back to no file, touching none.
    void Forget();

    int fd_ = -1;
    String name_;            // as the game names it, for errors
    std::string target_;     // the path on disk
    std::string temporary_;  // the file being written, renamed to target_ on Close; empty in append mode
    bool append_ = false;
    off_t appendedFrom_ = 0;    // the size of the file appended to, before
    int uncaughtAtCreate_ = 0;  // exceptions in flight when the file was created
    std::array<uint8_t, 1024> buffer_{};
    uint32_t buffered_ = 0;
};
