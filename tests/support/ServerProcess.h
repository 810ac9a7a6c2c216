#pragma once
// Runs the built snake-arena-server as a child process for a test: reads the ports line it prints,
// keeps its log in a file, and ends it with a signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace sa::test {

class ServerProcess {
public:
    // Starts the program with these arguments; stderr goes to logFile.
    ServerProcess(const std::vector<std::string>& args, const std::filesystem::path& logFile) : _logFile(logFile) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        _stdout = out[0];
    }

    // One owner ends the child: never copied.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    ~ServerProcess() {
        if (_pid > 0 && !_exited) {
            kill(_pid, SIGKILL);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
        if (_stdout >= 0) close(_stdout);
    }

    // The first line on stdout (the ports), or nullopt if none came in time.
    std::optional<nlohmann::json> Ports(const std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{_stdout, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            char c = 0;
            if (read(_stdout, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return nlohmann::json::parse(line, nullptr, false);
            line.push_back(c);
        }
        return std::nullopt;
    }

    // Sends the signal and waits up to `patience` for the exit; the exit code, or nullopt on a timeout.
    std::optional<int> Stop(const int signal, const std::chrono::milliseconds patience) {
        kill(_pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    std::string Log() const {
        std::ifstream in(_logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool Started() const { return _pid > 0; }
    pid_t Pid() const { return _pid; }

private:
    std::filesystem::path _logFile;
    pid_t _pid = -1;
    int _stdout = -1;
    bool _exited = false;
};

}  // namespace sa::test
