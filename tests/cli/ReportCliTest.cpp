// lenta-cli report and the --review of events and summary, run as a user
// runs them; the report read back through pdftotext and pdfinfo.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "analysis/Limits.h"
#include "analysis/Review.h"
#include "data/FixedText.h"
#include "data/Loader.h"
#include "data/Sha256.h"
#include "export/ReviewFile.h"
#include "print/Report.h"
#include "tests/cli/RunCli.h"
#include "tests/data/Fifo.h"
#include "tests/data/TempDir.h"
#include "tests/export/PopplerTools.h"

namespace lenta {
namespace {

namespace fs = std::filesystem;

const std::string kExampleRun = std::string(LENTA_SOURCE_DIR) + "/examples/run.txt";
const std::string kExampleLimits = std::string(LENTA_SOURCE_DIR) + "/examples/limits.csv";

using testing::ReadText;

// RFC 4180 rows.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  return rows;
}

struct Word {
  int Page;
  double Left, Top;
  std::string Text;
};

// The words of a PDF with where they lie, by pdftotext -tsv.
std::vector<Word> WordsOf(const std::string& pdf, const fs::path& dir) {
  const std::string tsv = (dir / "words.tsv").string();
  EXPECT_EQ(test::RunTool({"pdftotext", "-tsv", pdf, tsv}), 0);
  std::vector<Word> words;
  std::istringstream in(ReadText(tsv));
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    if (f.size() < 12 || f[0] != "5") continue;  // words only
    words.push_back({std::stoi(f[1]), std::stod(f[6]), std::stod(f[7]), f[11]});
  }
  return words;
}

// The events table as the report shows it: a row for each line whose first
// column holds a number and whose third a time, its cells by the columns' places, and the lines
// below it that hold only the comment added to its comment.
std::vector<std::vector<std::string>> ReportTable(const std::vector<Word>& words) {
  constexpr double kMarginPt = 10 * kPointsPerMm;
  constexpr size_t kColumns = std::size(kReportColumns);
  std::map<std::pair<int, long>, std::vector<const Word*>> lines;
  for (const Word& w : words) lines[{w.Page, std::lround(w.Top * 4)}].push_back(&w);
  std::vector<std::vector<std::string>> rows;
  bool inRow = false;
  for (auto& [at, line] : lines) {
    std::sort(line.begin(), line.end(), [](const Word* a, const Word* b) { return a->Left < b->Left; });
    std::vector<std::string> cells(kColumns);
    size_t firstColumn = kColumns;
    for (const Word* w : line) {
      size_t c = 0;
      while (c + 1 < kColumns && kMarginPt + kReportColumns[c + 1].LeftMm * kPointsPerMm <= w->Left + 0.5) ++c;
      firstColumn = std::min(firstColumn, c);
      std::string& cell = cells[c];
      cell += (cell.empty() ? "" : " ") + w->Text;
    }
    // Numbers alone are the marks' labels on a tape page; a row has its
    // times.
    const bool numbered = !cells[0].empty() && cells[0].find_first_not_of("0123456789") == std::string::npos &&
                          cells[2].size() == 8 && cells[2][2] == ':' && cells[2][5] == ':';
    if (numbered) {
      rows.push_back(cells);
      inRow = true;
    } else if (inRow && firstColumn == kColumns - 1) {
      rows.back().back() += " " + cells.back();
    } else {
      inRow = false;
    }
  }
  return rows;
}

std::string Russian(std::string_view english) {
  static const std::map<std::string, std::string, std::less<>> kWords = {
      {"white", "белый"}, {"red", "красный"}, {"yellow", "жёлтый"}, {"green", "зелёный"}, {"", "нет"}};
  const size_t arrow = english.find('>');
  if (arrow == std::string_view::npos) return std::string(english);
  const auto from = kWords.find(english.substr(0, arrow));
  const auto to = kWords.find(english.substr(arrow + 1));
  if (from == kWords.end() || to == kWords.end()) return std::string(english);
  return from->second + " > " + to->second;
}

EventKind KindOf(std::string_view name) {
  for (int k = 0; k < kEventKindCount; ++k) {
    if (EventKindName(static_cast<EventKind>(k)) == name) return static_cast<EventKind>(k);
  }
  ADD_FAILURE() << name;
  return EventKind::Stop;
}

