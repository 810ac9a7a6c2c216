/*
 * Builds a WAV file in memory and writes it in one go, and parses one back by walking its chunks.
 * The Put helpers append numbers low byte first and the Get helpers undo that, so the result does
 * not depend on the byte order of the host. Writing reports failure by throwing, while reading
 * returns nothing for input it cannot use. The format chunk has to come before the data chunk,
 * whose samples end the scan.
 */
#include "WavWriter.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sa::baker {

namespace {

void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The cast to unsigned char keeps bytes of 0x80 and above from sign-extending. The caller must
// make sure four bytes exist from at.
std::uint32_t Get32(const std::string& in, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
    }
    return v;
}

std::uint16_t Get16(const std::string& in, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) |
                                      (static_cast<unsigned char>(in[at + 1]) << 8));
}

}  // namespace

void WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts what follows this field: with 1000 samples dataBytes is 2000, the field 2036 and the
    // file 2044 bytes.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate * 2));
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (const std::int16_t s : samples) {
        Put16(out, static_cast<std::uint16_t>(s));
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::optional<WavData> ReadWav(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        return std::nullopt;
    }
    const std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (in.size() < 12 || in.compare(0, 4, "RIFF") != 0 || in.compare(8, 4, "WAVE") != 0) {
        return std::nullopt;
    }
    WavData wav;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= in.size()) {
        const std::string id = in.substr(at, 4);
        const std::uint32_t size = Get32(in, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the input, so this subtraction cannot wrap, whereas
        // body + size could where size_t has 32 bits.
        if (size > in.size() - body) {
            return std::nullopt;
        }
        if (id == "fmt " && size >= 16) {
            if (Get16(in, body) != 1) {
                return std::nullopt;
            }
            wav.channels = Get16(in, body + 2);
            wav.sampleRate = static_cast<int>(Get32(in, body + 4));
            wav.bitsPerSample = Get16(in, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || wav.bitsPerSample != 16) {
                return std::nullopt;
            }
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = static_cast<std::int16_t>(Get16(in, body + 2 * i));
            }
            return wav;
        }
        // Chunks are padded to an even length: a 5-byte chunk at 12 has its body at 20, so the
        // next starts at 26.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

}  // namespace sa::baker
