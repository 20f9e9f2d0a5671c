/*
 * Sets the Fusion style, its standard palette and the window font at start, and reports any
 * exception that escapes event delivery, returning false for that event.
 */
#include "app/TApplication.h"

#include <QStyle>
#include <QStyleFactory>

#include "app/ErrorReporter.h"
#include "app/WindowFont.h"

namespace lenta {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  setPalette(style()->standardPalette());
  setFont(WindowFont());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

}  // namespace lenta
