// The program entry: the command line, the application, the one window and
// the event loop.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <QFile>

#include "app/CommandLine.h"
#include "app/Application.h"
#include "app/TForm1.h"

int main(int argc, char** argv) {
  const lenta::CommandLine line = lenta::ReadCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
  switch (line.What) {
    case lenta::CommandLine::Action::Help:
      return std::fputs(lenta::ViewerUsage().c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    case lenta::CommandLine::Action::Version:
      return std::fputs(lenta::ViewerVersion().c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    case lenta::CommandLine::Action::Refuse:
      std::fprintf(stderr, "lenta: %s\n", line.Problem.c_str());
      return 2;
    case lenta::CommandLine::Action::Start:
      break;
  }
  // The toolkit reads no options of its own from the command line.
  int toolkitArgc = 1;
  lenta::Application application(toolkitArgc, argv);
  lenta::TForm1 Form1;
  Form1.show();
  if (!line.File.empty()) Form1.OpenLater(QFile::decodeName(line.File.c_str()));
  return application.exec();
}
