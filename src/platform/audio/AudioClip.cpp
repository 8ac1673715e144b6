/*
 * Turns WAV bytes into 16-bit samples and back. Reading and checking both load the whole file and
 * run the same parse(), so they accept the same files; the check only skips storing samples. The
 * parser walks the chunks in order, wants the format before the data and stops at the first data
 * chunk. Writing puts out a fixed 44-byte header and then the samples.
 */
#include "platform/audio/AudioClip.hpp"

#include <array>
#include <cstring>
#include <fstream>

#include "core/StreamBytes.hpp"

namespace stuntline {

namespace {

// Built byte by byte, so the host's byte order and alignment do not matter. Bytes 44 AC 00 00
// (hex) give 0xAC44, which is 44100.
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The name is left out when the caller names the file itself (content checks).
[[noreturn]] void bad(const std::filesystem::path& file, const std::string& why) {
  throw AudioClipError(file.empty() ? why : file.string() + ": " + why);
}

std::vector<unsigned char> readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) bad(file, "cannot be opened");
  std::vector<unsigned char> bytes;
  readRest(in, bytes);
  return bytes;
}

// Parses the RIFF chunks; with `keep` false only the format is checked.
AudioClip parse(const std::filesystem::path& file, const std::vector<unsigned char>& d, bool keep) {
  // The size test comes first, so that the comparisons never read past the end of a short file.
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    bad(file, "not a WAV file");
  AudioClip clip;
  clip.name = file.string();
  int bits = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= d.size()) {
    const std::uint32_t size = le32(d.data() + at + 4);
    const unsigned char* body = d.data() + at + 8;
    // The loop condition guarantees the 8 header bytes, so this subtraction cannot wrap below
    // zero.
    if (size > d.size() - at - 8) bad(file, "a chunk runs past the end of the file");
    if (std::memcmp(d.data() + at, "fmt ", 4) == 0) {
      // The reads below reach up to byte 16 of the body. A longer format chunk is accepted and its
      // extra bytes are skipped.
      if (size < 16) bad(file, "format chunk too short");
      if (le16(body) != 1) bad(file, "only uncompressed PCM is supported");
      clip.channels = le16(body + 2);
      clip.sampleRate = static_cast<int>(le32(body + 4));
      bits = le16(body + 14);
      if (clip.channels < 1 || clip.channels > 2) bad(file, "only mono or stereo is supported");
      if (bits != 8 && bits != 16) bad(file, "only 8- or 16-bit samples are supported");
      if (clip.sampleRate < 1000 || clip.sampleRate > 192000) bad(file, "implausible sample rate");
      haveFormat = true;
    } else if (std::memcmp(d.data() + at, "data", 4) == 0) {
      if (!haveFormat) bad(file, "sample data before the format chunk");
      if (keep) {
        if (bits == 16) {
          // An odd last byte is dropped by the division.
          clip.samples.resize(size / 2);
          for (std::size_t i = 0; i < clip.samples.size(); ++i)
            clip.samples[i] = static_cast<std::int16_t>(le16(body + 2 * i));
        } else {
          clip.samples.resize(size);
          // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
          // 255 becomes 32512.
          for (std::size_t i = 0; i < size; ++i)
            clip.samples[i] = static_cast<std::int16_t>((body[i] - 128) << 8);
        }
      }
      return clip;
    }
    // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by 8 +
    // 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  bad(file, haveFormat ? "no sample data" : "no format chunk");
}

void put32(std::ofstream& out, std::uint32_t v) {
  const std::array<char, 4> b{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                              static_cast<char>(v >> 24)};
  out.write(b.data(), 4);
}
void put16(std::ofstream& out, std::uint16_t v) {
  const std::array<char, 2> b{static_cast<char>(v), static_cast<char>(v >> 8)};
  out.write(b.data(), 2);
}

}  // namespace

AudioClip readWav(const std::filesystem::path& file) { return parse(file, readAll(file), true); }

void checkWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AudioClipError("cannot be opened");
  std::vector<unsigned char> bytes;
  readRest(in, bytes);
  parse({}, bytes, false);
}

void writeWav(const std::filesystem::path& file, const AudioClip& clip) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw AudioClipError(file.string() + ": cannot be written");
  const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  out.write("RIFF", 4);
  // Counts all that follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
  // header, then the samples. 88200 sample bytes give 88236.
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(clip.channels));
  put32(out, static_cast<std::uint32_t>(clip.sampleRate));
  // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
  put32(out, static_cast<std::uint32_t>(clip.sampleRate * clip.channels * 2));
  put16(out, static_cast<std::uint16_t>(clip.channels * 2));
  put16(out, 16);
  out.write("data", 4);
  put32(out, dataBytes);
  for (const std::int16_t s : clip.samples) put16(out, static_cast<std::uint16_t>(s));
  if (!out) throw AudioClipError(file.string() + ": write failed");
}

}  // namespace stuntline
