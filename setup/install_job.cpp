#include "setup/install_job.h"

#include <exception>

#include "foundation/exceptions.h"
#include "setup/install_room.h"
#include "setup/language_file.h"

InstallJob::~InstallJob() {
    control_.Abort();
    Join();
}

void InstallJob::Start(const std::string& folder, BlockReader& archive, const ExtractionTexts& texts,
                       int32_t language) {
    control_.Begin();
    worker_ = std::thread(&InstallJob::Work, this, folder, &archive, texts, language);
}

void InstallJob::Join() {
    if (worker_.joinable()) worker_.join();
}

void InstallJob::Work(std::string folder, BlockReader* archive, ExtractionTexts texts, int32_t language) {
    // Nothing may leave the thread: an escaping exception would end the process.
    try {
        EntryHook hook;
        if (afterEntry) hook = [this](uint32_t index) { afterEntry(index, control_); };
        ExtractArchive(folder, *archive, control_, texts, *room_.Running(), hook,
                       [&](const PlaceStep& place) {
                           place(kLanguageFileName, LanguageFileBytes(language));
                           room_.Commit({folder, "Vondrel", folder + "uninstall"});
                       });
    } catch (const DExep& e) {
        errors_.emplace_back(e.message.View());
    } catch (const std::exception& e) {
        errors_.push_back(std::string("Not Dorn exception: ") + e.what());
    } catch (...) {
        errors_.push_back("Not Dorn exception");
    }
    // Once the install is recorded it stands, whatever came after.
    completed_ = room_.Committed();
    const std::vector<std::string> failures = completed_ ? room_.Finish() : room_.RollBack();
    std::vector<std::string> notes = room_.TakeNotes();
    // Undone whole: nothing failed, and nothing was left that the run did not find its own.
    undone_ = !completed_ && failures.empty() && notes.empty();
    if (!failures.empty())
        errors_.push_back(
            room_.Unsettled(completed_ ? Text::TidyFailed : Text::UndoFailed, folder, failures));
    for (std::string& note : notes) errors_.push_back(std::move(note));
    control_.Finish();
}
