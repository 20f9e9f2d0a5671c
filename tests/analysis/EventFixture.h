#pragma once
// Small runs written sample by sample for the tests of the events: a time
// of day, a speed, an indication code and an auxiliary value each. The
// distance grows by the speed over the seconds since the sample before.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "data/TSample.h"

namespace lenta::testing {

struct At {
  int32_t Time = 0;  // seconds of the day
  float Speed = 0;   // km/h
  uint16_t Code = 0;
  float Aux = 0;
};

inline constexpr int32_t Hms(int32_t h, int32_t m, int32_t s) { return h * 3600 + m * 60 + s; }

class RunBuilder {
 public:
  RunBuilder& Add(const At& at) {
    TSample s;
    s.Speed = at.Speed;
    s.IndicationCode = at.Code;
    s.AuxValue = at.Aux;
    s.Minutes = static_cast<uint16_t>(at.Time / 60);
    s.Seconds = static_cast<uint16_t>(at.Time % 60);
    if (samples_.size() > 1) {
      int32_t step = at.Time - time_;
      if (step < 0) step += 24 * 3600;
      distance_ += at.Speed / 3.6 * step;
    }
    time_ = at.Time;
    s.Distance = static_cast<float>(distance_);
    samples_.push_back(s);
    return *this;
  }
  RunBuilder& Add(std::initializer_list<At> rows) {
    for (const At& at : rows) Add(at);
    return *this;
  }
  // `count` samples one second apart from `from`, all alike.
  RunBuilder& Steady(int32_t from, int32_t count, float speed, uint16_t code = 0, float aux = 0) {
    for (int32_t i = 0; i < count; ++i) Add({(from + i) % (24 * 3600), speed, code, aux});
    return *this;
  }
  const std::vector<TSample>& Samples() const { return samples_; }

 private:
  std::vector<TSample> samples_ = std::vector<TSample>(1);  // the origin record
  double distance_ = 0;
  int32_t time_ = 0;
};

}  // namespace lenta::testing
