// The running distance added up in parts from guessed starts against the
// same chain added up one step at a time, on chains made to catch the
// moves that would round otherwise: starts and sums near powers of two,
// sums halfway between two singles, zero, the smallest and the largest
// singles, and guesses off by any number of steps of the grid.
#include "data/DistanceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace lenta {
namespace {

struct Added {
  std::vector<float> Distances;
  bool NonDecreasing = true;
  std::size_t FailedAt = ChainEnd::kNone;  // the step whose sum is beyond single precision
  Extended FailedSum = 0;
};

Added OneStepAtATime(const std::vector<Extended>& steps, float start) {
  Added added;
  float distance = start;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Extended sum = steps[i] + distance;
    const float next = static_cast<float>(sum);
    if (!std::isfinite(next)) {
      added.FailedAt = i;
      added.FailedSum = sum;
      return added;
    }
    added.NonDecreasing = added.NonDecreasing && !(next < distance);
    added.Distances.push_back(next);
    distance = next;
  }
  return added;
}

// Adds up `steps` in parts of the given sizes, each part's guess off from
// the sum of the steps before it by `guessError` (singles' grid steps at the
// part's start, or a fraction when it is not whole).
Added InParts(const std::vector<Extended>& steps, float start, const std::vector<std::size_t>& sizes,
              const std::vector<double>& guessError, int* moved = nullptr) {
  std::vector<float> distances(steps.size());
  std::vector<ChainPart> parts;
  Extended exact = start;
  std::size_t at = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    Extended sum = 0;
    for (std::size_t i = at; i < at + sizes[k]; ++i) sum += steps[i];
    // The sum that makes the next part's guess land `guessError` grid
    // steps away from where the exact sums put it.
    const Extended next = exact + sum;
    const double error = k + 1 < guessError.size() ? guessError[k + 1] : 0;
    const float nextGuess = static_cast<float>(next);
    const Extended off = error * static_cast<Extended>(std::nextafter(std::fabs(nextGuess), INFINITY) - std::fabs(nextGuess));
    parts.push_back({steps.data() + at, sizes[k], sum + off, distances.data() + at});
    exact = next;
    at += sizes[k];
  }
  DistanceChain chain;
  chain.Begin(parts, start);
  // In any order, as threads would.
  for (std::size_t k = parts.size(); k-- > 0;) chain.AddUpGuessed(k);
  const ChainEnd end = chain.Finish();
  Added added;
  added.NonDecreasing = end.NonDecreasing;
  std::size_t first = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (moved != nullptr && parts[k].Shift != 0) ++*moved;
    const std::size_t count = end.FailedPart == k ? end.FailedStep : end.FailedPart < k ? 0 : parts[k].Count;
    for (std::size_t i = 0; i < count; ++i) {
      const float d = parts[k].Distances[i];
      added.Distances.push_back(parts[k].Shift == 0 ? d : d + parts[k].Shift);
    }
    if (end.FailedPart == k) {
      added.FailedAt = first + end.FailedStep;
      added.FailedSum = end.FailedSum;
    }
    first += parts[k].Count;
  }
  if (end.FailedPart == ChainEnd::kNone && !added.Distances.empty()) {
    EXPECT_EQ(end.Distance, added.Distances.back());
  }
  return added;
}

void ExpectSame(const Added& got, const Added& want, const std::string& what) {
  EXPECT_EQ(got.FailedAt, want.FailedAt) << what;
  if (got.FailedAt != ChainEnd::kNone && got.FailedAt == want.FailedAt) {
    EXPECT_TRUE(got.FailedSum == want.FailedSum) << what;
  }
  ASSERT_EQ(got.Distances.size(), want.Distances.size()) << what;
  EXPECT_EQ(std::memcmp(got.Distances.data(), want.Distances.data(), got.Distances.size() * sizeof(float)), 0)
      << what;
  if (want.FailedAt == ChainEnd::kNone) {
    EXPECT_EQ(got.NonDecreasing, want.NonDecreasing) << what;
  }
}

std::vector<std::size_t> Sizes(std::size_t total, std::size_t part) {
  std::vector<std::size_t> sizes;
  for (std::size_t at = 0; at < total; at += part) sizes.push_back(std::min(part, total - at));
  return sizes;
}

// Guesses right, off by an even and by an odd number of grid steps, and
// off by less than one.
const std::vector<std::vector<double>> kGuessErrors = {{}, {0, 2, -4, 6}, {0, 1, -3, 5}, {0, 0.3, -0.5, 0.25}};

