/*
 * Turns each drawing call into QPainter calls, while the colours, the pen width, the brush style
 * and the current point are kept here. A pen change reaches the painter at once; brush and font
 * colours wait until a fill or a text reads them. With any brush style but solid, FillRect draws
 * nothing and text leaves its background alone. The painter stays active on the image for the
 * canvas's whole life, so the image must outlive it.
 */
#pragma once
// A Canvas that draws through a QPainter on a QImage: the peer against which
// the raster canvas is measured. Benchmarks only.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include "chart/Canvas.h"

namespace lenta {

class QPainterCanvas final : public Canvas {
 public:
  explicit QPainterCanvas(QImage& image) : image_(image), painter_(&image) {
    QFont font = painter_.font();
    font.setPointSize(8);
    painter_.setFont(font);
    ascent_ = QFontMetrics(font).ascent();
    height_ = QFontMetrics(font).height();
    ApplyPen();
  }

  void SetPenColor(RgbColor color) override {
    penColor_ = color;
    ApplyPen();
  }
  void SetPenWidth(int32_t width) override {
    penWidth_ = width;
    ApplyPen();
  }
  void SetBrushColor(RgbColor color) override { brushColor_ = color; }
  void SetBrushStyle(BrushMode style) override { brushStyle_ = style; }
  void SetFontColor(RgbColor color) override { fontColor_ = color; }

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    if (brushStyle_ == BrushMode::bsSolid)
      painter_.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), ToQColor(brushColor_));
  }
  void MoveTo(int32_t x, int32_t y) override { x_ = x, y_ = y; }
  void LineTo(int32_t x, int32_t y) override {
    painter_.drawLine(x_, y_, x, y);
    x_ = x, y_ = y;
  }
  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (brushStyle_ == BrushMode::bsSolid) {
      painter_.fillRect(x, y, painter_.fontMetrics().horizontalAdvance(s), height_, ToQColor(brushColor_));
    }
    // QPainter draws text in the pen's colour, so the line pen is replaced here and restored
    // below; otherwise the next LineTo would use the font colour.
    painter_.setPen(ToQColor(fontColor_));
    // drawText wants the baseline, while y is the top of the text.
    painter_.drawText(x, y + ascent_, s);
    ApplyPen();
  }

  int32_t Width() const override { return image_.width(); }
  int32_t Height() const override { return image_.height(); }

 private:
  static QColor ToQColor(RgbColor c) { return QColor::fromRgb(static_cast<QRgb>(c)); }
  void ApplyPen() {
    QPen pen(ToQColor(penColor_));
    pen.setWidth(penWidth_);
    painter_.setPen(pen);
  }

  QImage& image_;
  QPainter painter_;
  int ascent_ = 0;
  int height_ = 0;
  RgbColor penColor_ = clBlack;
  int32_t penWidth_ = 1;
  RgbColor brushColor_ = clWhite;
  BrushMode brushStyle_ = BrushMode::bsSolid;
  RgbColor fontColor_ = clWindowText;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

}  // namespace lenta
