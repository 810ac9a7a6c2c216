#pragma once
// The game run under its automation driver in a child process: a fresh temporary data folder, a
// fixed frame step and seed, and one JSON line each way per command.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sa::test {

class GameProcess {
public:
    // Starts the game with --drive; extra arguments go after the standard ones.
    explicit GameProcess(std::vector<std::string> extraArgs = {});
    // The same in a data folder the caller owns (kept afterwards), e.g. to launch a second time.
    GameProcess(std::vector<std::string> extraArgs, std::filesystem::path dataDir);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Sends one command and returns its answer (a JSON object; {"ok":false} when the game has gone).
    nlohmann::json Send(const nlohmann::json& request);
    // Sends and expects "ok": true.
    nlohmann::json Ok(const nlohmann::json& request);

    // Conveniences over the driver vocabulary.
    void Seconds(double s) { Ok({{"cmd", "seconds"}, {"s", s}}); }
    void Frames(int n) { Ok({{"cmd", "frames"}, {"n", n}}); }
    void Click(const std::string& text) { Ok({{"cmd", "click"}, {"text", text}}); }
    void ClickPath(const std::string& path) { Ok({{"cmd", "click"}, {"path", path}}); }
    bool Active(const std::string& path);
    std::string Text(const std::string& path);
    std::vector<std::string> ShownTexts();
    bool Shows(const std::string& text);
    nlohmann::json Pref(const std::string& key);
    nlohmann::json Profile();
    std::vector<std::string> Log(int n);

    const std::filesystem::path& dataDir() const { return _dataDir; }

private:
    void Launch(const std::vector<std::string>& extraArgs);

    std::filesystem::path _dataDir;
    bool _ownsDataDir = true;
    pid_t _pid = -1;
    std::FILE* _in = nullptr;   // the game's stdin
    std::FILE* _out = nullptr;  // the game's stdout
};

}  // namespace sa::test
