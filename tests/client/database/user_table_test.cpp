// TUser on the encrypted "base": accounts, lookups, login and the repair.
#include "db_test_util.h"

#include "databasework.h"
#include "ztcipher.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <vector>

namespace {

// Gives each test its own copy of the template, opened under the process-wide name "base". Neither
// the table nor the static ZTUser::login is handed a connection, so that front must be open before
// a test body runs.
class UserTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dbtest::copyTemplate(dir, "base.db");
        DataBaseWrap* w = DataBaseWrap::getSqlDB("base");
        // The flag and the path are both set before isDBOpen() is asked; a failed open is fatal
        // here, so the test body is skipped.
        w->setPwdExist(true);
        w->setDBpath(path);
        ASSERT_TRUE(w->isDBOpen());
    }
    // Runs before the members are destroyed, so the database is released while its directory still
    // exists, and the next test can point the same name at its own file.
    void TearDown() override { DataBaseWrap::releaseDB("base"); }

    // Builds the account in memory only: ID stays 0 until addUser stores it. The length is taken
    // from the plain text, since Password holds just the hash; "pa'ss" gives 5.
    static std::unique_ptr<ZTUser> account(const QString& name, const QString& password, int type = 1)
    {
        auto u = std::make_unique<ZTUser>();
        u->Name = name;
        u->Password = ZTPasswordHash::make(password);
        u->PwdLength = password.size();
        u->Type = quint8(type);
        return u;
    }

    QTemporaryDir dir;
    ZTUserTable table;
};

// Takes ownership of the raw pointers a list call returns, keeping their order. Pass each list
// only once, or its accounts are deleted twice.
std::vector<std::unique_ptr<ZTUser>> own(const QList<ZTUser*>& list)
{
    std::vector<std::unique_ptr<ZTUser>> out;
    for (ZTUser* u : list)
        out.emplace_back(u);
    return out;
}

} // namespace

TEST(UserAccount, NewAccountDefaults)
{
    ZTUser u;
    EXPECT_EQ(u.ID, 0);
    EXPECT_EQ(u.Type, 1);
    EXPECT_EQ(u.LoginTimes, 0u);
    EXPECT_FALSE(u.AutoLogin);
    EXPECT_FALSE(u.RememberPwd);
    EXPECT_TRUE(u.Name.isEmpty() && u.Password.isEmpty() && u.LastLoginTime.isEmpty() && u.LastLoginPwd.isEmpty());
    for (quint8 r : {u.VehicleOP, u.FaceOP, u.GroupOP, u.LogOP, u.EmapOP, u.DeviceOP, u.LocalRecScheOP, u.AlarmConfig,
                     u.GetReportOP, u.AISearchOP, u.DataAnalyzeOP, u.TopologyOP, u.AttendanceOP, u.AISceneOP, u.AIConfigOP})
        EXPECT_EQ(r, 1);
    ZTUser parent;
    // The source has a parent so that the null parent of the copy means something: a copy belongs
    // to whoever made it.
    ZTUser child(&parent);
    child.Name = "c";
    ZTUser copy(child);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.Name, "c");
}

TEST_F(UserTableTest, EmptyTable)
{
    EXPECT_EQ(table.getSuperUser(), nullptr);
    EXPECT_TRUE(table.getAllUsers().isEmpty());
    EXPECT_TRUE(table.getRecentUserNames().isEmpty());
    EXPECT_EQ(table.allUserCount(), 0);
}

