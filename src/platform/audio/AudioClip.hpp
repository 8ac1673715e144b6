// A sound clip held in memory as 16-bit samples, read from and written to WAV files.
// The game's clips are synthesised at build time (tools/soundsynth) into the build's
// generated-content folder, which the game looks in after content/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace stuntline {

class AudioClipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AudioClip {
  std::string name;  // the path it was read from, relative to content/ when it came from there
  int sampleRate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved

  std::size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Reads a PCM WAV file (8- or 16-bit, mono or stereo). Throws AudioClipError naming the
// file and what is wrong with it.
AudioClip readWav(const std::filesystem::path& file);
// Checks that a file is a WAV readWav accepts, without keeping its samples; the error
// says what is wrong but not the file's name (the caller names it).
void checkWav(const std::filesystem::path& file);
// Writes 16-bit PCM. Throws AudioClipError when the file cannot be written.
void writeWav(const std::filesystem::path& file, const AudioClip& clip);

}  // namespace stuntline
