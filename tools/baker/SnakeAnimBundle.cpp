/*
 * Paints a page with one row per skin and one 96-pixel cell per animation frame, then packs it as
 * a PNG with a JSON manifest into a single bundle file. For each cell, PartPose works out where a
 * part lies and how it is turned, and DrawPart stamps the skin's sprite there. The frame
 * rectangles are recorded in the loop that draws them, so the manifest and the picture stay in
 * step.
 */
#include "SnakeAnimBundle.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "SkinLook.h"
#include "SkinPainter.h"
#include "platform/bundle_format.h"

namespace sa::baker {

namespace {

// Disc 7 is centred at 70 - 59.5 = 10.5 with a sprite 21.6 wide. An eighth would sit at x = 2 and
// be cut by the cell's edge.
constexpr int kParts = 7;  // body discs behind the head

// Cairo hands over the PNG in pieces, so each call appends to the vector passed as the closure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, const unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Where part k (0 = head) of the snake lies in frame f: a wave travelling from head to tail.
void PartPose(const int f, const int k, double& x, double& y, double& heading) {
    // Sixteen frames make one full turn, so frame 16 would equal frame 0 and the animation loops
    // without a jump.
    const double phase = 2.0 * std::numbers::pi * f / SnakeAnimBundle::kFrames;
    const double along = 70.0 - 8.5 * k;
    const auto wave = [phase](const double s) { return 48.0 + 11.0 * std::sin(phase - s * 0.11); };
    x = along;
    y = wave(along);
    // The slope is measured one pixel further towards the head, which turns each part along the
    // curve.
    const double dy = wave(along + 1.0) - y;
    heading = std::atan2(dy, 1.0);
}

void DrawPart(cairo_t* cr, const Sprite& sprite, const double x, const double y, const double heading, const double size) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Sprites face the top of the picture; the snake travels to the right.
    cairo_rotate(cr, heading + std::numbers::pi / 2.0);
    const double scale = size / sprite.Width();
    cairo_scale(cr, scale, scale);
    // Puts the sprite's middle on the origin, so the rotation and scale above act about its
    // centre.
    cairo_set_source_surface(cr, sprite.surface.get(), -sprite.Width() / 2.0, -sprite.Height() / 2.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

SnakeAnimSummary SnakeAnimBundle::Write(const std::filesystem::path& assetsFolder) {
    const auto looks = SkinLooks();
    const int sheets = static_cast<int>(looks.size());
    SurfacePtr page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrames * kFrameSize, sheets * kFrameSize));
    cairo_t* cr = cairo_create(page.get());
    nlohmann::json sheetList = nlohmann::json::array();
    const SkinPainter painter;
    for (int s = 0; s < sheets; ++s) {
        const auto sprites = painter.Paint(looks[static_cast<std::size_t>(s)]);  // head, body0, body1, card
        nlohmann::json frames = nlohmann::json::array();
        for (int f = 0; f < kFrames; ++f) {
            const double ox = f * kFrameSize, oy = s * kFrameSize;
            cairo_save(cr);
            // The clip stops a part from spilling into the neighbouring frame or skin row.
            cairo_rectangle(cr, ox, oy, kFrameSize, kFrameSize);
            cairo_clip(cr);
            cairo_translate(cr, ox, oy);
            for (int k = kParts; k >= 1; --k) {  // tail first, so the head lies on top
                double x, y, heading;
                PartPose(f, k, x, y, heading);
                // Odd k picks body1 and even k body0. Sizes shrink from 28.8 behind the head to
                // 21.6 at the tail.
                DrawPart(cr, sprites[static_cast<std::size_t>(1 + (k % 2))], x, y, heading, 30.0 - k * 1.2);
            }
            double x, y, heading;
            PartPose(f, 0, x, y, heading);
            DrawPart(cr, sprites[0], x, y, heading, 36.0);
            cairo_restore(cr);
            frames.push_back({0, ox, oy, kFrameSize, kFrameSize});
        }
        sheetList.push_back(std::move(frames));
    }
    cairo_destroy(cr);
    cairo_surface_flush(page.get());
    std::vector<std::uint8_t> png;
    if (cairo_surface_write_to_png_stream(page.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("snake-anim: the sheet page could not be encoded");
    }
    nlohmann::json manifest = {
        {"name", "snake-anim"},
        {"assets",
         {{"SnakeSpriteSheetAnim",
           {{"kind", "SpriteSheetAnim"}, {"fps", kFps}, {"size", {220, 220}}, {"sheets", std::move(sheetList)}}}}}};
    const auto bytes = BundleFormat::Encode(std::move(manifest), {png});
    const auto file = assetsFolder / ("snake-anim" + std::string(BundleFormat::kExtension));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here, because writing to a failed stream leaves its error state set.
    if (!out) throw std::runtime_error("snake-anim: cannot write " + file.string());
    return {sheets, kFrames, bytes.size()};
}

}  // namespace sa::baker
