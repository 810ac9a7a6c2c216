#pragma once
// The HTTP side of the server program: /metrics and /healthz for a scraper and a load balancer. One
// thread waits on every connection at once, so idle or trickling connections hold a slot (bounded per
// address and in all) for at most the request deadline, and never the thread. Each request is read
// whole, answered, and the connection closed; anything that is not a small GET is answered at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace sa {

struct MetricsHttpOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;                  // 0: an ephemeral port
    std::size_t maxConnections = 256;
    std::size_t maxConnectionsPerAddress = 16;
    std::int64_t requestDeadlineMs = 2000;   // from accept to the last byte of the answer
    std::size_t maxRequestBytes = 8192;
};

struct HttpAnswer {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
};

class MetricsHttpServer {
public:
    // The answer for a GET (or HEAD) of a path; called on the server's thread.
    using Handler = std::function<HttpAnswer(const std::string& path)>;

    MetricsHttpServer() = default;
    ~MetricsHttpServer();  // stops
    MetricsHttpServer(const MetricsHttpServer&) = delete;
    MetricsHttpServer& operator=(const MetricsHttpServer&) = delete;

    // Binds, listens and starts the thread; false (and a log line) when the address cannot be bound.
    bool Start(const MetricsHttpOptions& options, Handler handler);
    void Stop();
    std::uint16_t Port() const { return _port; }

private:
    struct Connection;
    void Loop();

    MetricsHttpOptions _options;
    Handler _handler;
    int _listen = -1;
    int _wake[2] = {-1, -1};  // a byte here ends the loop
    std::uint16_t _port = 0;
    std::thread _thread;
};

}  // namespace sa
