#pragma once
// What a simulated link does to the datagrams that cross it in one direction: a base delay with
// jitter, a chance to lose each one, and a chance to hold one back so later ones overtake it.
#include <optional>
#include <string>
#include <string_view>

namespace sa::netsim {

struct LinkProfile {
    double delayMs = 0;    // one-way delay every datagram gets
    double jitterMs = 0;   // plus a uniform extra in [0, jitterMs]; order is kept unless reordered
    double loss = 0;       // chance in [0, 1] that a datagram is dropped
    double reorder = 0;    // chance in [0, 1] that a datagram is held back by reorderMs and overtaken
    double reorderMs = 20;

    bool operator==(const LinkProfile&) const = default;
};

// Reads "delay=50 jitter=20 loss=0.05 reorder=0.01 reorder_ms=30" over a starting profile;
// nullopt (with the reason in *error) on an unknown key or a value out of range.
std::optional<LinkProfile> ParseLinkProfile(std::string_view words, LinkProfile start, std::string* error);

}  // namespace sa::netsim
