#include "app/EventsPlacement.h"

#include <algorithm>

namespace lenta {
namespace {

// `start` moved so that [start, start + length) lies within [low, high)
// where it can; a length larger than the range starts at low.
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QRect EventsWindowPlace(const QRect& mainFrame, const QSize& frame, const QSize& smallest, const QRect& available) {
  // QRect's right() and bottom() are the last pixel inside; these are the
  // first outside.
  const int mainRight = mainFrame.left() + mainFrame.width();
  const int mainBottom = mainFrame.top() + mainFrame.height();
  const int screenRight = available.left() + available.width();
  const int screenBottom = available.top() + available.height();
  const int roomRight = screenRight - mainRight;
  const int roomLeft = mainFrame.left() - available.left();
  const int roomBelow = screenBottom - mainBottom;
  const int besideTop = Within(mainFrame.top(), frame.height(), available.top(), screenBottom);

  auto right = [&](int width) { return QRect(mainRight, besideTop, width, frame.height()); };
  auto left = [&](int width) { return QRect(mainFrame.left() - width, besideTop, width, frame.height()); };
  if (roomRight >= frame.width()) return right(frame.width());
  if (roomLeft >= frame.width()) return left(frame.width());
  if (std::max(roomRight, roomLeft) >= smallest.width()) return roomRight >= roomLeft ? right(roomRight) : left(roomLeft);
  if (roomBelow >= smallest.height()) {
    const int belowLeft = Within(mainFrame.left(), frame.width(), available.left(), screenRight);
    return QRect(belowLeft, mainBottom, frame.width(), std::min(frame.height(), roomBelow));
  }
  const int cornerLeft = Within(mainRight - frame.width(), frame.width(), available.left(), screenRight);
  return QRect(QPoint(cornerLeft, besideTop), frame);
}

}  // namespace lenta
