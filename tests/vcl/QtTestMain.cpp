// The main of the test programs that show windows: headless unless told otherwise.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Application.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    vcl::Application->Initialize();
    const int status = RUN_ALL_TESTS();
    vcl::ReleaseApplication();
    return status;
}
