// The backends the program links behind the dispatch: the maker's makes
// devices; the others fail every call (the ONVIF backend until it is built);
// start-up's configuration reaches the SDKs.
#include "qt_sdk_wrapper.h"
#include "ztdevbase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(DeviceBackends, AnswerFailuresUntilBuilt)
{
    for (VendorType vendor : {VendorType_HIK, VendorType_DH, VendorType_ONVIF}) {
        SCOPED_TRACE(int(vendor));
        EXPECT_EQ(qt_create_device(vendor), nullptr);
        _preview_param_ preview{};
        EXPECT_EQ(qt_start_preview(vendor, &preview), nullptr);
        char buffer[16] = {};
        EXPECT_EQ(qt_get_login_rsp(vendor, nullptr, buffer, 16), -1);
        EXPECT_EQ(buffer[0], 0);
    }
    // A device of the maker before any login: a handle, no channels yet.
    devBase* dev = devBase::createDev(VendorType_ZT);
    EXPECT_NE(dev->deviceHandle(), nullptr);
    EXPECT_EQ(qt_get_channel_number(VendorType_ZT, dev->deviceHandle()), 0);
    devBase::destroyDev(&dev);
}

TEST(DeviceBackends, StartParametersReachTheSdks)
{
    EXPECT_EQ(devBase::initVanticNetParam("not json"), -3);
    EXPECT_EQ(devBase::initVanticNetParam(nullptr), -3);
    EXPECT_EQ(devBase::initVanticNetParam(R"({"max hardware decode num": 0})"), 0);
    EXPECT_EQ(devBase::initVanticNetParam(R"({"vantic p2p directory": "/tmp"})"), 0);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
