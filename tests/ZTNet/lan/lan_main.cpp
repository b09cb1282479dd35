// The namespace comes first, before any thread: every later thread (the SDK
// pool, the simulator) lives in it. Without it these tests fail: broadcasts
// must never leave the test.
#include "zt_lan_netns.h"

#include "ZTNet.h"

#include <gtest/gtest.h>

std::string g_lan_netns_error;

int main(int argc, char** argv)
{
    g_lan_netns_error = zt_test::enter_lan_netns();
    ::testing::InitGoogleTest(&argc, argv);
    ZTNetInit();
    const int rc = RUN_ALL_TESTS();
    ZTNetRelease();
    return rc;
}
