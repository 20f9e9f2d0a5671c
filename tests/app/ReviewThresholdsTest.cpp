// A review's thresholds rule every view of its events alike: the events
// window, the report the window writes and lenta-cli's events --review list
// the same events of the same run.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FormFixture.h"
#include "app/EventsTableModel.h"
#include "app/EventsWindow.h"
#include "app/ReviewSession.h"
#include "print/Report.h"
#include "tests/cli/RunCli.h"
#include "tests/export/PopplerTools.h"

namespace lenta {
namespace {

using testing::FormTest;
using Column = EventsTableModel::Column;

const QString kExampleRun = QStringLiteral(LENTA_SOURCE_DIR "/examples/run.txt");

// An event as each view shows it: its kind's caption, its start and end.
struct Listed {
  std::string Kind, Start, End;
  bool operator==(const Listed&) const = default;
};

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The rows of the report's events table, by pdftotext -tsv: a line whose
// first column holds a number and whose third a time of day.
std::vector<Listed> ReportRows(const std::string& pdf, const std::string& tsv) {
  EXPECT_EQ(test::RunTool({"pdftotext", "-tsv", pdf, tsv}), 0);
  struct Word {
    double Left;
    std::string Text;
  };
  std::map<std::pair<int, long>, std::vector<Word>> lines;
  std::istringstream in(testing::ReadText(tsv));
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    if (f.size() < 12 || f[0] != "5") continue;  // words only
    lines[{std::stoi(f[1]), std::lround(std::stod(f[7]) * 4)}].push_back({std::stod(f[6]), f[11]});
  }
  constexpr double kMarginPt = 10 * kPointsPerMm;
  constexpr size_t kColumns = std::size(kReportColumns);
  std::vector<Listed> rows;
  for (auto& [at, words] : lines) {
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.Left < b.Left; });
    std::vector<std::string> cells(kColumns);
    for (const Word& w : words) {
      size_t c = 0;
      while (c + 1 < kColumns && kMarginPt + kReportColumns[c + 1].LeftMm * kPointsPerMm <= w.Left + 0.5) ++c;
      cells[c] += (cells[c].empty() ? "" : " ") + w.Text;
    }
    const auto isTime = [](const std::string& t) { return t.size() == 8 && t[2] == ':' && t[5] == ':'; };
    if (!cells[0].empty() && cells[0].find_first_not_of("0123456789") == std::string::npos && isTime(cells[2])) {
      rows.push_back({cells[1], cells[2], cells[3]});
    }
  }
  return rows;
}

class ReviewThresholdsTest : public FormTest {};

// A stop lasts 300 s by the review here, and the example run has none so
// long: none of the views lists a stop, and all list the same events.
TEST_F(ReviewThresholdsTest, TheWindowItsReportAndTheCommandLineListTheSameEvents) {
  QFile example(kExampleRun);
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  const QString run = WriteFile(QStringLiteral("run.txt"), example.readAll());
  Open(run);
  Form.Button5->click();
  ASSERT_NE(Form.Events, nullptr);
  EventsWindow& window = *Form.Events;
  const std::string stop(EventKindCaption(EventKind::Stop));

  const QString reviewPath = SaveReviewWithStopMin(300);
  ASSERT_FALSE(reviewPath.isEmpty());
  Form.Reviewing->OpenFrom(reviewPath);
  ASSERT_EQ(Form.Reviewing->Current().Thresholds.StopMinSeconds, 300);

  const std::string folder = QFile::encodeName(Folder.path()).toStdString();
  const testing::CliResult listed =
      testing::RunCli(folder, {"events", QFile::encodeName(run).toStdString(), "--review",
                               QFile::encodeName(reviewPath).toStdString()});
  ASSERT_EQ(listed.Status, 0) << listed.Err;
  std::vector<std::vector<std::string>> csv = CsvRows(listed.Out);
  ASSERT_FALSE(csv.empty());
  csv.erase(csv.begin());
  ASSERT_GT(csv.size(), 10u);
  std::vector<std::string> starts, ends;
  for (const std::vector<std::string>& row : csv) {
    ASSERT_GT(row.size(), 3u);
    EXPECT_NE(row[1], "stop");
    starts.push_back(row[2]);
    ends.push_back(row[3]);
  }

  ASSERT_EQ(window.ShownCount(), static_cast<int>(csv.size()));
  std::vector<Listed> shown;
  for (int row = 0; row < window.ShownCount(); ++row) {
    shown.push_back({window.ShownText(row, Column::Kind).toStdString(), window.ShownText(row, Column::Start).toStdString(),
                     window.ShownText(row, Column::End).toStdString()});
    EXPECT_NE(shown.back().Kind, stop) << "row " << row + 1;
    EXPECT_EQ(shown.back().Start, starts[static_cast<size_t>(row)]) << "row " << row + 1;
    EXPECT_EQ(shown.back().End, ends[static_cast<size_t>(row)]) << "row " << row + 1;
  }

  const QString pdf = Folder.filePath(QStringLiteral("report.pdf"));
  Form.Reviewing->DialogRunner = [&](QFileDialog&) { return pdf; };
  Form.Reviewing->ReportClick();
  EXPECT_TRUE(Recorder.Reports.empty());
  const std::vector<Listed> reported =
      ReportRows(QFile::encodeName(pdf).toStdString(), folder + "/words.tsv");
  EXPECT_EQ(reported, shown);
}

}  // namespace
}  // namespace lenta