class ReportCli : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = (dir_.Path() / "RUN.txt").string();
    fs::copy_file(kExampleRun, run_);
  }
  testing::CliResult Run(const std::vector<std::string>& args) const { return testing::RunCli(dir_.Path(), args); }
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }

  // A review of the example run from kilometre 100 with the example limits:
  // verdicts on every third event found, comments on every fifth (one long
  // enough to wrap, one with a comma and quotes), a verdict of an event that
  // is not found and two remarks.
  Review ExampleReview() const {
    Review review;
    review.RecordingName = "RUN.txt";
    review.RecordingSha256 = Sha256Hex(ReadText(run_));
    review.LimitsFile = kExampleLimits;
    review.View.StartKm = "100";
    const SpeedLimits limits = ReadLimitsFile(kExampleLimits);
    EventSettings settings{review.Thresholds, KmCountingOf("100", true), &limits};
    const std::vector<Event> events = FindEvents(LoadRecordingFile(run_).Samples, settings);
    for (size_t i = 0; i < events.size(); ++i) {
      if (i % 3 == 0) review.SetVerdict(KeyOf(events[i]), i % 2 == 0 ? Verdict::Confirmed : Verdict::Dismissed);
    }
    review.SetComment(KeyOf(events[1]), "машинист доложил, \"по приказу\"");
    review.SetComment(KeyOf(events[5]),
                      "длинный комментарий: скорость снижена заранее, сигнал виден издалека, нарушения нет");
    review.SetComment(KeyOf(events[10]), "ok");
    review.SetVerdict({EventKind::Stop, 2, 3}, Verdict::Confirmed);
    review.AddRemark({150'000, "стрелка, проверить"});
    review.AddRemark({20'000, "переезд"});
    return review;
  }

  testing::TempDir dir_;
  std::string run_;
};

// The 200 km example run with its limits: the report's table gives back,
// row for row, what events --review lists; the tape follows on its pages.
TEST_F(ReportCli, TheTableOfA200KmRunEqualsEventsWithTheReviewRowForRow) {
  const std::string reviewPath = ReviewPathOf(run_);
  SaveReviewFile(ExampleReview(), reviewPath);
  const testing::CliResult listed = Run({"events", run_, "--review", reviewPath});
  ASSERT_EQ(listed.Status, 0) << listed.Err;
  std::vector<std::vector<std::string>> expected = CsvRows(listed.Out);
  ASSERT_EQ(expected.at(0).back(), "comment");
  expected.erase(expected.begin());
  ASSERT_GT(expected.size(), 60u);

  // The review beside the recording is the report's by default.
  const std::string pdf = Path("report.pdf");
  const testing::CliResult made = Run({"report", run_, "-o", pdf});
  ASSERT_EQ(made.Status, 0) << made.Err;
  const std::vector<std::vector<std::string>> table = ReportTable(WordsOf(pdf, dir_.Path()));
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const std::vector<std::string>& e = expected[i];  // file,kind,start_time,...,detail,verdict,comment
    const std::vector<std::string> want = {std::to_string(i + 1),
                                           std::string(EventKindCaption(KindOf(e[1]))),
                                           e[2], e[3], e[4], e[5], e[6], FixedText(std::stod(e[9]), 1), e[10], Russian(e[11]),
                                           std::string(VerdictCaption(VerdictOfName(e[12]).value())),
                                           e[13]};
    EXPECT_EQ(table[i], want) << "row " << i + 1;
  }

  const std::string text = Path("report.txt");
  ASSERT_EQ(test::RunTool({"pdftotext", pdf, text}), 0);
  const std::string words = ReadText(text);
  for (const std::string& part : std::vector<std::string>{"Протокол расшифровки", "SHA-256: " + Sha256Hex(ReadText(run_)), "09:47:13 – 11:47:12",
                                 "длина: 202.313 км", "Ограничения скорости: " + kExampleLimits,
                                 "Устаревшие вердикты", "без вердикта: ", "Стоянка, отсчёты 2–3: подтверждено", "Зам. 1 — км 120.000: переезд",
                                 "Зам. 2 — км 250.000: стрелка, проверить", "мм/км"}) {
    EXPECT_NE(words.find(part), std::string::npos) << part;
  }
  // 202 km at 10 mm per km, 272 mm further a page: 8 pages of tape.
  const std::string info = Path("info.txt");
  ASSERT_EQ(test::RunTool({"pdfinfo", pdf}, info), 0);
  const std::string pages = ReadText(info);
  const size_t at = pages.find("Pages:");
  ASSERT_NE(at, std::string::npos);
  const int count = std::stoi(pages.substr(at + 6));
  EXPECT_GE(count, 10);
  EXPECT_NE(words.find("8/8"), std::string::npos);
}

// A comment longer than what is left of a page goes on over the next
// pages, the table's header above each part; nothing of it is lost.
TEST_F(ReportCli, ALongCommentContinuesOnTheNextPageUnderTheHeader) {
  Review review = ExampleReview();
  const SpeedLimits limits = ReadLimitsFile(kExampleLimits);
  const EventSettings withLimits{review.Thresholds, KmCountingOf("100", true), &limits};
  const std::vector<Event> events = FindEvents(LoadRecordingFile(run_).Samples, withLimits);
  std::string comment;
  constexpr int kLines = 80;
  for (int i = 1; i <= kLines; ++i) comment += (i > 1 ? "\n" : "") + fmt::format("линия{:02}", i);
  review.SetComment(KeyOf(events.at(5)), comment);
  const std::string reviewPath = Path("r.json");
  SaveReviewFile(review, reviewPath);
  const std::string pdf = Path("report.pdf");
  const testing::CliResult made = Run({"report", run_, "--review", reviewPath, "-o", pdf});
  ASSERT_EQ(made.Status, 0) << made.Err;
  const std::vector<Word> words = WordsOf(pdf, dir_.Path());
  std::vector<const Word*> lines;
  for (const Word& w : words) {
    if (w.Text.starts_with("линия")) lines.push_back(&w);
  }
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
  std::map<int, double> firstOnPage;  // the top of each page's first line of it
  for (int i = 0; i < kLines; ++i) {
    EXPECT_EQ(lines[static_cast<size_t>(i)]->Text, fmt::format("линия{:02}", i + 1));
    firstOnPage.try_emplace(lines[static_cast<size_t>(i)]->Page, lines[static_cast<size_t>(i)]->Top);
  }
  ASSERT_GE(firstOnPage.size(), 2u);
  for (const auto& [page, top] : firstOnPage) {
    const bool headed = std::any_of(words.begin(), words.end(), [&, page = page, top = top](const Word& w) {
      return w.Page == page && w.Text == "Комментарий" && w.Top < top;
    });
    EXPECT_TRUE(headed) << "page " << page;
  }
}

// With --calibration the table's kilometres are the true ones that events
// --calibration lists, and the first page names the points.
TEST_F(ReportCli, TheCalibrationOfTheCommandLineGivesTheTablesKilometres) {
  const std::string calibration = std::string(LENTA_SOURCE_DIR) + "/examples/calibration.csv";
  const testing::CliResult listed = Run({"events", run_, "--calibration", calibration});
  ASSERT_EQ(listed.Status, 0) << listed.Err;
  std::vector<std::vector<std::string>> expected = CsvRows(listed.Out);
  expected.erase(expected.begin());
  const std::string pdf = Path("report.pdf");
  const testing::CliResult made = Run({"report", run_, "--calibration", calibration, "-o", pdf});
  ASSERT_EQ(made.Status, 0) << made.Err;
  const std::vector<std::vector<std::string>> table = ReportTable(WordsOf(pdf, dir_.Path()));
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].at(5), expected[i].at(5)) << "row " << i + 1;
    EXPECT_EQ(table[i].at(6), expected[i].at(6)) << "row " << i + 1;
  }
  const std::string text = Path("report.txt");
  ASSERT_EQ(test::RunTool({"pdftotext", pdf, text}), 0);
  EXPECT_NE(ReadText(text).find("Привязка: 3 точ."), std::string::npos);
  // The true length, from km 112.4 to the true kilometre of the last sample.
  const testing::CliResult summary = Run({"summary", run_, "--calibration", calibration});
  ASSERT_EQ(summary.Status, 0) << summary.Err;
  const std::vector<std::vector<std::string>> rows = CsvRows(summary.Out);
  const auto column = std::find(rows.at(0).begin(), rows.at(0).end(), "length_km") - rows.at(0).begin();
  EXPECT_NE(ReadText(text).find("длина: " + rows.at(1).at(static_cast<size_t>(column)) + " км"), std::string::npos);

  // A calibration that does not fit the run is refused with its line.
  const std::string far = Path("far.csv");
  std::ofstream(far) << "distance_m,km\n0,1\n900000,900\n";
  const testing::CliResult refused = Run({"report", run_, "--calibration", far, "-o", Path("x.pdf")});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("far.csv:3:"), std::string::npos) << refused.Err;
  EXPECT_FALSE(fs::exists(Path("x.pdf")));
}

