#pragma once
// A snake-arena-server started for a test on 127.0.0.1: its settings file written into the test's
// folder, ephemeral ports unless asked otherwise, and the ports read from its start-up line, so a
// test dials RoomsAddress() instead of parsing that line itself.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ServerProcess.h"

namespace sa::test {

struct LoopbackServerOptions {
    std::string program;                 // the built snake-arena-server
    std::filesystem::path folder;        // the settings file and the log go here
    std::optional<std::string> settings; // the settings file's text, passed with --config; none when unset
    std::string settingsName = "server.toml";
    std::string logName = "server.log";
    bool bindFlag = true;                // --bind 127.0.0.1 (off where the default address is under test)
    bool metrics = false;                // health and metrics on an ephemeral port
    int roomsPort = 0;
    int chatPort = 0;
    std::vector<std::string> extra;      // further arguments, after the ones above

    // The common case: a server that takes only players of this app id.
    static LoopbackServerOptions ForApp(std::string program, std::filesystem::path folder, const std::string& appId) {
        LoopbackServerOptions o;
        o.program = std::move(program);
        o.folder = std::move(folder);
        o.settings = "rooms.app_id = \"" + appId + "\"\n";
        return o;
    }
};

class LoopbackServer {
public:
    explicit LoopbackServer(const LoopbackServerOptions& o, const std::chrono::milliseconds patience = std::chrono::seconds(10))
        : _process(CommandLine(o), o.folder / o.logName) {
        startLine = _process.Ports(patience);
        if (!startLine || !startLine->is_object()) return;
        roomsPort = startLine->value("rooms_port", 0);
        chatPort = startLine->value("chat_port", 0);
        metricsPort = startLine->value("metrics_port", 0);
        if (const auto shards = startLine->find("shard_ports"); shards != startLine->end() && shards->is_array())
            for (const auto& port : *shards) shardPorts.push_back(port.get<int>());
    }

    // It printed its start-up line with a rooms port.
    bool Started() const { return roomsPort > 0; }
    std::string RoomsAddress() const { return "127.0.0.1:" + std::to_string(roomsPort); }

    std::optional<int> Stop(const int signal, const std::chrono::milliseconds patience) { return _process.Stop(signal, patience); }
    std::string Log() const { return _process.Log(); }
    pid_t Pid() const { return _process.Pid(); }

    std::optional<nlohmann::json> startLine;
    int roomsPort = 0;
    int chatPort = 0;
    int metricsPort = 0;
    std::vector<int> shardPorts;

    // The command line these options give (writes the settings file), for a test that runs the
    // program itself, e.g. to see it refuse to start.
    static std::vector<std::string> CommandLine(const LoopbackServerOptions& o) {
        std::vector<std::string> args{o.program,
                                      "--rooms-port",
                                      std::to_string(o.roomsPort),
                                      "--chat-port",
                                      std::to_string(o.chatPort),
                                      "--metrics-port",
                                      o.metrics ? "0" : "-1"};
        if (o.bindFlag) args.insert(args.end(), {"--bind", "127.0.0.1"});
        if (o.settings) {
            const std::filesystem::path file = o.folder / o.settingsName;
            std::ofstream(file) << *o.settings;
            args.insert(args.end(), {"--config", file.string()});
        }
        args.insert(args.end(), o.extra.begin(), o.extra.end());
        return args;
    }

private:
    ServerProcess _process;
};

}  // namespace sa::test
