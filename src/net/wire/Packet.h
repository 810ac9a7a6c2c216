#pragma once
// Packets of the shared wire protocol (rooms and chat alike).
//
// A packet is one or more messages back to back; a message is one MessagePack array whose first
// element is the message's type byte and whose other elements are its fields.
//
// How to define a message: a plain struct with a unique `static constexpr uint8_t kType` and ONE
// template Serialize function that lists every field with its bound, used for count, write and read:
//
//     struct Shout {
//         static constexpr uint8_t kType = 70;          // rooms use 1..63, chat 64..127
//         std::string text;
//         int32_t volume = 0;
//         template <typename S> bool Serialize(S& s) { return s.Str(text, limits::kMaxText) && s.I32(volume); }
//     };
//
//     PacketWriter w;  w.Add(Shout{"hi", 3});           // then send w.Bytes()
//     PacketReader r(data, size);  uint8_t type;
//     while (r.Next(type)) { if (type == Shout::kType) { Shout m; if (!r.Read(m)) break; ... } }
//     if (r.Failed()) { ... drop the packet, refuse or drop the peer ... }
//
// A read fails on a wrong kind, an out-of-range integer, a non-finite float, a string over its bound
// or not valid UTF-8, too many or too few fields: the reader's Serialize is the message's validator.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "net/wire/WireStream.h"

namespace sa::wire {

// Bounds shared by every decoder of peer input.
namespace limits {
inline constexpr std::size_t kMaxPacketBytes = 16 * 1024;  // one packet, and so one message
inline constexpr std::size_t kMaxMessagesPerPacket = 256;
inline constexpr std::size_t kMaxNickname = 64;            // bytes of UTF-8
inline constexpr std::size_t kMaxText = 1024;              // any free string, chat text included
inline constexpr std::size_t kMaxId = 128;                 // user ids, app ids, versions, room names
inline constexpr std::size_t kMaxPath = 256;               // template paths
inline constexpr std::size_t kMaxName = 64;                // RPC method names
inline constexpr std::size_t kMaxValues = 32;              // RPC args, stream values, instantiation data
inline constexpr std::size_t kMaxListItems = 256;          // nested record lists (players, ...)
}  // namespace limits

// Builds one packet from messages in order.
class PacketWriter {
public:
    template <typename Msg>
    void Add(const Msg& message) {
        // Serialize is shared with the reader, so it takes a mutable reference; writing never changes it.
        auto& m = const_cast<Msg&>(message);
        CountStream counter;
        m.Serialize(counter);
        WriteStream out(_bytes);
        out.ArrayHeader(counter.Count() + 1);
        uint8_t type = Msg::kType;
        out.U8(type);
        m.Serialize(out);
        ++_count;
    }

    // Appends a message already encoded with Encode (one encoding, many receivers).
    void AppendEncoded(const std::vector<char>& encoded) {
        _bytes.insert(_bytes.end(), encoded.begin(), encoded.end());
        ++_count;
    }

    const std::vector<char>& Bytes() const { return _bytes; }
    // Hands the packet over and starts an empty one.
    std::vector<char> Take() {
        _count = 0;
        return std::exchange(_bytes, {});
    }
    std::size_t Size() const { return _bytes.size(); }
    std::size_t Count() const { return _count; }
    bool Empty() const { return _count == 0; }
    void Clear() { _bytes.clear(); _count = 0; }

private:
    std::vector<char> _bytes;
    std::size_t _count = 0;
};

// The bytes of a packet holding just this message.
template <typename Msg>
std::vector<char> Encode(const Msg& message) {
    PacketWriter w;
    w.Add(message);
    return w.Bytes();
}

// Walks the messages of one received packet, enforcing the bounds above.
class PacketReader {
public:
    PacketReader(const void* data, std::size_t size);
    ~PacketReader();
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

    // Unpacks the next message and gives its type; false at the end or when the packet is malformed.
    bool Next(uint8_t& type);
    // Reads the current message's fields into message; false (and Failed()) when they do not fit it.
    template <typename Msg>
    bool Read(Msg& message) {
        ReadStream in(_fields, _fieldCount);
        if (!message.Serialize(in) || !in.Done()) {
            _failed = true;
            return false;
        }
        return true;
    }
    // Marks the packet malformed (an unknown message type, for example).
    void Fail() { _failed = true; }
    bool Failed() const { return _failed; }

private:
    struct Held;
    const char* _data;
    std::size_t _size;
    std::size_t _offset = 0;
    std::size_t _messages = 0;
    std::unique_ptr<Held> _held;
    const void* _fields = nullptr;
    std::size_t _fieldCount = 0;
    bool _failed = false;
};

}  // namespace sa::wire
