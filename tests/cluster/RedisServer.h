#pragma once
// A redis-server of the test's own: started on a free loopback port in a temporary folder, stopped
// (and its folder removed) with this object. Tests never touch a Redis they did not start.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>

namespace sa::test {

class RedisServer {
public:
    RedisServer();  // starts it; Ok() says whether it answers
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    bool Ok() const { return _pid > 0; }
    uint16_t Port() const { return _port; }
    void Stop();
    // SIGSTOP / SIGCONT: the server keeps its port and connections but stops answering, as a hung
    // or cut-off Redis does.
    void Pause();
    void Resume();
    // Stops it and starts a fresh one on the same port (nothing is kept: no persistence).
    bool Restart();

private:
    bool Launch();
    bool WaitForAnswer() const;

    std::filesystem::path _dir;
    uint16_t _port = 0;
    pid_t _pid = -1;
};

}  // namespace sa::test
