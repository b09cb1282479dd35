// The add and modify dialog: the classification of typed IDs, the input
// checks and their messages, the modify-mode password rule, edits that are
// refused or cancelled, and the lock countdown.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "widget_device_add.h"
#include "ztequipmentmodel.h"
#include "ztxpcombobox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using devmgmt::make;
using modeltest::Registry;

TEST(DeviceDialog, LoginTypeOfTypedIds)
{
    struct Case {
        QString typed;
        bool isAddress;
        int loginType;
        int port;       // after the call (starts as 9000)
        QString id;     // after the call
    } cases[] = {
        {QStringLiteral("192.168.1.64"), true, 0, 9000, QStringLiteral("192.168.1.64")},
        {QStringLiteral(" cam.example.com "), true, 0, 9000, QStringLiteral("cam.example.com")},
        {QStringLiteral("  sn00451  "), false, 1, 0, QStringLiteral("sn00451")},
        {QStringLiteral("SN00451"), false, 2, 9000, QStringLiteral("SN00451")},
        {QStringLiteral("ZT1abcdefghjkmnpqr"), false, 18, 9000, QStringLiteral("ZT1abcdefghjkmnpqr")},
        {QStringLiteral("___23456789abcdefg"), false, 18, 9000, QStringLiteral("___23456789abcdefg")},
        {QStringLiteral("ZT1abcdefghjkmnpqR"), false, 2, 9000, QStringLiteral("ZT1abcdefghjkmnpqR")}, // capital
        {QStringLiteral("ZT1abcdefghjkmnpq0"), false, 2, 9000, QStringLiteral("ZT1abcdefghjkmnpq0")}, // 0
        {QStringLiteral("ZT1abcdefghjkmnpql"), false, 2, 9000, QStringLiteral("ZT1abcdefghjkmnpql")}, // l
        {QStringLiteral("ZT1abcdefghjkmnpqo"), false, 2, 9000, QStringLiteral("ZT1abcdefghjkmnpqo")}, // o
        {QStringLiteral("ZT1abcdefghjkmnp"), false, 2, 9000, QStringLiteral("ZT1abcdefghjkmnp")},     // 16 long
        {QStringLiteral("ABCDEFGH12"), false, 2, 9000, QStringLiteral("ABCDEFGH12")},
    };
    for (const Case& c : cases) {
        bool isAddress = true;
        int type = 0;
        int port = 9000;
        QString unused;
        QString id = c.typed;
        Widget_Device_Add::setDeviceLoginType(isAddress, type, port, unused, id);
        EXPECT_EQ(isAddress, c.isAddress) << c.typed.toStdString();
        EXPECT_EQ(type, c.loginType) << c.typed.toStdString();
        EXPECT_EQ(port, c.port) << c.typed.toStdString();
        EXPECT_EQ(id, c.id) << c.typed.toStdString();
        EXPECT_EQ(Widget_Device_Add::isZTTypeP2P(c.id), c.loginType == 18) << c.typed.toStdString();
    }

    struct Edition {
        QString id;
        bool isAddress;
        int loginType;
    } edition[] = {
        {QStringLiteral("12345678901234567890"), false, 2},
        {QStringLiteral("ABCDEFGHIJKL"), false, 2},
        {QStringLiteral("ABCDEFGHIJK"), false, 5},
        {QStringLiteral("10.0.0.1"), true, 0},
    };
    for (const Edition& e : edition) {
        bool isAddress = true;
        int type = 0;
        int port = 80;
        QString unused;
        Widget_Device_Add::setVANTICdevLoginType(isAddress, type, port, unused, e.id);
        EXPECT_EQ(isAddress, e.isAddress) << e.id.toStdString();
        EXPECT_EQ(type, e.loginType) << e.id.toStdString();
        EXPECT_EQ(port, 80);
    }
}

namespace {

struct Form {
    Widget_Device_Add* w;
    QLineEdit* name() const { return w->findChild<QLineEdit*>(QStringLiteral("m_pDeviceName")); }
    ZTXPComboBox* loginType() const { return w->findChild<ZTXPComboBox*>(QStringLiteral("m_pLoginType")); }
    QLineEdit* address() const { return w->findChild<QLineEdit*>(QStringLiteral("m_pIpAddress")); }
    ZTXPComboBox* agreement() const { return w->findChild<ZTXPComboBox*>(QStringLiteral("m_pAgreementType")); }
    QLineEdit* port() const { return w->findChild<QLineEdit*>(QStringLiteral("m_pPort")); }
    QLineEdit* user() const { return w->findChild<QLineEdit*>(QStringLiteral("m_pUserName")); }
    QLineEdit* password() const { return w->findChild<QLineEdit*>(QStringLiteral("m_plinepassword")); }
    QLabel* status() const { return w->findChild<QLabel*>(QStringLiteral("m_pDevLoginStatus")); }
};

void fillList(ZTEquipmentModel* m)
{
    m->addDevice(make({5, QStringLiteral("Gate"), QStringLiteral("192.168.1.20"), 9000, QString()}));
    m->addDevice(make({6, QStringLiteral("Yard"), QString(), 0, QStringLiteral("sn5555")}));
}

} // namespace