TEST_F(ReportCli, AReviewOfAnotherRecordingIsRefusedNamingBoth) {
  Review review = ExampleReview();
  const std::string other = Path("OTHER.txt");
  fs::copy_file(run_, other);
  {
    std::ofstream out(other, std::ios::app);
    out << "10#11#47#13#1#0#0\n";
  }
  const std::string reviewPath = Path("r.json");
  SaveReviewFile(review, reviewPath);
  const std::string otherSha = Sha256Hex(ReadText(other));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"report", other, "--review", reviewPath, "-o", Path("x.pdf")},
        std::vector<std::string>{"events", other, "--review", reviewPath},
        std::vector<std::string>{"summary", other, "--review", reviewPath}}) {
    const testing::CliResult r = Run(args);
    EXPECT_EQ(r.Status, 1) << args[0];
    EXPECT_NE(r.Err.find("RUN.txt (SHA-256 " + review.RecordingSha256 + ")"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("OTHER.txt (SHA-256 " + otherSha + ")"), std::string::npos) << r.Err;
  }
  EXPECT_FALSE(fs::exists(Path("x.pdf")));
}

TEST_F(ReportCli, SummaryCountsTheVerdictsAndTheStaleOnes) {
  const std::string reviewPath = Path("r.json");
  SaveReviewFile(ExampleReview(), reviewPath);
  const testing::CliResult r = Run({"summary", run_, "--review", reviewPath});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto rows = CsvRows(r.Out);
  ASSERT_EQ(rows.size(), 2u);
  std::map<std::string, std::string> row;
  for (size_t i = 0; i < rows[0].size(); ++i) row[rows[0][i]] = rows[1].at(i);
  const int events = std::stoi(row["stop_events"]) + std::stoi(row["red_events"]) +
                     std::stoi(row["indication_events"]) + std::stoi(row["aux_fall_events"]) +
                     std::stoi(row["overspeed_events"]) + std::stoi(row["gap_events"]);
  const int judged = (events + 2) / 3;
  EXPECT_EQ(std::stoi(row["confirmed"]) + std::stoi(row["dismissed"]), judged);
  EXPECT_EQ(std::stoi(row["confirmed"]), (events + 5) / 6);
  EXPECT_EQ(std::stoi(row["unjudged"]), events - judged);
  EXPECT_EQ(row["stale"], "1");
  // Thresholds of the command line go before the review's: with stops of a
  // minute at least, the verdicts of the shorter ones go stale.
  const testing::CliResult longer = Run({"summary", run_, "--review", reviewPath, "--stop-min", "60"});
  ASSERT_EQ(longer.Status, 0) << longer.Err;
  const auto longerRows = CsvRows(longer.Out);
  EXPECT_GT(std::stoi(longerRows.at(1).back()), 1);
}

