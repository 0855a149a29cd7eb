// The installer's worker: extracts the archive on its own thread, then writes the language chosen
// into the folder's "Language.LCFG" and records the install. Every change is in the run's journal
// first; a run that does not record its install is undone through it before the worker ends, so
// the watching thread only ever sees an install recorded or the folder as it was (or what could not
// be put back, named). It sees the progress and the outcome through the job.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "setup/extraction.h"
#include "setup/install_control.h"

class BlockReader;
class InstallRoom;

// Called on the worker after each entry is written and listed, with its index and the control the
// watching thread moves (tests hold the worker at a known point with it).
using WorkerHook = std::function<void(uint32_t index, const InstallControl& control)>;

class InstallJob {
  public:
    // The room's run is begun (its journal open) before the job starts.
    explicit InstallJob(InstallRoom& room) : room_(room) {}
    // A worker still running is asked to abort and joined.
    ~InstallJob();
    InstallJob(const InstallJob&) = delete;
    InstallJob& operator=(const InstallJob&) = delete;

    // folder ends with '/' and is the working folder until the job is joined; archive stays open
    // as long. Starts the worker; the state goes Running at once.
    void Start(const std::string& folder, BlockReader& archive, const ExtractionTexts& texts,
               int32_t language);
    void Join();

    InstallControl& Control() { return control_; }
    // Valid once the state is Finished: every entry written and listed, the install recorded.
    bool Completed() const { return completed_; }
    // What the user is to be told once the state is Finished (UTF-8): the error that ended the
    // worker and what its undoing could not put back; or, after a completed install, what could
    // not be tidied up.
    const std::vector<std::string>& Errors() const { return errors_; }
    // Valid once the state is Finished without an install: everything the run changed was undone,
    // and nothing was left there that it did not find its own.
    bool Undone() const { return undone_; }

    WorkerHook afterEntry;

  private:
    void Work(std::string folder, BlockReader* archive, ExtractionTexts texts, int32_t language);

    InstallRoom& room_;
    InstallControl control_;
    std::thread worker_;
    bool completed_ = false;
    bool undone_ = false;
    std::vector<std::string> errors_;
};
