#pragma once
// Reads one figure from a server's /metrics page on 127.0.0.1, as a monitoring scrape would.
#include <string>

#include <httplib.h>

namespace sa::test {

// A counter or gauge by its full name (labels included), or -1 when the page or the line is missing.
inline long ScrapeMetric(const int port, const std::string& name) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(2, 0);
    const auto answer = client.Get("/metrics");
    if (!answer || answer->status != 200) return -1;
    const std::string& body = answer->body;
    const std::size_t at = body.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stol(body.substr(at + name.size() + 2));
}

}  // namespace sa::test
