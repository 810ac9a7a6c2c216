// snake-arena-server: the rooms and chat services for real multiplayer, with Prometheus metrics and
// a health check over HTTP. Ends cleanly on SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <pthread.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "services/host/MetricsHttpServer.h"
#include "services/host/ServicesHost.h"

namespace {

struct Flags {
    int roomsPort = 5055;
    int chatPort = 5056;
    int metricsPort = 5057;  // 0: ephemeral, below 0: no HTTP endpoint
    std::string config;
    std::string bind;        // overrides "server.bind_address"
    int workers = 0;         // overrides "server.workers"; 0: the settings, else one per core
    std::vector<int> cpus;   // shard i pinned to cpus[i]
};

// The answers of the metrics endpoint: Prometheus text and a health check.
sa::HttpAnswer Answer(const sa::ServicesHost& host, const std::string& path) {
    if (path == "/metrics") return {200, "text/plain; version=0.0.4", sa::PrometheusText(host.Metrics())};
    if (path == "/healthz") {
        const bool ok = host.Running();
        return {ok ? 200 : 503, "text/plain", ok ? "ok\n" : "stopped\n"};
    }
    return {404, "text/plain", "not found\n"};
}

bool ValidPort(const int port) { return port >= 0 && port <= 65535; }

}  // namespace

int main(int argc, char** argv) {
    // Every thread started from here on inherits the blocked signals, so only sigwait below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Flags flags;
    CLI::App app{"Snake Arena game services: the rooms and chat servers"};
    app.add_option("--rooms-port", flags.roomsPort, "rooms service UDP port (0: ephemeral)")->capture_default_str();
    app.add_option("--chat-port", flags.chatPort, "chat service UDP port (0: ephemeral)")->capture_default_str();
    app.add_option("--metrics-port", flags.metricsPort, "HTTP port of /metrics and /healthz (0: ephemeral, -1: off)")
        ->capture_default_str();
    app.add_option("--config", flags.config, "deployment settings file (TOML)");
    app.add_option("--bind", flags.bind, "address the services listen on (default: server.bind_address, else 0.0.0.0, or 127.0.0.1 without rooms.app_id)");
    app.add_option("--workers", flags.workers, "room shards, each with its own thread and rooms port (default: server.workers, else one per core up to 16)")
        ->check(CLI::Range(0, 64));
    app.add_option("--pin-cores", flags.cpus, "pin shard i to the i-th core of this list (A,B,...)")->delimiter(',')->check(CLI::Range(0, 1023));
    CLI11_PARSE(app, argc, argv);
    if (!ValidPort(flags.roomsPort) || !ValidPort(flags.chatPort) || flags.metricsPort > 65535) {
        fmt::print(stderr, "ports must be 0..65535\n");
        return 2;
    }

    sa::DeploymentSettings settings;
    if (!flags.config.empty()) {
        if (!std::filesystem::exists(flags.config)) {
            fmt::print(stderr, "snake-arena-server: no settings file at {}\n", flags.config);
            return 2;
        }
        std::string error;
        if (!sa::DeploymentSettings::LoadChecked(flags.config, sa::SettingsReader::Server, settings, &error)) {
            fmt::print(stderr, "snake-arena-server: {}\n", error);
            return 2;
        }
    }
    sa::ServicesHostOptions options = sa::ServicesHostOptionsFrom(settings);
    if (!flags.bind.empty()) options.rooms.bindAddress = options.chat.bindAddress = flags.bind;
    options.rooms.port = static_cast<std::uint16_t>(flags.roomsPort);
    options.chat.port = static_cast<std::uint16_t>(flags.chatPort);
    if (flags.workers > 0) options.workers = flags.workers;
    options.cpus = flags.cpus;
    if (sa::OpenLocalMode(options)) {
        sa::log::Warning("[Services] open local mode: no rooms.app_id, so rooms and chat accept any app id; listening on {}",
                         options.rooms.bindAddress);
    }

    sa::ServicesHost host;
    if (!host.Start(options)) return 1;

    sa::MetricsHttpServer endpoint;
    int metricsPort = -1;
    if (flags.metricsPort >= 0) {
        sa::MetricsHttpOptions http;
        http.address = settings.GetString("metrics.bind_address", "127.0.0.1");
        http.port = static_cast<std::uint16_t>(flags.metricsPort);
        if (!endpoint.Start(http, [&host](const std::string& path) { return Answer(host, path); })) {
            sa::log::Error("!!! Metrics ERROR !!! Cannot listen on {}:{}", http.address, flags.metricsPort);
            return 1;
        }
        metricsPort = endpoint.Port();
        sa::log::Info("[Services] metrics on {}:{}", http.address, metricsPort);
    }
    // One line for scripts and tests that start the server on ephemeral ports.
    // A node of a cluster adds its id (generated or configured; ids are plain names, never quoted text).
    const std::string node = host.Cluster() ? fmt::format(",\"node_id\":\"{}\"", host.Cluster()->NodeId()) : std::string();
    fmt::print("{{\"rooms_port\":{},\"chat_port\":{},\"metrics_port\":{},\"shard_ports\":[{}]{}}}\n", host.RoomsPort(),
               host.ChatPort(), metricsPort, fmt::join(host.ShardPorts(), ","), node);
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    sa::log::Info("[Services] {} received, stopping", received == SIGTERM ? "SIGTERM" : "SIGINT");
    endpoint.Stop();
    host.Stop();
    sa::log::Info("[Services] stopped");
    return 0;
}