TEST(DeviceDialog, InputChecksInAddMode)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    fillList(m);
    struct Case {
        const char* what;
        QString name;
        int loginIndex;
        QString address;
        QString port;
        QString user;
        QString password;
        QString tip;       // tool tip at a field; empty: none
        QString focus;     // the field that gets the focus
        int popup;         // message number shown as pop-up; 0: none
        bool accepted;
        int loginType = 0; // of the accepted device
        QString storedAddress{}, storedId{};
        int storedPort = 0;
    } cases[] = {
        {"empty name", "", 0, "10.1.1.1", "9000", "admin", "", LoadStringFromID(590), "m_pDeviceName", 0, false},
        {"empty address", "Hall", 0, "", "9000", "admin", "", LoadStringFromID(591), "m_pIpAddress", 0, false},
        {"empty user", "Hall", 0, "10.1.1.1", "9000", "", "", LoadStringFromID(593), "m_pUserName", 0, false},
        {"apostrophe", "O'Brien", 0, "10.1.1.1", "9000", "admin", "", "", "", 594, false},
        {"same name", "Gate", 0, "10.1.1.1", "9000", "admin", "", LoadStringFromID(595), "m_pDeviceName", 0, false},
        {"same address and port", "Hall", 0, "192.168.1.20", "9000", "admin", "",
         QStringLiteral("Gate") + LoadStringFromID(596), "m_pIpAddress", 0, false},
        {"same ID", "Hall", 1, " sn5555 ", "", "admin", "", QStringLiteral("Yard") + LoadStringFromID(596),
         "m_pIpAddress", 0, false},
        {"name differing in case", "gate", 0, "10.1.1.1", "9000", "admin", "pw", "", "", 0, true, 0,
         "10.1.1.1", "", 9000},
        {"same address, other port", "Hall", 0, "192.168.1.20", "9001", "admin", "", "", "", 0, true, 0,
         "192.168.1.20", "", 9001},
        {"empty port", "Hall", 0, "10.1.1.2", "", "admin", "", "", "", 0, true, 0, "10.1.1.2", "", 0},
        {"own P2P ID, trimmed", "Hall", 1, "  ZT1abcdefghjkmnpqr ", "9000", "admin", "", "", "", 0, true, 18, "",
         "ZT1abcdefghjkmnpqr", 9000},
        {"serial ID takes port 0", "Hall", 1, "sn77", "9000", "admin", "", "", "", 0, true, 1, "", "sn77", 0},
        {"domain in ID mode is an address", "Hall", 1, "cam.example.com", "8000", "admin", "", "", "", 0, true, 0,
         "cam.example.com", "", 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt_fake::PopupSpy popups;
        auto* w = new Widget_Device_Add(nullptr, nullptr);
        w->show();
        Form f{w};
        f.name()->setText(c.name);
        f.loginType()->setCurrentIndex(c.loginIndex);
        f.address()->setText(c.address);
        f.port()->setText(c.port);
        f.user()->setText(c.user);
        f.password()->setText(c.password);
        QSignalSpy done(w, &Widget_DialogBase::doneRequest);
        QPushButton* ok = devmgmt::buttonWithText(w, 767);
        ASSERT_TRUE(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        // An accepted address is asked first whether it waits for its
        // first password; one that does not answer is added all the same.
        if (c.accepted) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty(); }, 60000));
        }
        EXPECT_EQ(done.size(), c.accepted ? 1 : 0);
        EXPECT_EQ(w->lastInputError(), c.tip);
        if (!c.focus.isEmpty()) {
            EXPECT_EQ(w->focusWidget() ? w->focusWidget()->objectName() : QString(), c.focus);
        }
        if (c.popup) {
            EXPECT_TRUE(popups.showedText(c.popup));
        } else {
            EXPECT_EQ(popups.count(), 0);
        }
        if (c.accepted) {
            DeviceIteminfo* d = w->device();
            EXPECT_EQ(d->m_Name, c.name);
            EXPECT_EQ(d->m_LoginType, c.loginType);
            EXPECT_EQ(d->m_Address, c.storedAddress);
            EXPECT_EQ(d->m_P2PID, c.storedId);
            EXPECT_EQ(int(d->m_Port), c.storedPort);
            EXPECT_EQ(d->m_Password, c.password);
            EXPECT_EQ(d->m_FactoryType, VendorType_ZT);
            EXPECT_EQ(d->m_DdnsServer, QString());
            delete d; // handed on: the caller's
        } else {
            // The typed values stay for the operator to correct.
            EXPECT_EQ(f.name()->text(), c.name);
            EXPECT_EQ(f.address()->text(), c.address);
        }
        delete w;
    }
}

