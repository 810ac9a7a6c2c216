#pragma once
// The JSON utility for plain records: fields by name, compact or indented, members in declaration
// order; reading matches members by name in any order, ignores members it does not know, keeps the
// record's own value for a member that is absent, and reports text that is not JSON or a member of
// the wrong type (or out of range) as a failure instead of guessing.
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_record.h"

namespace sa {

using Json = nlohmann::ordered_json;

// A member that does not fit its field; `what()` names the member path ("items[2].score: ...").
class JsonError : public std::runtime_error {
public:
    JsonError(std::string path, const std::string& problem)
        : std::runtime_error(path.empty() ? problem : path + ": " + problem), _path(std::move(path)), _problem(problem) {}
    const std::string& Path() const { return _path; }
    const std::string& Problem() const { return _problem; }

private:
    std::string _path;
    std::string _problem;
};

namespace json_detail {

template <typename T>
concept Record = requires(Json& out, const Json& in, const T& c, T& m) {
    JsonWrite(out, c);
    JsonRead(in, m);
};

// Every container overload is declared first, so nested containers (a vector of maps, ...) find
// each other whatever the order of the definitions below.
template <typename T>
void Write(Json& j, const std::vector<T>& v);
template <typename T>
void Write(Json& j, const std::map<std::string, T, std::less<>>& v);
template <typename T>
void Write(Json& j, const std::map<std::string, T>& v);
template <typename T>
void Read(const Json& j, std::vector<T>& v);
template <typename T>
void Read(const Json& j, std::map<std::string, T, std::less<>>& v);
template <typename T>
void Read(const Json& j, std::map<std::string, T>& v);

inline void Write(Json& j, const std::string& v) { j = v; }
inline void Write(Json& j, bool v) { j = v; }
template <std::integral T>
    requires(!std::same_as<T, bool>)
void Write(Json& j, T v) { j = v; }
// Floats go out in their shortest exact form (0.1f is written 0.1, not 0.100000001490116).
void Write(Json& j, float v);
inline void Write(Json& j, double v) { j = v; }
template <Record T>
void Write(Json& j, const T& v) { JsonWrite(j, v); }
template <typename T>
void Write(Json& j, const std::vector<T>& v) {
    j = Json::array();
    for (const T& item : v) {
        Json element;
        Write(element, item);
        j.push_back(std::move(element));
    }
}
template <typename T>
void Write(Json& j, const std::map<std::string, T, std::less<>>& v) {
    j = Json::object();
    for (const auto& [key, item] : v) Write(j[key], item);
}
template <typename T>
void Write(Json& j, const std::map<std::string, T>& v) {
    j = Json::object();
    for (const auto& [key, item] : v) Write(j[key], item);
}

void Read(const Json& j, std::string& v);
void Read(const Json& j, bool& v);
void Read(const Json& j, float& v);
void Read(const Json& j, double& v);
std::int64_t ReadInteger(const Json& j, std::int64_t low, std::uint64_t high);
template <std::integral T>
    requires(!std::same_as<T, bool>)
void Read(const Json& j, T& v) {
    v = static_cast<T>(ReadInteger(j, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                   static_cast<std::uint64_t>(std::numeric_limits<T>::max())));
}
void ExpectObject(const Json& j);
template <Record T>
void Read(const Json& j, T& v) {
    ExpectObject(j);
    JsonRead(j, v);
}
[[noreturn]] void Rethrow(const JsonError& inner, std::string_view member);
template <typename T>
void Read(const Json& j, std::vector<T>& v) {
    if (!j.is_array()) throw JsonError({}, "expected an array");
    std::vector<T> items(j.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        try {
            Read(j[i], items[i]);
        } catch (const JsonError& e) {
            Rethrow(e, "[" + std::to_string(i) + "]");
        }
    }
    v = std::move(items);
}
template <typename Map>
void ReadMap(const Json& j, Map& v) {
    ExpectObject(j);
    Map items;
    for (const auto& [key, item] : j.items()) {
        try {
            Read(item, items[key]);
        } catch (const JsonError& e) {
            Rethrow(e, key);
        }
    }
    v = std::move(items);
}
template <typename T>
void Read(const Json& j, std::map<std::string, T, std::less<>>& v) { ReadMap(j, v); }
template <typename T>
void Read(const Json& j, std::map<std::string, T>& v) { ReadMap(j, v); }

// One field of a record: absent leaves the field as it is.
template <typename T>
void ReadMember(const Json& j, std::string_view name, T& field) {
    const auto found = j.find(name);
    if (found == j.end()) return;
    try {
        Read(*found, field);
    } catch (const JsonError& e) {
        Rethrow(e, name);
    }
}

std::string Dump(const Json& j, bool prettyPrint);
// Parses text; throws JsonError when it is not JSON.
Json Parse(std::string_view text);

}  // namespace json_detail

class JsonUtility {
public:
    // The record's JSON text: compact, or indented by four spaces when prettyPrint is set.
    template <typename T>
    static std::string ToJson(const T& value, bool prettyPrint = false) {
        Json j;
        json_detail::Write(j, value);
        return json_detail::Dump(j, prettyPrint);
    }

