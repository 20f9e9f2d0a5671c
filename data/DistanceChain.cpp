#include "data/DistanceChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lenta {

namespace {

// The highest binade taken, [2^126, 2^127): every single in it is finite
// and so is every sum rounded into it.
constexpr int kHighestExponent = std::numeric_limits<float>::max_exponent - 2;
// The bits of a single's significand after its leading one.
constexpr int kFractionBits = std::numeric_limits<float>::digits - 1;

// A start whose binade the parts are added up in: positive and normal.
bool InATakenBinade(float f) { return f > 0 && std::isnormal(f) && std::ilogb(f) <= kHighestExponent; }

}  // namespace

void DistanceChain::Begin(std::span<ChainPart> parts, float start) {
  parts_ = parts;
  start_ = start;
  guesses_.assign(parts.size(), Guess{});
  Extended at = start;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    guesses_[k].Start = static_cast<float>(at);
    at += parts[k].Sum;
  }
}

void DistanceChain::AddUpGuessed(std::size_t k) {
  Guess& guess = guesses_[k];
  const ChainPart& part = parts_[k];
  if (part.Count == 0 || !InATakenBinade(guess.Start)) return;
  // Half the grid of the guess's binade: a sum this far from the single it
  // rounds to lies halfway between two.
  const Extended half = std::ldexp(Extended{1}, std::ilogb(guess.Start) - kFractionBits - 1);
  float distance = guess.Start;
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  bool nonDecreasing = true;
  bool tie = false;
  for (std::size_t i = 0; i < part.Count; ++i) {
    const Extended sum = part.Steps[i] + distance;
    const float next = static_cast<float>(sum);
    const Extended rest = sum - next;
    tie = tie || rest == half || rest == -half;
    nonDecreasing = nonDecreasing && !(next < distance);
    low = std::min(low, next);
    high = std::max(high, next);
    part.Distances[i] = next;
    distance = next;
  }
  guess.Usable = true;
  guess.Low = low;
  guess.High = high;
  guess.End = distance;
  guess.NonDecreasing = nonDecreasing;
  guess.Tie = tie;
}

ChainEnd DistanceChain::Finish() {
  ChainEnd end;
  float distance = start_;
  for (std::size_t k = 0; k < parts_.size(); ++k) {
    ChainPart& part = parts_[k];
    const Guess& guess = guesses_[k];
    part.Shift = 0;
    if (part.Count == 0) continue;
    // The guessed part moved to the true start, when every distance of
    // both lies inside the binade of both starts, off its lower end: then
    // so do all their sums, and the two round alike.
    if (guess.Usable && InATakenBinade(distance) && std::ilogb(distance) == std::ilogb(guess.Start)) {
      const int exponent = std::ilogb(distance);
      const double lowest = std::ldexp(1.0, exponent);
      const double beyond = std::ldexp(1.0, exponent + 1);
      const double grid = std::ldexp(1.0, exponent - kFractionBits);
      const double shift = static_cast<double>(distance) - guess.Start;  // exact: both singles on the grid
      const bool inside = guess.Low > lowest && guess.High < beyond && guess.Low + shift > lowest &&
                          guess.High + shift < beyond;
      const bool sameParity = static_cast<int64_t>(shift / grid) % 2 == 0;
      if (inside && (sameParity || !guess.Tie)) {
        part.Shift = static_cast<float>(shift);
        distance = static_cast<float>(guess.End + shift);
        end.NonDecreasing = end.NonDecreasing && guess.NonDecreasing;
        continue;
      }
    }
    for (std::size_t i = 0; i < part.Count; ++i) {
      const Extended sum = part.Steps[i] + distance;
      const float next = static_cast<float>(sum);
      if (!std::isfinite(next)) [[unlikely]] {
        end.Distance = distance;
        end.FailedPart = k;
        end.FailedStep = i;
        end.FailedSum = sum;
        return end;
      }
      end.NonDecreasing = end.NonDecreasing && !(next < distance);
      part.Distances[i] = next;
      distance = next;
    }
  }
  end.Distance = distance;
  return end;
}

}  // namespace lenta