TEST(DeviceDialog, ModifyModePasswordRule)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    fillList(m);
    DeviceIteminfo* gate = m->getDevItemByID(5);
    struct Case {
        const char* what;
        std::function<void(QLineEdit*)> edit;
        QString field;
    } cases[] = {
        {"one key starts a new password", [](QLineEdit* e) { QTest::keyClicks(e, QStringLiteral("x")); },
         QStringLiteral("x")},
        {"backspace clears it", [](QLineEdit* e) {
             e->end(false);
             QTest::keyClick(e, Qt::Key_Backspace);
         }, QString()},
        {"a longer paste keeps its last character", [](QLineEdit* e) {
             e->end(false);
             e->insert(QStringLiteral("pasted-longer"));
         }, QStringLiteral("r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Widget_Device_Add w(gate, nullptr);
        w.show();
        Form f{&w};
        // The stored password fills the field but is never shown.
        EXPECT_EQ(f.password()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f.password()->text(), QStringLiteral("secret1"));
        f.password()->setFocus();
        c.edit(f.password());
        EXPECT_EQ(f.password()->text(), c.field);
        // Later keys edit normally.
        QTest::keyClicks(f.password(), QStringLiteral("yz"));
        EXPECT_EQ(f.password()->text(), c.field + QStringLiteral("yz"));
    }
    EXPECT_EQ(gate->m_Password, QStringLiteral("secret1"));
}

TEST(DeviceDialog, RefusedOrCancelledEditChangesNothing)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    fillList(m);
    DeviceIteminfo* gate = m->getDevItemByID(5);
    struct Case {
        const char* what;
        QString name, address, user;
        bool cancel;
    } cases[] = {
        {"clashing name, then cancel", QStringLiteral("Yard"), QStringLiteral("10.9.9.9"), QStringLiteral("root"), true},
        {"empty user, then cancel", QStringLiteral("Gate 2"), QStringLiteral("10.9.9.9"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Widget_Device_Add w(gate, nullptr);
        w.show();
        Form f{&w};
        QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
        f.name()->setText(c.name);
        f.address()->setText(c.address);
        f.user()->setText(c.user);
        f.port()->setText(QStringLiteral("7000"));
        QTest::mouseClick(devmgmt::buttonWithText(&w, 140), Qt::LeftButton);
        EXPECT_TRUE(done.isEmpty());
        QTest::mouseClick(devmgmt::buttonWithText(&w, 28), Qt::LeftButton);
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.at(0).at(0).toInt(), int(ResultType_Cancel));
        EXPECT_EQ(gate->m_Name, QStringLiteral("Gate"));
        EXPECT_EQ(gate->m_Address, QStringLiteral("192.168.1.20"));
        EXPECT_EQ(int(gate->m_Port), 9000);
        EXPECT_EQ(gate->m_User, QStringLiteral("admin"));
    }
    // Accepted: the copy carries the edit, the configured device still not.
    Widget_Device_Add w(gate, nullptr);
    w.show();
    Form f{&w};
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    f.name()->setText(QStringLiteral("Gate East"));
    QTest::mouseClick(devmgmt::buttonWithText(&w, 140), Qt::LeftButton);
    ASSERT_EQ(done.size(), 1);
    auto* copy = qobject_cast<DeviceIteminfo*>(done.at(0).at(1).value<QObject*>());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, gate);
    EXPECT_EQ(copy->m_ID, 5);
    EXPECT_EQ(copy->m_Name, QStringLiteral("Gate East"));
    EXPECT_TRUE(w.m_bNameChanged);
    EXPECT_EQ(gate->m_Name, QStringLiteral("Gate"));
    delete copy;
}

TEST(DeviceDialog, LockCountdown)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    fillList(m);
    DeviceIteminfo* gate = m->getDevItemByID(5);
    gate->m_LoginStatus = DevLogin_ForbiddenIp;
    gate->m_LoginLimitCount = QStringLiteral("5");
    gate->m_LockSeconds = QStringLiteral("3");
    gate->startDevLockTimedown();
    Widget_Device_Add w(gate, nullptr);
    Form f{&w};
    const QString at0 = LoadStringFromID(1302).arg(QStringLiteral("5")).arg(QStringLiteral("0"));
    QStringList seen;
    // One tick a scaled second; the test never waits the real seconds.
    ASSERT_TRUE(clienttest::waitFor([&] {
        const QString t = f.status()->text();
        if (!t.isEmpty() && (seen.isEmpty() || seen.last() != t))
            seen << t;
        return t == at0;
    }, 20000));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), LoadStringFromID(1302).arg(QStringLiteral("5")).arg(QStringLiteral("3")));
    EXPECT_EQ(gate->m_LockSeconds, QStringLiteral("0"));
    // At 0 it stops: the text stays.
    QTest::qWait(300);
    EXPECT_EQ(f.status()->text(), at0);
    EXPECT_FALSE(f.status()->text().contains(QLatin1String("[T")));
}
