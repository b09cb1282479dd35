// The backends the program links behind the dispatch: the maker's makes
// devices; the others fail every call (the ONVIF backend until it is built);
// start-up's configuration reaches the SDKs.
#include "qt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevwrap.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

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

// A parameter query runs on the process's request worker; the worker's
// thread ends whole when the application object goes, so nothing of it is
// left (or reported leaked) at the process end.
TEST(DeviceBackends, AQueryOfADeviceNotLoggedInFailsThroughTheRequestWorker)
{
    struct Receiver : QObject {
        int tag = -1, result = 0, answers = 0;
        QEventLoop wait;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::Type(DevEvent_QueryParam))
                return QObject::event(e);
            auto* d = static_cast<QDevDataEvent*>(e);
            tag = d->GetFirst();
            result = d->GetSecond();
            ++answers;
            wait.quit();
            return true;
        }
    } receiver;
    devBase* dev = devBase::createDev(VendorType_ZT);
    dev->queryParam(QStringLiteral(R"({"type": 502})"), 7, &receiver);
    QTimer::singleShot(30000, &receiver.wait, &QEventLoop::quit);
    if (receiver.answers == 0)
        receiver.wait.exec();
    EXPECT_EQ(receiver.answers, 1);
    EXPECT_EQ(receiver.tag, 7);
    EXPECT_LT(receiver.result, 0);
    devBase::destroyDev(&dev);
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(&receiver);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
