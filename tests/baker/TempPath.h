#pragma once
// Per-process scratch paths, so test runs of several build trees on one machine never collide.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sa::baker::test {

inline std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}

}  // namespace sa::baker::test
