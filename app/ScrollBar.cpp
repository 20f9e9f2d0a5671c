/*
 * Turns Left and Right into single steps back and forward and accepts them; other keys go to
 * QScrollBar unchanged.
 */
#include "app/ScrollBar.h"

#include <QKeyEvent>

namespace lenta {

void ScrollBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      triggerAction(SliderSingleStepSub);
      event->accept();
      return;
    case Qt::Key_Right:
      triggerAction(SliderSingleStepAdd);
      event->accept();
      return;
    default:
      QScrollBar::keyPressEvent(event);
  }
}

}  // namespace lenta
