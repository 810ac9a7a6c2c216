/*
 * Builds and parses the two wire layouts for objects with several views: prefixed method names and
 * state ticks cut into sections. The parsers return nothing for malformed input, and what they do
 * return refers into the caller's data instead of copying it.
 */
#include "net/view/WireForm.h"

#include <charconv>

namespace sa::netview {

std::string SubViewMethod(int sub, std::string_view method) {
    if (sub == 0) return std::string(method);
    return "@" + std::to_string(sub) + "/" + std::string(method);
}

std::optional<RpcAddress> ParseRpcAddress(std::string_view wireMethod) {
    if (wireMethod.empty() || wireMethod[0] != '@') return RpcAddress{0, wireMethod};
    const auto slash = wireMethod.find('/');
    // One spelling per index (no leading zeros), so an address reads back as it was written.
    if (slash == std::string_view::npos || slash < 2 || wireMethod[1] == '0') return std::nullopt;
    unsigned sub = 0;
    const char* first = wireMethod.data() + 1;
    const char* last = wireMethod.data() + slash;
    const auto [end, ec] = std::from_chars(first, last, sub);
    if (ec != std::errc{} || end != last || sub == 0 || sub > static_cast<unsigned>(kMaxSubViews)) return std::nullopt;
    // The method is a view into wireMethod, so that string must outlive the result. "@3/Fire"
    // gives sub 3 and "Fire".
    return RpcAddress{sub, wireMethod.substr(slash + 1)};
}

bool AppendSection(Values& tick, std::uint8_t view, const Values& values) {
    // The count travels in one byte; checking first leaves the tick untouched on refusal.
    if (values.size() > 255) return false;
    tick.emplace_back(view);
    tick.emplace_back(static_cast<std::uint8_t>(values.size()));
    tick.insert(tick.end(), values.begin(), values.end());
    return true;
}

std::optional<std::vector<StreamSection>> ParseStreamSections(const Values& tick) {
    std::vector<StreamSection> sections;
    std::size_t i = 0;
    while (i < tick.size()) {
        if (i + 1 >= tick.size()) return std::nullopt;
        const auto* view = std::get_if<std::uint8_t>(&tick[i]);
        const auto* count = std::get_if<std::uint8_t>(&tick[i + 1]);
        // The check above guarantees two header values remain, so this unsigned subtraction can't
        // wrap.
        if (!view || !count || *count > tick.size() - i - 2) return std::nullopt;
        sections.push_back({*view, i + 2, *count});
        i += 2 + *count;
    }
    return sections;
}

}  // namespace sa::netview
