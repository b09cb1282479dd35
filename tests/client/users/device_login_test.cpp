// The login dialog's device page against the simulator and the P2P server
// stand-in of the application folder: a refused login ending at its time-out,
// the login by address that ends the dialog, and the remembered
// row (read back with the sqlcipher tool) without the password unless asked.
#include "inprocess_test.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "widget_userlogin.h"
#include "ztappsettings.h"
#include "ztcombobox.h"
#include "ztdevforcmslogins.h"
#include "ztlineedit.h"
#include "ztsdkguard.h"
#include "ztuser.h"

#include "zt_devsim/devlogin_profiles.h"
#include "zt_devsim/devsim.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

using zt_fake::ClientDatabases;

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace {

bool standInListening()
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 59528);
    return s.waitForConnected(200);
}

class DeviceLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        static const bool sdk = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)sdk;
        ZTAppSettingItemBase::settings()->setValue("function-customize/complete_version", true);
        if (!DeviceIteminfo::s_host)
            DeviceIteminfo::s_host = registryDeviceHost();
        fakes = std::make_unique<zt_fake::FakeDevices>(); // the registry and its services
        // The stand-in of the application folder (the dialog's own start looks
        // beside the test program).
        if (!standInListening())
            p2p.start(clienttest::appDir() + "/ZTP2PServer", QStringList());
        ASSERT_TRUE(clienttest::waitFor(standInListening, 20000));
        sim = zt_devsim::start_profile_device(zt_devsim::make_devlogin_profile("login-ipc"));
        dialog = std::make_unique<Widget_UserLogin>(nullptr, false);
        dialog->show();
        dialog->lastLoginByDevice(true);
    }
    void TearDown() override
    {
        dialog.reset();
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
        if (p2p.state() != QProcess::NotRunning) {
            p2p.kill();
            p2p.waitForFinished(5000);
        }
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    template <class T>
    T* find(const char* name) const
    {
        return dialog->GetStackWidget()->widget(1)->findChild<T*>(QLatin1String(name));
    }
    void fill(const QString& password)
    {
        find<ZTComboBox>("m_EdtDeviceIP")->setEditText("127.0.0.1");
        find<QLineEdit>("m_EdtDevicePort")->setText(QString::number(sim->port()));
        find<QLineEdit>("m_EdtDeviceName")->setText("admin");
        find<ztLineEdit>("m_EdtDevicePwd")->setText(password);
    }
    QLabel* tips() const { return find<QLabel>("LabelRedTip"); }
    QPushButton* button() const { return find<QPushButton>("LoginBtn"); }

    ClientDatabases db{clienttest::appDir()};
    std::unique_ptr<zt_fake::FakeDevices> fakes;
    QProcess p2p;
    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<Widget_UserLogin> dialog;
};

} // namespace

TEST_F(DeviceLoginTest, AWrongPasswordTimesOutAndTheRightOneEndsTheDialog)
{
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    // A wrong password: this device answers offline (984) and the login goes
    // on until its (scaled) time-out ends it with 129.
    fill("wrong-one");
    button()->click();
    EXPECT_EQ(button()->text(), LoadStringFromID(28));
    EXPECT_FALSE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
    ASSERT_TRUE(clienttest::waitFor([&] { return tips()->text() == LoadStringFromID(129); }, 60000))
        << tips()->text().toStdString();
    EXPECT_EQ(button()->text(), LoadStringFromID(973));
    EXPECT_TRUE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
    EXPECT_TRUE(done.isEmpty());

    fill("123456");
    button()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return !done.isEmpty(); }, 30000)) << tips()->text().toStdString();
    EXPECT_EQ(done.last().at(0).toInt(), 1);
    EXPECT_EQ(Model_ServiceLocator::zt_nLoginType, 1);
    ClientDatabases::flush();
    const QString row =
        db.sqlcipher("SELECT IP || '|' || Port || '|' || realport || '|' || User || '|' || Password || '|' || "
                     "RemeberPwd || '|' || LastLogin FROM TDevForCMSLogin;")
            .trimmed();
    EXPECT_EQ(row, QString("127.0.0.1|%1|%1|admin||0|1").arg(sim->port()));
}
