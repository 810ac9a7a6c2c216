/*
 * Reads key=number words over a starting profile and returns the changed copy. The first bad word
 * ends the parse with nullopt, and the caller's profile is untouched because start is passed by
 * value.
 */
#include "LinkProfile.h"

#include <charconv>
#include <sstream>

namespace sa::netsim {

namespace {

bool ParseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up: "50ms" stops at the m and fails.
    return ec == std::errc{} && ptr == end;
}

}  // namespace

std::optional<LinkProfile> ParseLinkProfile(std::string_view words, LinkProfile start, std::string* error) {
    std::istringstream in{std::string(words)};
    std::string word;
    while (in >> word) {
        const auto eq = word.find('=');
        double value = 0;
        if (eq == std::string::npos || !ParseNumber(std::string_view(word).substr(eq + 1), value)) {
            if (error) *error = "expected key=number, got '" + word + "'";
            return std::nullopt;
        }
        const std::string key = word.substr(0, eq);
        // Chances end at 1, the other values at 60000 ms: loss=5 is refused while delay=5 passes.
        const bool chance = key == "loss" || key == "reorder";
        if (value < 0 || (chance && value > 1) || (!chance && value > 60000)) {
            if (error) *error = "value out of range for " + key;
            return std::nullopt;
        }
        if (key == "delay") start.delayMs = value;
        else if (key == "jitter") start.jitterMs = value;
        else if (key == "loss") start.loss = value;
        else if (key == "reorder") start.reorder = value;
        else if (key == "reorder_ms") start.reorderMs = value;
        else {
            if (error) *error = "unknown key " + key;
            return std::nullopt;
        }
    }
    // Without words the starting profile comes back unchanged.
    return start;
}

}  // namespace sa::netsim
