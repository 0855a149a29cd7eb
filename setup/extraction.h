// Copies every entry of the installer's archive into the install folder, recording each written
// file in "uninst.lst", and every change to the folder in the run's journal before it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "setup/install_control.h"
#include "setup/setup_words.h"

class BlockReader;
class Journal;

// The texts of the worker's errors, UTF-8, fetched before it starts (the message source is not
// shared between threads).
struct ExtractionTexts {
    std::string folderError;  // message 12: a folder cannot be made; its path follows directly
    std::string listError;    // message 14: "uninst.lst" cannot be written
    Words words;
};

// Called on the worker after each entry is written and listed, with its index.
using EntryHook = std::function<void(uint32_t index)>;
// Writes one more file into the install folder as the entries are written, but unlisted (the
// language file): a file there is kept aside, and the journal records both.
using PlaceStep = std::function<void(const std::string& name, std::string_view bytes)>;
// Called on the worker once every entry is written and listed and the folder's files are on the
// disk: what makes the files an install (it records the install). Its engine error fails the run.
using CommitStep = std::function<void(const PlaceStep& place)>;

// Extracts the archive open in archive (its directory at the reader's position) into the working
// folder, which the caller has made the install folder: folder is its path, ending with '/', for
// the journal and for messages. Every entry name is checked before anything is written: an entry
// that would land outside the folder (absolute, drive part, "..", empty components) fails the
// install naming the archive and the entry. Links in the folder are never written through. Every
// file, "uninst.lst" too (the journal's run, the names it held that the archive does not give,
// then a line before each file, each name once), is written whole under a temporary name beside it
// and then put at its name, a file that is there kept aside as the undo's copy (kept_files.h).
// Before each change the journal records it: a folder made, a file kept aside, a file about to be
// written with its temporary, and what the file holds (its size and digest, taken as it is
// written) once it is whole, before it is put at its name. The control is told of each entry as its
// extraction begins; the percent after entry i is i * 100 / count, and 100 once the commit step has
// recorded the install. Returns false after an abort request, and throws the error of a failure (a
// file that cannot be written is named, with the system's reason); either way the folder is left
// as it is, for the journal's owner to undo.
bool ExtractArchive(const std::string& folder, BlockReader& archive, InstallControl& control,
                    const ExtractionTexts& texts, Journal& journal, const EntryHook& afterEntry = {},
                    const CommitStep& commit = {});
