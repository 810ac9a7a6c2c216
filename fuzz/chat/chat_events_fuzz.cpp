// Peer input to the chat client: every packet a server could send. Nothing may crash, and a decoded
// event must re-encode to bytes that decode to the same thing.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/chat/ChatProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sa::chat;
    const auto events = DecodeEvents(std::span<const std::uint8_t>(data, size));
    if (!events) return 0;
    for (const ChatEvent& event : *events) {
        const std::vector<char> once = EncodeEvent(event);
        const auto again = DecodeEvents(std::span(reinterpret_cast<const std::uint8_t*>(once.data()), once.size()));
        if (!again || again->size() != 1 || EncodeEvent(again->front()) != once) std::abort();
    }
    return 0;
}