TEST_F(UserTableTest, NamesAndPasswordsWithQuotesAreStoredAndFoundExactly)
{
    // Pasted into a quoted literal, the third name would read Name = 'x' OR '1'='1' and match
    // every row. Comparing the found ID with the new one would show that.
    const std::vector<std::pair<QString, QString>> cases = {
        {"O'Brien", "pa'ss"},
        {"say \"hi\"", "\"; DROP TABLE TUser; --"},
        {"x' OR '1'='1", "' OR ''='"},
        {QString::fromUtf8("用户"), QString::fromUtf8("密码")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        auto u = account(c.first, c.second);
        ASSERT_TRUE(table.addUser(u.get()));
        EXPECT_GT(u->ID, 0);
        std::unique_ptr<ZTUser> byName(table.getUser(c.first));
        ASSERT_TRUE(byName);
        EXPECT_EQ(byName->ID, u->ID);
        EXPECT_TRUE(ZTPasswordHash::verify(c.second, byName->Password));
        std::unique_ptr<ZTUser> in(ZTUser::login(c.first, c.second, false, false));
        ASSERT_TRUE(in);
        EXPECT_EQ(in->Name, c.first);
        EXPECT_EQ(ZTUser::login(c.first, c.second + "x", false, false), nullptr);
    }
    // One row per case also shows that the DROP TABLE text was stored as data.
    EXPECT_EQ(table.allUserCount(), int(cases.size()));
}

TEST_F(UserTableTest, AddModifyDeleteReportTheirRealResult)
{
    auto u = account("alice", "one");
    ASSERT_TRUE(table.addUser(u.get()));
    // A second account of that name is refused and keeps ID 0.
    auto dup = account("alice", "two");
    EXPECT_FALSE(table.addUser(dup.get()));
    EXPECT_EQ(dup->ID, 0);

    u->Password = ZTPasswordHash::make("changed");
    u->RememberPwd = true;
    u->Type = 0; // never written by an update
    EXPECT_TRUE(table.modifyUser(*u));
    std::unique_ptr<ZTUser> back(table.getUser("alice"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Type, 1);
    EXPECT_TRUE(back->RememberPwd);
    EXPECT_TRUE(ZTPasswordHash::verify("changed", back->Password));

    u->AutoLogin = true;
    EXPECT_TRUE(table.modifyUserAutoLogin(*u));

    // An UPDATE or DELETE that matches no row is still a successful statement in SQL. The table
    // must report false for it, so callers can tell that nothing changed.
    ZTUser ghost;
    ghost.ID = 9999;
    ghost.Name = "ghost";
    ghost.Password = ZTPasswordHash::make("x");
    EXPECT_FALSE(table.modifyUser(ghost));
    EXPECT_FALSE(table.modifyUserAutoLogin(ghost));
    // The casts choose the overload: by ID here, by name on the next line.
    EXPECT_FALSE(table.deleteUser(qint64(9999)));
    EXPECT_FALSE(table.deleteUser(QString("nobody")));

    EXPECT_TRUE(table.deleteUser(QString("alice")));
    EXPECT_EQ(table.getUser("alice"), nullptr);
    auto bob = account("bob", "b");
    ASSERT_TRUE(table.addUser(bob.get()));
    EXPECT_TRUE(table.deleteUser(bob->ID));
    EXPECT_EQ(table.allUserCount(), 0);
}

TEST_F(UserTableTest, EmptyPasswordsAreRefusedAndNeverMatch)
{
    ZTUser empty;
    empty.Name = "nopass";
    EXPECT_FALSE(table.addUser(&empty));
    EXPECT_EQ(empty.ID, 0);
    EXPECT_EQ(table.getUser("nopass"), nullptr);

    auto u = account("carol", "c");
    ASSERT_TRUE(table.addUser(u.get()));
    // Clears only the object in memory; the update that would write it has to be refused.
    u->Password.clear();
    EXPECT_FALSE(table.modifyUser(*u));
    EXPECT_EQ(ZTUser::login("carol", "", false, false), nullptr);
    EXPECT_EQ(ZTUser::login("carol", "", false, false, ZTUser::StoredForm), nullptr);
    // The template itself refuses an empty stored password.
    bool inserted = true;
    // The flag starts true, so false can only come from the job having run and the insert having
    // failed. The call blocks, which makes capturing a local by reference valid.
    DataBaseWrap::getSqlDB("base")->sendSqlexec(
        [&](ztDataBase* db) { inserted = db->execSql("INSERT INTO TUser (Name, Password) VALUES ('raw', '')"); });
    EXPECT_FALSE(inserted);
}

TEST_F(UserTableTest, LoginStampsTheAccount)
{
    auto u = account("dave", "pw");
    ASSERT_TRUE(table.addUser(u.get()));
    // Both options are passed as true, yet a wrong password must leave the row's counter and login
    // time as they were.
    EXPECT_EQ(ZTUser::login("dave", "wrong", true, true), nullptr);
    std::unique_ptr<ZTUser> untouched(table.getUser("dave"));
    EXPECT_EQ(untouched->LoginTimes, 0u);
    EXPECT_TRUE(untouched->LastLoginTime.isEmpty());

    // Two rounds, because AutoLogin is true in the first and false in the second: a login
    // overwrites the stored choice instead of only switching it on.
    for (quint64 n = 1; n <= 2; ++n) {
        // The stored time has whole seconds. A login at 12:00:05.800 is saved as 12:00:05, which
        // would lie before an exact start time, hence the second of slack.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        std::unique_ptr<ZTUser> in(ZTUser::login("dave", "pw", n == 1, true));
        ASSERT_TRUE(in);
        EXPECT_EQ(in->LoginTimes, n);
        std::unique_ptr<ZTUser> row(table.getUser("dave"));
        EXPECT_EQ(row->LoginTimes, n);
        const QDateTime at = QDateTime::fromString(row->LastLoginTime, "yyyy-MM-dd hh:mm:ss");
        EXPECT_TRUE(at.isValid()) << row->LastLoginTime.toStdString();
        EXPECT_GE(at, before);
        EXPECT_LE(at, QDateTime::currentDateTime().addSecs(1));
        // The login copies the stored hash into LastLoginPwd; checkPwd holds while the two agree.
        EXPECT_EQ(row->LastLoginPwd, row->Password);
        EXPECT_EQ(row->AutoLogin, n == 1);
        EXPECT_TRUE(row->RememberPwd);
        EXPECT_TRUE(table.checkPwd(row.get()));
    }
    // A new password since the last login no longer counts as remembered.
    std::unique_ptr<ZTUser> row(table.getUser("dave"));
    // Only Password gets the new hash. LastLoginPwd still carries the one from the last login, so
    // the two now differ.
    row->Password = ZTPasswordHash::make("new");
    ASSERT_TRUE(table.modifyUser(*row));
    std::unique_ptr<ZTUser> changed(table.getUser("dave"));
    EXPECT_FALSE(table.checkPwd(changed.get()));
    EXPECT_FALSE(table.checkPwd(nullptr));
}

TEST_F(UserTableTest, ListsAndTypes)
{
    auto admin = account("admin", "a", 0);
    auto sub = account("sub", "s", 1);
    auto odd = account("odd", "o", 2);
    for (ZTUser* u : {admin.get(), sub.get(), odd.get()})
        ASSERT_TRUE(table.addUser(u));

    for (int round = 0; round < 2; ++round) { // one table object, never a growing list
        auto all = own(table.getAllUsers());
        // Type 2 is left out of this list although allUserCount below counts it: 2 listed, 3
        // counted. The size is asserted first because the indexing that follows relies on it.
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0]->Name, "admin");
        EXPECT_EQ(all[1]->Name, "sub");
        auto subs = own(table.getSubUsers());
        ASSERT_EQ(subs.size(), 1u);
        EXPECT_EQ(subs[0]->Name, "sub");
    }
    EXPECT_EQ(table.allUserCount(), 3);
    EXPECT_EQ(odd->changeTypeToString(), "719");
    EXPECT_EQ(admin->changeTypeToString(), "717");
    EXPECT_EQ(sub->changeTypeToString(), "718");

    std::unique_ptr<ZTUser> super(table.getSuperUser());
    ASSERT_TRUE(super);
    EXPECT_EQ(super->Name, "admin");
    EXPECT_EQ(table.getUser("nobody"), nullptr); // same object, no stale account

    // Most recent login first; accounts that never logged in come last.
    delete ZTUser::login("sub", "s", false, false);
    // "sub" was added after "admin", so its first place comes from the login time and not from the
    // insertion order. The names cover all three types.
    const QStringList recent = table.getRecentUserNames();
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent.first(), "sub");
}