TEST(DistanceChain, SumsHalfwayBetweenTwoSinglesRoundToTheEvenOne) {
  // From 1, steps of half the grid above 1 make every sum a tie: from an
  // even single it stays, from an odd one it goes up once and then stays.
  const float ulp = std::nextafter(1.0f, 2.0f) - 1.0f;
  for (const float start : {1.0f, 1.0f + ulp, 1.5f, 1.5f + ulp}) {
    std::vector<Extended> steps(400, static_cast<Extended>(ulp) / 2);
    for (std::size_t i = 100; i < 400; i += 7) steps[i] = ulp;  // moves by one step of the grid now and then
    const Added want = OneStepAtATime(steps, start);
    for (const auto& errors : kGuessErrors) {
      ExpectSame(InParts(steps, start, Sizes(steps.size(), 50), errors), want, "start " + std::to_string(start));
    }
  }
}

TEST(DistanceChain, PartsAreMovedWhereTheyRoundAlike) {
  std::vector<Extended> steps(1000);
  std::mt19937_64 random(7);
  for (Extended& step : steps) step = static_cast<Extended>(random() % 100000) / 7.2L * 1.2966L;
  const Added want = OneStepAtATime(steps, 1.0e6f);
  int moved = 0;
  ExpectSame(InParts(steps, 1.0e6f, Sizes(steps.size(), 100), {0, 2, -4, 6, 8, -10}, &moved), want, "moved");
  EXPECT_GE(moved, 4) << "guesses off by an even number of grid steps, and no ties: the parts are moved";
}

// Chains that climb or fall across a power of two a few grid steps at a
// time, in short parts whose guesses land on either side of it, off by
// whole and half grid steps.
TEST(DistanceChain, GuessesNearAPowerOfTwo) {
  std::mt19937_64 random(99);
  for (int round = 0; round < 300; ++round) {
    const int exponent = static_cast<int>(random() % 40) - 10;
    const Extended grid = std::ldexp(Extended{1}, exponent - 23);
    const bool climbs = round % 2 == 0;
    const float start = static_cast<float>(std::ldexp(Extended{1}, exponent) + (climbs ? -1 : 1) * 40 * grid);
    std::vector<Extended> steps(120);
    for (Extended& step : steps) {
      step = (climbs ? 1 : -1) * grid * static_cast<Extended>(random() % 64) / 16;
    }
    std::vector<double> errors(40);
    for (double& error : errors) error = static_cast<double>(static_cast<int>(random() % 41) - 20) / 2;
    ExpectSame(InParts(steps, start, Sizes(steps.size(), 1 + random() % 12), errors), OneStepAtATime(steps, start),
               "round " + std::to_string(round));
  }
}

// Random chains across the binades: steps from tiny to huge, of both signs
// and zero, from starts at zero, among the denormals, near powers of two
// and near the largest single, where a sum leaves single precision.
TEST(DistanceChain, RandomChainsEqualOneStepAtATime) {
  std::mt19937_64 random(20240612);
  const float starts[] = {0.0f,
                          1e-40f,
                          std::numeric_limits<float>::min(),
                          1.0f,
                          std::nextafter(1024.0f, 0.0f),
                          65536.0f,
                          3.0e6f,
                          std::nextafter(16777216.0f, 0.0f),
                          3.3e38f,
                          -5.0f};
  for (int round = 0; round < 200; ++round) {
    const float start = starts[round % std::size(starts)];
    const double scale = std::ldexp(1.0, static_cast<int>(random() % 60) - 40);
    std::vector<Extended> steps(200 + random() % 800);
    for (Extended& step : steps) {
      switch (random() % 6) {
        case 0:
          step = 0;
          break;
        case 1:
          step = -static_cast<Extended>(random() % 1000) * scale / 3;
          break;
        case 2:  // half a grid step of the start's binade
          step = std::ldexp(Extended{1}, std::ilogb(start == 0 ? 1.0f : start) - 24);
          break;
        default:
          step = static_cast<Extended>(random() % 100000) * scale / 7.2L * 1.2966L;
      }
    }
    if (start > 1e38f) steps[steps.size() / 2] = 1e38L;  // beyond the largest single
    const Added want = OneStepAtATime(steps, start);
    const std::size_t part = 1 + random() % 300;
    for (const auto& errors : kGuessErrors) {
      ExpectSame(InParts(steps, start, Sizes(steps.size(), part), errors), want,
                 "round " + std::to_string(round) + ", parts of " + std::to_string(part));
    }
  }
}

}  // namespace
}  // namespace lenta
