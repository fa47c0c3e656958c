/*
 * Synthesizes sounds from a name and a sample rate. A table gives each clip its length, loop flag
 * and target peak; synthesizeClip makes a zeroed float buffer of that length, lets render pick the
 * generator for the name, then scales the result to the target peak, fades the end of one-shots
 * and converts to 16-bit samples. Generators may therefore work at whatever level suits them.
 * Noise starts from fixed seeds, so a clip comes out the same on each call.
 */
#include "desktop/audio/clips.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sk::desktop {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct ClipShape {
  std::string_view name;
  float seconds;
  bool loops;
  float peak;  // loudness after normalising; loops sit under the one-shots
};

// A loop's length must match its generator: the engine repeats within 1 s, one wail of the siren
// takes 2 s and the music has four bars of 1 s. Another length could leave a jump at the seam.
constexpr std::array<ClipShape, 9> kShapes{{{"engine", 1.0f, true, 0.55f},
                                            {"siren", 2.0f, true, 0.35f},
                                            {"crash", 0.9f, false, 0.9f},
                                            {"coin", 0.4f, false, 0.7f},
                                            {"explosion", 1.6f, false, 0.95f},
                                            {"click", 0.06f, false, 0.6f},
                                            {"music", 4.0f, true, 0.5f},
                                            {"gameover", 1.8f, false, 0.7f},
                                            {"bonus", 0.7f, false, 0.7f}}};

const ClipShape* shapeOf(std::string_view name) {
  for (const ClipShape& s : kShapes) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Small xorshift noise source; each clip makes its own so clips never depend on each other.
class Noise {
 public:
  // The seed must not be zero, since shifts and xors of zero stay zero.
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The low 24 bits fit a float exactly: 0 gives −1, 0x800000 gives 0 and 0xffffff just under 1.
    return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0x800000) - 1.0f;
  }

 private:
  std::uint32_t state_;
};

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

enum class Wave { Sine, Triangle, SoftSquare };

double wave(Wave w, double phase) {
  switch (w) {
    case Wave::Sine:
      return std::sin(phase);
    case Wave::Triangle:
      // asin(sin) folds the phase into −π/2 … π/2 as straight lines, and 2/π scales that to −1 …
      // 1.
      return 2.0 / std::numbers::pi * std::asin(std::sin(phase));
    case Wave::SoftSquare:  // odd harmonics only up to the 7th, so high notes do not alias
      return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 + std::sin(7 * phase) / 7;
  }
  return 0.0;
}

struct Note {
  double start;  // seconds
  double hz;
  Wave shape = Wave::Triangle;
  double gain = 1.0;
  // Seconds of linear rise; must be above zero, as addNote divides by it.
  double attack = 0.005;
  double decay = 0.15;  // time constant of the exponential fall
  double hold = 0.0;    // seconds at full level before the fall
};

// Adds a note; with wrap, its tail runs on from the clip's end into its start, which keeps loops seamless.
void addNote(std::vector<float>& out, int rate, const Note& n, bool wrap) {
  const auto count = static_cast<std::int64_t>(out.size());
  // e^−7 is about 0.0009. A hold of 0.05 s with a decay of 0.03 s is followed for 0.26 s.
  const double tailEnd = n.hold + n.decay * 7.0;  // below a thousandth by then
  const auto first = static_cast<std::int64_t>(n.start * rate);
  const auto length = static_cast<std::int64_t>(tailEnd * rate);
  for (std::int64_t i = 0; i < length; ++i) {
    std::int64_t at = first + i;
    if (at >= count) {
      if (!wrap) break;
      // In the 4 s music a note at 3.875 s with a 0.98 s tail runs to 4.855 s, so its last 0.855 s
      // are added at the start of the loop.
      at %= count;
    }
    const double t = static_cast<double>(i) / rate;
    const double rise = std::min(1.0, t / n.attack);
    const double fall = t < n.hold ? 1.0 : std::exp(-(t - n.hold) / n.decay);
    out[static_cast<std::size_t>(at)] +=
        static_cast<float>(n.gain * rise * fall * wave(n.shape, kTwoPi * n.hz * t));
  }
}

