#pragma once
// The vector pages drawn with a QPainter, for the window's printing and its
// preview: the same shapes the PDF writer gets, in the painter's device
// units (`unitsPerPoint` of them to a point).
#include <QPainter>

#include "chart/VectorSink.h"

namespace lenta {

class PainterSink final : public VectorSink {
 public:
  PainterSink(QPainter& painter, double unitsPerPoint) : painter_(painter), unitsPerPoint_(unitsPerPoint) {}

  void BeginChart(const ChartPlacement& placement, int32_t width, int32_t height) override;
  void EndChart() override;
  void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) override;
  void StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) override;
  void PageText(double x, double baseline, double size, std::string_view utf8, RgbColor color) override;

 private:
  QPainter& painter_;
  double unitsPerPoint_;
};

}  // namespace lenta
