// The attendance board's device picker: which devices its list offers and in
// what order, which device it announces (remembered, first, none), how a
// status change rebuilds it, and a pick that the least board remembers. The
// face recorders are the simulator's, reached over their HTTP API.
#include "face_sim_device.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztaisceneattendance.h"
#include "ztappsettings.h"
#include "ztequipmentmodel.h"
#include "ztpopmenuwidget.h"
#include "ztselectdevicelabel.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kRemembered = QStringLiteral("deviceid/sceneAttendance");

struct PickerRig {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    // Added in id order 7, 3, 9: the list must follow the ids, not the names
    // nor the order of adding.
    zt_fake::FaceSimDevice zulu{devices, 7, QStringLiteral("Zulu recorder")};
    zt_fake::FaceSimDevice alpha{devices, 3, QStringLiteral("Alpha recorder")};
    DeviceIteminfo* noGroups = nullptr;  // face device without face groups
    DeviceIteminfo* noFace = nullptr;    // online, but no face operations

    PickerRig()
    {
        zt_fake::DeviceSpec s;
        s.id = 5;
        s.name = QStringLiteral("Empty face recorder");
        s.face = true;
        noGroups = devices.addDevice(s);
        noGroups->m_LoginStatus = 1;
        s.id = 1;
        s.name = QStringLiteral("Plain recorder");
        s.face = false;
        s.faceGroups = zt_fake::standardFaceGroups();
        noFace = devices.addDevice(s);
        noFace->m_LoginStatus = 1;
        ZTAppSettingItemBase::settings()->remove(kRemembered);
    }
    ~PickerRig() { ZTAppSettingItemBase::settings()->remove(kRemembered); }

    static QStringList entries(const ztSelectDeviceLabel& label)
    {
        QStringList out;
        for (QAction* a : label.menu()->actions())
            out << a->text();
        return out;
    }
};

QList<DeviceIteminfo*> announced(const QSignalSpy& spy)
{
    QList<DeviceIteminfo*> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).value<DeviceIteminfo*>();
    return out;
}

} // namespace

TEST(DevicePicker, OffersOnlineFaceDevicesWithGroupsInIdOrderAndAnnouncesByTheRememberedId)
{
    PickerRig rig;
    ASSERT_TRUE(rig.zulu.ok && rig.alpha.ok);
    qRegisterMetaType<DeviceIteminfo*>();

    ztSelectDeviceLabel label(nullptr);
    EXPECT_EQ(PickerRig::entries(label), (QStringList{"Alpha recorder", "Zulu recorder"}));
    EXPECT_EQ(label.curDevice(), nullptr); // construction chooses nothing

    struct Case {
        const char* what;
        QVariant remembered; // null: unset
        bool zuluOffline;
        DeviceIteminfo* expect;
    };
    const Case cases[] = {
        {"unset: the first entry", QVariant(), false, rig.alpha.device},
        {"the remembered device", QVariant::fromValue<qulonglong>(7), false, rig.zulu.device},
        {"remembered though offline", QVariant::fromValue<qulonglong>(7), true, rig.zulu.device},
        {"remembered though not offered", QVariant::fromValue<qulonglong>(1), false, rig.noFace},
        {"a deleted device: the first entry", QVariant::fromValue<qulonglong>(42), false, rig.alpha.device},
        {"a value that is no number reads 0: the first entry", QStringLiteral("nvr"), false, rig.alpha.device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.remembered.isNull())
            ZTAppSettingItemBase::settings()->remove(kRemembered);
        else
            ZTAppSettingItemBase::settings()->setValue(kRemembered, c.remembered);
        rig.zulu.device->m_LoginStatus = c.zuluOffline ? 0 : 1;
        QSignalSpy spy(&label, &ztSelectDeviceLabel::setCurDevice);
        label.setFirstDevice();
        EXPECT_EQ(announced(spy), QList<DeviceIteminfo*>{c.expect});
        EXPECT_EQ(label.curDevice(), c.expect);
    }
}

