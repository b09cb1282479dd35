// The backends the program links behind the dispatch: the maker's and the
// ONVIF backend make devices; the others fail every call; start-up's
// configuration reaches the SDKs.
#include "qt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevwrap.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Why the ONVIF discovery cases cannot run (empty: they can).
std::string g_devbackends_netns_error;

namespace {
bool write_text(const char* path, const std::string& text)
{
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// A namespace of the program's own (as root, else through a user namespace),
// lo up with multicast and a second address, for the WS-Discovery cases.
std::string enter_netns()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        int first = errno;
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return std::string("unshare: ") + std::strerror(first) + " / " + std::strerror(errno);
        write_text("/proc/self/setgroups", "deny");
        if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "cannot map the user into the user namespace";
    }
    for (const char* cmd : {"ip link set lo up", "ip link set lo multicast on", "ip addr add 10.30.0.1/24 dev lo",
                            "ip route add 224.0.0.0/4 dev lo"}) {
        std::string c = std::string(cmd) + " 2>&1";
        if (std::system(c.c_str()) != 0)
            return std::string("failed: ") + cmd;
    }
    return "";
}
} // namespace

TEST(DeviceBackends, AnswerFailuresUntilBuilt)
{
    for (VendorType vendor : {VendorType_HIK, VendorType_DH}) {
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
    // An ONVIF device before any login: a handle, no channels, no stream.
    void* onvif = qt_create_device(VendorType_ONVIF);
    EXPECT_NE(onvif, nullptr);
    EXPECT_EQ(qt_get_channel_number(VendorType_ONVIF, onvif), 0);
    EXPECT_EQ(qt_destroy_device(VendorType_ONVIF, onvif), 0);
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
    // Before any thread exists: every later thread and child inherits it.
    g_devbackends_netns_error = enter_netns();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
