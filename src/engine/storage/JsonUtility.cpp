/*
 * Converts between C++ values and Json, refusing any value of the wrong type instead of coercing
 * it. The readers throw JsonError with an empty path, and Rethrow puts member names in front as
 * the error travels outwards.
 */
#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sa::json_detail {

void Write(Json& j, float v) {
    if (!std::isfinite(v)) {
        j = nullptr;  // JSON has no infinities; null reads back as a failure, not as a made-up number
        return;
    }
    // Goes through the shortest text that identifies the float: 0.1f becomes "0.1" and is stored
    // as 0.1, where plain widening would store 0.10000000149011612.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    double widened = 0.0;
    std::from_chars(text, end, widened);
    j = widened;
}

void Read(const Json& j, std::string& v) {
    if (!j.is_string()) throw JsonError({}, "expected a string");
    v = j.get_ref<const std::string&>();
}

void Read(const Json& j, bool& v) {
    if (!j.is_boolean()) throw JsonError({}, "expected true or false");
    v = j.get<bool>();
}

void Read(const Json& j, double& v) {
    if (!j.is_number()) throw JsonError({}, "expected a number");
    v = j.get<double>();
}

void Read(const Json& j, float& v) {
    double wide = 0.0;
    Read(j, wide);
    if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
        throw JsonError({}, "number out of range");
    v = static_cast<float>(wide);
}

std::int64_t ReadInteger(const Json& j, std::int64_t low, std::uint64_t high) {
    // Tested first because is_number_integer also accepts unsigned numbers. low is not compared
    // here, so it must be zero or less. A value above the int64 maximum comes back negative with
    // the same 64 bits.
    if (j.is_number_unsigned()) {
        const auto value = j.get<std::uint64_t>();
        if (value > high) throw JsonError({}, "number out of range");
        return static_cast<std::int64_t>(value);
    }
    if (j.is_number_integer()) {
        const auto value = j.get<std::int64_t>();
        if (value < low || (value >= 0 && static_cast<std::uint64_t>(value) > high))
            throw JsonError({}, "number out of range");
        return value;
    }
    throw JsonError({}, "expected a whole number");
}

void ExpectObject(const Json& j) {
    if (!j.is_object()) throw JsonError({}, "expected an object");
}

void Rethrow(const JsonError& inner, std::string_view member) {
    std::string path(member);
    if (!inner.Path().empty()) {
        // An index attaches without a dot: items with [2].x gives items[2].x, while pos with x
        // gives pos.x.
        if (inner.Path().front() != '[') path += '.';
        path += inner.Path();
    }
    throw JsonError(std::move(path), inner.Problem());
}

std::string Dump(const Json& j, bool prettyPrint) {
    // Text from outside (names from a sign-in) may not be valid UTF-8; replace bad bytes, never throw.
    return j.dump(prettyPrint ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

Json Parse(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // Turns the library's exception into JsonError, so callers have one type to catch.
        throw JsonError({}, std::string("not JSON (") + e.what() + ")");
    }
}

}  // namespace sa::json_detail
