#include "app/Application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "app/ErrorReporter.h"
#include "app/WindowFont.h"

namespace lenta {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  setPalette(style()->standardPalette());
  setFont(WindowFont());
  // Where the settings are kept (the events window's limits file).
  setOrganizationName(QString::fromLatin1(kOrganisationName));
  setApplicationName(QString::fromLatin1(kApplicationName));
  // The desktop matches the windows to the menu entry of this name, and
  // shows its icon on them.
  setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  setWindowIcon(QIcon(QString::fromLatin1(kIconResource)));
  // The toolkit's own texts (the file dialog, the buttons of the message
  // box) in Russian, like the window's, whatever the system's language.
  auto* translator = new QTranslator(this);
  if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(translator);
  }
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

}  // namespace lenta
