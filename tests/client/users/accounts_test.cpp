// The accounts model on real databases: the current user at start, logins
// of the same or another operator with live windows open, rows and columns
// per logged-in kind, checks and deletion with rights and logs.
#include "inprocess_test.h"

#include "dialog_base.h"
#include "fake_devices.h"
#include "fake_live_windows.h"
#include "model_servicelocator.h"
#include "ztaccounttablemodel.h"
#include "ztcuruserright.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <memory>

using zt_fake::ClientDatabases;
using zt_fake::DeviceSpec;
using zt_fake::FakeDevices;
using zt_fake::FakeLiveWindows;
using clienttest::ModalAnswerer;

namespace {

class AccountsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        model = Model_ServiceLocator::getUsers();
        ASSERT_TRUE(model);
    }

    qint64 add(const QString& name, int type, const QString& lastLogin = QString())
    {
        ZTUser u;
        u.Name = name;
        u.Type = quint8(type);
        u.Password = ZTPasswordHash::make(name + "-pw");
        u.LastLoginTime = lastLogin;
        EXPECT_TRUE(ZTUserTable().addUser(&u));
        return u.ID;
    }
    bool login(const QString& name, bool switching)
    {
        return model->userlogin(name, name + "-pw", false, false, switching);
    }
    // The system log as (user id, sub type) after the batch is written.
    QStringList systemLog()
    {
        ClientDatabases::flush();
        const QString out = db.sqlite3Alarm("SELECT UserID || ':' || LogType || CASE WHEN Comment <> '' THEN ':' || "
                                            "Comment ELSE '' END FROM TSystemLog ORDER BY ID;");
        return out.trimmed().isEmpty() ? QStringList() : out.trimmed().split('\n');
    }

    ClientDatabases db{clienttest::appDir()};
    ztAccountTableModel* model = nullptr;
};

} // namespace

TEST_F(AccountsTest, TheMostRecentlyLoggedInAccountIsCurrentAtStart)
{
    add("admin", 0, "2026-03-01 09:00:00");
    add("guard", 1, "2026-03-02 08:00:00");
    add("never", 1);
    model->InitData();
    ASSERT_TRUE(Model_ServiceLocator::getCurUser());
    EXPECT_EQ(Model_ServiceLocator::getCurUser()->Name, "guard");
    ASSERT_TRUE(Model_ServiceLocator::getCurUserRight());
    EXPECT_FALSE(Model_ServiceLocator::getCurUserRight()->isSuperUser());
    // Before any login every account is a row, the super user first.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->GetUserByRow(0)->Name, "admin");
    EXPECT_EQ(model->getUserByID(12345), nullptr);
}

