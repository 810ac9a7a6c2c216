/*
 * Runs a redis-server child process for a test: takes a loopback port from the kernel, forks and
 * executes the server with a temporary folder for its files, then sends PING until it answers.
 * `_pid` ties the methods together: above zero it marks a launched child, and at -1 Stop, Pause
 * and Resume do nothing. Launch sets it even when no answer comes, so a failed Launch must be
 * followed by Stop, as in the constructor and Restart.
 */
#include "RedisServer.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "services/cluster/RedisConnection.h"

namespace sa::test {

namespace {

// Binding with port 0 makes the kernel choose a free port, which getsockname reads back. The port
// is released again before redis-server binds it, so another process may get it first; the
// constructor then tries another.
uint16_t FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

// Stop resets `_pid` after a failed launch, which lets the loop go on with a new port, three tries
// in all. Without a folder nothing is launched and Ok() stays false.
RedisServer::RedisServer() {
    char pattern[] = "/tmp/sa-redis-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    _dir = pattern;
    for (int attempt = 0; attempt < 3 && _pid <= 0; ++attempt) {
        _port = FreeTcpPort();
        if (!Launch()) Stop();
    }
}

RedisServer::~RedisServer() {
    Stop();
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
}

bool RedisServer::Launch() {
    const std::string port = std::to_string(_port);
    const std::string log = (_dir / "redis.log").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--dir",
                 _dir.c_str(), "--save", "", "--appendonly", "no", "--daemonize", "no", "--loglevel", "warning",
                 "--logfile", log.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Stored before the wait, because WaitForAnswer polls this pid to notice a child that has
    // exited.
    _pid = pid;
    return pid > 0 && WaitForAnswer();
}

bool RedisServer::WaitForAnswer() const {
    cluster::RedisConnection probe({"127.0.0.1", _port, std::chrono::milliseconds(200)});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) return false;  // it gave up (port taken?)
        if (auto r = probe.Command({"PING"}); r && r->Text() && *r->Text() == "PONG") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void RedisServer::Stop() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
}

void RedisServer::Pause() {
    if (_pid > 0) ::kill(_pid, SIGSTOP);
}

void RedisServer::Resume() {
    if (_pid > 0) ::kill(_pid, SIGCONT);
}

bool RedisServer::Restart() {
    Stop();
    if (Launch()) return true;
    Stop();
    return false;
}

}  // namespace sa::test