double seconds(std::size_t i, int rate) { return static_cast<double>(i) / rate; }

// Integer frequencies repeat exactly over the one-second loop.
void engine(std::vector<float>& out, int rate) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i, rate);
    double tone = 0.0;
    // Eight harmonics of 50 Hz, the k-th at 1/k strength; the offset 0.7 * k shifts them against
    // each other so that their peaks do not line up in one spike.
    for (int k = 1; k <= 8; ++k) tone += std::sin(kTwoPi * 50.0 * k * t + 0.7 * k) / k;
    const double throb = 1.0 + 0.25 * std::sin(kTwoPi * 10.0 * t);
    out[i] = static_cast<float>(tone * throb + 0.5 * std::sin(kTwoPi * 25.0 * t));
  }
}

// A wail between 550 and 1050 Hz; its mean pitch times the loop length is whole cycles.
void siren(std::vector<float>& out, int rate) {
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i, rate);
    const double hz = 800.0 - 250.0 * std::cos(kTwoPi * t / 2.0);
    out[i] = static_cast<float>(std::tanh(2.5 * std::sin(phase)));
    // The pitch changes from sample to sample, so the phase is summed step by step; multiplying hz
    // by t would give wrong frequencies. Over 2 s at a mean of 800 Hz that makes 1600 cycles, and
    // the loop closes.
    phase += kTwoPi * hz / rate;
  }
}

void crash(std::vector<float>& out, int rate) {
  Noise noise(0x1234567u);
  float body = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i, rate);
    // A one-pole low-pass: body moves a quarter of the way to each new noise value, which dulls
    // the hiss. The factor works per sample, so another sample rate changes the tone.
    body += 0.25f * (noise.next() - body);
    double metal = 0.0;
    for (double hz : {430.0, 1170.0, 2210.0, 3390.0}) metal += std::sin(kTwoPi * hz * t);
    const double thump = std::sin(kTwoPi * 70.0 * t) * std::exp(-t / 0.1);
    out[i] =
        static_cast<float>(body * 1.6 * std::exp(-t / 0.14) + thump + 0.25 * metal * std::exp(-t / 0.22));
  }
}

void explosion(std::vector<float>& out, int rate) {
  Noise noise(0xbadc0deu);
  float rumble = 0.0f;
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i, rate);
    rumble += 0.04f * (noise.next() - rumble);
    const double attack = std::min(1.0, t / 0.008);
    phase += kTwoPi * (60.0 - 30.0 * std::min(1.0, t / 1.2)) / rate;
    out[i] = static_cast<float>(
        attack * (rumble * 5.0 * std::exp(-t / 0.45) + 0.8 * std::sin(phase) * std::exp(-t / 0.5)));
  }
}

void click(std::vector<float>& out, int rate) {
  Noise noise(0x77u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds(i, rate);
    out[i] = static_cast<float>(std::sin(kTwoPi * 1800.0 * t) * std::exp(-t / 0.008) +
                                0.3 * noise.next() * std::exp(-t / 0.003));
  }
}

void coin(std::vector<float>& out, int rate) {
  addNote(out, rate, {0.0, midiHz(83), Wave::SoftSquare, 0.8, 0.002, 0.03, 0.05}, false);   // B5
  // Starts while the first note still sounds. Its tail would last to 0.74 s, so the clip's 0.4 s
  // cut it short and the closing fade smooths the cut.
  addNote(out, rate, {0.07, midiHz(88), Wave::SoftSquare, 0.8, 0.002, 0.09, 0.04}, false);  // E6
}

void bonus(std::vector<float>& out, int rate) {
  const int notes[] = {72, 76, 79, 84, 88};  // C major, rising
  for (int k = 0; k < 5; ++k) {
    addNote(out, rate, {0.07 * k, midiHz(notes[k]), Wave::SoftSquare, 0.5, 0.003, 0.12, 0.02}, false);
    addNote(out, rate, {0.07 * k, midiHz(notes[k] + 12), Wave::Sine, 0.25, 0.003, 0.08, 0.0}, false);
  }
}