TEST_F(AccountsTest, LoginsOfTheSameOrAnotherOperator)
{
    const qint64 admin = add("admin", 0);
    const qint64 guard = add("guard", 1);
    FakeDevices world;
    auto* dev = world.addDevice(DeviceSpec());
    auto* ch1 = world.addChannel(1, dev, 0);
    auto* ch2 = world.addChannel(2, dev, 1);
    world.addChannel(3, dev, 2); // online, no window

    struct Case {
        const char* what;
        const char* from;
        const char* to;
        bool windows;       // two windows on channel 1, one on channel 2
        bool confirm;       // answer to the question, if one comes
        int questions;
        bool result;
        int running;        // windows still running afterwards
        const char* current;
        bool signal;
        QStringList log;    // "<user>:<sub type>" rows added
    };
    const QString A = QString::number(admin), G = QString::number(guard);
    const Case cases[] = {
        {"same operator again, windows open", "admin", "admin", true, true, 0, true, 3, "admin", false, {A + ":1"}},
        {"another operator, confirmed", "admin", "guard", true, true, 1, true, 0, "guard", true, {A + ":2", G + ":1"}},
        {"another operator, declined", "admin", "guard", true, false, 1, false, 3, "admin", false, {}},
        {"another operator, no window", "admin", "guard", false, true, 0, true, 0, "guard", true, {A + ":2", G + ":1"}},
        {"start-up login never asks", "guard", "admin", true, true, 0, true, 3, "admin", false, {A + ":1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(login(c.from, false));
        FakeLiveWindows live;
        if (c.windows) {
            live.open(ch1);
            live.open(ch1);
            live.open(ch2);
        }
        const int before = systemLog().size();
        QSignalSpy changed(model, &ztAccountTableModel::curUserChangeSingal);
        ModalAnswerer answer([&](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, c.confirm); });
        const bool switching = QString(c.what) != "start-up login never asks";
        EXPECT_EQ(model->userlogin(c.to, QString(c.to) + "-pw", false, false, switching), c.result);
        EXPECT_EQ(answer.seen(), c.questions);
        EXPECT_EQ(live.running(), c.running);
        EXPECT_EQ(Model_ServiceLocator::getCurUser()->Name, c.current);
        EXPECT_EQ(changed.count(), c.signal ? 1 : 0);
        EXPECT_EQ(systemLog().mid(before), c.log);
    }
    // A wrong password changes nothing.
    const int before = systemLog().size();
    EXPECT_FALSE(model->userlogin("guard", "wrong", false, false, true));
    EXPECT_EQ(Model_ServiceLocator::getCurUser()->Name, "admin");
    EXPECT_EQ(systemLog().size(), before);
    // The stopped windows wrote their operation log rows.
    ClientDatabases::flush();
    EXPECT_EQ(db.sqlite3Alarm("SELECT count(*) FROM TOperationLog WHERE LogType = 5 AND Content = 4;").trimmed(), "3");
}

TEST_F(AccountsTest, RowsColumnsAndRolesPerLoggedInKind)
{
    add("admin", 0);
    const qint64 guard = add("guard", 1);
    add("other", 1);
    model->InitData();

    ASSERT_TRUE(login("admin", false));
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 5);
    const QModelIndex superRow = model->index(0, 1);
    EXPECT_FALSE(model->data(superRow, ztAccountTableModel::kCheckBoxRole).toBool());
    EXPECT_FALSE(model->data(superRow, ztAccountTableModel::kDeletableRole).toBool());
    EXPECT_TRUE(model->data(model->index(1, 1), ztAccountTableModel::kDeletableRole).toBool());
    EXPECT_TRUE(model->data(model->index(1, 1), ztAccountTableModel::kCheckBoxRole).toBool());
    EXPECT_EQ(model->data(model->index(1, 0)).toInt(), 2);
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), "guard");
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), LoadStringFromID(924));
    EXPECT_EQ(model->data(model->index(1, 2)).toString(), LoadStringFromID(923));
    EXPECT_EQ(model->data(model->index(1, 1), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_TRUE(model->flags(model->index(1, 4)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->flags(model->index(1, 3)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), " ");
    EXPECT_FALSE(model->index(3, 0).isValid());

    ASSERT_TRUE(login("guard", false));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_FALSE(model->headerData(4, Qt::Horizontal).isValid());
    EXPECT_EQ(model->GetUserByRow(0), Model_ServiceLocator::getCurUser()) << "the row is the current user object";
    EXPECT_FALSE(model->data(model->index(0, 1), ztAccountTableModel::kDeletableRole).toBool());
    EXPECT_EQ(model->getUserByID(guard), Model_ServiceLocator::getCurUser());
}

TEST_F(AccountsTest, ChecksTheHeaderAndDeletion)
{
    const qint64 admin = add("admin", 0);
    const qint64 guard = add("guard", 1);
    add("other", 1);
    ASSERT_TRUE(login("admin", false));
    QSortFilterProxyModel* proxy = model->getTableModel();
    QSignalSpy header(model, &ztAccountTableModel::dataChangeToheader);

    // Header click: every row but the super user's.
    model->checkStateChange(Qt::Checked);
    EXPECT_EQ(model->GetUserByRow(0)->checkState, 0);
    EXPECT_EQ(model->GetUserByRow(1)->checkState, 2);
    EXPECT_EQ(model->GetUserByRow(2)->checkState, 2);
    EXPECT_EQ(model->getCheckedItems().size(), 2);
    // Through the proxy: one row unchecked gives the partly checked header.
    ASSERT_TRUE(proxy->setData(proxy->index(2, 4), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::PartiallyChecked);
    EXPECT_EQ(model->objectPointFromIndex(proxy->index(1, 0))->Name, "guard");

    // The super user among the checked rows: nothing is deleted.
    model->GetUserByRow(0)->checkState = 2;
    EXPECT_FALSE(model->deleteUsersInfo(nullptr));
    EXPECT_EQ(model->rowCount(), 3);
    model->GetUserByRow(0)->checkState = 0;

    // Deleting guard removes its rights and its rows of the three logs and
    // leaves one deleted-account row of the acting administrator.
    int rc = -1;
    db.sqlcipher(QString("INSERT INTO TChannelRight (UserID, GroupChannelID) VALUES (%1, 7), (%2, 7);").arg(guard).arg(admin), &rc);
    ASSERT_EQ(rc, 0);
    db.sqlite3Alarm(QString("INSERT INTO TAlarmLog (UserID, HappenTime) VALUES (%1, '2026-01-01 00:00:00');"
                            "INSERT INTO TSystemLog (UserID, HappenTime) VALUES (%1, '2026-01-01 00:00:00');"
                            "INSERT INTO TOperationLog (UserID, HappenTime) VALUES (%1, '2026-01-01 00:00:00');")
                        .arg(guard),
                    &rc);
    ASSERT_EQ(rc, 0);
    model->deleteUserInfo(1);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(std::unique_ptr<ZTUser>(ZTUserTable().getUser("guard")), nullptr);
    EXPECT_EQ(db.sqlcipher("SELECT UserID FROM TChannelRight;").trimmed(), QString::number(admin));
    ClientDatabases::flush();
    for (const char* table : {"TAlarmLog", "TOperationLog"})
        EXPECT_EQ(db.sqlite3Alarm(QString("SELECT count(*) FROM %1 WHERE UserID = %2;").arg(table).arg(guard)).trimmed(), "0")
            << table;
    QStringList added;
    for (const QString& row : systemLog())
        if (row.contains(":7:"))
            added << row;
    ASSERT_EQ(added.size(), 1) << added.join(' ').toStdString();
    EXPECT_EQ(added[0], QString("%1:7:%2: guard").arg(admin).arg(LoadStringFromID(711)));
    EXPECT_EQ(db.sqlite3Alarm(QString("SELECT count(*) FROM TSystemLog WHERE UserID = %1;").arg(guard)).trimmed(), "0");

    // A checked set without the super user goes as a whole.
    model->checkStateChange(Qt::Checked);
    EXPECT_TRUE(model->deleteUsersInfo(nullptr));
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(ZTUserTable().getSubUsers().isEmpty());
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::Unchecked);
}
