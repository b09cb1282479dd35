// Remembered device logins and account names on a real keyed "base": the
// list and its lookups, the repair of older tables, and the stored form of
// the device passwords.
#include "inprocess_test.h"

#include "databasework.h"
#include "model_servicelocator.h"
#include "ztcipher.h"
#include "ztdevforcmslogin.h"
#include "ztdevforcmslogins.h"
#include "ztdevforcmslogintable.h"
#include "ztuserforcmslogintable.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using zt_fake::ClientDatabases;

namespace {

// Runs the remembered-login list and the login tables against the databases that each test opens
// through its own db member. The device tests write through the list or the table class, then
// compare the objects in memory with the rows as the sqlcipher tool reads them. A write may still
// be queued when its call returns, so rows() drains the jobs before it asks the tool.
class RememberedTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()); }

    // realport follows from the port so that expected rows can be worked out: 9101 gives 9000 + 1
    // = 9001, and 34567 gives 9067. The entry has no parent; a test deletes it itself only when no
    // list has taken it.
    ZTDevForCMSLogin* entry(const QString& ip, int port, const QString& pwd = "dev-pass", bool rememberPwd = true)
    {
        auto* d = new ZTDevForCMSLogin;
        d->IP = ip;
        d->Port = port;
        d->User = "admin";
        d->Password = pwd;
        d->RemeberPwd = rememberPwd;
        d->realport = 9000 + port % 100;
        return d;
    }
    // Gives one line per row, in ID order. Trimming also removes a last line that is empty, so a
    // column that may be empty needs a filler in the query.
    QString rows(const QString& columns)
    {
        ClientDatabases::flush();
        return db.sqlcipher(QString("SELECT %1 FROM TDevForCMSLogin ORDER BY ID;").arg(columns)).trimmed();
    }
    ClientDatabases db{clienttest::appDir()};
};

} // namespace

TEST_F(RememberedTest, EntriesLookupsAndTheStore)
{
    ZTDevForCMSLogins list(nullptr);
    EXPECT_TRUE(list.devs().isEmpty());
    ZTDevForCMSLogin* a = entry("192.168.1.10", 9101);
    ZTDevForCMSLogin* b = entry("192.168.1.10", 9102);
    ZTDevForCMSLogin* c = entry("NVR-Lobby", 34567);
    for (ZTDevForCMSLogin* d : {a, b, c})
        ASSERT_TRUE(list.addDev(d));
    EXPECT_GT(a->ID, 0);
    EXPECT_EQ(list.devs().size(), 3);

    struct Row {
        const char* address;
        int port;
        bool known;
        ZTDevForCMSLogin* current;
    };
    // The order matters, because a hit moves m_pCurDev and a miss leaves it. The third case
    // expects a only because the second one has just found it.
    const Row cases[] = {
        {"192.168.1.10", 9102, true, b},
        {"192.168.1.10", 9101, true, a},
        {"192.168.1.10", 9103, false, a}, // the current entry stays
        {"nvr-lobby", 34567, false, a},   // letter case counts
        {"NVR-Lobby", 34567, true, c},
    };
    for (const Row& r : cases) {
        SCOPED_TRACE(std::string(r.address) + ":" + std::to_string(r.port));
        // The start value shows whether a miss writes to the output argument: it must still be
        // 12345 afterwards.
        int real = 12345;
        EXPECT_EQ(list.isNewDev(r.address, r.port, real), r.known);
        EXPECT_EQ(list.m_pCurDev, r.current);
        EXPECT_EQ(real, r.known ? r.current->realport : 12345);
    }
    EXPECT_EQ(list.getCurDev(b->ID), b);
    EXPECT_EQ(list.getCurDev(4242), nullptr);

    // The port found again: -1 at once, in memory and in the row.
    list.ClearRealPort("192.168.1.10", 9102);
    int real = 0;
    EXPECT_TRUE(list.isNewDev("192.168.1.10", 9102, real));
    EXPECT_EQ(real, -1);
    EXPECT_EQ(rows("realport"), "9001\n-1\n9067");

    // One LastLogin row: clear, then the one entry used.
    a->LastLogin = true;
    ASSERT_TRUE(list.modDev(a));
    // This clears the rows only. Since modDev() stores the flag an entry holds, a later modDev(a)
    // would set the old row to 1 again.
    ASSERT_TRUE(list.clearLastLogin());
    c->LastLogin = true;
    ASSERT_TRUE(list.modDev(c));
    EXPECT_EQ(rows("LastLogin"), "0\n0\n1");
    EXPECT_TRUE(a->LastLogin) << "the entries in memory keep their flags";

    // Deletion: out of the list at once, the row goes with the queued job.
    list.delDev(b->ID);
    EXPECT_EQ(list.devs().size(), 2);
    EXPECT_EQ(list.getCurDev(b->ID), nullptr);
    // getDevs() fills the list with objects that belong to the caller, hence the qDeleteAll below.
    QList<ZTDevForCMSLogin*> again;
    ZTDevForCMSLoginTable().getDevs(again);
    ASSERT_EQ(again.size(), 2) << "a later read sees the deletion: jobs run in order";
    EXPECT_EQ(again[0]->IP, "192.168.1.10");
    EXPECT_EQ(again[0]->Password, "dev-pass");
    EXPECT_EQ(again[1]->newP2PID, QString());
    // A null QString compares equal to an empty one, so only this check tells a missing P2P id
    // from an empty text.
    EXPECT_TRUE(again[1]->newP2PID.isNull());
    qDeleteAll(again);

    // A new list loads what is stored.
    ZTDevForCMSLogins loaded(nullptr);
    ASSERT_EQ(loaded.devs().size(), 2);
    EXPECT_EQ(loaded.devs()[1]->IP, "NVR-Lobby");
    EXPECT_TRUE(loaded.devs()[1]->LastLogin);
    // The copy takes the values but no parent, so its lifetime stays with this scope.
    ZTDevForCMSLogin copy(*loaded.devs()[1]);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.Port, 34567);
    EXPECT_EQ(copy.Password, "dev-pass");
}

