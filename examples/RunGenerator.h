#pragma once
// A deterministic generator of synthetic recordings: a vehicle that departs,
// cruises at 60 to 120 km/h, brakes and stops, one line per second with now
// and then two or three lines in the same second, indication codes and steps
// that change and a smoothly varying auxiliary value. Header-only so that the
// example program and the benchmarks share it.
//
// Only integer arithmetic and the four basic floating-point operations are
// used (no libm), so the same seed gives the same bytes on every machine.
#include <cstdint>
#include <cstdio>
#include <string>

namespace lenta::example {

struct RunGeneratorStart {
  int Hour = 9;
  int Minute = 47;
  int Second = 12;
};

class RunGenerator {
 public:
  explicit RunGenerator(uint64_t seed, RunGeneratorStart start = {})
      : rng_(seed), clock_(start.Hour * 3600 + start.Minute * 60 + start.Second) {
    code_ = static_cast<int>(Below(8));
    aux_ = 20.0 + 30.0 * Uniform();
    auxTarget_ = aux_;
    phaseLeft_ = 20 + static_cast<int>(Below(60));
    linesLeft_ = 1;
  }

  // Appends the next line, with its LF, to out.
  void AppendLine(std::string& out) {
    if (linesLeft_ == 0) {
      Advance();
      linesLeft_ = LinesThisSecond();
      repeat_ = 0;
    }
    --linesLeft_;
    // A repeated line in the same second holds a slightly different reading.
    double speed = speed_;
    if (repeat_++ > 0 && speed > 0.5) speed += (Uniform() - 0.5) * 0.2;
    AppendRecord(out, speed);
  }

  // True when the lines of the current second are all written.
  bool SecondDone() const { return linesLeft_ == 0; }
  // Seconds simulated since the first line.
  int64_t Elapsed() const { return elapsed_; }

 private:
  enum class Phase { Stopped, Accelerating, Cruising, Braking };

  // splitmix64: small, fast and fully specified.
  uint64_t Next() {
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  uint64_t Below(uint64_t n) { return Next() % n; }
  double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

  int LinesThisSecond() {
    uint64_t r = Below(1000);
    if (r < 10) return 3;
    if (r < 50) return 2;
    return 1;
  }

  void Advance() {
    // Now and then the recorder misses a second.
    int step = Below(400) == 0 ? 2 : 1;
    for (int i = 0; i < step; ++i) Tick();
    clock_ += step;
    elapsed_ += step;
  }

  // One second of the vehicle, the indication and the auxiliary value.
  void Tick() {
    const double kmh = 1.0 / 3.6;
    switch (phase_) {
      case Phase::Stopped:
        speed_ = 0;
        stepValue_ = 0;
        if (--phaseLeft_ <= 0) {
          phase_ = Phase::Accelerating;
          target_ = Between(60, 120) * kmh;
          accel_ = Between(0.35, 0.7);
        }
        break;
      case Phase::Accelerating:
        speed_ += accel_ * (1.05 - speed_ / (target_ * 1.1));
        if (Below(8) == 0 && stepValue_ < 4) ++stepValue_;
        if (speed_ >= target_ - 0.2) {
          phase_ = Phase::Cruising;
          phaseLeft_ = 300 + static_cast<int>(Below(900));
        }
        break;
      case Phase::Cruising:
        if (Below(240) == 0) target_ = Between(60, 120) * kmh;
        speed_ += (target_ - speed_) * 0.02 + (Uniform() - 0.5) * 0.12;
        if (Below(30) == 0) stepValue_ = 1 + static_cast<int>(Below(2));
        if (--phaseLeft_ <= 0) {
          phase_ = Phase::Braking;
          // Most brakings end at a stop, some at a slow stretch.
          target_ = Below(10) < 7 ? 0.0 : Between(30, 50) * kmh;
          accel_ = Between(0.5, 0.9);
          stepValue_ = 0;
        }
        break;
      case Phase::Braking:
        speed_ -= accel_;
        if (speed_ <= target_) {
          speed_ = target_;
          if (target_ <= 0) {
            phase_ = Phase::Stopped;
            phaseLeft_ = 40 + static_cast<int>(Below(140));
          } else {
            phase_ = Phase::Cruising;
            phaseLeft_ = 60 + static_cast<int>(Below(240));
          }
        }
        break;
    }
    if (speed_ < 0) speed_ = 0;

    if (--codeLeft_ <= 0) {
      codeLeft_ = 60 + static_cast<int>(Below(340));
      uint64_t r = Below(100);
      code_ = r < 12 ? 8 + static_cast<int>(Below(8)) : static_cast<int>(Below(8));
    }

    // A damped pull toward a target that moves now and then.
    if (Below(90) == 0) auxTarget_ = Between(0, 70);
    auxRate_ = auxRate_ * 0.9 + (auxTarget_ - aux_) * 0.004 + (Uniform() - 0.5) * 0.1;
    aux_ += auxRate_;
    if (aux_ < 0) aux_ = 0, auxRate_ = 0;
    if (aux_ > 70) aux_ = 70, auxRate_ = 0;
  }

  void AppendRecord(std::string& out, double speed) const {
    long long centi = static_cast<long long>(speed * 100.0 + 0.5);
    long long tenthsAux = static_cast<long long>(aux_ * 10.0 + 0.5);
    int64_t day = clock_ % 86400;
    char buf[96];
    int n;
    // The speed in metres per second with one or two decimals.
    if (centi % 10 == 0) {
      n = std::snprintf(buf, sizeof buf, "%lld.%lld", centi / 100, (centi / 10) % 10);
    } else {
      n = std::snprintf(buf, sizeof buf, "%lld.%02lld", centi / 100, centi % 100);
    }
    n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "#%d#%d#%d#%d#%d#%lld.%lld\n",
                       static_cast<int>(day / 3600), static_cast<int>(day / 60 % 60), static_cast<int>(day % 60),
                       code_, stepValue_, tenthsAux / 10, tenthsAux % 10);
    out.append(buf, static_cast<size_t>(n));
  }

  uint64_t rng_;
  int64_t clock_;  // seconds since midnight of the first day
  int64_t elapsed_ = 0;
  int linesLeft_ = 0;
  int repeat_ = 0;
  Phase phase_ = Phase::Stopped;
  int phaseLeft_ = 0;
  double speed_ = 0;  // metres per second
  double target_ = 0;
  double accel_ = 0;
  int stepValue_ = 0;
  int code_ = 0;
  int codeLeft_ = 0;
  double aux_ = 0;
  double auxTarget_ = 0;
  double auxRate_ = 0;
};

// A run of the given number of seconds after its first line.
inline std::string GenerateRunSeconds(int64_t seconds, uint64_t seed) {
  RunGenerator gen(seed);
  std::string out;
  out.reserve(static_cast<size_t>(seconds) * 30 + 64);
  do {
    gen.AppendLine(out);
  } while (gen.Elapsed() < seconds || !gen.SecondDone());
  return out;
}

// A run of exactly the given number of lines.
inline std::string GenerateRunLines(int64_t lines, uint64_t seed) {
  RunGenerator gen(seed);
  std::string out;
  out.reserve(static_cast<size_t>(lines) * 30);
  for (int64_t i = 0; i < lines; ++i) gen.AppendLine(out);
  return out;
}

}  // namespace lenta::example