// A review names its limits file relative to its own folder: the same
// events whatever folder the command runs in, and the report and summary
// name the file as read, with its SHA-256.
TEST_F(ReportCli, TheReviewsLimitsFileLiesBesideTheReviewAndIsNamedAsRead) {
  const fs::path folder = dir_.Path() / "review";
  fs::create_directories(folder);
  const std::string limits = (folder / "limits.csv").string();
  fs::copy_file(kExampleLimits, limits);
  Review review = ExampleReview();
  review.LimitsFile = limits;
  const std::string reviewPath = (folder / "r.json").string();
  SaveReviewFile(review, reviewPath);
  EXPECT_NE(ReadText(reviewPath).find("\"limits\": \"limits.csv\""), std::string::npos) << ReadText(reviewPath);
  // A limits file outside the review's folder is named by its absolute path.
  review.LimitsFile = kExampleLimits;
  SaveReviewFile(review, Path("outside.json"));
  EXPECT_NE(ReadText(Path("outside.json")).find("\"limits\": \"" + kExampleLimits + "\""), std::string::npos);

  // The tests run in the build folder, which holds no limits.csv.
  const testing::CliResult summary = Run({"summary", run_, "--review", reviewPath});
  ASSERT_EQ(summary.Status, 0) << summary.Err;
  const auto rows = CsvRows(summary.Out);
  ASSERT_EQ(rows.size(), 2u);
  std::map<std::string, std::string> row;
  for (size_t i = 0; i < rows[0].size(); ++i) row[rows[0][i]] = rows[1].at(i);
  EXPECT_EQ(row["limits"], limits);
  EXPECT_EQ(row["limits_sha256"], Sha256Hex(ReadText(kExampleLimits)));
  EXPECT_NE(row["overspeed_events"], "0");
  // The same counts as with the same file given on the command line.
  auto given = CsvRows(Run({"summary", run_, "--review", reviewPath, "--limits", kExampleLimits}).Out).at(1);
  EXPECT_EQ(given.at(given.size() - 2), kExampleLimits);
  given.resize(given.size() - 2);
  EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].end() - 2), given);

  const std::string pdf = Path("report.pdf");
  const testing::CliResult made = Run({"report", run_, "--review", reviewPath, "-o", pdf});
  ASSERT_EQ(made.Status, 0) << made.Err;
  const std::string text = Path("report.txt");
  ASSERT_EQ(test::RunTool({"pdftotext", pdf, text}), 0);
  const std::string words = ReadText(text);
  EXPECT_NE(words.find("Ограничения скорости: " + limits), std::string::npos) << words;
  EXPECT_NE(words.find("(SHA-256 " + Sha256Hex(ReadText(kExampleLimits)) + ")"), std::string::npos) << words;
}

