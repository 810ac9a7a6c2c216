/*
 * Parses the baked JSON sprite index into a lookup from sprite name to rectangle, pivot and
 * borders. Load() reads a file whole and hands it to Parse(), which takes the sprites either as an
 * object keyed by name or as an array of named entries. Both shapes go through one lambda that
 * checks an entry before Add() stores it. Sprites refer to their atlas by index into a list that
 * holds each file name once.
 */
#include "render/SpriteManifest.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace sa::render {

namespace {

using nlohmann::json;

// A pivot may come as [x, y] or {"x":..,"y":..}.
void ReadPivot(const json& j, SpriteInfo& info) {
    // Any other shape leaves the default centre pivot alone, and the object form may set just one
    // axis.
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        info.pivotX = j[0].get<float>();
        info.pivotY = j[1].get<float>();
    } else if (j.is_object()) {
        info.pivotX = j.value("x", info.pivotX);
        info.pivotY = j.value("y", info.pivotY);
    }
}

// Borders as [left, top, right, bottom] (the baker's order) or {"left":..,...}.
void ReadBorder(const json& j, SpriteInfo& info) {
    if (j.is_array() && j.size() == 4) {
        for (const auto& v : j) {
            // All four are checked before the first is written, so a bad array leaves the borders
            // at zero instead of half set.
            if (!v.is_number()) return;
        }
        info.borderLeft = j[0].get<int>();
        info.borderTop = j[1].get<int>();
        info.borderRight = j[2].get<int>();
        info.borderBottom = j[3].get<int>();
    } else if (j.is_object()) {
        info.borderLeft = j.value("left", 0);
        info.borderBottom = j.value("bottom", 0);
        info.borderRight = j.value("right", 0);
        info.borderTop = j.value("top", 0);
    }
}

// Opposite borders may meet but not overlap: with w = 10, left 6 and right 4 pass, left 6 and
// right 5 do not.
bool Valid(const SpriteInfo& s) {
    return s.x >= 0 && s.y >= 0 && s.w > 0 && s.h > 0 && s.w <= 16384 && s.h <= 16384 && s.borderLeft >= 0 &&
           s.borderRight >= 0 && s.borderTop >= 0 && s.borderBottom >= 0 && s.borderLeft + s.borderRight <= s.w &&
           s.borderTop + s.borderBottom <= s.h;
}

}  // namespace

bool IsPlainFileName(const std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Indices follow the order of first use and stay valid because the list only grows.
int SpriteManifest::AtlasIndex(const std::string& file) {
    for (std::size_t i = 0; i < _atlases.size(); ++i) {
        if (_atlases[i] == file) return static_cast<int>(i);
    }
    _atlases.push_back(file);
    return static_cast<int>(_atlases.size() - 1);
}

// Whatever atlas index `info` came with is overwritten. Replacing a sprite leaves its former atlas
// in the list, so other sprites' indices do not shift.
void SpriteManifest::Add(std::string name, const std::string& atlasFile, SpriteInfo info) {
    info.atlas = AtlasIndex(atlasFile);
    _sprites.insert_or_assign(std::move(name), info);
}

// The transparent hash allows a lookup without building a string. The pointer survives later Add()
// calls, but replacing the same name changes what it points at.
const SpriteInfo* SpriteManifest::Find(const std::string_view name) const {
    const auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : &it->second;
}

std::optional<SpriteManifest> SpriteManifest::Parse(const std::string_view jsonText) {
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    const json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("sprites")) {
        log::Error("!!! Sprites ERROR !!! the sprite manifest is not readable");
        return std::nullopt;
    }
    const json& sprites = root["sprites"];
    SpriteManifest manifest;
    const auto addOne = [&manifest](const std::string& name, const json& e) {
        if (!e.is_object() || name.empty()) return;
        // A missing key or a wrong type throws, so this one catch covers all required fields and
        // costs only the entry at hand.
        try {
            const std::string atlas = e.at("atlas").get<std::string>();
            if (!IsPlainFileName(atlas)) {
                log::Error("!!! Sprites ERROR !!! sprite '{}' names an atlas outside the sprites folder", name);
                return;
            }
            SpriteInfo info;
            info.x = e.at("x").get<int>();
            info.y = e.at("y").get<int>();
            info.w = e.at("w").get<int>();
            info.h = e.at("h").get<int>();
            if (e.contains("pivot")) ReadPivot(e["pivot"], info);
            if (e.contains("border")) ReadBorder(e["border"], info);
            info.tileable = e.value("tileable", false);
            if (!Valid(info)) {
                log::Error("!!! Sprites ERROR !!! sprite '{}' has an unusable rectangle", name);
                return;
            }
            manifest.Add(name, atlas, info);
        } catch (const json::exception&) {
            log::Error("!!! Sprites ERROR !!! sprite '{}' is malformed", name);
        }
    };
    if (sprites.is_object()) {
        for (const auto& [name, e] : sprites.items()) addOne(name, e);
    } else if (sprites.is_array()) {
        for (const auto& e : sprites) {
            if (e.is_object() && e.contains("name") && e["name"].is_string()) addOne(e["name"].get<std::string>(), e);
        }
    } else {
        log::Error("!!! Sprites ERROR !!! the sprite manifest has no sprite list");
        return std::nullopt;
    }
    return manifest;
}

// A file that cannot be opened gives nullopt without a log line; unreadable content is logged by
// Parse().
std::optional<SpriteManifest> SpriteManifest::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

}  // namespace sa::render
