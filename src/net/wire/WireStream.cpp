/*
 * Turns message fields into MessagePack and back, with the same sequence of calls on both sides.
 * WriteStream appends each field to the packet's byte vector. ReadStream walks already unpacked
 * objects with a stack of frames: the message at the bottom, then a list and the item being read.
 * Its first failure clears _ok, and every later read then fails too. Integers are checked by
 * value, strings by size and encoding, and Done confirms that nothing was left over.
 */
#include "net/wire/WireStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <msgpack.hpp>

#include "net/wire/Utf8.h"

namespace sa::wire {
namespace {

// msgpack's packer writes through any type with write(const char*, size_t).
struct VectorSink {
    // Held by reference, so each write lands directly after what the packet already contains.
    std::vector<char>& out;
    void write(const char* data, std::size_t size) { out.insert(out.end(), data, data + size); }
};

// Tags of a WireValue on the wire; the value follows its tag, so byte and int stay distinct.
enum ValueTag : uint8_t { kTagBool = 0, kTagByte = 1, kTagInt = 2, kTagFloat = 3, kTagString = 4 };

// ReadStream passes elements around as const void*; this gives them their type back.
const msgpack::object* Obj(const void* p) { return static_cast<const msgpack::object*>(p); }

// Accepts an integer when its value lies in lo..hi, whatever its encoded width. The upper bound is
// compared as unsigned before the cast, so a huge value cannot turn negative and slip through;
// this needs hi to be non-negative, as it is in the calls here.
bool ReadInteger(const msgpack::object& o, int64_t lo, int64_t hi, int64_t& out) {
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        if (o.via.u64 > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int64_t>(o.via.u64);
        return out >= lo;
    }
    if (o.type == msgpack::type::NEGATIVE_INTEGER) {
        out = o.via.i64;
        return out >= lo && out <= hi;
    }
    return false;
}

bool ReadFloat(const msgpack::object& o, float& out) {
    // msgpack's packer writes a float with a whole value as an integer.
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
        // Large integers lose precision here: 16777217 becomes 16777216.
        out = static_cast<float>(o.via.u64);
        return true;
    }
    if (o.type == msgpack::type::NEGATIVE_INTEGER) {
        out = static_cast<float>(o.via.i64);
        return true;
    }
    if (o.type != msgpack::type::FLOAT32 && o.type != msgpack::type::FLOAT64) return false;
    // Both float widths arrive as a double in f64. A 64-bit 1e39 is finite but beyond what a float
    // holds, so it is refused before the narrowing cast.
    const double d = o.via.f64;
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// The size is checked before the UTF-8 scan, and out stays untouched on refusal. The text is
// copied because the view points into memory that belongs to the unpacked message.
bool ReadString(const msgpack::object& o, std::size_t maxBytes, std::string& out) {
    if (o.type != msgpack::type::STR || o.via.str.size > maxBytes) return false;
    const std::string_view text(o.via.str.ptr, o.via.str.size);
    if (!IsValidUtf8(text)) return false;
    out.assign(text);
    return true;
}

}  // namespace

// ---- WriteStream ------------------------------------------------------------------------------

bool WriteStream::Bool(bool& v) {
    // Returning true lets the && chain in a message's Serialize run on to its last field.
    VectorSink sink{_out};
    msgpack::packer<VectorSink>(sink).pack(v);
    return true;
}

bool WriteStream::U8(uint8_t& v) {
    VectorSink sink{_out};
    msgpack::packer<VectorSink>(sink).pack_uint8(v);
    return true;
}

// The packer picks the shortest encoding for the value: 5 takes one byte, 300 takes three. The
// reader therefore has to check ranges rather than encoded widths.
bool WriteStream::I32(int32_t& v) {
    VectorSink sink{_out};
    msgpack::packer<VectorSink>(sink).pack_int32(v);
    return true;
}

bool WriteStream::U32(uint32_t& v) {
    VectorSink sink{_out};
    msgpack::packer<VectorSink>(sink).pack_uint32(v);
    return true;
}

bool WriteStream::F32(float& v) {
    VectorSink sink{_out};
    // msgpack's packer writes a whole float as an integer, converting it first; at 2^64 (a value a
    // peer can send as an integer) that conversion is undefined. From 2^63 up, and for NaN and the
    // infinities, the float's own bits go out instead.
    constexpr float kWholeLimit = 9223372036854775808.0f;  // 2^63
    // The comparison is negated so that NaN, which compares false with everything, also enters
    // this branch.
    if (!(std::fabs(v) < kWholeLimit)) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        // MessagePack's float32 marker, then the bits with the highest byte first: 2^63 goes out
        // as ca 5f 00 00 00. NaN and the infinities are written too, but ReadFloat refuses them.
        const char bytes[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                               static_cast<char>(bits >> 8), static_cast<char>(bits)};
        sink.write(bytes, sizeof bytes);
        return true;
    }
    msgpack::packer<VectorSink>(sink).pack_float(v);
    return true;
}

