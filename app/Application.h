#pragma once
#include <QApplication>

namespace lenta {

// The desktop entry the window belongs to, without ".desktop".
inline constexpr const char* kDesktopFileName = "org.example.lenta";
// The settings are kept in the user's folder as kOrganisationName/kApplicationName.
inline constexpr const char* kOrganisationName = "lenta";
inline constexpr const char* kApplicationName = "lenta";
// The window's icon, built into the program.
inline constexpr const char* kIconResource = ":/icons/org.example.lenta.png";

// The application object of the viewer: Fusion style with its own palette
// and the window font, so that the window looks the same on every desktop,
// the toolkit's texts in Russian, the desktop entry and icon the desktop
// shows the window with, and the last line of the default error handling.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv);

  // Reports an exception that escaped an event handler instead of letting
  // it cross the event loop.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace lenta
