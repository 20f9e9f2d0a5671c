// How many samples a run may hold: what the machine's memory holds at what
// a run costs a sample, within the run's 32-bit count, and the message of
// a recording of more.
#include "data/SampleLimit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/Error.h"
#include "data/Loader.h"
#include "data/SampleTable.h"

namespace lenta {
namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(SampleLimit, IsTheMemoryAtWhatARunCostsASample) {
  struct Case {
    std::uint64_t memory;
    int32_t samples;
  };
  const Case cases[] = {
      {0, 0},
      {21, 0},
      {22, 1},
      {22 * 100'000'000ull, 100'000'000},
      // The machine these figures were taken on: 23 GiB.
      {23 * kGiB, 1'122'548'270},
      // 47 GiB would hold more than a 32-bit count: the count's limit.
      {47 * kGiB, kCountableSamples},
      {~std::uint64_t{0}, kCountableSamples},
  };
  for (const Case& c : cases) EXPECT_EQ(MaxSamplesFor(c.memory), c.samples) << c.memory;
  // A hundred million samples, the run of a 2.3 GB file, need 2.2 GB.
  EXPECT_LT(uint64_t{100'000'000} * kRunBytesPerSample, 4 * kGiB);
}

TEST(SampleLimit, OfThisMachineFollowsItsMemory) {
  const std::uint64_t memory = MachineMemory();
  ASSERT_GT(memory, 0u);
  EXPECT_EQ(MaxSamples(), MaxSamplesFor(memory));
  // Far beyond the ten million samples the table held once.
  EXPECT_GT(MaxSamples(), 10'000'000);
}

TEST(SampleLimit, TheMessageNamesTheSamplesAndTheMemory) {
  const std::uint64_t memory = 23 * kGiB;
  const Error error = TooManySamples(MaxSamplesFor(memory), memory);
  EXPECT_EQ(error.Kind(), ErrorKind::Limit);
  EXPECT_EQ(error.Message(),
            "The recording holds more than 1122548270 samples, which need more than the 23.0 GiB of memory of "
            "this machine at 22 bytes a sample");
  EXPECT_EQ(error.Id(), MessageId::TooManySamplesForMemory);
  EXPECT_EQ(error.Subject(), "1122548270\n23.0 GiB");

  // A limit the memory does not set names the samples alone: that of the
  // count, or one a caller asks for.
  for (const int32_t most : {kCountableSamples, 3}) {
    const Error plain = TooManySamples(most, memory * 4);
    EXPECT_EQ(plain.Message(), "The recording holds more than " + std::to_string(most) + " samples");
    EXPECT_EQ(plain.Id(), MessageId::TooManySamples);
  }
  EXPECT_EQ(MemoryText(1536ull << 20), "1.5 GiB");
}

TEST(SampleLimit, ALoadStopsAtTheFirstSampleBeyondIt) {
  // Four lines make three samples; a limit of two stops at the fourth line.
  const std::string text = "0#9#0#0#1#0#0\n0#9#0#1#1#0#0\n0#9#0#2#1#0#0\n0#9#0#3#1#0#0\n";
  for (const int threads : {1, 4}) {
    EXPECT_EQ(LoadRecordingBytes(text, 3, threads).SampleCount, 4);
    try {
      (void)LoadRecordingBytes(text, 2, threads);
      ADD_FAILURE() << "loaded beyond the limit";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), "The recording holds more than 2 samples");
      EXPECT_EQ(e.Line(), 4);
    }
  }
}

}  // namespace
}  // namespace lenta
