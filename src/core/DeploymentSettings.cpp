#include "core/DeploymentSettings.h"

#include <cmath>

#include <toml++/toml.h>

#include "core/Log.h"

namespace sa {

struct DeploymentSettings::Impl {
    toml::table table;
};

DeploymentSettings::DeploymentSettings() : _impl(std::make_unique<Impl>()) {}
DeploymentSettings::~DeploymentSettings() = default;
DeploymentSettings::DeploymentSettings(DeploymentSettings&&) noexcept = default;
DeploymentSettings& DeploymentSettings::operator=(DeploymentSettings&&) noexcept = default;

DeploymentSettings DeploymentSettings::Load(const std::filesystem::path& file) {
    DeploymentSettings settings;
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return settings;
    try {
        settings._impl->table = toml::parse_file(file.string());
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
        if (!(value >= -kLimit && value < kLimit) || std::trunc(value) != value) return fallback;
        return static_cast<std::int64_t>(value);
    }
    return node.value_or(fallback);
}

double DeploymentSettings::GetReal(std::string_view key, double fallback) const {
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
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', start)) {
        const std::string part(key.substr(start, dot - start));
        auto* next = (*table)[part].as_table();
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

void DeploymentSettings::SetString(std::string_view key, std::string_view value) {
    std::string leaf;
    TableFor(_impl->table, key, leaf).insert_or_assign(leaf, std::string(value));
}

void DeploymentSettings::SetInt(std::string_view key, std::int64_t value) {
    std::string leaf;
    TableFor(_impl->table, key, leaf).insert_or_assign(leaf, value);
}

}  // namespace sa
