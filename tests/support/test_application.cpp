// One QApplication for the whole test program: window and painting tests need
// it, and logic tests do not mind it. The offscreen platform keeps tests off
// any display, and a home of their own keeps what they do by default (drive
// C: lives under the user's data directory) away from the real one; programs
// the tests start inherit both.
#include "tests/support/pg_server.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], "--pg-server=", 12) == 0)
        return pdtest::PgServer::command(argv[1] + 12);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::error_code ec;  // a test run as another login may not reach it
    std::filesystem::create_directories(PD_TEST_HOME, ec);
    setenv("HOME", PD_TEST_HOME, 1);
    setenv("XDG_DATA_HOME", PD_TEST_HOME "/.local/share", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
