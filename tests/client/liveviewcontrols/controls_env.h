// What the live view control tests share: fresh databases, the logged-in
// operator, the registry's services and the pop-ups shown; channel
// capability records to set bits in.
#pragma once

#include "client_databases.h"
#include "current_user.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "popup_spy.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRect>
#include <QString>

class DeviceIteminfo;
class QAbstractItemView;
struct ChnStatusInfo;

namespace controlstest {

class ControlsTest : public ::testing::Test
{
protected:
    void TearDown() override;

    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::CurrentUser user{true};
    // The registry's services (and their pop-up service) before the spy.
    zt_fake::FakeDevices services;
    zt_fake::PopupSpy popups;
};

// The channel's capability record on its device (made when missing).
ChnStatusInfo* capsOf(DeviceIteminfo* device, int channel);
// Drops the device's channel capability records.
void clearCaps(DeviceIteminfo* device);
// Sets ability bit `bit` of the channel's record.
void setAbility(DeviceIteminfo* device, int channel, int bit);
// Sets bit `bit` of a capability word of the device's login reply.
void setLoginBit(DeviceIteminfo* device, const char* word, int bit);

// What a drag started from a view carried.
struct DragSeen {
    bool started = false;
    QByteArray payload; // "grouptree-drag"
    QString text;
    int pictureWidth = 0;
};
// Presses in the middle of a row of the view and moves `distance` pixels to
// the right with the button held; a drag that starts is read and cancelled.
DragSeen dragFrom(QAbstractItemView* view, const QRect& row, int distance);

} // namespace controlstest