bool WriteStream::Str(std::string& v, std::size_t maxBytes) {
    // The writer truncates rather than sends what every reader would refuse (cut at a code point).
    std::size_t size = v.size() < maxBytes ? v.size() : maxBytes;
    while (size > 0 && size < v.size() && (static_cast<unsigned char>(v[size]) & 0xC0) == 0x80) --size;
    VectorSink sink{_out};
    msgpack::packer<VectorSink> packer(sink);
    // The header must announce the cut size, the same as the body's, or the reader would take the
    // bytes that follow for text.
    packer.pack_str(static_cast<uint32_t>(size));
    packer.pack_str_body(v.data(), static_cast<uint32_t>(size));
    return true;
}

// Writes one flat array of tag and value pairs: true and the int 5 become [0, true, 2, 5], an
// array of 4. Values past maxCount are dropped, because ReadStream::Values refuses a longer array.
bool WriteStream::Values(WireValues& values, std::size_t maxCount, std::size_t maxStringBytes) {
    const std::size_t n = values.size() < maxCount ? values.size() : maxCount;
    VectorSink sink{_out};
    msgpack::packer<VectorSink> packer(sink);
    packer.pack_array(static_cast<uint32_t>(n * 2));
    for (std::size_t i = 0; i < n; ++i) {
        // Bool, U8 and the others append to the same _out through their own sinks, so each value
        // lands right behind its tag.
        std::visit(
            [&](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    packer.pack_uint8(kTagBool);
                    Bool(v);
                } else if constexpr (std::is_same_v<T, uint8_t>) {
                    packer.pack_uint8(kTagByte);
                    U8(v);
                } else if constexpr (std::is_same_v<T, int32_t>) {
                    packer.pack_uint8(kTagInt);
                    I32(v);
                } else if constexpr (std::is_same_v<T, float>) {
                    packer.pack_uint8(kTagFloat);
                    F32(v);
                } else {
                    // Every type not matched above ends up here, so a new alternative needs a
                    // branch and a tag of its own.
                    packer.pack_uint8(kTagString);
                    Str(v, maxStringBytes);
                }
            },
            values[i]);
    }
    return true;
}

// A list is an array of item arrays: this header gives the number of items, and BeginItem writes
// one header per item. ReadStream's frames follow the same nesting.
bool WriteStream::BeginList(std::size_t& n, std::size_t) {
    ArrayHeader(n);
    return true;
}

bool WriteStream::BeginItem(std::size_t fieldCount) {
    ArrayHeader(fieldCount);
    return true;
}

void WriteStream::ArrayHeader(std::size_t fieldCount) {
    VectorSink sink{_out};
    msgpack::packer<VectorSink>(sink).pack_array(static_cast<uint32_t>(fieldCount));
}

// ---- ReadStream -------------------------------------------------------------------------------

ReadStream::ReadStream(const void* fields, std::size_t count) { _frames.push_back({fields, count, 0, false}); }

// Hands out the next element of the innermost frame and steps past it. A message with too few
// fields fails here, while one with too many is caught by EndItem or Done.
const void* ReadStream::Next() {
    if (!_ok) return nullptr;
    Frame& f = _frames.back();
    if (f.next >= f.count) {
        _ok = false;
        return nullptr;
    }
    return Obj(f.fields) + f.next++;
}

bool ReadStream::Bool(bool& v) {
    const auto* o = Obj(Next());
    // The assignment doubles as the return value, so a failure is reported and remembered in one
    // step.
    if (o == nullptr || o->type != msgpack::type::BOOLEAN) return _ok = false;
    v = o->via.boolean;
    return true;
}

bool ReadStream::U8(uint8_t& v) {
    const auto* o = Obj(Next());
    int64_t x = 0;
    if (o == nullptr || !ReadInteger(*o, 0, 255, x)) return _ok = false;
    v = static_cast<uint8_t>(x);
    return true;
}

bool ReadStream::I32(int32_t& v) {
    const auto* o = Obj(Next());
    int64_t x = 0;
    if (o == nullptr || !ReadInteger(*o, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), x))
        return _ok = false;
    v = static_cast<int32_t>(x);
    return true;
}

