// Starting the viewer: its command line, a file named there, the toolkit's
// own texts in Russian, and the desktop entry and icon it names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>

#include "FormFixture.h"
#include "app/Application.h"
#include "app/CommandLine.h"

namespace lenta::testing {
namespace {

// The list holds the arguments without the program's name. A "--" ends the options, so "-odd.txt"
// after it is a file, and a lone "-" counts as a file name too. Help wins over a file named before
// it: "run.txt -h" gives Help with an empty File, while a second file or an unknown option refuses
// the line.
TEST(CommandLine, ReadsOneFileHelpAndVersion) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string_view> args;
    Action what;
    std::string file;
  };
  const Case cases[] = {
      {{}, Action::Start, ""},
      {{"run.txt"}, Action::Start, "run.txt"},
      {{"--", "-odd.txt"}, Action::Start, "-odd.txt"},
      {{"-"}, Action::Start, "-"},
      {{"--help"}, Action::Help, ""},
      {{"run.txt", "-h"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"--bogus"}, Action::Refuse, ""},
      {{"run.txt", "-x"}, Action::Refuse, ""},
      {{"a.txt", "b.txt"}, Action::Refuse, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = ReadCommandLine(c.args);
    // The case without arguments is named by hand, because front() on an empty vector is
    // undefined.
    EXPECT_EQ(line.What, c.what) << (c.args.empty() ? "(none)" : c.args.front());
    EXPECT_EQ(line.File, c.file);
    // Problem holds a text exactly when the line is refused.
    EXPECT_EQ(line.Problem.empty(), c.what != Action::Refuse);
  }
}

struct ViewerRun {
  int status;
  QString out, err;
};

// Runs the built viewer as a process of its own and waits up to 30 s for its end. A crash gives
// -1, which differs from the statuses expected here, 0 and 2. Output and errors are read apart, so
// the tests can check which stream an answer went to.
ViewerRun RunViewer(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(LENTA_VIEWER), args);
  process.waitForFinished(30'000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(Viewer, AnswersHelpAndVersionAndRefusesUnknownOptions) {
  const ViewerRun help = RunViewer({QStringLiteral("--help")});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Использование: lenta [ФАЙЛ]\n"))) << help.out.toStdString();
  // Russian throughout: the Latin words are the program's and its options' names.
  QString words = help.out;
  // The names are cut out wherever they occur, so a Latin letter left over belongs to an
  // untranslated word.
  for (const char* name : {"lenta", "--help", "--version"}) words.remove(QString::fromLatin1(name));
  EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << help.out.toStdString();
  EXPECT_EQ(help.err, QString());
  const ViewerRun version = RunViewer({QStringLiteral("--version")});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, QStringLiteral("lenta " LENTA_VERSION_TEXT "\n"));
  // A refusal exits with 2, leaves standard output empty for a caller that pipes it, and writes a
  // single line: one line feed in the whole error text.
  for (const QStringList& args : {QStringList{QStringLiteral("--bogus")}, QStringList{"a.txt", "b.txt"}}) {
    const ViewerRun refused = RunViewer(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, QString());
    EXPECT_EQ(refused.err.count(QLatin1Char('\n')), 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("lenta: "))) << refused.err.toStdString();
  }
  EXPECT_EQ(RunViewer({QStringLiteral("--bogus")}).err,
            QStringLiteral("lenta: неизвестный ключ «--bogus» (ключи перечисляет lenta --help)\n"));
  EXPECT_EQ(RunViewer({"a.txt", "b.txt"}).err,
            QStringLiteral("lenta: можно открыть только одну запись (lenta --help)\n"));
}

using StartTest = FormTest;

// OpenLater only queues the opening, so the run is still empty right after the call. processEvents
// starts the load, and WaitForLoad then waits for its end.
TEST_F(StartTest, AFileNamedAtStartOpensOnceTheEventLoopRuns) {
  const QString path = WriteFile("run.txt", "0#10#30#14#0#0#0\n12.5#10#30#15#1#2#3.5\n13#10#31#0#3#2#4\n");
  Form.OpenLater(path);
  EXPECT_EQ(Form.CurrentRun->SampleCount, 0);
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitForLoad(Form));
  EXPECT_EQ(Form.CurrentRun->SampleCount, 3);
  EXPECT_EQ(Drawn, std::vector<int32_t>{0});
  // The open dialog takes over the path although it was not shown.
  EXPECT_EQ(Form.OpenDialog1.FileName, path);
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(StartTest, ABadFileNamedAtStartIsReportedInTheBox) {
  const QString path = WriteFile("bad.txt", "0#10#30#14#0#0#0\n1#z#30#15#0#0#0\n");
  Form.OpenLater(path);
  QCoreApplication::processEvents();
  ASSERT_TRUE(WaitForLoad(Form));
  EXPECT_EQ(Form.CurrentRun->SampleCount, 0);
  EXPECT_TRUE(Drawn.empty());
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("'z' is not a valid integer value."));
  EXPECT_EQ(Recorder.Reports[0].Details, QStringLiteral("Файл: ") + path + QStringLiteral("\nСтрока: 2"));
}

// Two sources of text are checked: a string of Qt's translation catalogue, and a file dialog as
// SetUpFileDialog prepares it, searched for its label and buttons by Qt's own object name and
// class.
TEST(Toolkit, SpeaksRussian) {
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  QFileDialog dialog;
  SetUpFileDialog(dialog, TOpenDialog{});
  auto* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("&Имя файла:"));
  QStringList buttons;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) buttons << button->text();
  EXPECT_TRUE(buttons.contains(QStringLiteral("Отмена"))) << buttons.join(", ").toStdString();
}

// The desktop groups the window with its menu entry by the entry's name and
// shows the package's icon on it, built into the program.
TEST_F(StartTest, TheWindowNamesItsDesktopEntryAndShowsTheIcon) {
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.example.lenta"));
  // The path is built from the name the program announces, so renaming the entry or the name alone
  // makes the opening fail.
  QFile desktopEntry(QStringLiteral(LENTA_SOURCE_DIR "/packaging/") + QGuiApplication::desktopFileName() +
                     QStringLiteral(".desktop"));
  ASSERT_TRUE(desktopEntry.open(QIODevice::ReadOnly));
  // On X11 the window's class is the program's name.
  const QStringList entry = QString::fromUtf8(desktopEntry.readAll()).split(QLatin1Char('\n'));
  // The entry is split into lines so that the whole line has to match, not just its beginning.
  EXPECT_TRUE(entry.contains(QStringLiteral("StartupWMClass=") + QFileInfo(QStringLiteral(LENTA_VIEWER)).fileName()));
  const QIcon icon = QGuiApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(256, 256)});
  // Copies of a QIcon share their cache key, so equal keys show that the window has the
  // application's icon and not one of its own.
  EXPECT_EQ(Form.windowIcon().cacheKey(), icon.cacheKey());
  QFile packaged(QStringLiteral(LENTA_SOURCE_DIR "/packaging/icons/org.example.lenta.png"));
  QFile built(QString::fromLatin1(kIconResource));
  ASSERT_TRUE(packaged.open(QIODevice::ReadOnly));
  ASSERT_TRUE(built.open(QIODevice::ReadOnly));
  // The resource is compared byte for byte with the packaged file, so replacing the icon in one
  // place only fails here.
  EXPECT_EQ(built.readAll(), packaged.readAll());
}

}  // namespace
}  // namespace lenta::testing
