// What the remote playback tests share: fresh databases, the super user, the
// registry's tree with one top group, recorders (fake or logged in to a
// simulator through the real backends) with their channels under their own
// groups, the page itself, and the pop-ups shown.
#pragma once

#include "client_databases.h"
#include "current_user.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "popup_spy.h"

#include <QList>
#include <QString>

#include <memory>

class DeviceIteminfo;
class Widget_Playback;
class ztChannelData;
class ztGroupData;

namespace pbtest {

struct Recorder {
    DeviceIteminfo* device = nullptr;
    ztGroupData* group = nullptr;
    QList<ztChannelData*> channels;
};

class Rig
{
public:
    // superUser clear: a sub user, with every right until the test takes some.
    explicit Rig(bool superUser = true);
    ~Rig();

    // A recorder with n channels; logged in to 127.0.0.1:port when port is
    // not 0 (the simulator), otherwise only listed.
    Recorder recorder(qint64 id, int channels, quint16 port = 0);
    bool online(DeviceIteminfo* d, int ms = 20000);
    // Checks (true) or unchecks a channel's remote playback box in the tree,
    // as a click on it does.
    bool check(ztChannelData* channel, bool on);
    // The page, made after the recorders, shown at a usual size.
    Widget_Playback* page();

    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user;
    zt_fake::FakeDevices fakes;
    zt_fake::PopupSpy popups;
    ztGroupData* top = nullptr;

private:
    std::unique_ptr<Widget_Playback> m_page;
};

// The window's picture as the screen shows it (native children included).
QImage screenShot(QWidget* w);

} // namespace pbtest
