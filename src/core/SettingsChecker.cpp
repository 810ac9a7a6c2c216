/*
 * Walks a parsed TOML table and compares each entry with the schema by its full dotted path. Check
 * starts the walk; CheckTable descends into known tables, passes known keys to CheckValue and the
 * rest to Unknown. Findings collect in one SettingsProblems, so a single run gathers them all. The
 * reader decides how strict the result is: an unknown key is an error for the server and a warning
 * for the game. Messages name the place and the kind of a value but never the value itself.
 */
#include "core/SettingsChecker.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace sa {

namespace {

std::string_view KindOf(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a float";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::array: return "a list";
        case toml::node_type::table: return "a table";
        default: return "a date or time";
    }
}

// Both limits are allowed values. TOML can express inf and nan, and isfinite turns them away
// whatever the limits are.
bool InRange(const double value, const SettingKey& key) { return std::isfinite(value) && value >= key.min && value <= key.max; }

// Whether a number node fits the key: integers always, floats unless the key wants an integer.
bool NumberFits(const toml::node& node, const SettingKey& key, const bool integerOnly) {
    if (const auto* i = node.as_integer()) return InRange(static_cast<double>(i->get()), key);
    if (const auto* f = node.as_floating_point()) return !integerOnly && InRange(f->get(), key);
    return false;
}

// Takes the list apart at each bar. For "accept" in "ask|accept|cancel|fail", the first pass
// compares "ask" (0 to 3), the second starts at 4, finds the bar at 10 and matches. After the last
// choice, bar is the length, so start passes the end and the loop stops.
bool ChoiceFits(const std::string_view text, const std::string_view choices) {
    if (choices.empty()) return true;
    for (std::size_t start = 0; start <= choices.size();) {
        const std::size_t bar = std::min(choices.find('|', start), choices.size());
        if (choices.substr(start, bar - start) == text) return true;
        start = bar + 1;
    }
    return false;
}

bool Fits(const SettingKey& key, const toml::node& node) {
    switch (key.kind) {
        case SettingKind::String: return node.is_string() && ChoiceFits(node.as_string()->get(), key.choices);
        case SettingKind::Int: return NumberFits(node, key, true);
        case SettingKind::Real: return NumberFits(node, key, false);
        case SettingKind::Bool: return node.is_boolean();
        case SettingKind::StringList: {
            const auto* list = node.as_array();
            // all_of is true for an empty list, so [] is accepted.
            return list && std::all_of(list->begin(), list->end(), [](const toml::node& n) { return n.is_string(); });
        }
        case SettingKind::Delay:
            // "never" is the one word a delay may hold; any other text is refused, even a number
            // in quotes.
            if (const auto* text = node.as_string()) return text->get() == "never";
            return NumberFits(node, key, false);
    }
    return false;
}

// Edit distance, to name the key a misspelt one was probably meant to be.
std::size_t Distance(const std::string_view a, const std::string_view b) {
    // A single row stands in for the whole table: before pass i, row[j] is the distance from the
    // first i - 1 characters of a to the first j of b. For "ab" and "b" the row goes from {0, 1}
    // to {1, 1} to {2, 1}, so the distance is 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Compares whole paths, so a forgotten table name counts as edits: "rooms.ap_id" is one edit from
// rooms.app_id and gets the hint, while a bare "app_id" is six away and gets none. On a tie the
// key listed first in the schema wins.
std::string Suggestion(const std::string_view path) {
    const SettingKey* best = nullptr;
    std::size_t bestDistance = 4;  // farther than three edits is no spelling slip
    for (const SettingKey& key : SettingsSchema::Keys()) {
        const std::size_t d = Distance(path, key.key);
        if (d < bestDistance) best = &key, bestDistance = d;
    }
    return best ? fmt::format(" (did you mean {}?)", best->key) : std::string();
}

}  // namespace

SettingsProblems SettingsChecker::Check(const toml::table& root) const {
    SettingsProblems problems;
    CheckTable(root, "", problems);
    // One service checking app ids and the other not would let in games the other refuses.
    const toml::node_view<const toml::node> chatAppId = root.at_path("chat.app_id");
    const std::string_view roomsAppId = root.at_path("rooms.app_id").value_or(std::string_view());
    // A chat.app_id of the wrong kind is left out here, since CheckTable has already reported it.
    // The is_string test also guarantees that node() below is not null.
    if (_reader == SettingsReader::Server && chatAppId.is_string() && !chatAppId.value_or(std::string_view()).empty() &&
        roomsAppId.empty()) {
        problems.errors.push_back(fmt::format("{}: set while rooms.app_id is not; set both or neither",
                                              Where("chat.app_id", *chatAppId.node())));
    }
    return problems;
}

void SettingsChecker::CheckTable(const toml::table& table, const std::string& prefix, SettingsProblems& out) const {
    // A toml++ table iterates in key order, not file order, so the first error in the list need
    // not be the one nearest the top of the file.
    for (const auto& [name, node] : table) {
        const std::string path = prefix.empty() ? std::string(name.str()) : prefix + "." + std::string(name.str());
        if (const SettingKey* key = SettingsSchema::Find(path)) {
            CheckValue(*key, node, out);
        } else if (SettingsSchema::IsTable(path)) {
            if (const auto* inner = node.as_table()) {
                CheckTable(*inner, path, out);
            } else {
                out.errors.push_back(fmt::format("{}: wants a table of settings, got {}", Where(path, node), KindOf(node)));
            }
        } else {
            // An unknown table is reported once, as a whole; its contents are not visited.
            Unknown(path, node, out);
        }
    }
}

void SettingsChecker::CheckValue(const SettingKey& key, const toml::node& node, SettingsProblems& out) const {
    // A known key meant for the other program is only a warning and its value goes unchecked, so
    // game and server can share one settings file.
    if (!key.ReadBy(_reader)) {
        out.warnings.push_back(fmt::format("{}: not read by {}; ignored", Where(std::string(key.key), node),
                                           _reader == SettingsReader::Server ? "the server" : "the game"));
        return;
    }
    if (Fits(key, node)) return;
    // Separates a wrong kind from a wrong value of the right kind. For rooms.send_rate, 200 is "a
    // value out of range" but 20.5 is "a float", because an integer key refuses it whatever its
    // size. A string outside the choices also counts as out of range.
    const bool sameKind = (key.kind == SettingKind::Int && node.is_number()) ||
                          ((key.kind == SettingKind::Real || key.kind == SettingKind::Delay) && node.is_number()) ||
                          (key.kind == SettingKind::String && node.is_string());
    // Out of range says so without the value: values are never written anywhere.
    out.errors.push_back(fmt::format("{}: wants {}, got {}", Where(std::string(key.key), node),
                                     SettingsSchema::Expectation(key),
                                     sameKind && !(key.kind == SettingKind::Int && node.is_floating_point())
                                         ? std::string_view("a value out of range")
                                         : KindOf(node)));
}

void SettingsChecker::Unknown(const std::string& path, const toml::node& node, SettingsProblems& out) const {
    const std::string line = fmt::format("{}: no such setting{}", Where(path, node), Suggestion(path));
    if (_reader == SettingsReader::Server) {
        out.errors.push_back(line);
    } else {
        out.warnings.push_back(line + "; ignored");
    }
}

std::string SettingsChecker::Where(const std::string& path, const toml::node& node) const {
    return fmt::format("{} line {}: {}", _source, node.source().begin.line, path);
}

}  // namespace sa
