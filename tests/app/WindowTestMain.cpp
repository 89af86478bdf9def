// The main of the programs that drive the real window in process: the
// application (its common controls, its code page's texts) is started once,
// before the tests make their windows.
#include <gtest/gtest.h>

#include "app/Startup.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  korvane::StartApplication();
  return RUN_ALL_TESTS();
}
