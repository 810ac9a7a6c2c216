/*
 * Runs the game as a child process with a pipe to its stdin and another from its stdout. Both
 * constructors choose a data folder and then call Launch, which forks, execs and leaves the parent
 * holding `_in` and `_out`. Every query goes through Ok, which wraps Send: one line is written,
 * then the call blocks until one line comes back, so commands and answers stay in step. The
 * destructor asks the game to quit, waits for it, and then clears the folder if this object owns
 * it.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace sa::test {

namespace {
// Tells apart the folders of several games started by one test process; the pid in the name
// separates test processes running side by side.
std::atomic<int> gRunCount{0};
}

GameProcess::GameProcess(std::vector<std::string> extraArgs) {
    _dataDir = std::filesystem::temp_directory_path() /
               ("sa_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(gRunCount++));
    // A pid can come round again, so a folder left under the same name is emptied before the game
    // sees it.
    std::filesystem::remove_all(_dataDir);
    std::filesystem::create_directories(_dataDir);
    Launch(extraArgs);
}

GameProcess::GameProcess(std::vector<std::string> extraArgs, std::filesystem::path dataDir)
    : _dataDir(std::move(dataDir)), _ownsDataDir(false) {
    std::filesystem::create_directories(_dataDir);
    Launch(extraArgs);
}

void GameProcess::Launch(const std::vector<std::string>& extraArgs) {
    // In each pair, index 0 is the read end and index 1 the write end.
    int toGame[2], fromGame[2];
    if (::pipe(toGame) != 0 || ::pipe(fromGame) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {SA_GAME_BINARY, "--drive",   "--data-dir", _dataDir.string(),
                                     "--fixed-dt",   "0.0166666667", "--seed",  "7"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(toGame[0], STDIN_FILENO);
        ::dup2(fromGame[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        // When /dev/null cannot be opened, the game keeps the test's own stderr.
        if (devNull >= 0) ::dup2(devNull, STDERR_FILENO);
        ::close(toGame[1]);
        ::close(fromGame[0]);
        // The pointers lead into the strings of `args`, which must stay unchanged until execv; the
        // list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toGame[0]);
    ::close(fromGame[1]);
    _in = ::fdopen(toGame[1], "w");
    _out = ::fdopen(fromGame[0], "r");
}

GameProcess::~GameProcess() {
    // The folder goes last: waitpid returns once the game has exited, so it is no longer writing
    // there.
    if (_in) {
        std::fputs("{\"cmd\":\"quit\"}\n", _in);
        std::fclose(_in);
    }
    if (_out) std::fclose(_out);
    if (_pid > 0) {
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    // The overload taking an error code reports a failed removal without throwing out of the
    // destructor.
    std::error_code ignored;
    if (_ownsDataDir) std::filesystem::remove_all(_dataDir, ignored);
}

nlohmann::json GameProcess::Send(const nlohmann::json& request) {
    const std::string line = request.dump() + "\n";
    // The flush matters: a line left in the stdio buffer would never reach the game, and the read
    // below would wait forever.
    if (std::fputs(line.c_str(), _in) < 0 || std::fflush(_in) != 0) return {{"ok", false}, {"error", "the game has gone"}};
    std::string answer;
    // If the output ends early, the partial or empty answer fails to parse and becomes an error
    // reply instead of an exception.
    for (int c; (c = std::fgetc(_out)) != EOF && c != '\n';) answer.push_back(static_cast<char>(c));
    auto reply = nlohmann::json::parse(answer, nullptr, false);
    if (reply.is_discarded()) return {{"ok", false}, {"error", "no answer: " + answer}};
    return reply;
}

nlohmann::json GameProcess::Ok(const nlohmann::json& request) {
    auto reply = Send(request);
    // A reply with no "ok" counts as a failure; the exception carries both request and reply.
    if (reply.value("ok", false) != true) throw std::runtime_error(request.dump() + " -> " + reply.dump());
    return reply;
}

bool GameProcess::Active(const std::string& path) {
    const auto reply = Ok({{"cmd", "find"}, {"path", path}});
    return reply.value("active", false);
}

std::string GameProcess::Text(const std::string& path) { return Ok({{"cmd", "text"}, {"path", path}})["text"]; }

std::vector<std::string> GameProcess::ShownTexts() {
    std::vector<std::string> out;
    const auto reply = Ok(nlohmann::json{{"cmd", "texts"}});
    for (const auto& item : reply["items"]) out.push_back(item["text"]);
    return out;
}

bool GameProcess::Shows(const std::string& text) {
    const auto texts = ShownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

nlohmann::json GameProcess::Pref(const std::string& key) { return Ok({{"cmd", "pref.get"}, {"key", key}}); }

nlohmann::json GameProcess::Profile() { return Ok(nlohmann::json{{"cmd", "profile"}}); }

std::vector<std::string> GameProcess::Log(const int n) {
    std::vector<std::string> out;
    const auto reply = Ok({{"cmd", "log"}, {"n", n}});
    for (const auto& line : reply["lines"]) out.push_back(line);
    return out;
}

}  // namespace sa::test
