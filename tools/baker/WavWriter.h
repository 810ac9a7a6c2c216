#pragma once
// Writes and reads 16-bit mono PCM WAV files, the one audio format the game ships.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace sa::baker {

struct WavData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

// Throws std::runtime_error when the file cannot be written.
void WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int sampleRate);

// Reads a PCM WAV; none when the file is missing, truncated or not 16-bit PCM.
std::optional<WavData> ReadWav(const std::filesystem::path& file);

}  // namespace sa::baker
