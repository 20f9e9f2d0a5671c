// The program entry: the application, the one window, the event loop. The
// command line is not read.
#include "app/TApplication.h"
#include "app/TForm1.h"

int main(int, char** argv) {
  int toolkitArgc = 1;
  lenta::TApplication application(toolkitArgc, argv);
  lenta::TForm1 Form1;
  Form1.show();
  return application.exec();
}