TEST(UserTableRepair, AddsMissingRightsOnceAndIsIdempotent)
{
    QTemporaryDir dir;
    const QString path = dbtest::copyTemplate(dir, "Alarm.db", "old.db");
    DataBaseWrap* w = DataBaseWrap::getSqlDB("RepairTest");
    w->setDBpath(path);
    ASSERT_TRUE(w->isDBOpen());
    const QStringList added = {"AISearchOP", "DataAnalyzeOP", "TopologyOP", "AttendanceOP", "AISceneOP", "AIConfigOP"};

    auto columns = [&] {
        QStringList cols;
        w->sendSqlexec([&](ztDataBase* db) {
            db->execSql("PRAGMA table_info(TUser)");
            while (db->getQuery()->next())
                cols << db->getQuery()->value(1).toString();
        });
        return cols;
    };
    // Runs the repair on the worker's own connection, since a Qt SQL connection may only be used
    // from its own thread. It commits only a transaction it began itself. The result says that the
    // job completed; the column checks show what it did.
    auto repair = [&] {
        return w->sendSqlexec([](ztDataBase* db) {
            const bool begun = ztDataBase::beginTransaction(db);
            QSqlQuery q(db->getDB());
            ZTUserTable::repairUserReghtsTable(&q);
            if (begun)
                ztDataBase::commitTransaction(db);
        });
    };

    // A table as databases made before the six rights had it.
    w->sendSqlexec([](ztDataBase* db) {
        // The row exists before the repair, so the new columns must also grant the rights to old
        // accounts.
        db->execSql("CREATE TABLE TUser (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Password TEXT, Type INTEGER)");
        db->execSql("INSERT INTO TUser (Name, Password, Type) VALUES ('old', 'x', 1)");
    });
    ASSERT_TRUE(repair());
    const QStringList after = columns();
    // A count of 1 rules out both a missing column and a doubled one.
    for (const QString& c : added)
        EXPECT_EQ(after.count(c), 1) << c.toStdString();
    QString grants;
    w->sendSqlexec([&](ztDataBase* db) {
        // Joining the six values gives "111111" when each is 1. A single NULL would make the whole
        // result NULL and leave the text empty.
        db->execSql("SELECT AISearchOP || DataAnalyzeOP || TopologyOP || AttendanceOP || AISceneOP || AIConfigOP FROM TUser");
        if (db->getQuery()->next())
            grants = db->getQuery()->value(0).toString();
        // Withdraws one right, so a second repair that reset existing values would turn this 0
        // back into 1.
        db->execSql("UPDATE TUser SET AISearchOP = 0");
    });
    EXPECT_EQ(grants, "111111");

    ASSERT_TRUE(repair());
    EXPECT_EQ(columns(), after);
    QString kept;
    w->sendSqlexec([&](ztDataBase* db) {
        db->execSql("SELECT AISearchOP FROM TUser");
        if (db->getQuery()->next())
            kept = db->getQuery()->value(0).toString();
    });
    EXPECT_EQ(kept, "0");
    // A null query has to be tolerated: the call must simply return.
    ZTUserTable::repairUserReghtsTable(nullptr);
    // There is no fixture here, so the test releases its own front, before dir removes the file.
    DataBaseWrap::releaseDB("RepairTest");
}
