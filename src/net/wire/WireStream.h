#pragma once
// The three streams a message's one Serialize function runs on: CountStream measures (fields per
// message), WriteStream packs MessagePack, ReadStream checks and unpacks it. Every read checks the
// element's kind and bounds, so a Serialize function is also its message's validator.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/wire/WireValue.h"

namespace sa::wire {

// Counts the top-level fields a Serialize function writes, so the array header can be packed first.
class CountStream {
public:
    static constexpr bool kReading = false;

    bool Bool(bool&) { return Add(1); }
    bool U8(uint8_t&) { return Add(1); }
    bool I32(int32_t&) { return Add(1); }
    bool U32(uint32_t&) { return Add(1); }
    bool F32(float&) { return Add(1); }
    bool Str(std::string&, std::size_t) { return Add(1); }
    template <std::size_t N>
    bool Floats(std::array<float, N>&) { return Add(N); }
    bool Values(WireValues&, std::size_t, std::size_t) { return Add(1); }
    bool BeginList(std::size_t&, std::size_t) { return Add(1); }
    bool BeginItem(std::size_t) { ++_depth; return true; }
    bool EndItem() { --_depth; return true; }

    std::size_t Count() const { return _count; }

private:
    bool Add(std::size_t n) { if (_depth == 0) _count += n; return true; }
    std::size_t _count = 0;
    int _depth = 0;
};

// Packs fields as MessagePack into a growing byte buffer.
class WriteStream {
public:
    static constexpr bool kReading = false;

    explicit WriteStream(std::vector<char>& out) : _out(out) {}

    bool Bool(bool& v);
    bool U8(uint8_t& v);
    bool I32(int32_t& v);
    bool U32(uint32_t& v);
    bool F32(float& v);
    bool Str(std::string& v, std::size_t maxBytes);
    template <std::size_t N>
    bool Floats(std::array<float, N>& v) {
        for (float& f : v) F32(f);
        return true;
    }
    bool Values(WireValues& v, std::size_t maxCount, std::size_t maxStringBytes);
    bool BeginList(std::size_t& n, std::size_t maxCount);
    bool BeginItem(std::size_t fieldCount);
    bool EndItem() { return true; }

    // The array header of one message of fieldCount fields.
    void ArrayHeader(std::size_t fieldCount);

private:
    std::vector<char>& _out;
};

// Reads the fields of one unpacked MessagePack array, failing on the first wrong kind or bound.
class ReadStream {
public:
    static constexpr bool kReading = true;

    // fields: the message's unpacked array elements (msgpack::object) after its type tag; kept as an
    // opaque pointer so this header stays free of the MessagePack headers.
    ReadStream(const void* fields, std::size_t count);

    bool Bool(bool& v);
    bool U8(uint8_t& v);
    bool I32(int32_t& v);
    bool U32(uint32_t& v);
    bool F32(float& v);
    bool Str(std::string& v, std::size_t maxBytes);
    template <std::size_t N>
    bool Floats(std::array<float, N>& v) {
        for (float& f : v) {
            if (!F32(f)) return false;
        }
        return true;
    }
    bool Values(WireValues& v, std::size_t maxCount, std::size_t maxStringBytes);
    bool BeginList(std::size_t& n, std::size_t maxCount);
    bool BeginItem(std::size_t fieldCount);
    bool EndItem();

    // True when every field was read and none failed.
    bool Done() const;

private:
    struct Frame {
        const void* fields;
        std::size_t count;
        std::size_t next;
        bool isList;
    };
    const void* Next();

    std::vector<Frame> _frames;
    bool _ok = true;
};

// A list of nested records (each with its own Serialize), for all three streams.
template <typename Stream, typename T>
bool List(Stream& s, std::vector<T>& items, std::size_t maxCount) {
    std::size_t n = items.size();
    if (!s.BeginList(n, maxCount)) return false;
    if constexpr (Stream::kReading) items.resize(n);
    for (T& item : items) {
        std::size_t fields = 0;
        if constexpr (!Stream::kReading) {
            CountStream counter;
            item.Serialize(counter);
            fields = counter.Count();
        }
        if (!s.BeginItem(fields) || !item.Serialize(s) || !s.EndItem()) return false;
    }
    return true;
}

}  // namespace sa::wire