    // A new record read from the text, or none with the reason in *error.
    template <typename T>
    static std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
        T value{};
        if (!FromJsonOverwrite(text, value, error)) return std::nullopt;
        return value;
    }

    // Reads the text over an existing record; on failure the record is left unchanged.
    template <typename T>
    static bool FromJsonOverwrite(std::string_view text, T& value, std::string* error = nullptr) {
        try {
            T copy = value;
            json_detail::Read(json_detail::Parse(text), copy);
            value = std::move(copy);
            return true;
        } catch (const JsonError& e) {
            if (error) *error = e.what();
            return false;
        }
    }
};

}  // namespace sa

#define SA_JSON_DETAIL_WRITE(field) ::sa::json_detail::Write(json[#field], record.field);
#define SA_JSON_DETAIL_READ(field) ::sa::json_detail::ReadMember(json, #field, record.field);

#define SA_JSON_DETAIL_EACH_1(m, a) m(a)
#define SA_JSON_DETAIL_EACH_2(m, a, ...) m(a) SA_JSON_DETAIL_EACH_1(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_3(m, a, ...) m(a) SA_JSON_DETAIL_EACH_2(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_4(m, a, ...) m(a) SA_JSON_DETAIL_EACH_3(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_5(m, a, ...) m(a) SA_JSON_DETAIL_EACH_4(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_6(m, a, ...) m(a) SA_JSON_DETAIL_EACH_5(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_7(m, a, ...) m(a) SA_JSON_DETAIL_EACH_6(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_8(m, a, ...) m(a) SA_JSON_DETAIL_EACH_7(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_9(m, a, ...) m(a) SA_JSON_DETAIL_EACH_8(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_10(m, a, ...) m(a) SA_JSON_DETAIL_EACH_9(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_11(m, a, ...) m(a) SA_JSON_DETAIL_EACH_10(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_12(m, a, ...) m(a) SA_JSON_DETAIL_EACH_11(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_13(m, a, ...) m(a) SA_JSON_DETAIL_EACH_12(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_14(m, a, ...) m(a) SA_JSON_DETAIL_EACH_13(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_15(m, a, ...) m(a) SA_JSON_DETAIL_EACH_14(m, __VA_ARGS__)
#define SA_JSON_DETAIL_EACH_16(m, a, ...) m(a) SA_JSON_DETAIL_EACH_15(m, __VA_ARGS__)
#define SA_JSON_DETAIL_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, name, ...) name
#define SA_JSON_DETAIL_EACH(m, ...)                                                                           \
    SA_JSON_DETAIL_PICK(__VA_ARGS__, SA_JSON_DETAIL_EACH_16, SA_JSON_DETAIL_EACH_15, SA_JSON_DETAIL_EACH_14, \
                        SA_JSON_DETAIL_EACH_13, SA_JSON_DETAIL_EACH_12, SA_JSON_DETAIL_EACH_11,             \
                        SA_JSON_DETAIL_EACH_10, SA_JSON_DETAIL_EACH_9, SA_JSON_DETAIL_EACH_8,               \
                        SA_JSON_DETAIL_EACH_7, SA_JSON_DETAIL_EACH_6, SA_JSON_DETAIL_EACH_5,                \
                        SA_JSON_DETAIL_EACH_4, SA_JSON_DETAIL_EACH_3, SA_JSON_DETAIL_EACH_2,                \
                        SA_JSON_DETAIL_EACH_1)(m, __VA_ARGS__)

// Defines the JSON form of a record (declared with SA_JSON_RECORD_DECLARE) from its fields, in
// declaration order; up to 16 fields. Use it in the namespace of the record.
#define SA_JSON_RECORD(Type, ...)                                                   \
    void JsonWrite(nlohmann::ordered_json& json, const Type& record) {             \
        json = nlohmann::ordered_json::object();                                  \
        SA_JSON_DETAIL_EACH(SA_JSON_DETAIL_WRITE, __VA_ARGS__)                     \
    }                                                                              \
    void JsonRead(const nlohmann::ordered_json& json, Type& record) {              \
        SA_JSON_DETAIL_EACH(SA_JSON_DETAIL_READ, __VA_ARGS__)                      \
    }
