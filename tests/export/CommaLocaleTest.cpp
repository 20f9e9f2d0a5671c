// Every text of a number that the window, the CLI and the files show is the
// same under a locale that writes a decimal comma as under the C locale: the
// window sets the C library's locale from the desktop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Limits.h"
#include "analysis/Measure.h"
#include "analysis/Readout.h"
#include "data/FixedText.h"
#include "data/Loader.h"
#include "export/CsvFile.h"
#include "export/EventTable.h"
#include "print/PrintLayout.h"
#include "tests/data/CommaLocale.h"

namespace lenta {
namespace {

// 50 m/s backwards under red past a limit of 45 km/h, then forwards.
constexpr std::string_view kRecording =
    "0#10#0#0#1#0#0\n-12.5#10#0#1#1#2#3.5\n-13#10#0#2#1#2#4.75\n13.25#10#0#3#6#1#0.25\n13#10#0#4#6#1#0\n";

std::vector<std::string> Texts() {
  std::vector<std::string> texts = {FixedText(1234.5678, 3), UnsignedZeroFixedText(-0.04, 1), SpeedText(110.1f),
                                    SpeedText(-3.6f), AuxText(4.25f), KmText(-500), MmPerKmText(1250)};
  const std::shared_ptr<const Run> run = InstallRun(LoadRecordingBytes(kRecording));
  View view;
  view.Scale = 1;
  const Readout readout = ReadoutAt(*run, KmGrid(view, view.Scale, {}), -20);
  texts.insert(texts.end(), {readout.Km, readout.Speed, readout.Aux});
  const MeasurementText measured = MeasurementTexts(MeasureBetween(*run, view.Scale, -1, -40));
  texts.insert(texts.end(), {measured.Distance, measured.Average, measured.Lowest, measured.Highest});

  const SpeedLimits limits({{-1, 1, 45}});
  EventSettings settings;
  settings.Limits = &limits;
  settings.Km.StartKm = 12.5;
  const std::vector<Event> events = FindEvents(run->Samples, settings);
  for (const Event& e : events) texts.push_back(EventDetail(e));
  for (EventFormat format : {EventFormat::Csv, EventFormat::JsonLines}) {
    std::string table;
    AppendEventRows(table, format, "run.txt", events);
    texts.push_back(table);
  }
  std::string csv;
  WriteCsv(LoadRecordingBytes(kRecording), [&](std::string_view part) { csv += part; });
  texts.push_back(csv);
  return texts;
}

TEST(CommaLocale, NumbersAreWrittenWithAPointWhateverTheLocale) {
  const std::vector<std::string> plain = Texts();
  EXPECT_EQ(plain[0], "1234.568");
  EXPECT_EQ(plain[2], "110.1");
  testing::CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma here (ru_RU.UTF-8 could not be made)";
  EXPECT_EQ(Texts(), plain);
}

}  // namespace
}  // namespace lenta
