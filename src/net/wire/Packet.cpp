/*
 * Walks a received packet one MessagePack array at a time. Next unpacks at the running offset,
 * checks the leading type byte and leaves the other elements for Read to decode. A failure sticks,
 * so every later Next returns false.
 */
#include "net/wire/Packet.h"

#include <exception>

#include <msgpack.hpp>

namespace sa::wire {

// Owns the memory of the current message. The next unpack replaces it, so _fields, which points
// into it, must not be used past the following call to Next.
struct PacketReader::Held {
    msgpack::object_handle handle;
};

PacketReader::PacketReader(const void* data, std::size_t size)
    : _data(static_cast<const char*>(data)), _size(size), _held(std::make_unique<Held>()) {
    if (size > limits::kMaxPacketBytes || (size > 0 && data == nullptr)) _failed = true;
}

PacketReader::~PacketReader() = default;

bool PacketReader::Next(uint8_t& type) {
    _fields = nullptr;
    _fieldCount = 0;
    if (_failed || _offset >= _size) return false;
    if (++_messages > limits::kMaxMessagesPerPacket) {
        _failed = true;
        return false;
    }
    // No maps, binaries or extensions in our protocol; depth 3 covers message > list > record.
    static const msgpack::unpack_limit kLimit(2 * limits::kMaxValues + limits::kMaxListItems, 0,
                                              limits::kMaxPacketBytes, 0, 0, 4);
    try {
        // Moves _offset past the message just read; truncated or over-limit input throws and fails
        // the packet.
        _held->handle = msgpack::unpack(_data, _size, _offset, nullptr, nullptr, kLimit);
    } catch (const std::exception&) {
        _failed = true;
        return false;
    }
    const msgpack::object& o = _held->handle.get();
    if (o.type != msgpack::type::ARRAY || o.via.array.size == 0) {
        _failed = true;
        return false;
    }
    const msgpack::object& tag = o.via.array.ptr[0];
    if (tag.type != msgpack::type::POSITIVE_INTEGER || tag.via.u64 > 255) {
        _failed = true;
        return false;
    }
    type = static_cast<uint8_t>(tag.via.u64);
    _fields = o.via.array.ptr + 1;
    _fieldCount = o.via.array.size - 1;
    return true;
}

}  // namespace sa::wire
