#pragma once
// The two streams every chat message is serialized through: one Serialize function per message
// drives either a writer or a reader, so encoder and decoder cannot drift apart and each bound lives
// in one place. A packet is a MessagePack sequence: the message code, then the fields in order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sa::chat {

// What a string field may hold.
enum class TextKind {
    Name,  // user ids, channel names: non-empty, no control characters
    Text,  // chat text, app settings: any valid UTF-8 but NUL, may be empty
};

// Appends fields to a packet. Every call succeeds; bounds are the reader's business, but the writer
// asserts them in debug builds so a sender notices its own mistakes.
class ChatWriter {
public:
    static constexpr bool kReading = false;

    bool Int(std::int64_t& value, std::int64_t min, std::int64_t max);
    bool Int(std::int32_t& value, std::int32_t min, std::int32_t max);
    bool Bool(bool& value);
    bool String(std::string& value, std::size_t maxBytes, TextKind kind);
    bool StringList(std::vector<std::string>& values, std::size_t maxItems, std::size_t maxBytes, TextKind kind);
    bool BoolList(std::vector<bool>& values, std::size_t maxItems);

    std::vector<std::uint8_t> Take() { return std::move(_bytes); }

private:
    std::vector<std::uint8_t> _bytes;
};

// Reads fields from a packet of peer input; every call checks type, range, size and UTF-8, and the
// first failure makes it and every later call return false.
class ChatReader {
public:
    static constexpr bool kReading = true;

    explicit ChatReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    bool Int(std::int64_t& value, std::int64_t min, std::int64_t max);
    bool Int(std::int32_t& value, std::int32_t min, std::int32_t max);
    bool Bool(bool& value);
    bool String(std::string& value, std::size_t maxBytes, TextKind kind);
    bool StringList(std::vector<std::string>& values, std::size_t maxItems, std::size_t maxBytes, TextKind kind);
    bool BoolList(std::vector<bool>& values, std::size_t maxItems);

    // True when every byte was consumed and nothing failed; trailing bytes make a packet malformed.
    bool AtEnd() const { return _ok && _offset == _bytes.size(); }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _offset = 0;
    bool _ok = true;
};

}  // namespace sa::chat
