/*
 * Serves small HTTP GET and HEAD requests over IPv4 from one thread built around poll. Start opens
 * the listening socket and a wake pipe and only then launches the loop, so the loop reads the
 * options, handler and descriptors without a lock; Stop joins the thread before it closes them.
 * Each pass of the loop expires late connections, polls, reads and writes the ready ones, then
 * accepts newcomers. A connection collects input until the blank line after the headers, gets one
 * answer from the handler or an error page, and is closed once that is sent. The connection list
 * and the per-address counts live inside the loop and must change together.
 */
#include "services/host/MetricsHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <list>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "core/Log.h"

namespace sa {

namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    // The steady clock keeps deadlines right when the wall clock is set forwards or back.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* StatusText(const int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// Content-Length is the size of the full body even when withBody is false, because a HEAD answer
// carries the headers its GET would have.
std::string Encode(const HttpAnswer& answer, const bool withBody) {
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                       answer.status, StatusText(answer.status), answer.contentType, answer.body.size(),
                       withBody ? answer.body : std::string{});
}

HttpAnswer Plain(const int status, std::string body) { return HttpAnswer{status, "text/plain", std::move(body)}; }

bool NonBlocking(const int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    // The flags are read first so that setting O_NONBLOCK keeps the others.
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

struct MetricsHttpServer::Connection {
    int fd = -1;
    // Network byte order as accept4 gave it; used only as the key of the per-address count.
    std::uint32_t ip = 0;
    // On the clock of NowMs, set once at accept and not extended by traffic, so sending a byte now
    // and then buys no time.
    std::int64_t deadlineMs = 0;
    std::string in;
    std::string out;
    // How much of out has gone, so a partial send resumes there.
    std::size_t sent = 0;
    bool answered = false;  // out holds the whole answer
};

MetricsHttpServer::~MetricsHttpServer() { Stop(); }

bool MetricsHttpServer::Start(const MetricsHttpOptions& options, Handler handler) {
    // Assigning over a joinable std::thread ends the program, so a second Start is refused until
    // Stop has joined.
    if (_thread.joinable()) return false;
    _options = options;
    _handler = std::move(handler);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    if (inet_pton(AF_INET, options.address.c_str(), &address.sin_addr) != 1) {
        log::Error("!!! Metrics ERROR !!! {} is not an IPv4 address", options.address);
        return false;
    }
    _listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // The server closes connections itself, which can leave them in TIME_WAIT on its port;
    // SO_REUSEADDR lets a restart bind despite them. If any step of this chain fails, Stop closes
    // whatever was already opened.
    if (_listen < 0 || setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        bind(_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(_listen, 128) != 0 ||
        !NonBlocking(_listen) || pipe2(_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        log::Error("!!! Metrics ERROR !!! cannot listen on {}:{}", options.address, options.port);
        Stop();
        return false;
    }
    socklen_t length = sizeof address;
    // With options.port 0 the system picks the port, so the real one is read back for Port().
    getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { Loop(); });
    return true;
}

void MetricsHttpServer::Stop() {
    if (_thread.joinable()) {
        const char byte = 0;
        // The byte makes the pipe readable, which ends a poll that could otherwise sleep up to a
        // second.
        [[maybe_unused]] const auto written = write(_wake[1], &byte, 1);
        _thread.join();
    }
    // References, not copies, so the -1 lands in the members and a repeated Stop closes nothing
    // twice.
    for (int& fd : {std::ref(_listen), std::ref(_wake[0]), std::ref(_wake[1])}) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    _port = 0;
}

void MetricsHttpServer::Loop() {
    std::list<Connection> connections;
    std::unordered_map<std::uint32_t, std::size_t> perAddress;
    // Takes the connection out of the count and the list together and returns the next iterator.
    // Counts that reach zero are erased, so the map holds only addresses with open connections.
    const auto closeConnection = [&](std::list<Connection>::iterator it) {
        close(it->fd);
        if (--perAddress[it->ip] == 0) perAddress.erase(it->ip);
        return connections.erase(it);
    };
    // Reads what there is; answers once the head is complete, or at once when it cannot be served.
    const auto readFrom = [&](Connection& c) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.in.append(buffer, static_cast<std::size_t>(n));
                // Checked after each chunk, so the buffer can pass the limit by up to one chunk:
                // with 8192 allowed, two full reads give exactly 8192 and a third is still taken.
                if (c.in.size() > _options.maxRequestBytes) break;
                continue;
            }
            // EAGAIN only means that everything received so far has been taken; a closed peer or a
            // real error drops the connection.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
            break;
        }
        const std::size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (c.in.size() > _options.maxRequestBytes) {
                c.out = Encode(Plain(431, "request too large\n"), true);
                c.answered = true;
            }
            return true;
        }
        const std::string line = c.in.substr(0, c.in.find("\r\n"));
        const std::size_t space = line.find(' ');
        // Without a first space the search is skipped, since npos + 1 would wrap to 0.
        const std::size_t second = space == std::string::npos ? space : line.find(' ', space + 1);
        HttpAnswer answer;
        const std::string method = line.substr(0, space);
        bool withBody = true;
        if (second == std::string::npos || line.compare(second + 1, 5, "HTTP/") != 0) {
            answer = Plain(400, "bad request\n");
        } else if (method != "GET" && method != "HEAD") {
            answer = Plain(405, "only GET\n");
        } else {
            // For "GET /metrics?x=1 HTTP/1.1" the spaces are at 3 and 16, so this takes the 12
            // characters "/metrics?x=1" and the next line cuts them to "/metrics".
            std::string path = line.substr(space + 1, second - space - 1);
            path = path.substr(0, path.find('?'));
            // Runs on the one serving thread, so every other connection waits until the handler
            // returns.
            answer = _handler(path);
            withBody = method == "GET";
        }
        c.out = Encode(answer, withBody);
        c.answered = true;
        return true;
    };
    // True keeps the connection for a later POLLOUT; false closes it, whether the answer is
    // complete or the send failed.
    const auto writeTo = [](Connection& c) {
        while (c.sent < c.out.size()) {
            const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) c.sent += static_cast<std::size_t>(n);
            else return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return false;  // all sent: done
    };
    const auto acceptAll = [&](const std::int64_t now) {
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const int fd = accept4(_listen, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            const std::uint32_t ip = from.sin_addr.s_addr;
            if (connections.size() >= _options.maxConnections || perAddress[ip] >= _options.maxConnectionsPerAddress) {
                const std::string busy = Encode(Plain(503, "busy\n"), true);
                // One attempt without waiting: a refused client gets no slot and must not hold up
                // the loop.
                [[maybe_unused]] const auto written = send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                close(fd);
                // The lookup with [] may have just created a zero entry for this address; it is
                // removed so refusals do not grow the map.
                if (perAddress[ip] == 0) perAddress.erase(ip);
                continue;
            }
            ++perAddress[ip];
            connections.push_back(Connection{fd, ip, now + _options.requestDeadlineMs, {}, {}, 0, false});
        }
    };

    std::vector<pollfd> fds;
    for (;;) {
        const std::int64_t now = NowMs();
        for (auto it = connections.begin(); it != connections.end();) {
            // Expiring before the poll set is built leaves only connections with time remaining,
            // so the wait below comes out positive.
            it = now >= it->deadlineMs ? closeConnection(it) : std::next(it);
        }
        fds.clear();
        fds.push_back({_wake[0], POLLIN, 0});
        fds.push_back({_listen, POLLIN, 0});
        std::int64_t wait = 1000;
        for (const Connection& c : connections) {
            fds.push_back({c.fd, static_cast<short>(c.answered ? POLLOUT : POLLIN), 0});
            // Sleep no longer than the nearest deadline: with 250 ms left on one connection, poll
            // waits 250 rather than 1000.
            wait = std::min(wait, c.deadlineMs - now);
        }
        if (poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(0, wait))) < 0 && errno != EINTR) break;
        if (fds[0].revents != 0) break;
        // Read again because poll may have slept; a newcomer's deadline counts from here.
        const std::int64_t after = NowMs();
        // Connections first (fds[2..] line up with the list), then newcomers.
        std::size_t index = 2;
        // index moves on for closed connections too, and accepting waits until after this walk, so
        // each list entry still meets its own pollfd.
        for (auto it = connections.begin(); it != connections.end(); ++index) {
            const short events = fds[index].revents;
            bool keep = true;
            if (events & (POLLERR | POLLNVAL)) keep = false;
            else if (!it->answered && (events & (POLLIN | POLLHUP))) keep = readFrom(*it);
            // Also reached right after readFrom has produced an answer, so a short one usually
            // leaves in the same pass without another poll.
            if (keep && it->answered && (events & (POLLOUT | POLLIN | POLLHUP))) keep = writeTo(*it);
            it = keep ? std::next(it) : closeConnection(it);
        }
        if (fds[1].revents & POLLIN) acceptAll(after);
    }
    while (!connections.empty()) closeConnection(connections.begin());
}

}  // namespace sa
