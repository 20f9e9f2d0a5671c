#pragma once
// The running distance of a load on several threads. Each distance is the
// single nearest to the step plus the distance before, the sum formed in
// extended precision: a chain that a thread would add up one step at a
// time. Within one binade of singles, though, adding a step moves every
// start on the same grid by the same amount (the rounding to extended and
// then to single is the same, shifted), so long as neither start nor sum
// leaves the binade and, when a sum falls halfway between two singles, both
// starts have the same parity. So each part of the chain is added up at
// once from a guessed start in the binade where it should begin, and then,
// in order, moved by the exact difference to its true start where those
// conditions hold, or added up again from it where they do not (near a
// power of two, near zero, or when a part's guess was wrong).
#include <cstddef>
#include <span>
#include <vector>

#include "data/Arith.h"

namespace lenta {

struct ChainPart {
  const Extended* Steps = nullptr;
  std::size_t Count = 0;
  // The sum of the steps, near enough to guess where the next part starts.
  Extended Sum = 0;
  // Out: each step's distance less Shift, which Finish sets.
  float* Distances = nullptr;
  float Shift = 0;
};

struct ChainEnd {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  float Distance = 0;  // the last, or the start when there is none
  bool NonDecreasing = true;
  // The first sum beyond single precision: its part and step, and the sum,
  // whose ToSingle gives the error. Part is kNone when there is none.
  std::size_t FailedPart = kNone;
  std::size_t FailedStep = 0;
  Extended FailedSum = 0;
};

class DistanceChain {
 public:
  // Guesses where each of `parts` starts, the first at `start`.
  void Begin(std::span<ChainPart> parts, float start);
  // Adds up part `k` from its guess; the parts may be added up on several
  // threads at once.
  void AddUpGuessed(std::size_t k);
  // Takes the parts in order; afterwards each part's Distances plus its
  // Shift are its distances, up to the first failed sum.
  ChainEnd Finish();

 private:
  // What adding up a part from its guess found.
  struct Guess {
    float Start = 0;
    bool Usable = false;  // the guess is a positive normal single
    float Low = 0;        // the least and the most distance
    float High = 0;
    float End = 0;
    bool NonDecreasing = true;
    bool Tie = false;  // some sum fell halfway between two singles
  };

  std::span<ChainPart> parts_;
  float start_ = 0;
  std::vector<Guess> guesses_;
};

}  // namespace lenta
