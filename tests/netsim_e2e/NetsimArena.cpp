/*
 * Runs a game server and headless games as child processes, with a relay in this process between
 * each game and the server. The constructor starts the server, StartClient() sets up a relay and
 * spawns a game behind it, and Finish() waits for that game and turns its exit and report file
 * into one JSON object. The server's rooms port ties them together: relays take it as their
 * upstream when they start, so a restart has to come back on the same port. Check Ready() before
 * adding clients.
 */
#include "NetsimArena.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

namespace sa::test {

namespace {

constexpr const char* kAppId = "netsim-arena-test";

// A child past its run time by this much is stuck, not slow: it is killed so the test ends.
constexpr std::chrono::seconds kOverrun{25};

// `args[0]` is the path of the program. Returns -1 when the fork fails, which Finish() treats as a
// client that never ran.
pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails. _Exit skips the exit handlers and buffers inherited from
        // the test process, and 127 makes the run count as failed.
        std::_Exit(127);
    }
    return pid;
}

}  // namespace

NetsimArena::NetsimArena() { StartServer(0); }

NetsimArena::~NetsimArena() {
    for (Client& c : _clients) {
        // Finished clients and bare links hold -1 here, and kill(-1) would signal every process
        // this user may signal.
        if (c.pid > 0) {
            ::kill(c.pid, SIGKILL);
            int status = 0;
            ::waitpid(c.pid, &status, 0);
        }
        c.relay->Stop();
    }
}

bool NetsimArena::StartServer(const int roomsPort) {
    LoopbackServerOptions options = LoopbackServerOptions::ForApp(SA_SERVER_PROGRAM, _work.Path(), kAppId);
    // Numbered per start (server-0.log, server-1.log), so a restart keeps the earlier log.
    options.logName = "server-" + std::to_string(_serverStarts++) + ".log";
    options.roomsPort = roomsPort;
    // The new server is built before the old object is released, so on a restart the old process
    // must already have been stopped to free its port.
    _server = std::make_unique<LoopbackServer>(options);
    if (!_server->Started()) return false;
    _roomsPort = _server->roomsPort;
    return true;
}

std::string NetsimArena::Problem() const { return Ready() ? std::string() : "the server did not start: " + ServerLog(); }

const char* NetsimArena::AppId() { return kAppId; }

// Leaves `pid` at -1, so Finish() and the destructor have no process to wait for or kill.
int NetsimArena::AddLink(const netsim::LinkProfile& link) {
    Client c;
    c.folder = std::make_unique<TempFolder>();
    c.relay = std::make_unique<netsim::UdpRelay>();
    netsim::RelayOptions relay;
    relay.upstreamPort = static_cast<uint16_t>(_roomsPort);
    relay.seed = static_cast<uint32_t>(2000 + _clients.size());
    if (!c.relay->Start(relay)) throw std::runtime_error("relay: " + c.relay->Error());
    c.relay->SetProfile(netsim::Direction::Both, link);
    // The relay lives on the heap, so references from Link() stay valid when the vector grows.
    _clients.push_back(std::move(c));
    return static_cast<int>(_clients.size()) - 1;
}

std::string NetsimArena::LinkAddress(const int client) { return "127.0.0.1:" + std::to_string(Link(client).ListenPort()); }

int NetsimArena::StartClient(const ArenaClientOptions& options) {
    Client c;
    c.folder = std::make_unique<TempFolder>();
    c.relay = std::make_unique<netsim::UdpRelay>();
    netsim::RelayOptions relay;
    relay.upstreamPort = static_cast<uint16_t>(_roomsPort);
    relay.seed = static_cast<uint32_t>(1000 + options.seed);
    if (!c.relay->Start(relay)) throw std::runtime_error("relay: " + c.relay->Error());
    c.relay->SetProfile(netsim::Direction::Both, options.link);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts.
    std::ofstream(c.folder->Path() / "snake-arena.toml") << "[rooms]\napp_id = \"" << kAppId << "\"\n";
    const std::filesystem::path data = c.folder->Path();
    std::vector<std::string> args = {SA_GAME_PROGRAM, "--data-dir", data.string(), "--headless", "--seconds",
                                     std::to_string(options.seconds), "--seed", std::to_string(options.seed),
                                     "--autopilot", "--server", "127.0.0.1:" + std::to_string(c.relay->ListenPort()),
                                     "--report", (data / "report.json").string()};
    if (options.hold > 0) {
        args.push_back("--hold");
        args.push_back(std::to_string(options.hold));
    }
    if (options.crashAfter) {
        args.push_back("--crash-after");
        args.push_back(std::to_string(*options.crashAfter));
    }
    // Total run time for the deadline in Finish(): 13.5 s of play and 10 s of hold give 23.5 s,
    // plus 25 s of overrun.
    c.seconds = options.seconds + options.hold;
    c.started = std::chrono::steady_clock::now();
    c.pid = Spawn(args);
    _clients.push_back(std::move(c));
    return static_cast<int>(_clients.size()) - 1;
}

nlohmann::json NetsimArena::Finish(const int client) {
    Client& c = _clients.at(static_cast<std::size_t>(client));
    if (c.pid <= 0) return nlohmann::json::object();
    // Counted from the client's start, not from this call, so finishing several clients in turn
    // doesn't add up their waits.
    const auto deadline = c.started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(c.seconds)) + kOverrun;
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        ended = ::waitpid(c.pid, &status, WNOHANG) == c.pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(c.pid, SIGKILL);
        ::waitpid(c.pid, &status, 0);
    }
    // The process is reaped and its number may be reused, so it must not be signalled again. A
    // second Finish() returns an empty object.
    c.pid = -1;
    std::ifstream in(c.folder->Path() / "report.json");
    nlohmann::json report = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
    // A broken report becomes an empty object, so `exit_ok` can still be set on it.
    if (report.is_discarded()) report = nlohmann::json::object();
    // False for a game that was killed here, died from a signal or returned non-zero.
    report["exit_ok"] = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

bool NetsimArena::RestartServer(const std::chrono::milliseconds down) {
    const int port = _roomsPort;
    _server->Stop(SIGKILL, std::chrono::seconds(5));
    std::this_thread::sleep_for(down);
    return StartServer(port);
}

}  // namespace sa::test
