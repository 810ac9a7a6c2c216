/*
 * Holds a TOML table behind a private pointer and answers typed lookups by dotted key. Text enters
 * either unchecked, through Load and Parse, where a parse error is logged and leaves an empty
 * table, or through LoadChecked and ParseChecked, which run SettingsChecker and hand the table
 * over only when it has no errors. The getters do not report a missing or unusable value: they
 * return the caller's fallback, or an empty list. The setters change the table in memory only,
 * after any check has been done.
 */
#include "core/DeploymentSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <toml++/toml.h>
#include <fmt/format.h>

#include "core/Log.h"
#include "core/SettingsChecker.h"

namespace sa {

// Kept in this file so that users of the header do not have to include toml++.
struct DeploymentSettings::Impl {
    toml::table table;
};

DeploymentSettings::DeploymentSettings() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
DeploymentSettings::~DeploymentSettings() = default;
// A moved-from object has a null _impl, which the getters and setters dereference unchecked.
// Assign to it before using it again.
DeploymentSettings::DeploymentSettings(DeploymentSettings&&) noexcept = default;
DeploymentSettings& DeploymentSettings::operator=(DeploymentSettings&&) noexcept = default;

DeploymentSettings DeploymentSettings::Load(const std::filesystem::path& file) {
    DeploymentSettings settings;
    std::error_code ec;
    // The error_code overload keeps exists from throwing; a path that cannot be examined is
    // treated like a missing file.
    if (file.empty() || !std::filesystem::exists(file, ec)) return settings;
    try {
        settings._impl->table = toml::parse_file(file.string());
        // Reached only when parse_file did not throw, so a malformed file leaves LoadedFromFile()
        // false.
        settings._loadedFromFile = true;
    } catch (const toml::parse_error& e) {
        log::Error("!!! DeploymentSettings ERROR !!! {} line {}: {}", file.string(), e.source().begin.line,
                   e.description());
    }
    return settings;
}

DeploymentSettings DeploymentSettings::Parse(std::string_view text, std::string_view sourceName) {
    DeploymentSettings settings;
    try {
        settings._impl->table = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        log::Error("!!! DeploymentSettings ERROR !!! {} line {}: {}", sourceName, e.source().begin.line,
                   e.description());
    }
    return settings;
}

namespace {

// The key (or table) written on a line of TOML text, to name it when the line does not parse.
std::string KeyOnLine(const std::string_view text, const std::size_t lineNumber) {
    std::istringstream in{std::string(text)};
    std::string line;
    for (std::size_t n = 0; n < lineNumber && std::getline(in, line); ++n) {}
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    if (line[start] == '[') {
        const std::size_t from = line.find_first_not_of("[ \t", start);
        // Without a closing bracket, find gives npos and min falls back to the last character.
        // "[rooms" gives from 1 and end 5, so "rooms"; "[[a.b]] x" stops at the first ']' and
        // trims back to "a.b".
        const std::size_t end = line.find_last_not_of("] \t", std::min(line.find(']', from), line.size() - 1));
        return from == std::string::npos || end == std::string::npos || end < from ? std::string() : line.substr(from, end - from + 1);
    }
    const std::size_t equals = line.find('=', start);
    // A line that starts with '=' has no key, and leaving here also keeps equals - 1 below from
    // wrapping round at zero.
    if (equals == std::string::npos || equals == start) return {};
    // Trims the blanks before the sign: in "send_rate = = 20" the first '=' is at 10 and the last
    // key character at 8, which gives "send_rate".
    const std::size_t end = line.find_last_not_of(" \t", equals - 1);
    return end == std::string::npos || end < start ? std::string() : line.substr(start, end - start + 1);
}

// The parser's description without what it quotes of the text: that could be part of a secret.
std::string WithoutQuotes(std::string description) {
    // Cuts at ", saw" or at the first quote mark, whichever comes earlier, then drops the blanks
    // and colons left at the end. For example, bad value: "x becomes bad value.
    const std::size_t saw = description.find(", saw");
    if (saw != std::string::npos) description.resize(saw);
    const std::size_t quote = description.find_first_of("'\"`");
    if (quote != std::string::npos) description.resize(quote);
    while (!description.empty() && (description.back() == ' ' || description.back() == ':')) description.pop_back();
    return description;
}

}  // namespace

bool DeploymentSettings::LoadChecked(const std::filesystem::path& file, const SettingsReader reader, DeploymentSettings& out,
                                     std::string* error) {
    std::error_code ec;
    // Cleared first, so each return of false leaves empty settings behind, not those of an earlier
    // load.
    out = DeploymentSettings();
    if (file.empty() || !std::filesystem::exists(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tests the input stream, which fails when the file cannot be opened. An empty file makes only
    // the text stream fail, so it goes on to parse as an empty table.
    if (!in) {
        if (error) *error = fmt::format("{}: cannot be read", file.string());
        return false;
    }
    if (!ParseChecked(text.str(), file.string(), reader, out, error)) return false;
    // Must follow ParseChecked, which assigns a fresh object to out and would clear the flag.
    out._loadedFromFile = true;
    return true;
}

bool DeploymentSettings::ParseChecked(const std::string_view text, const std::string_view sourceName, const SettingsReader reader,
                                      DeploymentSettings& out, std::string* error) {
    out = DeploymentSettings();
    toml::table table;
    try {
        table = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        const std::size_t line = e.source().begin.line;
        const std::string key = KeyOnLine(text, line);
        if (error) {
            *error = fmt::format("{} line {}: {}does not parse: {}", sourceName, line, key.empty() ? "" : key + ": ",
                                 WithoutQuotes(std::string(e.description())));
        }
        return false;
    }
    const SettingsProblems problems = SettingsChecker(sourceName, reader).Check(table);
    // Warnings are logged even when errors follow, but only the first error reaches the caller.
    for (const std::string& warning : problems.warnings) log::Warning("!!! DeploymentSettings WARNING !!! {}", warning);
    if (!problems.errors.empty()) {
        if (error) *error = problems.errors.front();
        return false;
    }
    // The table moves into out only after the check, so a rejected one can never be read through
    // the getters.
    out._impl->table = std::move(table);
    return true;
}

std::vector<std::string> DeploymentSettings::GetStringList(const std::string_view key) const {
    std::vector<std::string> list;
    if (const toml::array* array = _impl->table.at_path(key).as_array()) {
        for (const toml::node& item : *array) {
            if (const auto* text = item.as_string()) list.push_back(text->get());
        }
    }
    return list;
}

std::string DeploymentSettings::GetString(std::string_view key, std::string_view fallback) const {
    return _impl->table.at_path(key).value_or(std::string(fallback));
}

std::int64_t DeploymentSettings::GetInt(std::string_view key, std::int64_t fallback) const {
    const auto node = _impl->table.at_path(key);
    // A whole real counts as an integer, but toml++ converts before it checks the range (undefined
    // for 1e100), so reals are taken here.
    if (const auto* real = node.as_floating_point()) {
        const double value = real->get();
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        // 2^63 itself does not fit, hence the strict upper bound, while -2^63 does. Writing the
        // test as a negation also catches NaN, for which both comparisons are false. 20.0 gives
        // 20; 20.5 gives the fallback.
        if (!(value >= -kLimit && value < kLimit) || std::trunc(value) != value) return fallback;
        return static_cast<std::int64_t>(value);
    }
    return node.value_or(fallback);
}

double DeploymentSettings::GetReal(std::string_view key, double fallback) const {
    // A whole number in the file is accepted too: 20 reads as 20.0.
    return _impl->table.at_path(key).value_or(fallback);
}

bool DeploymentSettings::GetBool(std::string_view key, bool fallback) const {
    return _impl->table.at_path(key).value_or(fallback);
}

bool DeploymentSettings::Has(std::string_view key) const { return static_cast<bool>(_impl->table.at_path(key)); }

namespace {

// Walks "a.b.c" to the table that holds "c", creating tables on the way.
toml::table& TableFor(toml::table& root, std::string_view key, std::string& leaf) {
    toml::table* table = &root;
    std::size_t start = 0;
    // For "rooms.app_id" one pass steps into "rooms" and leaves "app_id" as the leaf. A key
    // without a dot skips the loop and belongs to the root.
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', start)) {
        const std::string part(key.substr(start, dot - start));
        auto* next = (*table)[part].as_table();
        // Null means that the name is missing or holds something other than a table; in the second
        // case the old value is replaced and lost.
        if (next == nullptr) {
            table->insert_or_assign(part, toml::table{});
            next = (*table)[part].as_table();
        }
        table = next;
        start = dot + 1;
    }
    leaf = std::string(key.substr(start));
    return *table;
}

}  // namespace

// Replaces whatever the key held, of any kind, and bypasses the schema check, so the caller
// answers for kind and range.
void DeploymentSettings::SetString(std::string_view key, std::string_view value) {
    std::string leaf;
    TableFor(_impl->table, key, leaf).insert_or_assign(leaf, std::string(value));
}

void DeploymentSettings::SetInt(std::string_view key, std::int64_t value) {
    std::string leaf;
    TableFor(_impl->table, key, leaf).insert_or_assign(leaf, value);
}

}  // namespace sa