bool ReadStream::U32(uint32_t& v) {
    const auto* o = Obj(Next());
    // int64_t holds the full range of both int32_t and uint32_t, so one ReadInteger serves all the
    // widths.
    int64_t x = 0;
    if (o == nullptr || !ReadInteger(*o, 0, std::numeric_limits<uint32_t>::max(), x)) return _ok = false;
    v = static_cast<uint32_t>(x);
    return true;
}

bool ReadStream::F32(float& v) {
    const auto* o = Obj(Next());
    if (o == nullptr || !ReadFloat(*o, v)) return _ok = false;
    return true;
}

bool ReadStream::Str(std::string& v, std::size_t maxBytes) {
    const auto* o = Obj(Next());
    if (o == nullptr || !ReadString(*o, maxBytes, v)) return _ok = false;
    return true;
}

bool ReadStream::Values(WireValues& values, std::size_t maxCount, std::size_t maxStringBytes) {
    const auto* o = Obj(Next());
    // Tags and values come in pairs, so an array of 5 is refused and one of 6 holds three values.
    // The count is checked before anything is reserved.
    if (o == nullptr || o->type != msgpack::type::ARRAY || o->via.array.size % 2 != 0 ||
        o->via.array.size / 2 > maxCount)
        return _ok = false;
    const msgpack::object* items = o->via.array.ptr;
    const std::size_t n = o->via.array.size / 2;
    // Old contents go first. A failure further down leaves the pairs read so far, so the caller
    // must discard values when this returns false.
    values.clear();
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const msgpack::object& tag = items[2 * i];
        const msgpack::object& value = items[2 * i + 1];
        int64_t kind = -1;
        // Limits kind to the known tags, which leaves only kTagString for the default case.
        if (!ReadInteger(tag, 0, kTagString, kind)) return _ok = false;
        int64_t x = 0;
        switch (kind) {
            case kTagBool:
                if (value.type != msgpack::type::BOOLEAN) return _ok = false;
                values.emplace_back(value.via.boolean);
                break;
            case kTagByte:
                if (!ReadInteger(value, 0, 255, x)) return _ok = false;
                // The cast chooses the variant's alternative, so a byte comes back as a byte and
                // not as an int.
                values.emplace_back(static_cast<uint8_t>(x));
                break;
            case kTagInt:
                if (!ReadInteger(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), x))
                    return _ok = false;
                values.emplace_back(static_cast<int32_t>(x));
                break;
            case kTagFloat: {
                float f = 0;
                if (!ReadFloat(value, f)) return _ok = false;
                values.emplace_back(f);
                break;
            }
            default: {
                std::string s;
                if (!ReadString(value, maxStringBytes, s)) return _ok = false;
                values.emplace_back(std::move(s));
                break;
            }
        }
    }
    return true;
}

bool ReadStream::BeginList(std::size_t& n, std::size_t maxCount) {
    const auto* o = Obj(Next());
    if (o == nullptr || o->type != msgpack::type::ARRAY || o->via.array.size > maxCount) return _ok = false;
    n = o->via.array.size;
    // An empty list gets no frame: EndItem is what closes list frames, and without items it would
    // not run, leaving Done to fail.
    if (n > 0) _frames.push_back({o->via.array.ptr, n, 0, true});
    return true;
}

// The expected field count is ignored; the frame records the item's actual size. Extra fields then
// show up in EndItem and lacking ones in Next.
bool ReadStream::BeginItem(std::size_t) {
    // Items are read inside the list's frame; each item is itself an array.
    if (!_ok || !_frames.back().isList) return _ok = false;
    const auto* o = Obj(Next());
    if (o == nullptr || o->type != msgpack::type::ARRAY) return _ok = false;
    _frames.push_back({o->via.array.ptr, o->via.array.size, 0, false});
    return true;
}

bool ReadStream::EndItem() {
    // An open item means at least three frames: the message, the list and the item.
    if (!_ok || _frames.size() < 3) return _ok = false;
    const Frame& item = _frames.back();
    // Every field of the item must have been read before it may close.
    if (item.isList || item.next != item.count) return _ok = false;
    _frames.pop_back();
    // The list frame closes after its last item.
    const Frame& list = _frames.back();
    // With two items, next is 1 of 2 after the first and the list stays open; after the second it
    // is 2 of 2, and reading resumes in the frame that held the list.
    if (list.next == list.count) _frames.pop_back();
    return true;
}

// PacketReader::Read relies on this to refuse surplus fields: a PlayerLeft sent with two fields
// stops at 1 of 2. A list left open fails it as well.
bool ReadStream::Done() const { return _ok && _frames.size() == 1 && _frames.back().next == _frames.back().count; }

}  // namespace sa::wire
