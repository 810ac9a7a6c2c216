#pragma once
// Game processes on the real snake-arena-server, on loopback: the server with its ports, and headless
// matches that write their reports. Every process is bounded by its own --seconds and stopped with
// the test.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../support/LoopbackServer.h"
#include "../storage/TempFolder.h"

namespace sa::test {

inline const std::string kGameProgram = SA_GAME_PROGRAM;
inline const std::string kServerProgram = SA_SERVER_PROGRAM;

// The snake-arena-server on 127.0.0.1 with ephemeral ports, for one app id.
struct RealServer {
    TempFolder folder;
    LoopbackServer process;
    std::string address;

    explicit RealServer(const std::string& appId)
        : process(LoopbackServerOptions::ForApp(kServerProgram, folder.Path(), appId)),
          address(process.Started() ? process.RoomsAddress() : std::string()) {}
};

// One headless game process playing against the server.
class HeadlessGame {
public:
    TempFolder folder;
    pid_t pid = -1;

    struct Options {
        double seconds = 10.0;
        double hold = 0.0;
        int seed = 1;
        bool autopilot = true;
        std::string name;
    };

    HeadlessGame(const std::string& address, const std::string& appId, const Options& o) {
        {
            std::ofstream settings(folder.Path() / "snake-arena.toml");
            settings << "[rooms]\napp_id = \"" << appId << "\"\n";
        }
        std::vector<std::string> args{kGameProgram, "--data-dir", folder.Path().string(), "--headless", "--seconds",
                                      std::to_string(o.seconds), "--hold", std::to_string(o.hold), "--seed",
                                      std::to_string(o.seed), "--crash-after", "100000", "--server", address,
                                      "--report", (folder.Path() / "report.json").string()};
        if (o.autopilot) args.emplace_back("--autopilot");
        if (!o.name.empty()) args.insert(args.end(), {"--name", o.name});
        pid = fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stderr);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            std::_Exit(127);
        }
    }
    ~HeadlessGame() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits for the end of the match; its report (empty when it failed).
    nlohmann::json Finish() {
        if (pid > 0) waitpid(pid, &_status, 0);
        pid = -1;
        EXPECT_TRUE(WIFEXITED(_status) && WEXITSTATUS(_status) == 0);
        std::ifstream in(folder.Path() / "report.json");
        return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
    }
    // Whether the process has ended (without waiting).
    bool Finished() {
        if (pid > 0 && waitpid(pid, &_status, WNOHANG) == pid) pid = -1;
        return pid <= 0;
    }

private:
    int _status = 0;
};

}  // namespace sa::test