// A FIFO where lenta looks for a file by itself, or where a review names
// one, is refused at once: the review beside the recording, the review's
// limits file.
TEST_F(ReportCli, AFifoFoundBesideOrNamedByTheReviewIsRefusedWithoutWaiting) {
  const std::string reviewPath = Path("r.json");
  Review review = ExampleReview();
  review.LimitsFile = Path("limits.csv");
  SaveReviewFile(review, reviewPath);
  const std::string pdf = Path("x.pdf");
  const struct {
    std::string Fifo;
    std::vector<std::string> Args;
  } cases[] = {
      {Path("limits.csv"), {"events", run_, "--review", reviewPath}},
      {Path("limits.csv"), {"summary", run_, "--review", reviewPath}},
      {Path("limits.csv"), {"report", run_, "--review", reviewPath, "-o", pdf}},
      {ReviewPathOf(run_), {"report", run_, "-o", pdf}},
  };
  for (const auto& c : cases) {
    const testing::Fifo fifo(c.Fifo);
    const testing::CliResult r = Run(c.Args);
    EXPECT_EQ(r.Status, 1) << c.Args[0];
    EXPECT_EQ(r.Err, c.Fifo + ": not a regular file.\n") << c.Args[0];
    EXPECT_FALSE(fifo.Released()) << c.Args[0] << " waited on the FIFO";
    EXPECT_FALSE(fs::exists(pdf));
  }
}

// With no recording read, events and summary write nothing: a file the
// output names stays as it was.
TEST_F(ReportCli, NoRecordingReadLeavesTheOutputAsItWas) {
  const std::string other = Path("OTHER.txt");
  fs::copy_file(run_, other);
  std::ofstream(other, std::ios::app) << "10#11#47#13#1#0#0\n";
  const std::string reviewPath = Path("r.json");
  SaveReviewFile(ExampleReview(), reviewPath);
  const std::string out = Path("out.csv");
  const std::vector<std::string> cases[] = {
      {"events", other, "--review", reviewPath, "-o", out},
      {"summary", other, "--review", reviewPath, "-o", out},
      {"events", Path("missing.txt"), Path("missing2.txt"), "-o", out},
      {"summary", Path("missing.txt"), "-o", out},
  };
  for (const std::vector<std::string>& args : cases) {
    std::ofstream(out) << "former\n";
    const testing::CliResult r = Run(args);
    EXPECT_EQ(r.Status, 1) << args[0] << " " << args[1];
    EXPECT_EQ(ReadText(out), "former\n") << args[0] << " " << args[1];
    std::vector<std::string> toOutput(args.begin(), args.end() - 2);
    const testing::CliResult shown = Run(toOutput);
    EXPECT_EQ(shown.Status, 1);
    EXPECT_EQ(shown.Out, "") << args[0] << " " << args[1];
  }
  // One recording read of two: its rows are written.
  const testing::CliResult some = Run({"events", Path("missing.txt"), run_, "-o", out});
  EXPECT_EQ(some.Status, 1);
  EXPECT_TRUE(ReadText(out).starts_with("file,kind,")) << ReadText(out);
}

