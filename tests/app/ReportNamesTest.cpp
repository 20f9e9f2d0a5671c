// The report calls each thing by the name the window gives it: the event
// kinds, the columns of the events table, the verdicts, the colours of an
// indication change, and the colour of remarks.
#include <gtest/gtest.h>

#include <QString>
#include <iterator>

#include "app/EventsTableModel.h"
#include "app/ReviewSession.h"
#include "print/Report.h"

namespace lenta::testing {
namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

TEST(ReportNames, AreTheWindows) {
  for (int k = 0; k < kEventKindCount; ++k) {
    const auto kind = static_cast<EventKind>(k);
    EXPECT_EQ(Utf8(EventKindCaption(kind)), EventsTableModel::KindText(kind)) << k;
  }
  for (Verdict verdict : {Verdict::None, Verdict::Confirmed, Verdict::Dismissed}) {
    EXPECT_EQ(Utf8(VerdictCaption(verdict)), EventsTableModel::VerdictText(verdict));
  }
  // The report's columns are the window's after the row number.
  ASSERT_EQ(std::size(kReportColumns), static_cast<size_t>(EventsTableModel::ColumnCount) + 1);
  for (int column = 0; column < EventsTableModel::ColumnCount; ++column) {
    EXPECT_EQ(Utf8(kReportColumns[column + 1].Caption), EventsTableModel::HeaderText(column)) << column;
  }
  const IndicationColour colours[] = {IndicationColour::White, IndicationColour::Red, IndicationColour::Yellow,
                                      IndicationColour::Green};
  for (IndicationColour from : colours) {
    for (IndicationColour to : colours) {
      Event e;
      e.Kind = EventKind::Indication;
      e.FromColour = from;
      e.ToColour = to;
      EXPECT_EQ(Utf8(ReportDetail(e)), EventsTableModel::CellText(e, EventsTableModel::Detail));
    }
  }
  EXPECT_EQ(kRemarkMarkColor, kRemarkColor);
}

}  // namespace
}  // namespace lenta::testing
