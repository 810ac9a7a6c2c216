/*
 * Lets the automation driver read and change stored settings and the player record. Each handler
 * takes a JSON request and fills a JSON reply; bad input is reported by throwing DriverError. The
 * pref commands work on the settings store directly and, after a change, flush it and answer with
 * what the store now holds. The profile commands go through DataManager, and profile.set ends by
 * answering as profile does.
 */
#include "profile/ProfileDriverCommands.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine_driver.h"
#include "platform/json.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"

namespace sa {

namespace {

using nlohmann::json;

// A missing key, one that is not text and an empty one are all refused; the command name only goes
// into the message.
std::string KeyOf(const json& request, const char* command) {
    const auto key = request.find("key");
    if (key == request.end() || !key->is_string() || key->get_ref<const std::string&>().empty())
        throw DriverError(std::string(command) + " needs a text \"key\"");
    return key->get<std::string>();
}

json ToJson(const SettingsStore::Value& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* f = std::get_if<float>(&value)) {
        char text[32];
        // Converting a float straight to double would expose its rounding, so 0.1f would be
        // reported as 0.10000000149. Printing the shortest text that identifies the float and
        // reading that back as a double gives 0.1.
        const auto end = std::to_chars(text, text + sizeof text, *f).ptr;
        double widened = 0.0;
        std::from_chars(text, end, widened);
        return widened;
    }
    return std::get<std::string>(value);
}

void AnswerPref(const std::string& key, json& reply) {
    const auto value = SettingsStore::Get(key);
    reply["exists"] = value.has_value();
    // A missing key answers with "exists" false and a null value.
    reply["value"] = value ? ToJson(*value) : json();
}

void PrefGet(const json& request, json& reply) { AnswerPref(KeyOf(request, "pref.get"), reply); }

// Whole numbers become integer keys, other numbers real keys, text text keys.
void PrefSet(const json& request, json& reply) {
    const std::string key = KeyOf(request, "pref.set");
    const auto value = request.find("value");
    if (value == request.end()) throw DriverError("pref.set needs a \"value\"");
    // The way the number is written decides the type: 1 makes an integer key, 1.0 a real one.
    if (value->is_number_integer()) {
        const auto n = value->get<std::int64_t>();
        // Unsigned values are checked before n is used, because one above the 64-bit signed range
        // wraps: 18446744073709551615 would become -1 and pass the range check below.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
            throw DriverError("pref.set: the integer does not fit 32 bits");
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            throw DriverError("pref.set: the integer does not fit 32 bits");
        SettingsStore::SetInt(key, static_cast<std::int32_t>(n));
    } else if (value->is_number_float()) {
        SettingsStore::SetFloat(key, value->get<float>());
    } else if (value->is_string()) {
        SettingsStore::SetString(key, value->get<std::string>());
    } else {
        throw DriverError("pref.set: \"value\" must be a number or a text");
    }
    if (!SettingsStore::Save()) throw DriverError("pref.set: the settings store could not be saved");
    // The reply is read back from the store, so it shows the value as kept, for instance a real
    // number after rounding to single precision.
    AnswerPref(key, reply);
}

void PrefDelete(const json& request, json& reply) {
    const std::string key = KeyOf(request, "pref.delete");
    SettingsStore::DeleteKey(key);
    if (!SettingsStore::Save()) throw DriverError("pref.delete: the settings store could not be saved");
    AnswerPref(key, reply);
}

// "record" as an object (member order is not kept by the driver's JSON), "json" as the exact text
// the store writes.
void Profile(const json&, json& reply) {
    const auto text = DataManager::CurrentPlayerDataJson();
    reply["record"] = text ? json::parse(*text) : json();
    reply["json"] = text ? json(*text) : json();
    reply["login"] = static_cast<std::int32_t>(DataManager::CurrentLoginMethod());
}

void ProfileSet(const json& request, json& reply) {
    if (!DataManager::Instance()) throw DriverError("profile.set: there is no data store in the scene");
    const auto record = request.find("record");
    const auto login = request.find("login");
    if (record == request.end() && login == request.end())
        throw DriverError("profile.set needs a \"record\" or a \"login\"");

    // The record is decoded and the login checked before either is applied, so a request refused
    // for one of them leaves both unchanged.
    std::optional<PlayerData> data;
    if (record != request.end()) {
        std::string error;
        // Turned back into text so that it passes through the typed record decoder, whose error
        // text goes into the reply.
        data = JsonUtility::FromJson<PlayerData>(record->dump(), &error);
        if (!data) throw DriverError("profile.set: the record does not fit: " + error);
    }
    if (login != request.end()) {
        if (!login->is_number_integer() || login->get<std::int64_t>() < 0 || login->get<std::int64_t>() > 3)
            throw DriverError("profile.set: \"login\" must be 0, 1, 2 or 3");
        // The login is set before the record is saved, since saving depends on it: a request with
        // login 2 and a record can be written, while one with login 1 keeps the record in memory
        // and reports "saved" as false.
        DataManager::SetLoginMethod(static_cast<LoginMethod>(login->get<std::int32_t>()));
    }
    if (data) {
        DataManager::SetLocalPlayerData(std::move(*data));
        reply["saved"] = DataManager::SaveLocalPlayerData();
    }
    Profile(request, reply);
}

}  // namespace

void ProfileDriverCommands::Register() {
    DriverCommands::Register("pref.get", PrefGet);
    DriverCommands::Register("pref.set", PrefSet);
    DriverCommands::Register("pref.delete", PrefDelete);
    DriverCommands::Register("profile", Profile);
    DriverCommands::Register("profile.set", ProfileSet);
}

}  // namespace sa
