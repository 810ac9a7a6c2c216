/*
 * Counts leases per SDL part so that the first one starts the part and the last one stops it. A
 * lease's constructor calls Start only when its count is zero, and Release calls Stop when the
 * count returns to zero. Moving a lease transfers the hold without touching the count.
 */
#include "render/SdlRuntime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <array>

#include "core/Log.h"

namespace sa::render {

namespace {

// How many leases each part has; SDL's own state is process-wide, so this is too.
std::array<int, 4>& Counts() {
    // Indexed by the SdlPart value, so the array size must grow with the enum.
    static std::array<int, 4> counts{};
    return counts;
}

bool Start(const SdlPart part) {
    switch (part) {
        case SdlPart::Video:
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                log::Error("!!! Window ERROR !!! video start failed: {}", SdlError());
                return false;
            }
            return true;
        case SdlPart::Audio:
            // A missing or broken audio device is normal on servers and CI; the caller stays silent.
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                log::Warning("### Audio ### no audio device ({}); sound is off", SdlError());
                return false;
            }
            return true;
        case SdlPart::Fonts:
            if (TTF_Init() != 0) {
                log::Error("!!! Text ERROR !!! font engine start failed: {}", SdlError());
                return false;
            }
            return true;
        case SdlPart::Images:
            // IMG_Init returns the formats that are ready, not an error code, so the PNG bit
            // itself is tested.
            if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
                log::Error("!!! Images ERROR !!! PNG support failed: {}", SdlError());
                return false;
            }
            return true;
    }
    return false;
}

void Stop(const SdlPart part) {
    switch (part) {
        case SdlPart::Video: SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); break;
        case SdlPart::Audio: SDL_QuitSubSystem(SDL_INIT_AUDIO); break;
        case SdlPart::Fonts: TTF_Quit(); break;
        case SdlPart::Images: IMG_Quit(); break;
    }
}

}  // namespace

std::string SdlError() {
    const char* const text = SDL_GetError();
    // SDL reports no error as an empty string, which would leave a log line blank.
    return text != nullptr && *text != '\0' ? text : "unknown error";
}

SdlLease::SdlLease(const SdlPart part) : _part(part) {
    int& count = Counts()[static_cast<int>(part)];
    // A failed start leaves the count at zero, so the next lease on this part tries again.
    if (count > 0 || Start(part)) {
        ++count;
        _held = true;
    }
}

SdlLease::~SdlLease() { Release(); }

void SdlLease::Release() {
    if (!_held) return;
    // Clearing the flag first makes a second Release do nothing, so one lease gives back one
    // count.
    _held = false;
    int& count = Counts()[static_cast<int>(_part)];
    if (--count == 0) Stop(_part);
}

SdlLease::SdlLease(SdlLease&& other) noexcept : _part(other._part), _held(other._held) { other._held = false; }

SdlLease& SdlLease::operator=(SdlLease&& other) noexcept {
    // Without this check, moving a lease onto itself would release it.
    if (this != &other) {
        Release();
        _part = other._part;
        _held = other._held;
        other._held = false;
    }
    return *this;
}

}  // namespace sa::render