TEST_F(RememberedTest, DevicePasswordsAreStoredEncryptedNeverInClear)
{
    ZTDevForCMSLogins list(nullptr);
    // The quotes, the semicolon and the dashes would break a statement that had the value pasted
    // into its text.
    const QString secret = "S3cret'\"; DROP--";
    ASSERT_TRUE(list.addDev(entry("10.1.1.1", 80, secret)));
    ASSERT_TRUE(list.addDev(entry("10.1.1.2", 80, "")));
    // The bar keeps the empty password's line alive through the trimming in rows(). The output is
    // "X|", newline, "|"; without the bars it splits into "X" and an empty string, so the size is
    // 2.
    const QStringList stored = rows("Password || '|'").remove('|').split('\n');
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].size(), 44);
    EXPECT_EQ(ZTCipher::MDecrypt(stored[0]), secret);
    EXPECT_TRUE(stored[1].isEmpty());
    EXPECT_FALSE(rows("*").contains("S3cret"));
    DataBaseWrap::releaseDB("base");
    EXPECT_FALSE(QFile(db.basePath()).open(QIODevice::ReadOnly) && QFile(db.basePath()).readAll().contains("S3cret"));

    // Too long for the stored form: refused, nothing lost silently.
    ZTDevForCMSLogins none(nullptr);
    ZTDevForCMSLogin* tooLong = entry("10.1.1.3", 80, QString(33, 'x'));
    // A refused entry keeps ID 0, whereas a stored one gets an ID above 0. Nothing has taken it
    // over, so the test deletes it.
    EXPECT_FALSE(ZTDevForCMSLoginTable().addDev(tooLong));
    EXPECT_EQ(tooLong->ID, 0);
    delete tooLong;
}

TEST_F(RememberedTest, TheRepairAddsTheColumnsOfOlderTables)
{
    auto repair = [] {
        return DataBaseWrap::getSqlDB("base")->sendSqlexec([](ztDataBase* d) {
            ASSERT_TRUE(ztDataBase::beginTransaction(d));
            QSqlQuery q(d->getDB());
            ZTDevForCMSLoginTable::repairDevLoginTable(&q);
            EXPECT_TRUE(ztDataBase::commitTransaction(d));
        });
    };
    // The table as databases made before the two columns had it, with a row
    // whose password is still in clear.
    int rc = -1;
    // This table lacks realport and newP2PID. rc starts at -1, so a 0 afterwards must come from
    // the tool.
    db.sqlcipher("DROP TABLE TDevForCMSLogin; CREATE TABLE TDevForCMSLogin (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "IP TEXT, Port INTEGER, User TEXT, Password TEXT, RemeberPwd INTEGER, LastLogin INTEGER);"
                 "INSERT INTO TDevForCMSLogin (IP, Port, User, Password, RemeberPwd, LastLogin) "
                 "VALUES ('old-nvr', 9101, 'admin', 'clear123', 1, 1);",
                 &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(repair());
    EXPECT_EQ(rows("IP, Port, realport, newP2PID IS NULL"), "old-nvr|9101|-1|1")
        << "its next login looks the port up again instead of using port 0";
    // SQLite keeps the table's CREATE text here and changes it with each added column, so equal
    // texts mean that the second repair added nothing.
    const QString schema = db.sqlcipher("SELECT sql FROM sqlite_master WHERE name = 'TDevForCMSLogin';");
    ASSERT_TRUE(repair()) << "twice is harmless";
    EXPECT_EQ(db.sqlcipher("SELECT sql FROM sqlite_master WHERE name = 'TDevForCMSLogin';"), schema);
    ZTDevForCMSLoginTable::repairDevLoginTable(nullptr);

    // The list loads its entries while it is built, so it has to come after the repair.
    ZTDevForCMSLogins list(nullptr);
    ASSERT_EQ(list.devs().size(), 1);
    ZTDevForCMSLogin* old = list.devs()[0];
    EXPECT_EQ(old->Password, "clear123") << "a row from before encryption reads as it is";
    int real = 0;
    EXPECT_TRUE(list.isNewDev("old-nvr", 9101, real));
    EXPECT_EQ(real, -1);
    // Changing an entry writes its password again, which is how a clear one becomes encrypted.
    ASSERT_TRUE(list.modDev(old));
    EXPECT_EQ(ZTCipher::MDecrypt(rows("Password")), "clear123") << "rewritten, it is stored encrypted";
}

TEST_F(RememberedTest, AccountNames)
{
    ZTUserForCMSLoginTable t;
    EXPECT_TRUE(t.getUsers().isEmpty());
    EXPECT_TRUE(t.addUser("guard"));
    EXPECT_TRUE(t.addUser("O'Neil"));
    // Names need not be unique: the second "guard" gets a row of its own, and one delUser("guard")
    // removes both.
    EXPECT_TRUE(t.addUser("guard"));
    EXPECT_EQ(t.getUsers(), QStringList({"guard", "O'Neil", "guard"}));
    t.delUser("nobody");
    t.delUser("guard");
    EXPECT_EQ(t.getUsers(), QStringList({"O'Neil"}));
}
