// soundsynth: writes the game's sound clips as WAV files into a folder (the build runs it
// into sounds/ of its generated content), so every sound the game plays is made here from a few
// oscillators and noise rather than taken from elsewhere.
//   soundsynth OUTDIR
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.hpp"

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

// A small deterministic noise source, so the clips are the same on every build.
class Noise {
 public:
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) * 2 - 1;
  }

 private:
  std::uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

using Shape = std::function<double(double t, Noise& noise)>;

stuntline::AudioClip render(double seconds, const Shape& shape) {
  stuntline::AudioClip clip;
  clip.sampleRate = kRate;
  clip.channels = 1;
  Noise noise;
  const auto n = static_cast<std::size_t>(seconds * kRate);
  clip.samples.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = std::clamp(shape(static_cast<double>(i) / kRate, noise), -1.0, 1.0);
    clip.samples[i] = static_cast<std::int16_t>(v * 32000);
  }
  return clip;
}

double decay(double t, double rate) { return std::exp(-t * rate); }
double tone(double t, double hz) { return std::sin(kTau * hz * t); }

// One-pole low-pass over noise, kept per clip.
struct Rumble {
  double y = 0;
  double operator()(double x, double k) { return y += k * (x - y); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: soundsynth OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);

  // Engine loop: a 1 s loop whose partials all complete whole cycles, so it loops without
  // a click; the game bends it with the pitch.
  const auto engine = render(1.0, [](double t, Noise& n) {
    const double firing = 0.5 + 0.5 * std::sin(kTau * 30 * t);
    return 0.45 * tone(t, 60) * firing + 0.25 * tone(t, 120) + 0.12 * tone(t, 180) * firing + 0.04 * n.next();
  });
  Rumble crashLow, landLow, crowdLow;
  const auto crash = render(0.6, [&](double t, Noise& n) {
    return crashLow(n.next(), 0.3) * decay(t, 9) * 1.6 + 0.5 * n.next() * decay(t, 30);
  });
  const auto hit = render(0.35, [](double t, Noise& n) {
    const double sweep = 110 - 60 * t / 0.35;
    return 0.9 * tone(t, sweep) * decay(t, 12) + 0.2 * n.next() * decay(t, 40);
  });
  const auto crowd = render(1.6, [&](double t, Noise& n) {
    const double swell = std::sin(std::numbers::pi * t / 1.6);
    const double voices =
        0.5 * tone(t, 220 + 15 * std::sin(kTau * 3 * t)) + 0.3 * tone(t, 330.5) + 0.2 * tone(t, 277);
    return swell * (0.35 * voices + 1.2 * crowdLow(n.next(), 0.08));
  });
  const auto coin = render(0.3, [](double t, Noise&) {
    const double hz = t < 0.08 ? 988 : 1319;
    return 0.6 * tone(t, hz) * decay(t < 0.08 ? t : t - 0.08, 10);
  });
  const auto star = render(0.6, [](double t, Noise&) {
    const double notes[] = {1047, 1319, 1568, 2093};
    const int i = std::min(3, static_cast<int>(t / 0.1));
    return 0.5 * tone(t, notes[i]) * decay(t - 0.1 * i, 8) + 0.15 * tone(t, notes[i] * 2) * decay(t, 6);
  });
  const auto checkpoint = render(0.5, [](double t, Noise&) {
    const double hz = 523 + 600 * t;
    return 0.55 * (tone(t, hz) + 0.3 * tone(t, 2 * hz)) * decay(t, 5);
  });
  const auto tyre = render(0.4, [&](double t, Noise& n) {
    return 1.4 * landLow(n.next(), 0.15) * decay(t, 14) + 0.5 * tone(t, 70) * decay(t, 18);
  });

  const std::pair<const char*, const stuntline::AudioClip*> clips[] = {
      {"engine_loop.wav", &engine},
      {"crash.wav", &crash},
      {"crowd.wav", &crowd},
      {"hit.wav", &hit},
      {"coin.wav", &coin},
      {"star.wav", &star},
      {"checkpoint.wav", &checkpoint},
      {"tyre_landing.wav", &tyre},
  };
  try {
    for (const auto& [name, clip] : clips) stuntline::writeWav(out / name, *clip);
  } catch (const std::exception& e) {
    std::cerr << "soundsynth: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