TEST(DevicePicker, WithoutAnyDeviceAnnouncesNoneOnce)
{
    modeltest::Registry r;
    ZTAppSettingItemBase::settings()->remove(kRemembered);
    qRegisterMetaType<DeviceIteminfo*>();
    ztSelectDeviceLabel label(nullptr);
    QSignalSpy spy(&label, &ztSelectDeviceLabel::setCurDevice);
    label.setFirstDevice();
    EXPECT_EQ(announced(spy), QList<DeviceIteminfo*>{nullptr});
    EXPECT_TRUE(label.menu()->actions().isEmpty());
}

TEST(DevicePicker, AStatusChangeRebuildsTheListAndAnnouncesAgain)
{
    PickerRig rig;
    qRegisterMetaType<DeviceIteminfo*>();
    ZTAppSettingItemBase::settings()->setValue(kRemembered, QVariant::fromValue<qulonglong>(3));
    ztSelectDeviceLabel label(nullptr);
    label.setFirstDevice();
    QSignalSpy devSpy(&label, &ztSelectDeviceLabel::setCurDevice);
    QSignalSpy statusSpy(&label, &ztSelectDeviceLabel::setCurDevStatus);

    // The remembered recorder goes offline: gone from the list, still announced.
    rig.alpha.device->m_LoginStatus = 0;
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(3);
    EXPECT_EQ(PickerRig::entries(label), QStringList{"Zulu recorder"});
    EXPECT_EQ(announced(devSpy), QList<DeviceIteminfo*>{rig.alpha.device});
    EXPECT_EQ(statusSpy.count(), 1);

    // A recorder comes online with face groups: offered at its id's place.
    rig.noGroups->m_FaceGroups = zt_fake::standardFaceGroups();
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(5);
    EXPECT_EQ(PickerRig::entries(label), (QStringList{"Empty face recorder", "Zulu recorder"}));
    EXPECT_EQ(statusSpy.count(), 2);
    EXPECT_EQ(devSpy.count(), 2);
}

TEST(DevicePicker, APickAnnouncesEveryDeviceOfThatNameAndTheBoardRemembersIt)
{
    PickerRig rig;
    qRegisterMetaType<DeviceIteminfo*>();
    rig.alpha.device->m_LinkState = 0;
    rig.zulu.device->m_LinkState = 0;
    rig.noGroups->m_LinkState = 0;
    ztAISceneAttendance board(nullptr);
    board.resize(800, 600);
    board.show();
    ztSelectDeviceLabel* label = board.findChild<ztSelectDeviceLabel*>(QStringLiteral("m_pLabCustomName"));
    ASSERT_NE(label, nullptr);
    // Nothing remembered: the first entry is announced and written in.
    EXPECT_EQ(label->text(), QStringLiteral("Alpha recorder"));

    // A press with the right button opens the list beside the label.
    QTest::mouseClick(label, Qt::RightButton);
    EXPECT_TRUE(label->menu()->isVisible());
    const QPoint expected = label->mapToGlobal(label->pos()) + QPoint(label->width(), 0);
    // The menu's own frame may shift it by its margin.
    EXPECT_LE((label->menu()->pos() - expected).manhattanLength(), 4) << label->menu()->pos().x();

    QAction* zulu = label->menu()->actions().value(1);
    ASSERT_NE(zulu, nullptr);
    zulu->trigger();
    EXPECT_EQ(label->text(), QStringLiteral("Zulu recorder"));
    EXPECT_EQ(ZTAppSettings::instance()->sceneAttendanceDevice.value(), 7u);

    // Two devices of one name: both announced in id order, the higher stays.
    rig.noGroups->m_Name = QStringLiteral("Zulu recorder");
    QSignalSpy spy(label, &ztSelectDeviceLabel::setCurDevice);
    zulu->trigger();
    EXPECT_EQ(announced(spy), (QList<DeviceIteminfo*>{rig.noGroups, rig.zulu.device}));
    EXPECT_EQ(label->curDevice(), rig.zulu.device);
    board.hide();
}

TEST(DevicePicker, TheBoardShowsThatNoDeviceIsAvailable)
{
    modeltest::Registry r;
    ZTAppSettingItemBase::settings()->remove(kRemembered);
    ztAISceneAttendance board(nullptr);
    auto* label = board.findChild<ztSelectDeviceLabel*>(QStringLiteral("m_pLabCustomName"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), LoadStringFromID(1846));
    EXPECT_FALSE(label->text().startsWith('['));
}
