// Where the setup tools keep the record of an install: the game folder and the uninstall entry's
// display name and command. The installer writes it, the uninstaller reads and removes it.
#pragma once

#include <optional>
#include <string>

struct InstallRecord {
    std::string path;  // the install folder, ending with '/'
    std::string displayName;
    std::string uninstallCommand;
    // The id of the run of setup that wrote it, which its "uninst.lst" names too: what tells the
    // install recorded from another in the same folder. Empty in a record of an earlier release.
    std::string run = {};
};

class InstallStore {
  public:
    virtual ~InstallStore() = default;
    // Nothing when no install is recorded. A damaged record gives what could be read (a missing
    // key stays empty), so callers check the path.
    virtual std::optional<InstallRecord> Read() = 0;
    // False, with errno saying why, when the record could not be written; an older record then
    // stays as it was.
    virtual bool Write(const InstallRecord& record) = 0;
    // False when a record is there and could not be removed.
    virtual bool Remove() = 0;
    // Where the record is kept, for messages.
    virtual std::string Location() const = 0;
    // Removes what writers of the record that were killed left beside it.
    virtual void RemoveLeftovers() {}
    // Why a record that is there cannot be read (errno's value, kNotARegularFile for a pipe or a
    // device): Read then gives nothing though an install may be recorded. 0 when it can be read or
    // none is there.
    virtual int ReadError() { return 0; }
    // What tells the record there now from another: what its file holds, by whose digest a run that
    // wrote it knows it later. Nothing when none is there, or it cannot be read.
    virtual std::optional<std::string> Bytes() { return std::nullopt; }
};

// The record as a small text file, "<config home>/Dorn/Vondrel/install.ini":
//     [Vondrel]
//     path=...
//     DisplayName=...
//     UninstallString=...
//     RunId=...            (not in a record of an earlier release)
class IniInstallStore final : public InstallStore {
  public:
    explicit IniInstallStore(std::string configHome);

    std::optional<InstallRecord> Read() override;
    bool Write(const InstallRecord& record) override;
    // The record's file, then its folders when that leaves them empty.
    bool Remove() override;
    std::string Location() const override { return file_; }
    void RemoveLeftovers() override;
    int ReadError() override;
    std::optional<std::string> Bytes() override;

    const std::string& FilePath() const { return file_; }
    // "<config home>/Dorn/Vondrel", where the record's file lies.
    const std::string& Folder() const { return folder_; }

  private:
    std::string folder_;  // "<config home>/Dorn/Vondrel"
    std::string file_;
};
