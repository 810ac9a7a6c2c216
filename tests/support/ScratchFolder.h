#pragma once
// One scratch folder per test program and process under the system temp folder, for the settings,
// logs and reports of the programs a test starts (kept after a failure, for reading).
#include <filesystem>
#include <string>

#include <unistd.h>

namespace sa::test {

// The folder "sa-<program>-<pid>" under the temp folder, created on first use.
inline std::filesystem::path ScratchFolder(const std::string& program) {
    const auto folder = std::filesystem::temp_directory_path() / ("sa-" + program + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace sa::test