// A remark outside the run is the review's fault, named by its line; texts
// beyond their lengths are refused at theirs, and no message quotes more
// than 200 characters of a name.
TEST_F(ReportCli, AReviewsFaultsAreNamedByItsLineInShortMessages) {
  Review review = ExampleReview();
  review.AddRemark({1e30L, "далеко"});
  const std::string reviewPath = Path("r.json");
  SaveReviewFile(review, reviewPath);
  const std::string json = ReadText(reviewPath);
  const auto lineOf = [&](std::string_view text) {
    return std::to_string(1 + std::count(json.begin(), json.begin() + static_cast<std::ptrdiff_t>(json.find(text)), '\n'));
  };
  const testing::CliResult far = Run({"report", run_, "--review", reviewPath, "-o", Path("x.pdf")});
  EXPECT_EQ(far.Status, 1);
  EXPECT_TRUE(far.Err.starts_with(reviewPath + ":" + lineOf("1e+30") + ": the remark at 1e+30 m lies outside the run"))
      << far.Err;
  EXPECT_FALSE(fs::exists(Path("x.pdf")));

  const std::string good = ReviewToJson(ExampleReview());
  const auto replaced = [&](std::string_view from, const std::string& to) {
    std::string text = good;
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string huge(20'000'000, '9');
  const struct {
    std::string Json;
    std::string Line;
  } cases[] = {
      {replaced("\"start_km\": \"100\"", "\"start_km\": \"" + huge + "\""), lineOf("\"start_km\"")},
      {replaced("\"name\": \"RUN.txt\"", "\"name\": \"" + huge + "\""), lineOf("\"name\"")},
      {replaced("\"limits\": \"", "\"limits\": \"" + huge), lineOf("\"limits\"")},
  };
  for (const auto& c : cases) {
    std::ofstream(reviewPath, std::ios::binary | std::ios::trunc) << c.Json;
    const testing::CliResult r = Run({"summary", run_, "--review", reviewPath});
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(r.Err.starts_with(reviewPath + ":" + c.Line + ": a text longer than 4096 bytes")) << r.Err.substr(0, 300);
    EXPECT_LT(r.Err.size(), 300u);
  }
  // A name within the review's limit is quoted by its first 200 characters.
  review = ExampleReview();
  review.View.StartKm = std::string(4000, '9');
  SaveReviewFile(review, reviewPath);
  const testing::CliResult start = Run({"events", run_, "--review", reviewPath});
  EXPECT_EQ(start.Status, 1);
  EXPECT_NE(start.Err.find("the start kilometre " + std::string(200, '9') + "…: "), std::string::npos)
      << start.Err.substr(0, 400);
  EXPECT_LT(start.Err.size(), 400u);
  const std::string longName = Path(std::string(250, 'l') + ".csv");
  const testing::CliResult missing = Run({"events", run_, "--limits", longName});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err, longName.substr(0, 200) + "…: File not found.\n");
}

