// Feeds arbitrary RPC method names and state ticks to the replication layer's wire form: nothing may
// read out of bounds, and whatever parses must rebuild to the same input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/view/WireForm.h"

namespace {

using sa::netview::Value;
using sa::netview::Values;

// Turns bytes into values: each value a type tag then its payload.
Values ToValues(const std::uint8_t* data, std::size_t size) {
    Values out;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t tag = data[i++] % 5;
        const std::uint8_t b = i < size ? data[i++] : 0;
        switch (tag) {
            case 0: out.emplace_back(b % 2 == 1); break;
            case 1: out.emplace_back(std::uint8_t{b}); break;
            case 2: out.emplace_back(static_cast<std::int32_t>(b) - 128); break;
            case 3: out.emplace_back(static_cast<float>(b)); break;
            default: out.emplace_back(std::string(b % 8, 'x')); break;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto a = sa::netview::ParseRpcAddress(text)) {
        if (a->sub != 0 && sa::netview::SubViewMethod(static_cast<int>(a->sub), a->method) != text) std::abort();
    }
    const Values tick = ToValues(data, size);
    if (const auto sections = sa::netview::ParseStreamSections(tick)) {
        Values rebuilt;
        for (const auto& s : *sections) {
            if (s.first + s.count > tick.size()) std::abort();
            const Values part(tick.begin() + static_cast<std::ptrdiff_t>(s.first),
                              tick.begin() + static_cast<std::ptrdiff_t>(s.first + s.count));
            if (!sa::netview::AppendSection(rebuilt, s.view, part)) std::abort();
        }
        if (rebuilt != tick) std::abort();
    }
    return 0;
}
