/*
 * Draws charts and page texts through a painter that the caller owns. Between BeginChart and
 * EndChart shapes are given in the chart's pixels, which the painter's transform maps to the
 * device; page texts are given in points and scaled by hand. BeginChart saves the painter's state
 * and EndChart restores it, so the two have to come in pairs.
 */
#include "app/PainterSink.h"

#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <algorithm>

namespace lenta {
namespace {

// The face of the page texts, as in the PDF writer.
const char* const kPageFontFace = "DejaVu Sans";

QColor ToQColor(RgbColor color) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | color)); }

}  // namespace

void PainterSink::BeginChart(const ChartPlacement& placement, int32_t width, int32_t height) {
  // The transform set last acts first: x becomes (x * PixelWidth + Left) * unitsPerPoint_. With a
  // PixelWidth of 0.5, Left 10 and 2 units per point, column 4 lands at 24. The clip is set after
  // the transforms because it is in chart pixels.
  painter_.save();
  painter_.resetTransform();
  painter_.scale(unitsPerPoint_, unitsPerPoint_);
  painter_.translate(placement.Left, placement.Top);
  painter_.scale(placement.PixelWidth, placement.PixelHeight);
  painter_.setClipRect(QRectF(0, 0, width, height));
  painter_.setRenderHint(QPainter::Antialiasing, true);
}

void PainterSink::EndChart() { painter_.restore(); }

void PainterSink::FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) {
  QPainterPath path;
  // Boxes that overlap are filled as one shape; the default odd-even rule would leave holes where
  // two of them cross.
  path.setFillRule(Qt::WindingFill);
  for (const VectorBox& b : boxes) path.addRect(QRectF(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top));
  painter_.fillPath(path, ToQColor(color));
}

void PainterSink::StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) {
  QPen pen(ToQColor(color), width);
  pen.setCapStyle(ends == StrokeEnds::Round ? Qt::RoundCap : ends == StrokeEnds::Square ? Qt::SquareCap : Qt::FlatCap);
  pen.setJoinStyle(ends == StrokeEnds::Butt ? Qt::MiterJoin : Qt::RoundJoin);
  QPainterPath lines;
  QPainterPath dots;
  dots.setFillRule(Qt::WindingFill);
  const size_t count = path.Starts.size();
  for (size_t i = 0; i < count; ++i) {
    const size_t from = path.Starts[i];
    // A line ends where the next one starts, the last at the end of the points: Starts {0, 3} with
    // 5 points gives points 0 to 2 and 3 to 4.
    const size_t to = i + 1 < count ? path.Starts[i + 1] : path.Points.size();
    const VectorPoint a = path.Points[from];
    // Stays true for a single point as well as for points that all coincide.
    bool degenerate = true;
    lines.moveTo(a.X, a.Y);
    for (size_t k = from + 1; k < to; ++k) {
      lines.lineTo(path.Points[k].X, path.Points[k].Y);
      degenerate = degenerate && path.Points[k].X == a.X && path.Points[k].Y == a.Y;
    }
    // A line of no length with round ends is the pen's disc.
    if (degenerate && ends == StrokeEnds::Round) dots.addEllipse(QPointF(a.X, a.Y), width / 2, width / 2);
  }
  painter_.strokePath(lines, pen);
  if (!dots.isEmpty()) painter_.fillPath(dots, ToQColor(color));
}

void PainterSink::PageText(double x, double baseline, double size, std::string_view utf8, RgbColor color) {
  painter_.save();
  painter_.resetTransform();
  QFont font(QString::fromLatin1(kPageFontFace));
  // Points of the device: the painter's units are the device's pixels.
  font.setPixelSize(std::max(1, static_cast<int>(size * unitsPerPoint_ + 0.5)));
  painter_.setFont(font);
  painter_.setPen(ToQColor(color));
  painter_.drawText(QPointF(x * unitsPerPoint_, baseline * unitsPerPoint_),
                    QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  painter_.restore();
}

}  // namespace lenta
