/*
 * Sends each line to one process-wide spdlog logger and keeps the latest lines in memory as well.
 * The state sits in a single Sink, created on first use with stderr output, so Write works before
 * Init. Init and Shutdown swap the logger under the same mutex that Write and Recent take.
 */
#include "core/Log.h"

#include <deque>
#include <memory>
#include <mutex>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace sa::log {
namespace {

// spdlog rotates before a line would take the file past this size. It keeps kFileCount older files
// beside the current one, so the log takes up to 4 x 4 MiB = 16 MiB.
constexpr std::size_t kFileBytes = 4 * 1024 * 1024;
constexpr std::size_t kFileCount = 3;

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Warning: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        case Level::Info: break;
    }
    return spdlog::level::info;
}

std::string_view Name(Level level) {
    switch (level) {
        case Level::Warning: return "warning";
        case Level::Error: return "error";
        case Level::Info: break;
    }
    return "info";
}

// The process-wide log; everything behind one mutex, since the chat worker writes from its own thread.
struct Sink {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> logger;
    std::deque<std::string> recent;
    std::size_t keep = 512;

    Sink() { logger = MakeLogger({}, true, Level::Info); }

    static std::shared_ptr<spdlog::logger> MakeLogger(const std::filesystem::path& file, bool toStderr,
                                                      Level stderrLevel) {
        std::vector<spdlog::sink_ptr> sinks;
        if (toStderr) {
            auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
            // The level is set on this sink alone, so a quieter stderr does not thin out the file.
            err->set_level(ToSpd(stderrLevel));
            sinks.push_back(err);
        }
        if (!file.empty()) {
            std::error_code ec;
            // The error is ignored because opening the file below fails too if the folder is not
            // there.
            std::filesystem::create_directories(file.parent_path(), ec);
            try {
                sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kFileBytes,
                                                                                        kFileCount));
            } catch (const spdlog::spdlog_ex&) {
                // An unwritable data folder must not stop the game; stderr still gets every line.
            }
        }
        auto logger = std::make_shared<spdlog::logger>("snake-arena", sinks.begin(), sinks.end());
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        logger->set_level(spdlog::level::info);
        // Information lines may wait in the file buffer until a warning or error, or the flush in
        // Init or Shutdown.
        logger->flush_on(spdlog::level::warn);
        return logger;
    }
};

Sink& TheSink() {
    static Sink sink;
    return sink;
}

}  // namespace

void Init(const Options& options) {
    Sink& sink = TheSink();
    // Built before the lock is taken, so other threads can go on logging while the file is opened.
    auto logger = Sink::MakeLogger(options.file, options.toStderr, options.stderrLevel);
    const std::lock_guard lock(sink.mutex);
    sink.logger->flush();
    sink.logger = std::move(logger);
    sink.keep = options.keepLines;
}

void Shutdown() {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    sink.logger->flush();
    sink.logger = Sink::MakeLogger({}, true, Level::Info);
}

void Write(Level level, std::string_view line) {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    // The line is passed as an argument, not as the format, so braces in it are printed as they
    // are.
    sink.logger->log(ToSpd(level), "{}", line);
    sink.recent.push_back(fmt::format("[{}] {}", Name(level), line));
    while (sink.recent.size() > sink.keep) sink.recent.pop_front();
}

std::vector<std::string> Recent(std::size_t n) {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    // Limits n to what is stored, so that the start iterator cannot fall before the first line.
    const std::size_t count = std::min(n, sink.recent.size());
    return {sink.recent.end() - static_cast<std::ptrdiff_t>(count), sink.recent.end()};
}

}  // namespace sa::log
