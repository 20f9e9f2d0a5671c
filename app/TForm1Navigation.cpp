// The window's commands for moving along the run that the chart's
// gestures leave to it: zooming, which changes the scale edit and the
// kilometre grid, the measurement between the markers, and the go-to edit.
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>

#include "analysis/GoTo.h"
#include "analysis/Place.h"
#include "analysis/Zoom.h"
#include "app/TForm1.h"
#include "chart/ReDraw.h"
#include "data/Error.h"
#include "data/ScrollRange.h"
#include "data/TimeText.h"

namespace lenta {

namespace {

// The band below "Сдвиг сетки" that the layout leaves free.
constexpr int kBandLeft = 288;
constexpr int kBandTop = 664;
constexpr int kLabel17Top = 666;
constexpr int kLabelHeight = 13;
constexpr int kEdit3Width = 100;
constexpr int kEditHeight = 21;
constexpr int kCaptionGap = 6;  // between "Перейти:" and its edit
// The measurement, below the go-to edit.
constexpr int kMeasureTop = 690;

}  // namespace

void TForm1::CreateGoTo() {
  Label17 = new QLabel(QStringLiteral("Перейти:"), this);
  Edit3 = new QLineEdit(this);
  const int captionWidth = Label17->sizeHint().width();
  Label17->setGeometry(kBandLeft, kLabel17Top, captionWidth, kLabelHeight);
  Label17->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Edit3->setGeometry(kBandLeft + captionWidth + kCaptionGap, kBandTop, kEdit3Width, kEditHeight);
  MarkerMeasure = new MeasurePanel(this);
  MarkerMeasure->move(kBandLeft, kMeasureTop);
}

bool TForm1::ZoomAt(int32_t X, int steps) {
  const int32_t oldScale = CurrentView.Scale;
  int32_t scale = oldScale;
  for (int n = 0; n < std::abs(steps); ++n) {
    const std::optional<int32_t> next = ZoomStep(scale, steps > 0);
    if (!next) break;
    scale = *next;
  }
  if (scale == oldScale) return false;
  const int64_t offset = ZoomOffset(X, CurrentView.ScrollOffset, oldScale, scale);
  Edit1->setText(QString::number(scale));
  // The grid phase of the new scale, as a second Refresh would give it: a
  // first one would still work with the scale drawn last.
  CurrentView.Scale = scale;
  KmInit();
  Image1->SetView(offset, scale, ScrollRangeMax(CurrentRun->LastDistance(), scale, Image1->width()));
  return true;
}

void TForm1::ShowReviewedView(int32_t scale, std::optional<Extended> place) {
  // No range at scale 0: Refresh reports it.
  if (scale == 0) {
    Button2Click();
    return;
  }
  CurrentView.Scale = scale;
  KmInit();
  int64_t offset = 0;
  if (const std::optional<int64_t> column = place ? ColumnOf(*place, scale) : std::nullopt) {
    offset = Image1->width() / 2 - *column;
  }
  Image1->SetView(offset, scale, ScrollRangeMax(CurrentRun->LastDistance(), scale, Image1->width()));
}

void TForm1::ShowMeasurement() { MarkerMeasure->Show(Image1->Markers().Measurement(*CurrentRun, CurrentView.Scale, CurrentView.TrueKm)); }

MeasurementText TForm1::ShownMeasurement() const { return MarkerMeasure->Shown(); }

std::string TForm1::RunRangeText() const {
  const Run& run = *CurrentRun;
  const KmGrid grid = Grid();
  const std::optional<RunReach> reach = ReachOnGrid(run, grid);
  if (!reach) return {};
  const std::string from = reach->FromMetres ? "от км " + KmText(*reach->FromMetres) : "от места перед сеткой";
  const std::string to = reach->ToMetres ? "до км " + KmText(*reach->ToMetres)
                                         : "дальше конца сетки (км " + grid.LastLineLabel() + ")";
  return "Запись идёт " + from + " " + to + ", " + TimeText(run.Samples[1]) + " – " +
         TimeText(run.Samples[static_cast<size_t>(reach->LastSample)]);
}

Extended TForm1::GoToPlace(const std::string& text) const {
  // The place is found at the scale drawn last and shown at the one in the
  // scale edit: neither can be 0.
  if (CurrentView.Scale == 0 || ReadScale(Edit1->text().toStdString()) == 0) {
    throw Error(ErrorKind::Limit, "При масштабе 0 м/пикс перейти некуда: задайте масштаб по X больше нуля");
  }
  const std::string shown = QString::fromStdString(text).trimmed().toStdString();
  // A place the run does not reach is refused with the run's range.
  auto outside = [this](std::string message) {
    const std::string range = RunRangeText();
    return Error(ErrorKind::Limit, range.empty() ? message : message + ". " + range);
  };
  if (const std::optional<Extended> metres = ReadKm(text, DecimalSeparator::PointOrComma)) {
    const KmGrid grid = Grid();
    if (const std::optional<Extended> place = PlaceOfKm(*CurrentRun, grid, *metres)) return *place;
    if (GridEndsBefore(*CurrentRun, grid, *metres)) {
      throw Error(ErrorKind::Limit,
                  "Километр " + shown + " лежит за концом сетки: сетка кончается на км " + grid.LastLineLabel());
    }
    throw outside("Километр " + shown + " лежит вне записи");
  }
  if (const std::optional<int32_t> seconds = ReadTimeOfDay(text)) {
    if (const int32_t sample = SampleAtTime(*CurrentRun, *seconds); sample > 0) {
      return CurrentRun->Samples[static_cast<size_t>(sample)].Distance;
    }
    throw outside("Запись не доходит до времени " + shown);
  }
  throw Error(ErrorKind::Convert,
              "«" + shown + "» — не километр и не время суток; например: 123.4, 123,4, 10:35 или 10:35:20");
}

// A refused text stays in the edit for correction. A marker A already set
// simply moves to the new place.
void TForm1::Edit3Enter() {
  const Extended place = GoToPlace(Edit3->text().toStdString());
  const std::optional<int64_t> column = ColumnOf(place, CurrentView.Scale);
  if (!column) throw Error::Invalid();
  Image1->Markers().Set(Marker::A, place);
  ShowMeasurement();
  // The place stands at the chart's middle column.
  Image1->SetView(Image1->width() / 2 - *column, CurrentView.Scale);
}

}  // namespace lenta