void gameover(std::vector<float>& out, int rate) {
  const int notes[] = {67, 64, 60};  // G, E, C falling
  for (int k = 0; k < 3; ++k)
    addNote(out, rate, {0.3 * k, midiHz(notes[k]), Wave::Triangle, 0.8, 0.01, 0.12, 0.12}, false);
  addNote(out, rate, {0.9, midiHz(48), Wave::Triangle, 0.8, 0.01, 0.25, 0.25}, false);
  addNote(out, rate, {0.9, midiHz(55), Wave::Triangle, 0.5, 0.01, 0.25, 0.25}, false);
}

// Four chords, a bar each at 120 beats a minute, arpeggiated in sixteenths over a plucked bass.
void music(std::vector<float>& out, int rate) {
  const int chords[4][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
  const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
  constexpr double kSixteenth = 0.125;
  for (int bar = 0; bar < 4; ++bar) {
    const double barStart = bar * 1.0;
    for (int step = 0; step < 8; ++step) {
      // Bar 0, step 3 takes entry 3, note 72, and raises it an octave to 84; the bass below drops
      // the chord's first note two octaves, 60 to 36.
      const int note = chords[bar][pattern[step]] + 12;
      const double at = barStart + step * kSixteenth;
      addNote(out, rate, {at, midiHz(note), Wave::SoftSquare, 0.28, 0.004, 0.09, 0.0}, true);
      addNote(out, rate, {at, midiHz(note), Wave::Triangle, 0.35, 0.004, 0.14, 0.0}, true);
    }
    for (int beat = 0; beat < 2; ++beat) {
      addNote(out, rate,
              {barStart + 0.5 * beat, midiHz(chords[bar][0] - 24), Wave::Triangle, 0.9, 0.006, 0.22, 0.05},
              true);
    }
  }
}

// addNote adds to what is there, so the buffer must come in zeroed. A name without a generator
// leaves it silent.
void render(std::string_view name, std::vector<float>& out, int rate) {
  if (name == "engine") engine(out, rate);
  if (name == "siren") siren(out, rate);
  if (name == "crash") crash(out, rate);
  if (name == "coin") coin(out, rate);
  if (name == "explosion") explosion(out, rate);
  if (name == "click") click(out, rate);
  if (name == "music") music(out, rate);
  if (name == "gameover") gameover(out, rate);
  if (name == "bonus") bonus(out, rate);
}

}  // namespace

float clipSeconds(std::string_view name) {
  const ClipShape* shape = shapeOf(name);
  return shape != nullptr ? shape->seconds : 0.0f;
}

ClipData synthesizeClip(std::string_view name, int sampleRate) {
  ClipData clip;
  clip.name = std::string(name);
  clip.sampleRate = sampleRate;
  const ClipShape* shape = shapeOf(name);
  if (shape == nullptr || sampleRate <= 0) return clip;
  clip.loops = shape->loops;
  std::vector<float> mix(
      static_cast<std::size_t>(std::lround(shape->seconds * static_cast<float>(sampleRate))), 0.0f);
  render(name, mix, sampleRate);
  float peak = 0.0f;
  for (float s : mix) peak = std::max(peak, std::abs(s));
  // A mix peaking at 2.5 with a target of 0.5 is scaled by 0.2; a silent mix gets gain 0 rather
  // than a division by zero.
  const float gain = peak > 0.0f ? shape->peak / peak : 0.0f;
  // One-shots end with a short fade so a tail cut at the clip's length never clicks.
  const std::size_t fade =
      clip.loops ? 0 : std::min<std::size_t>(mix.size(), static_cast<std::size_t>(sampleRate / 200));
  clip.samples.resize(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) {
    float s = mix[i] * gain;
    const std::size_t fromEnd = mix.size() - 1 - i;
    // At 44100 Hz the fade covers 220 samples: the one 110 from the end is halved and the last is
    // zero. Loops have a fade of 0 and skip this.
    if (fromEnd < fade) s *= static_cast<float>(fromEnd) / static_cast<float>(fade);
    clip.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  }
  return clip;
}

}  // namespace sk::desktop
