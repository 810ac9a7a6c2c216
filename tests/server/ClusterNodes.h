#pragma once
// A cluster for a test: a redis-server of the test's own and snake-arena-server nodes on it, each a
// real process on loopback ports, with their /metrics read over HTTP.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "tests/cluster/RedisServer.h"
#include "tests/server/MetricsScrape.h"
#include "tests/support/ServerProcess.h"

namespace sa::test {

inline constexpr const char* kClusterAppId = "cluster-test";

struct ClusterNodeProcess {
    std::string id;
    std::unique_ptr<ServerProcess> process;
    int roomsPort = 0;
    int metricsPort = 0;
    bool alive = true;

    // SIGKILL: no clean stop, nothing withdrawn.
    void Kill() {
        process->Stop(SIGKILL, std::chrono::seconds(5));
        alive = false;
    }

    std::string RoomsAddress() const { return fmt::format("127.0.0.1:{}", roomsPort); }

    // A figure from /metrics (labels included in the name), or -1.
    long Metric(const std::string& name) const { return ScrapeMetric(metricsPort, name); }
};

class ClusterNodes {
public:
    explicit ClusterNodes(const std::string& name)
        : _folder(std::filesystem::temp_directory_path() / fmt::format("sa-{}-{}", name, getpid())) {
        std::filesystem::create_directories(_folder);
    }
    ~ClusterNodes() {
        _nodes.clear();  // the nodes go before their Redis
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    RedisServer& Redis() { return _redis; }

    // Starts a node; nullptr when it did not print its ports in time.
    ClusterNodeProcess* Start(const std::string& id, const int workers = 1) {
        const auto file = _folder / (id + ".toml");
        std::ofstream(file) << "rooms.app_id = \"" << kClusterAppId << "\"\n"
                            << "cluster.redis = \"127.0.0.1:" << _redis.Port() << "\"\n"
                            << "cluster.node_id = \"" << id << "\"\n";
        auto node = std::make_unique<ClusterNodeProcess>();
        node->id = id;
        node->process = std::make_unique<ServerProcess>(
            std::vector<std::string>{SA_SERVER_BINARY, "--rooms-port", "0", "--chat-port", "0", "--metrics-port", "0", "--bind",
                                     "127.0.0.1", "--workers", std::to_string(workers), "--config", file.string()},
            _folder / (id + ".log"));
        const auto ports = node->process->Ports();
        if (!ports || !ports->is_object()) return nullptr;
        node->roomsPort = (*ports)["rooms_port"].get<int>();
        node->metricsPort = (*ports)["metrics_port"].get<int>();
        _nodes.push_back(std::move(node));
        return _nodes.back().get();
    }

    // Waits until every node sees `count` live nodes.
    bool WaitForLiveNodes(const long count, const std::chrono::milliseconds patience = std::chrono::seconds(10)) const {
        return WaitUntil([&] {
            for (const auto& n : _nodes)
                if (n->alive && n->Metric("snake_arena_cluster_live_nodes") != count) return false;
            return true;
        }, patience);
    }

    // Every node's log, for a failed test's output.
    std::string Logs() const {
        std::string text;
        for (const auto& n : _nodes) text += "---- node " + n->id + "\n" + n->process->Log();
        return text;
    }

    static bool WaitUntil(const std::function<bool()>& done, const std::chrono::milliseconds patience) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

private:
    std::filesystem::path _folder;
    RedisServer _redis;
    std::vector<std::unique_ptr<ClusterNodeProcess>> _nodes;
};

}  // namespace sa::test
