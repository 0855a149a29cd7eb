#include "setup/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

const char* const kArchive = "data.fd";

bool HoldsArchive(const std::string& folder) {
    struct stat st;
    return stat((folder + kArchive).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool EnterDataFolder(const std::string& program) {
    if (HoldsArchive("")) return true;
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string folder = program.substr(0, slash + 1);
    return HoldsArchive(folder) && chdir(folder.c_str()) == 0;
}

std::string RunningProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}
