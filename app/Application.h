#pragma once
#include <QApplication>

namespace lenta {

// The application object of the viewer: Fusion style with its own palette
// and the window font, so that the window looks the same on every desktop,
// the toolkit's texts in Russian, and the last line of the default error
// handling.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv);

  // Reports an exception that escaped an event handler instead of letting
  // it cross the event loop.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace lenta
