#include <gtest/gtest.h>

#include "zt_small_disk.h"

#include <QCoreApplication>

#include <string>

namespace programtest {
// Why this process has no mount namespace of its own (empty: it has one,
// and a small disk it mounts reaches the programs it starts and nobody else).
std::string g_mountNsError;
}

int main(int argc, char** argv)
{
    // Before any thread: each thread has its own namespace.
    programtest::g_mountNsError = zt_test::enter_private_mounts();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
