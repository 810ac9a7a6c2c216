#pragma once
// The platform log: information, warning and error lines to stderr and a rotating file in the data
// folder. Lines are the game's own text ("### Op ### ...", "!!! Op ERROR !!! ...", "[MP] ..."); the log
// adds time and level. Safe to call from any thread (the chat worker logs too).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace sa::log {

enum class Level { Info, Warning, Error };

struct Options {
    std::filesystem::path file;      // rotating log file; empty: stderr only
    bool toStderr = true;
    Level stderrLevel = Level::Info;
    std::size_t keepLines = 512;     // recent lines kept in memory for the automation driver
};

// Installs the sinks. Before Init (or without it) lines go to stderr only.
void Init(const Options& options);
// Flushes and drops the file sink.
void Shutdown();

void Write(Level level, std::string_view line);
inline void Info(std::string_view line) { Write(Level::Info, line); }
inline void Warning(std::string_view line) { Write(Level::Warning, line); }
inline void Error(std::string_view line) { Write(Level::Error, line); }

template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) { Write(Level::Info, fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void Warning(fmt::format_string<Args...> f, Args&&... args) { Write(Level::Warning, fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) { Write(Level::Error, fmt::format(f, std::forward<Args>(args)...)); }

// The last n lines written (oldest first), each as "[level] text".
std::vector<std::string> Recent(std::size_t n);

}  // namespace sa::log
