// The SDK runs (its pool and stream-protocol threads) for every test here.
#include "ZTNet.h"

#include <gtest/gtest.h>

namespace {

class SdkEnv : public ::testing::Environment {
public:
    void SetUp() override { ZTNetInit(); }
    void TearDown() override { ZTNetRelease(); }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new SdkEnv);

} // namespace
