#pragma once
#include <QScrollBar>

namespace lenta {

// A horizontal scroll bar whose arrow keys move as its arrows do: Right
// and Down one step toward the maximum, Left and Up one step back. The
// toolkit's own scroll bar turns Left and Right the other way round.
class ScrollBar final : public QScrollBar {
  Q_OBJECT

 public:
  using QScrollBar::QScrollBar;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace lenta
