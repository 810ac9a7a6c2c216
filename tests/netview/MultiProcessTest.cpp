// Two game clients, each a whole engine in its own process, meet on a real rooms service: each sees
// the other's object with its owner and data, hears its RPC with the sender and reads its stream in
// order; the one that leaves destroys its object everywhere and hands the master role on.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/rooms/RoomsServer.h"

extern char** environ;

namespace sa::testing {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A peer program with its stdout on a pipe; lines are read as JSON.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        _out = fds[0];
    }
    ~Child() {
        if (_pid > 0 && !_exited) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) close(_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return _pid > 0; }
    const std::vector<Json>& lines() const { return _lines; }

    // Reads until a line with this event arrives or the time is up.
    bool WaitFor(const std::string& event, int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!Has(event) && Clock::now() < end && ReadSome(10)) {
        }
        return Has(event);
    }
    // Reads everything until the program ends; its exit code, or -1 when it had to be killed.
    int Finish(int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end && ReadSome(10)) {
        }
        int status = 0;
        while (Clock::now() < end) {
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ReadSome(10);
        }
        return -1;
    }
    bool Has(const std::string& event) const { return Find(event) != nullptr; }
    const Json* Find(const std::string& event) const {
        for (const auto& l : _lines) {
            if (l.value("event", "") == event) return &l;
        }
        return nullptr;
    }

private:
    // False once the pipe is closed.
    bool ReadSome(int waitMs) {
        pollfd p{_out, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return true;
        char buf[4096];
        const ssize_t n = read(_out, buf, sizeof buf);
        if (n <= 0) return false;
        _buffer.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = _buffer.find('\n')) != std::string::npos;) {
            const std::string line = _buffer.substr(0, nl);
            _buffer.erase(0, nl + 1);
            const Json j = Json::parse(line, nullptr, false);
            if (!j.is_discarded()) _lines.push_back(j);
        }
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    bool _exited = false;
    std::string _buffer;
    std::vector<Json> _lines;
};

std::string PeerProgram() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "netview_peer").string();
}

TEST(MultiProcessTest, TwoEnginesMeetAndTheLeaverHandsOverTheRoom) {
    rooms::RoomsServer server;
    rooms::RoomsServerOptions options;
    options.appId = "netview-mp";
    ASSERT_TRUE(server.Start(options));
    const std::string address = fmt::format("127.0.0.1:{}", server.Port());
    auto args = [&](const std::string& user) {
        return std::vector<std::string>{PeerProgram(), "--server", address, "--app-id", "netview-mp",
                                        "--user", user, "--timeout-ms", "15000"};
    };

    auto firstArgs = args("first");
    firstArgs.push_back("--leave-first");
    Child first(firstArgs);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.WaitFor("joined", 5000));
    EXPECT_TRUE(first.Find("joined")->at("master").get<bool>());
    Child second(args("second"));  // joins later: the first's object is replayed to it
    ASSERT_TRUE(second.started());

    EXPECT_EQ(first.Finish(20000), 0);
    EXPECT_EQ(second.Finish(20000), 0);

    // Each sees the other's object with its owner and instantiation data.
    for (auto [c, other] : {std::pair{&first, "second"}, std::pair{&second, "first"}}) {
        const Json* spawn = c->Find("spawn");
        ASSERT_NE(spawn, nullptr) << other;
        EXPECT_EQ(spawn->at("owner"), other);
        EXPECT_EQ(spawn->at("data"), other);
        const Json* call = c->Find("call");
        ASSERT_NE(call, nullptr) << other;
        EXPECT_EQ(call->at("text"), std::string("Hello from ") + other);
        EXPECT_EQ(call->at("view"), spawn->at("view"));
        const Json* stream = c->Find("stream");
        ASSERT_NE(stream, nullptr) << other;
        const auto values = stream->at("values").get<std::vector<int>>();
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << other;
    }
    // The leaver's object went everywhere, and the other became master.
    ASSERT_TRUE(second.Has("gone"));
    EXPECT_EQ(second.Find("gone")->at("view"), second.Find("spawn")->at("view"));
    ASSERT_TRUE(second.Has("master"));
    EXPECT_EQ(second.Find("master")->at("user"), "second");
    server.Stop();
}

}  // namespace
}  // namespace sa::testing
