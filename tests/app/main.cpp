// The window tests need one application object for the whole run; they
// draw offscreen unless a platform is chosen explicitly.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "app/Application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  int toolkitArgc = 1;
  lenta::Application application(toolkitArgc, argv);
  return RUN_ALL_TESTS();
}
