// The screen-lock strip: the current account's password unlocks with one
// system log row, a wrong one leaves it locked without a row, and in
// device-login mode the device's password unlocks without a row.
#include "inprocess_test.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "widget_account_lock.h"
#include "ztaccounttablemodel.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using zt_fake::ClientDatabases;

namespace {

// Types passwords into a real lock strip and judges each attempt by its UnlockApp signal and by
// the number of rows in the system log. SetUp stores two accounts, a test logs one of them in, and
// tryUnlock() then plays the keyboard. The login mode and the login device are static state, so
// TearDown puts them back for the tests that follow.
class ScreenLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        for (const char* name : {"admin", "guard"}) {
            ZTUser u;
            u.Name = name;
            u.Type = quint8(QString(name) == "admin" ? 0 : 1);
            u.Password = ZTPasswordHash::make(QString(name) + "-pw1");
            ASSERT_TRUE(ZTUserTable().addUser(&u));
        }
        // Comes after the accounts are stored, so that the user list can load them.
        Model_ServiceLocator::getUsers()->InitData();
    }
    // Runs even when an ASSERT has ended the test early, which a reset at the end of the test body
    // would not.
    void TearDown() override
    {
        Model_ServiceLocator::zt_nLoginType = 0;
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
    }
    // Log rows may still be queued, so they are flushed before the count. Tests compare with a
    // count taken after the login, which keeps rows from the login itself out of the result.
    int systemRows()
    {
        ClientDatabases::flush();
        return db.sqlite3Alarm("SELECT count(*) FROM TSystemLog;").trimmed().toInt();
    }
    // Types the text and presses Return; whether the strip unlocked.
    bool tryUnlock(Widget_Account_Lock& strip, const QString& text)
    {
        // A new spy for each attempt, so that signals from earlier ones do not count. Exactly one
        // signal is an unlock; two would fail as well.
        QSignalSpy unlocked(&strip, &Widget_Account_Lock::UnlockApp);
        // Text left from the previous attempt would otherwise be joined with the new one.
        strip.ClearPwd();
        QTest::keyClicks(strip.passwordEdit(), text);
        QTest::keyClick(strip.passwordEdit(), Qt::Key_Return);
        return unlocked.count() == 1;
    }

    ClientDatabases db{clienttest::appDir()};
};

} // namespace

TEST_F(ScreenLockTest, TheCurrentAccountsPasswordUnlocksWithOneSystemRow)
{
    ASSERT_TRUE(Model_ServiceLocator::getUsers()->userlogin("guard", "guard-pw1", false, false, true));
    Widget_Account_Lock strip;
    strip.show();
    int rows = systemRows();
    EXPECT_FALSE(tryUnlock(strip, "admin-pw1")); // another account's password
    EXPECT_FALSE(tryUnlock(strip, ""));
    EXPECT_EQ(systemRows(), rows);
    EXPECT_EQ(strip.passwordEdit()->text(), "");
    EXPECT_TRUE(tryUnlock(strip, "guard-pw1"));
    EXPECT_EQ(systemRows(), rows + 1);
    // After a user change the new user's password unlocks, the old one's not.
    ASSERT_TRUE(Model_ServiceLocator::getUsers()->userlogin("admin", "admin-pw1", false, false, true));
    // Counted anew, because the second login may have added rows of its own.
    rows = systemRows();
    EXPECT_FALSE(tryUnlock(strip, "guard-pw1"));
    EXPECT_TRUE(tryUnlock(strip, "admin-pw1"));
    EXPECT_EQ(systemRows(), rows + 1);
    strip.ShowPicOnly();
    // isHidden() reads the widget's own state, so the answer does not depend on whether the window
    // is really on screen.
    EXPECT_TRUE(strip.passwordEdit()->isHidden());
    EXPECT_FALSE(strip.picture()->isHidden());
}

TEST_F(ScreenLockTest, DeviceLoginModeTakesTheDevicesPasswordAndLogsNothing)
{
    ASSERT_TRUE(Model_ServiceLocator::getUsers()->userlogin("admin", "admin-pw1", false, false, true));
    Model_ServiceLocator::zt_nLoginType = 1;
    // Follows the change of mode and provides the device object whose password is set below.
    Model_ServiceLocator::reSetDevLogin();
    ASSERT_TRUE(Model_ServiceLocator::getDevForDevLogin());
    Model_ServiceLocator::getDevForDevLogin()->m_Password = "device-pw";
    Widget_Account_Lock strip;
    strip.show();
    const int rows = systemRows();
    // The logged-in account's password no longer counts in this mode, although it was accepted for
    // the login just before.
    EXPECT_FALSE(tryUnlock(strip, "admin-pw1"));
    EXPECT_TRUE(tryUnlock(strip, "device-pw"));
    EXPECT_EQ(systemRows(), rows);
}
