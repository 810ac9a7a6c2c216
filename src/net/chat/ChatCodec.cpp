/*
 * Turns fields into MessagePack bytes and back. ChatWriter appends each value to its buffer and
 * only asserts the bounds. ChatReader unpacks one object at a time through Next, which moves the
 * shared offset, then checks type, range and text before giving the value out. A failure clears
 * _ok and short-circuits later reads, so a caller may test once at the end, but fields must be
 * read in the order they were written.
 */
#include "net/chat/ChatCodec.h"

#include <cassert>
#include <limits>

#include <msgpack.hpp>

#include "net/chat/ChatLimits.h"
#include "net/chat/ChatText.h"

namespace sa::chat {

namespace {

// msgpack's packer writes through any type with write(const char*, size_t).
struct ByteSink {
    std::vector<std::uint8_t>& out;
    void write(const char* data, const std::size_t size) { out.insert(out.end(), data, data + size); }
};

bool TextAllowed(const std::string_view text, const std::size_t maxBytes, const TextKind kind) {
    return kind == TextKind::Name ? IsValidName(text, maxBytes) : IsValidText(text, maxBytes);
}

// Unpacks the next object with limits tight enough that a hostile length prefix is refused before
// anything is allocated for it.
bool Next(const std::span<const std::uint8_t> bytes, std::size_t& offset, msgpack::object_handle& handle) {
    if (offset >= bytes.size()) return false;
    // The limits are, in order, array items, map, string bytes, binary, extension and nesting
    // depth; maps, binary and extension data get zero, since no reader here accepts them.
    const msgpack::unpack_limit limit(kMaxMessagesPerBatch, 0, kMaxPacketBytes, 0, 0, 2);
    try {
        handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, nullptr,
                                 nullptr, limit);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadInteger(const msgpack::object& object, std::int64_t& value) {
    if (object.type == msgpack::type::POSITIVE_INTEGER) {
        // MessagePack integers reach 2^64-1; anything over 2^63-1 is refused, as the cast would
        // turn it negative.
        if (object.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        value = static_cast<std::int64_t>(object.via.u64);
        return true;
    }
    if (object.type == msgpack::type::NEGATIVE_INTEGER) {
        value = object.via.i64;
        return true;
    }
    return false;
}

bool ReadString(const msgpack::object& object, std::string& value, const std::size_t maxBytes, const TextKind kind) {
    if (object.type != msgpack::type::STR) return false;
    // The length comes from the packet, so an embedded NUL does not cut the text short before the
    // check.
    const std::string_view text(object.via.str.ptr, object.via.str.size);
    if (!TextAllowed(text, maxBytes, kind)) return false;
    value.assign(text);
    return true;
}

}  // namespace

bool ChatWriter::Int(std::int64_t& value, const std::int64_t min, const std::int64_t max) {
    // Compiled out in release builds, where the casts below keep the unused bounds from raising
    // warnings.
    assert(value >= min && value <= max);
    (void)min;
    (void)max;
    ByteSink sink{_bytes};
    msgpack::packer<ByteSink>(sink).pack(value);
    return true;
}

bool ChatWriter::Int(std::int32_t& value, const std::int32_t min, const std::int32_t max) {
    // The packer picks the shortest form by value, so 300 takes three bytes from either overload
    // and the wire does not show the width.
    std::int64_t wide = value;
    return Int(wide, min, max);
}

bool ChatWriter::Bool(bool& value) {
    ByteSink sink{_bytes};
    msgpack::packer<ByteSink>(sink).pack(value);
    return true;
}

bool ChatWriter::String(std::string& value, const std::size_t maxBytes, const TextKind kind) {
    assert(TextAllowed(value, maxBytes, kind));
    (void)maxBytes;
    (void)kind;
    ByteSink sink{_bytes};
    msgpack::packer<ByteSink>(sink).pack(value);
    return true;
}

bool ChatWriter::StringList(std::vector<std::string>& values, const std::size_t maxItems, const std::size_t maxBytes,
                            const TextKind kind) {
    assert(values.size() <= maxItems);
    (void)maxItems;
    ByteSink sink{_bytes};
    msgpack::packer<ByteSink> packer(sink);
    packer.pack_array(static_cast<std::uint32_t>(values.size()));
    for (const auto& value : values) {
        assert(TextAllowed(value, maxBytes, kind));
        packer.pack(value);
    }
    (void)maxBytes;
    (void)kind;
    return true;
}

bool ChatWriter::BoolList(std::vector<bool>& values, const std::size_t maxItems) {
    assert(values.size() <= maxItems);
    (void)maxItems;
    ByteSink sink{_bytes};
    msgpack::packer<ByteSink> packer(sink);
    packer.pack_array(static_cast<std::uint32_t>(values.size()));
    // A std::vector of bool yields proxies; the copy gives the packer a real bool.
    for (const bool value : values) packer.pack(value);
    return true;
}

bool ChatReader::Int(std::int64_t& value, const std::int64_t min, const std::int64_t max) {
    msgpack::object_handle handle;
    std::int64_t read = 0;
    // The order matters: after a failure Next is not called and the offset stands still. The
    // output changes only on success.
    _ok = _ok && Next(_bytes, _offset, handle) && ReadInteger(handle.get(), read) && read >= min && read <= max;
    if (_ok) value = read;
    return _ok;
}

bool ChatReader::Int(std::int32_t& value, const std::int32_t min, const std::int32_t max) {
    std::int64_t wide = 0;
    // The bounds are 32-bit, so a value that passes them fits the cast.
    if (!Int(wide, min, max)) return false;
    value = static_cast<std::int32_t>(wide);
    return true;
}

bool ChatReader::Bool(bool& value) {
    msgpack::object_handle handle;
    _ok = _ok && Next(_bytes, _offset, handle) && handle.get().type == msgpack::type::BOOLEAN;
    if (_ok) value = handle.get().via.boolean;
    return _ok;
}

bool ChatReader::String(std::string& value, const std::size_t maxBytes, const TextKind kind) {
    msgpack::object_handle handle;
    _ok = _ok && Next(_bytes, _offset, handle) && ReadString(handle.get(), value, maxBytes, kind);
    return _ok;
}

bool ChatReader::StringList(std::vector<std::string>& values, const std::size_t maxItems, const std::size_t maxBytes,
                            const TextKind kind) {
    msgpack::object_handle handle;
    // The item count is checked before the output list is resized to it.
    _ok = _ok && Next(_bytes, _offset, handle) && handle.get().type == msgpack::type::ARRAY &&
          handle.get().via.array.size <= maxItems;
    if (!_ok) return false;
    const auto& array = handle.get().via.array;
    values.assign(array.size, {});
    // Stops at the first bad item, leaving values partly filled, so its content counts only when
    // true is returned.
    for (std::uint32_t i = 0; i < array.size && _ok; ++i) _ok = ReadString(array.ptr[i], values[i], maxBytes, kind);
    return _ok;
}

bool ChatReader::BoolList(std::vector<bool>& values, const std::size_t maxItems) {
    msgpack::object_handle handle;
    _ok = _ok && Next(_bytes, _offset, handle) && handle.get().type == msgpack::type::ARRAY &&
          handle.get().via.array.size <= maxItems;
    if (!_ok) return false;
    const auto& array = handle.get().via.array;
    values.assign(array.size, false);
    for (std::uint32_t i = 0; i < array.size && _ok; ++i) {
        // Numbers are not taken as bools: a single 1 in place of true fails the whole list.
        _ok = array.ptr[i].type == msgpack::type::BOOLEAN;
        if (_ok) values[i] = array.ptr[i].via.boolean;
    }
    return _ok;
}

}  // namespace sa::chat