// A review whose stops last five minutes at least: events, summary and the
// report's table, each given the review, find the same events, fewer
// stops than the thresholds' defaults find.
TEST_F(ReportCli, TheReviewsThresholdsGiveTheSameEventsToEveryCommand) {
  Review review = ExampleReview();
  review.Thresholds.StopMinSeconds = 300;
  const std::string reviewPath = Path("r.json");
  SaveReviewFile(review, reviewPath);
  const auto countsOf = [](const std::vector<std::vector<std::string>>& rows) {
    std::map<std::string, int> counts;
    for (size_t i = 1; i < rows.size(); ++i) ++counts[rows[i].at(1)];
    return counts;
  };
  const testing::CliResult listed = Run({"events", run_, "--review", reviewPath});
  ASSERT_EQ(listed.Status, 0) << listed.Err;
  const std::vector<std::vector<std::string>> rows = CsvRows(listed.Out);
  std::map<std::string, int> counts = countsOf(rows);
  const testing::CliResult byDefault = Run({"events", run_, "--limits", kExampleLimits, "--start-km", "100"});
  ASSERT_EQ(byDefault.Status, 0) << byDefault.Err;
  EXPECT_LT(counts["stop"], countsOf(CsvRows(byDefault.Out))["stop"]);

  const testing::CliResult summary = Run({"summary", run_, "--review", reviewPath});
  ASSERT_EQ(summary.Status, 0) << summary.Err;
  const auto summaryRows = CsvRows(summary.Out);
  ASSERT_EQ(summaryRows.size(), 2u);
  std::map<std::string, std::string> row;
  for (size_t i = 0; i < summaryRows[0].size(); ++i) row[summaryRows[0][i]] = summaryRows[1].at(i);
  for (const std::string kind : {"stop", "red", "indication", "aux_fall", "overspeed", "gap"}) {
    EXPECT_EQ(std::stoi(row.at(kind + "_events")), counts[kind]) << kind;
  }

  const std::string pdf = Path("report.pdf");
  const testing::CliResult made = Run({"report", run_, "--review", reviewPath, "-o", pdf});
  ASSERT_EQ(made.Status, 0) << made.Err;
  EXPECT_EQ(ReportTable(WordsOf(pdf, dir_.Path())).size(), rows.size() - 1);
}

// A threshold of a review that cannot be used is the review's error at its
// line, status 1 without the usage text; the same value given as an option
// names the option, status 2 with the usage.
TEST_F(ReportCli, ABadThresholdIsRefusedWhereItWasGiven) {
  const struct {
    std::string Key, Option, Value, Message;
  } cases[] = {
      {"stop_speed_kmh", "--stop-speed", "-1", "cannot be negative"},
      {"stop_min_s", "--stop-min", "-300", "cannot be negative"},
      {"aux_fall", "--aux-fall", "0", "needs a fall above 0"},
      {"overspeed_min_s", "--overspeed-min", "-1", "cannot be negative"},
      {"gap_min_s", "--gap-min", "-5", "cannot be negative"},
  };
  const std::string good = ReviewToJson(ExampleReview());
  const std::string reviewPath = Path("r.json");
  for (const auto& c : cases) {
    const std::string key = "\"" + c.Key + "\": ";
    std::string json = good;
    const size_t at = json.find(key);
    ASSERT_NE(at, std::string::npos) << c.Key;
    const size_t end = json.find_first_of(",\n}", at + key.size());
    json.replace(at + key.size(), end - at - key.size(), c.Value);
    std::ofstream(reviewPath, std::ios::binary | std::ios::trunc) << json;
    const std::string line = std::to_string(1 + std::count(json.begin(), json.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    for (const std::string command : {"events", "summary", "report"}) {
      SCOPED_TRACE(command + " " + c.Key);
      std::vector<std::string> args{command, run_, "--review", reviewPath};
      if (command == "report") args.insert(args.end(), {"-o", Path("x.pdf")});
      const testing::CliResult fromReview = Run(args);
      EXPECT_EQ(fromReview.Status, 1);
      EXPECT_EQ(fromReview.Err, reviewPath + ":" + line + ": " + c.Key + " " + c.Message + ".\n");
      std::vector<std::string> given{command, run_, c.Option + "=" + c.Value};
      if (command == "report") given.insert(given.end(), {"-o", Path("x.pdf")});
      const testing::CliResult fromOption = Run(given);
      EXPECT_EQ(fromOption.Status, 2);
      EXPECT_TRUE(fromOption.Err.starts_with("lenta-cli: " + c.Option + " " + c.Message + "\n")) << fromOption.Err;
      EXPECT_NE(fromOption.Err.find("Usage:"), std::string::npos);
    }
  }
  EXPECT_FALSE(fs::exists(Path("x.pdf")));
}

}  // namespace
}  // namespace lenta
