/*
 * Turns the painters' sprites, the sounds and the fonts into one output folder with a JSON
 * manifest that ties them together. Bake first checks its inputs and gathers the art in a single
 * AtlasBook, and only then replaces the old pages. The manifest is assembled from what the book
 * and the sound bank return, and is put in place after the files it names. An optional contact
 * sheet comes last and reads the sprites still held by the book.
 */
#include "Baker.h"

#include "AtlasBook.h"
#include "ContactSheet.h"
#include "Fonts.h"
#include "SkinPainter.h"
#include "SoundBank.h"
#include "UiPainter.h"
#include "WorldPainter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sa::baker {

namespace {

namespace fs = std::filesystem;

// Removes atlas pages of an earlier bake so a shrinking book leaves no stale pages behind.
void RemoveOldPages(const fs::path& folder, const std::string& baseName) {
    // Iterating over a missing folder would throw, and a first bake has nothing to remove.
    if (!fs::exists(folder)) {
        return;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The underscore is part of the match: for "sprites", sprites_3.png is removed while
        // sprites.json stays.
        if (name.starts_with(baseName + "_") && name.ends_with(".png")) {
            fs::remove(entry.path());
        }
    }
}

// An empty path means the font was not given and passes; a path that is given must name a regular
// file.
void CheckFonts(const BakeOptions& options) {
    for (const fs::path& font : {options.displayFont, options.plainFont}) {
        if (!font.empty() && !fs::is_regular_file(font)) {
            throw std::runtime_error("font not found: " + font.string());
        }
    }
}

int CopyFonts(const BakeOptions& options) {
    const fs::path folder = options.out / "fonts";
    fs::create_directories(folder);
    int copied = 0;
    for (const fs::path& font : {options.displayFont, options.plainFont}) {
        if (font.empty()) {
            continue;
        }
        // Overwriting lets a repeated bake into the same folder succeed. Both fonts keep their
        // file names, which the manifest relies on.
        fs::copy_file(font, folder / font.filename(), fs::copy_options::overwrite_existing);
        ++copied;
    }
    return copied;
}

nlohmann::json Names(const std::vector<std::string_view>& names) {
    nlohmann::json out = nlohmann::json::array();
    for (const std::string_view n : names) {
        out.push_back(std::string(n));
    }
    return out;
}

// The menu's art again at twice the pixels, named "<name>_2x": a dense screen (a phone, a large
// desktop) draws these rather than enlarging the plain ones. The match's own controls keep one size.
std::vector<Sprite> SharpMenuCopies(const Fonts& fonts) {
    constexpr std::array<std::string_view, 5> kMatchOnly{"ui/joystick/", "ui/boost/", "ui/chat/", "ui/ranking/", "ui/bar/energy"};
    // Has to exist before Paint runs, and as a named object it lives until the function returns.
    const BakeScale twice(2);
    std::vector<Sprite> copies;
    for (Sprite& s : UiPainter(fonts).Paint()) {
        // Compares name prefixes, so "ui/bar/energy" also covers longer names that begin that way.
        const bool matchOnly = std::any_of(kMatchOnly.begin(), kMatchOnly.end(), [&s](const std::string_view p) { return s.name.starts_with(p); });
        if (matchOnly) continue;
        // The suffix keeps these copies apart from the plain ones, since the book refuses a
        // repeated name.
        s.name += kSharpSuffix;
        // Borders are in pixels of the image, so they double with it: a border of 12 becomes 24.
        // Left alone, it would cut the enlarged corners at half their size.
        s.border = {s.border.left * 2, s.border.top * 2, s.border.right * 2, s.border.bottom * 2};
        copies.push_back(std::move(s));
    }
    return copies;
}

}  // namespace

