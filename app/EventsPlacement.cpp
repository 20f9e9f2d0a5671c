#include "app/EventsPlacement.h"

#include <algorithm>

namespace lenta {
namespace {

// `start` moved so that [start, start + length) lies within [low, high)
// where it can; a length larger than the range starts at low.
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QPoint EventsWindowPlace(const QRect& mainFrame, const QSize& frame, const QRect& available) {
  // QRect's right() and bottom() are the last pixel inside; these are the
  // first outside.
  const int mainRight = mainFrame.left() + mainFrame.width();
  const int mainBottom = mainFrame.top() + mainFrame.height();
  const int screenRight = available.left() + available.width();
  const int screenBottom = available.top() + available.height();
  const int besideTop = Within(mainFrame.top(), frame.height(), available.top(), screenBottom);
  const int belowLeft = Within(mainFrame.left(), frame.width(), available.left(), screenRight);

  if (mainRight + frame.width() <= screenRight) return {mainRight, besideTop};
  if (mainFrame.left() - frame.width() >= available.left()) return {mainFrame.left() - frame.width(), besideTop};
  if (mainBottom + frame.height() <= screenBottom) return {belowLeft, mainBottom};
  return {Within(mainRight - frame.width(), frame.width(), available.left(), screenRight), besideTop};
}

}  // namespace lenta
