#pragma once
// Carries an array through the JSON utility inside a holder object whose one member is "items"
// ({"items":[...]}); the ranking snapshot travels this way.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "platform/json.h"

namespace sa {

class JsonHelper {
public:
    template <typename T>
    struct Wrapper {
        std::vector<T> items;
    };

    // The elements of {"items":[...]}; empty (and an error line) when the text does not fit.
    template <typename T>
    static std::vector<T> FromJson(std::string_view json) {
        std::string error;
        auto wrapper = JsonUtility::FromJson<Wrapper<T>>(json, &error);
        if (!wrapper) {
            log::Error("!!! JsonHelper.FromJson ERROR !!! {}", error);
            return {};
        }
        return std::move(wrapper->items);
    }
    // The same, telling bad text apart from an empty array.
    template <typename T>
    static std::optional<std::vector<T>> TryFromJson(std::string_view json, std::string* error = nullptr) {
        auto wrapper = JsonUtility::FromJson<Wrapper<T>>(json, error);
        if (!wrapper) return std::nullopt;
        return std::move(wrapper->items);
    }

    template <typename T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        return JsonUtility::ToJson(Wrapper<T>{array}, prettyPrint);
    }
};

template <typename T>
void JsonWrite(Json& json, const JsonHelper::Wrapper<T>& record) {
    json = Json::object();
    json_detail::Write(json["items"], record.items);
}
template <typename T>
void JsonRead(const Json& json, JsonHelper::Wrapper<T>& record) {
    json_detail::ReadMember(json, "items", record.items);
}

}  // namespace sa