BakeSummary Bake(const BakeOptions& options) {
    CheckFonts(options);  // before anything is written, so a bad set-up leaves the old bake intact
    fs::create_directories(options.out / "sounds");
    const Fonts fonts(options.displayFont, options.plainFont);

    AtlasBook book("sprites");
    nlohmann::json skins = nlohmann::json::array();
    const SkinPainter skinPainter;
    // A look can yield several sprites but adds one id to the manifest's skin list.
    for (const SkinLook& look : SkinLooks()) {
        for (Sprite& s : skinPainter.Paint(look)) {
            book.Add(std::move(s));
        }
        skins.push_back(std::string(look.id));
    }
    const WorldPainter world;
    std::vector<std::vector<Sprite>> parts;
    parts.push_back(world.Food());
    parts.push_back(world.CritterSprites());
    parts.push_back(world.GroundSprites());
    parts.push_back(world.WallSprites());
    parts.push_back(world.Effects());
    parts.push_back(UiPainter(fonts).Paint());
    parts.push_back(SharpMenuCopies(fonts));
    // A duplicate name throws here, while the old pages are still untouched.
    for (std::vector<Sprite>& part : parts) {
        for (Sprite& s : part) {
            book.Add(std::move(s));
        }
    }

    // Must run before Write, because the new pages match the same name pattern and would be
    // deleted too.
    RemoveOldPages(options.out, "sprites");
    nlohmann::json manifest = book.Write(options.out);
    const int atlasCount = static_cast<int>(manifest["atlases"].size());

    nlohmann::json food = nlohmann::json::object();
    for (const FoodZone& z : WorldPainter::FoodZones()) {
        food[std::string(z.zone)] = Names(z.kinds);
    }
    nlohmann::json wheel = nlohmann::json::array();
    for (const WheelSector& s : UiPainter::WheelSectors()) {
        wheel.push_back({{"angle", s.angle}, {"coins", s.coins}});
    }
    // Building this object also does work: SoundBank writes into the sounds folder created at the
    // start. The skinDisc value is the body's diameter as a share of the part image, so it does
    // not depend on pixel size.
    nlohmann::json out = {
        {"version", 1},
        {"atlases", manifest["atlases"]},
        {"sprites", manifest["sprites"]},
        {"skins", skins},
        {"skinDisc", SkinPainter::kBodyRadius * 2 / SkinPainter::kPartSize},
        {"food", food},
        {"critters", Names(WorldPainter::Critters())},
        {"grounds", Names(WorldPainter::Grounds())},
        {"walls", Names(WorldPainter::Walls())},
        {"wheel", {{"pointer", "top"}, {"sectors", wheel}}},
        {"sounds", SoundBank().Write(options.out / "sounds")},
    };
    // A font that was not given has no key, and with neither the result is an empty object rather
    // than null.
    nlohmann::json fontList = nlohmann::json::object();
    if (!options.displayFont.empty()) {
        fontList["display"] = "fonts/" + options.displayFont.filename().string();
    }
    if (!options.plainFont.empty()) {
        fontList["plain"] = "fonts/" + options.plainFont.filename().string();
    }
    out["fonts"] = fontList;

    BakeSummary summary;
    // Copied before the manifest is written, so a failed copy throws and the old manifest stays.
    summary.fonts = CopyFonts(options);
    summary.sprites = static_cast<int>(book.Sprites().size());
    summary.atlases = atlasCount;
    summary.sounds = static_cast<int>(out["sounds"].size());

    // Write to a side file first so a failed bake never leaves a half-written manifest.
    const fs::path manifestFile = options.out / "sprites.json";
    const fs::path tmp = options.out / "sprites.json.tmp";
    {
        // The inner scope closes the stream before the rename, so the buffered text has been
        // handed over by then.
        std::ofstream f(tmp, std::ios::trunc);
        f << out.dump(1) << '\n';
        if (!f) {
            throw std::runtime_error("cannot write " + tmp.string());
        }
    }
    // The side file sits in the same folder, so this is a plain rename that replaces the earlier
    // manifest.
    fs::rename(tmp, manifestFile);

    if (options.contactSheet) {
        std::vector<const Sprite*> all;
        // These pointers lead into the book's own vector and stay valid because nothing is added
        // after this point.
        for (const Sprite& s : book.Sprites()) {
            // Every name starts with the empty string, so an empty filter selects all sprites.
            if (s.name.starts_with(options.contactFilter)) {
                all.push_back(&s);
            }
        }
        WriteContactSheet(options.out / "contact_sheet.png", all, fonts, options.contactScale);
    }
    return summary;
}

}  // namespace sa::baker
