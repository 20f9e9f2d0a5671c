#pragma once
// Two runs of the same line on one kilometre axis: where each passed a
// kilometre first, when and how fast, and how much time the comparison run
// lost against the main run up to each kilometre. Each run maps to the
// kilometres of the line through its own KmCounting (start kilometre and
// direction, or a calibration).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/Events.h"
#include "data/Arith.h"
#include "data/Run.h"

namespace lenta {

// A run at a kilometre it passes: linear between the two samples whose
// kilometres hold it, at the first time the run reaches it.
struct Passage {
  double Seconds = 0;    // since sample 1, the clock wrapping at midnight
  double TimeOfDay = 0;  // seconds of the day, from 0 up to a day
  double Speed = 0;      // km/h
};

// The kilometres a run covers, Low <= High.
struct KmStretch {
  double Low = 0;
  double High = 0;
};

// The first passages of one run: built in one pass over the samples, then
// looked up at any kilometre in logarithmic time. The run moves
// continuously, so the kilometres it has covered up to any sample form one
// stretch that grows at either end; a kilometre is passed first in the
// sample step that pushes an end of that stretch past it.
class PassageTable {
 public:
  // The run must outlive the table. A run without samples covers nothing.
  PassageTable(const Run& run, const KmCounting& km);

  bool Empty() const { return samples_ == nullptr; }
  KmStretch Covered() const { return {low_, high_}; }
  // Whether the kilometres rise along the run, as its counting has them.
  bool CountsUp() const { return countsUp_; }
  // Where the last lookup ended. Kilometres looked up in order through one
  // cursor cost little more than a step each.
  struct Cursor {
    size_t Upward = 0;
    size_t Downward = 0;
  };
  // The first passage at `km`, none outside the stretch covered.
  std::optional<Passage> At(double km) const {
    Cursor fresh;
    return At(km, fresh);
  }
  std::optional<Passage> At(double km, Cursor& cursor) const;

 private:
  // A step i - 1 -> i of the run that pushed an end of the covered
  // stretch out to Km.
  struct Reach {
    double Km;
    int32_t Sample;
  };
  Passage Between(int32_t sample, double km) const;

  const TSample* samples_ = nullptr;
  KmCounting km_;
  bool countsUp_ = true;
  double low_ = 0;
  double high_ = 0;
  double startTime_ = 0;
  std::vector<int64_t> elapsed_;  // seconds since sample 1, by sample
  std::vector<Reach> upward_;     // the Km rising
  std::vector<Reach> downward_;   // the Km falling
};

// One row of a comparison at kilometre Km.
struct CompareRow {
  double Km = 0;
  Passage Main;
  Passage Other;
  double MainElapsed = 0;   // seconds between the run's passages of k0 and Km
  double OtherElapsed = 0;
  double Delta = 0;         // OtherElapsed - MainElapsed
};

struct CompareSettings {
  KmCounting Main;
  KmCounting Other;
  double StepKm = 1;
};

// The most rows a comparison gives.
inline constexpr int64_t kMostCompareRows = 10'000'000;

// The kilometres both stretches cover, none when they do not meet.
std::optional<KmStretch> CommonStretch(const PassageTable& main, const PassageTable& other);

// The kilometre of a recorded distance as `km` counts it, in extended
// precision.
Extended KmOfMetres(const KmCounting& km, Extended metres);

// Whether two countings give every distance the same kilometre.
bool CountsAlike(const KmCounting& a, const KmCounting& b);

// Throws the Error of CompareRuns for runs with no kilometre in common
// (MessageId::RunsNothingInCommon) when the two stretches do not meet.
void RequireCommonKm(const PassageTable& main, const PassageTable& other);

// The kilometre CompareRuns counts each run's time from (k0): the start of
// the stretch both runs cover, the end the main run enters it by, whatever
// the step; none when the stretches do not meet.
std::optional<double> CompareStartKm(const PassageTable& main, const PassageTable& other);

// The row at any kilometre against k0, as CompareRuns gives its rows; none
// where either run does not reach `km` or k0.
std::optional<CompareRow> RowAt(const PassageTable& main, const PassageTable& other, double k0, double km);

// The rows at every whole multiple of the step that both runs cover, in
// the order the main run passes them (rising when its kilometres rise).
// Each run's elapsed time is the seconds between its first passages of k0
// (CompareStartKm) and of the row's kilometre, which is the time it spent
// on that stretch whichever way it ran it, so that Delta is positive where
// the comparison run was slower up to the row and is the same at a
// kilometre whatever the step. Throws
// Error (MessageId::RunsNothingInCommon) when no such kilometre exists,
// Error for a step that is not a positive number or that gives more than
// kMostCompareRows rows.
std::vector<CompareRow> CompareRuns(const Run& main, const Run& other, const CompareSettings& settings);
// The same on tables already built.
std::vector<CompareRow> CompareRuns(const PassageTable& main, const PassageTable& other, double stepKm);

// The comparison run as the main chart draws it: its samples with their
// distances turned into the main run's recorded distance of the same true
// kilometre, in the order of that distance (the other way round when the
// two runs count their kilometres in opposite directions), and summarised
// in blocks so that a chart passes quickly over what lies off the image.
// Runs that count alike keep their distances exactly.
Run AlignToMain(const Run& other, const KmCounting& otherKm, const KmCounting& mainKm);

}  // namespace lenta
