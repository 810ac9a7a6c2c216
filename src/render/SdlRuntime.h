#pragma once
// Starts the SDL pieces a program uses while somebody holds a lease on them, and stops them after the
// last one goes. Nothing here starts video unless a window asks for it, so offscreen drawing, fonts and
// images work on a machine with no display at all. Main thread only.
#include <string>

namespace sa::render {

enum class SdlPart { Video, Audio, Fonts, Images };

class SdlLease {
public:
    SdlLease() = default;
    explicit SdlLease(SdlPart part);  // check Ok(): a failed start is logged, never thrown
    ~SdlLease();
    SdlLease(SdlLease&& other) noexcept;
    SdlLease& operator=(SdlLease&& other) noexcept;
    SdlLease(const SdlLease&) = delete;
    SdlLease& operator=(const SdlLease&) = delete;

    bool Ok() const { return _held; }

private:
    void Release();
    SdlPart _part = SdlPart::Video;
    bool _held = false;
};

// SDL's last error text, for log lines.
std::string SdlError();

}  // namespace sa::render
