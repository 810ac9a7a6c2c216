// snake-arena-server: the rooms and chat services for real multiplayer, with Prometheus metrics and
// a health check over HTTP. Ends cleanly on SIGTERM or SIGINT.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <pthread.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <httplib.h>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "services/host/ServicesHost.h"

namespace {

struct Flags {
    int roomsPort = 5055;
    int chatPort = 5056;
    int metricsPort = 5057;  // 0: ephemeral, below 0: no HTTP endpoint
    std::string config;
    std::string bind;        // overrides "server.bind_address"
};

// The /metrics and /healthz endpoint on its own thread.
class MetricsEndpoint {
public:
    explicit MetricsEndpoint(const sa::ServicesHost& host) {
        _server.Get("/metrics", [&host](const httplib::Request&, httplib::Response& response) {
            response.set_content(sa::PrometheusText(host.Metrics()), "text/plain; version=0.0.4");
        });
        _server.Get("/healthz", [&host](const httplib::Request&, httplib::Response& response) {
            const bool ok = host.Running();
            response.status = ok ? 200 : 503;
            response.set_content(ok ? "ok\n" : "stopped\n", "text/plain");
        });
    }
    ~MetricsEndpoint() { Stop(); }

    // The bound port, or nullopt when the address cannot be bound.
    std::optional<int> Start(const std::string& address, const int port) {
        const int bound = port == 0 ? _server.bind_to_any_port(address) : (_server.bind_to_port(address, port) ? port : -1);
        if (bound <= 0) return std::nullopt;
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // A stop before the listen loop runs would be lost, so Start returns only once it runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!_server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!_server.is_running()) {
            Stop();
            return std::nullopt;
        }
        return bound;
    }
    void Stop() {
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }

private:
    httplib::Server _server;
    std::thread _thread;
};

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
    if (sa::OpenLocalMode(options)) {
        sa::log::Warning("[Services] open local mode: no rooms.app_id, so rooms and chat accept any app id; listening on {}",
                         options.rooms.bindAddress);
    }

    sa::ServicesHost host;
    if (!host.Start(options)) return 1;

    MetricsEndpoint endpoint(host);
    int metricsPort = -1;
    if (flags.metricsPort >= 0) {
        const std::string metricsAddress = settings.GetString("metrics.bind_address", "127.0.0.1");
        const std::optional<int> bound = endpoint.Start(metricsAddress, flags.metricsPort);
        if (!bound) {
            sa::log::Error("!!! Metrics ERROR !!! Cannot listen on {}:{}", metricsAddress, flags.metricsPort);
            return 1;
        }
        metricsPort = *bound;
        sa::log::Info("[Services] metrics on {}:{}", metricsAddress, metricsPort);
    }
    // One line for scripts and tests that start the server on ephemeral ports.
    fmt::print("{{\"rooms_port\":{},\"chat_port\":{},\"metrics_port\":{}}}\n", host.RoomsPort(), host.ChatPort(),
               metricsPort);
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    sa::log::Info("[Services] {} received, stopping", received == SIGTERM ? "SIGTERM" : "SIGINT");
    endpoint.Stop();
    host.Stop();
    sa::log::Info("[Services] stopped");
    return 0;
}
