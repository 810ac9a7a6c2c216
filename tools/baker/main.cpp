// sa-baker: draws every sprite and synthesises every sound of the game into an assets folder.
#include "Baker.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // CLI11 writes parsed values straight into these fields, so this must be declared before the
    // options are bound; a switch left out keeps the BakeOptions default.
    sa::baker::BakeOptions options;
    CLI::App app{"Bakes Snake Arena's sprites, atlases, sounds and fonts"};
    app.add_option("--out", options.out, "assets folder to write")->required();
    app.add_option("--font-display", options.displayFont, "rounded title font file (TTF)");
    app.add_option("--font-plain", options.plainFont, "label font file (TTF)");
    app.add_flag("--contact-sheet", options.contactSheet, "also write contact_sheet.png");
    app.add_option("--contact-filter", options.contactFilter, "contact sheet: only names with this prefix");
    app.add_option("--contact-scale", options.contactScale, "contact sheet: sprite scale (zoom in)");
    // This macro returns from main itself: --help exits with 0, while a missing --out or an
    // unknown switch prints the error and exits nonzero, before any baking starts.
    CLI11_PARSE(app, argc, argv);

    // A monotonic clock, so a system time change during the bake cannot distort the duration.
    const auto start = std::chrono::steady_clock::now();
    try {
        const sa::baker::BakeSummary s = sa::baker::Bake(options);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("baked %d sprites on %d atlas page(s), %d sounds, %d fonts in %.0f ms\n", s.sprites,
                    s.atlases, s.sounds, s.fonts, ms);
    } catch (const std::exception& e) {
        // Errors go to stderr with exit code 1, so a calling build script can stop.
        std::fprintf(stderr, "sa-baker: %s\n", e.what());
        return 1;
    }
    return 0;
}
