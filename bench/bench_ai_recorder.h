// A simulated AI recorder reached over its HTTP API, as the in-process client
// benchmarks of the AI pages use it: the simulator in a child process that
// serves until the benchmark ends, the device object of the device list
// online with its HTTP session, and its channels in the channel tree.
#pragma once

#include "bench_client.h"
#include "bench_process.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/session_dirs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

// In the simulator child, once its device is ready: hands its port up and
// serves until the benchmark closes its end; never returns.
[[noreturn]] inline void serveUntilClosed(zt_devsim::Device& device, int wfd, int rfd)
{
    const int port = device.port();
    if (write(wfd, &port, sizeof port) == sizeof port) {
        char c;
        while (read(rfd, &c, 1) > 0) {
        }
    }
    zt_devsim::remove_session_dirs(); // _exit skips the device's destructor
    _exit(0);
}

// The recorder in the device list, online over its HTTP API on loopback with
// its session open; with face operations and the simulator's face groups
// when asked. Null (said on stderr) without a session.
inline DeviceIteminfo* addHttpApiRecorder(qint64 id, const QString& name, int port, bool face)
{
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = id;
    d->m_Name = name;
    d->m_GroupID = quint64(id * 10);
    d->m_LoginStatus = 1;
    d->m_LinkState = 0;
    d->m_IsHttps = 0;
    d->m_HttpIp = QStringLiteral("127.0.0.1");
    d->m_HttpPort = port;
    if (face) {
        d->CreateConnection();
        d->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("ControlBitArray"), QJsonArray{0xC0, 0});
        d->m_SupportFaceOP = true;
        d->m_pFaceObj = new FaceOperateObj(d);
        for (const zt_devsim::FaceGroup& g : zt_devsim::standard_face_groups())
            d->m_FaceGroups.insert(g.id, QJsonObject{{"Id", double(g.id)}, {"Name", QString::fromStdString(g.name)}});
        d->m_bFaceGroupsKnown = true;
    }
    Model_ServiceLocator::getDevicesModel()->addDevice(d);
    d->httpClient();
    const HttpApiSession s = loginHttpApi(port);
    d->m_Cookie = s.cookie;
    d->m_Httptoken = s.token;
    if (d->m_Cookie.isEmpty()) {
        std::fprintf(stderr, "no HTTP session on the simulator\n");
        return nullptr;
    }
    return d;
}

// The recorder's group under a top group of the tree, with channels
// 0 .. count-1 named by prefix and number.
inline QList<ztChannelData*> addTreeChannels(DeviceIteminfo* d, int count, const QString& prefix)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    auto* top = new ztGroupData;
    top->m_id = d->m_GroupID + 1;
    top->m_name = QStringLiteral("All");
    top->setTreeItemType(1);
    tree->addGroup(top->m_id, top);
    tree->getRoot()->appendChild(top);
    auto* group = new ztGroupData;
    group->m_id = d->m_GroupID;
    group->m_name = d->m_Name;
    group->m_nOffline = 0;
    group->setTreeItemType(2);
    tree->addGroup(group->m_id, group);
    top->appendChild(group);
    QList<ztChannelData*> out;
    for (int ch = 0; ch < count; ++ch) {
        auto* c = new ztChannelData;
        c->m_id = d->m_GroupID + 2 + quint64(ch);
        c->m_deviceId = quint64(d->m_ID);
        c->m_chNo = ch;
        c->m_groupId = group->m_id;
        c->m_name = prefix + QString::number(ch + 1);
        c->setTreeItemType(3);
        tree->addChannel(c->m_id, c);
        group->appendChild(c);
        out << c;
    }
    return out;
}

// The client's start in a temporary home after the QApplication, as the
// program's own start makes it, the device objects' host set; false (said on
// stderr) when something is missing.
inline bool startBenchClient(const QTemporaryDir& root)
{
    if (!startClientServices(root))
        return false;
    DeviceIteminfo::s_host = registryDeviceHost();
    return true;
}

// The start of an AI page benchmark's main: the simulated recorder forked
// first (before any thread), then the application and the client in a
// temporary home of its own.
struct AiPageBench {
    int port = 0;
    int stopChild = -1; // closed when the benchmark is done
    pid_t simulator = 0;
    QTemporaryDir root;
    std::unique_ptr<QApplication> app;

    // child as forkSimulatorWith's; false (said on stderr) when the
    // simulator or the client did not start.
    template <class Child>
    bool start(int& argc, char** argv, Child child)
    {
        if (!forkSimulatorWith(child, &port, &stopChild, &simulator) || port == 0) {
            std::fprintf(stderr, "the simulator did not start\n");
            return false;
        }
        useBenchHome(root);
        app = std::make_unique<QApplication>(argc, argv);
        return startBenchClient(root);
    }
};

// The checks of a benchmark's rounds: ok while every one held; the first
// that failed, with the round it failed in (unit and its number from 1),
// said on standard error and kept for the JSON.
struct RoundChecks {
    bool ok = true;
    std::string failed;

    void check(bool holds, const char* what, const char* unit, int index)
    {
        if (!holds && failed.empty()) {
            failed = std::string(what) + " (" + unit + " " + std::to_string(index + 1) + ")";
            std::fprintf(stderr, "failed: %s\n", failed.c_str());
        }
        ok = ok && holds;
    }
};

// The screen's next update, as the event loop makes it once a handler has
// returned: the posted layout and update requests delivered, so the
// window's backing store paints what the page marked changed, and nothing
// else. (A grab paints the area into a new picture of its own instead, and
// the backing store still paints it at the next press of a button.) A
// layout request posted while the first ones ran is delivered on the second
// turn, with the paint it asks for. Returns those of `watched` painted.
inline QSet<QWidget*> updateScreen(const QList<QWidget*>& watched)
{
    struct Painted : QObject {
        QSet<QWidget*> seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                seen.insert(static_cast<QWidget*>(o));
            return false;
        }
    } painted;
    for (QWidget* w : watched)
        w->installEventFilter(&painted);
    for (int turn = 0; turn < 2; ++turn)
        QCoreApplication::sendPostedEvents();
    for (QWidget* w : watched)
        w->removeEventFilter(&painted);
    return painted.seen;
}

// True when every one of `watched` the user can see (some of it inside its
// window and scroll area) was painted, and at least one was.
inline bool paintedWhatShows(const QList<QWidget*>& watched, const QSet<QWidget*>& painted)
{
    for (QWidget* w : watched)
        if (!w->visibleRegion().isEmpty() && !painted.contains(w))
            return false;
    return !painted.isEmpty();
}
