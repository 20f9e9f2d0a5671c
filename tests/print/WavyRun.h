#pragma once
// A long run for the tests of documents drawn on several threads: the speed
// a slow wave between 10 and 130 km/h, the indication changing every 900
// samples, a metre a sample.
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "data/Loader.h"
#include "tests/analysis/EventFixture.h"

namespace lenta::test {

inline std::shared_ptr<const Run> WavyRun(int32_t samples) {
  testing::RunBuilder builder;
  for (int32_t i = 0; i < samples; ++i) {
    builder.Add({i, static_cast<float>(70 + 60 * std::sin(i / 300.0)), static_cast<uint16_t>((i / 900) % 4)});
  }
  Run loaded;
  loaded.Samples = builder.Samples();
  loaded.SampleCount = static_cast<int32_t>(loaded.Samples.size());
  return InstallRun(std::move(loaded));
}

}  // namespace lenta::test
