// The encrypted "base" through the "SQLITECIPHER" plugin, next to a plain
// "Alarm" through Qt's QSQLITE in the same process.
#include "db_test_util.h"

#include "databasework.h"
#include "ztdbsettings.h"
#include "ztuser.h"
#include "ztusertable.h"
#include "ztcipher.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Drives the database wrapper through keying, reopening and failing opens, then judges the result
// from outside by handing the files to the sqlite3 and sqlcipher command-line tools. The fixture
// gives a test its own scratch folder with fresh template copies; openBase() opens the wrapper and
// sendSqlexec() runs statements on its connection. The tests release the wrapper before a tool or
// a byte comparison looks at what it wrote. Two things are shared by the whole process and
// therefore reset by the fixture: the settings file name and the captured log. The last test needs
// no database and inspects the symbols of the plugin library.
const QString kKey = "Kp7!wMz2#Lq9$Tn4&Rb6";

QString sqlcipherTool() { return QStandardPaths::findExecutable("sqlcipher"); }
QString sqliteTool() { return QStandardPaths::findExecutable("sqlite3"); }

dbtest::ToolResult sqlcipherTables(const QString& path, const QString& key)
{
    QByteArray script;
    if (!key.isEmpty())
        script += "PRAGMA key = '" + key.toUtf8() + "';\n";
    script += ".tables\n";
    return dbtest::runTool(sqlcipherTool(), {"-bail", path}, script);
}

// Gives the first column of the first row as text. A failed statement, a missing row and an empty
// value all come back as an empty string. The lambda writes to a local variable, which relies on
// sendSqlexec() returning only after the job has run.
QString scalar(DataBaseWrap* w, const QString& sql)
{
    QString v;
    w->sendSqlexec([&](ztDataBase* db) {
        if (db->execSql(sql) && db->getQuery()->next())
            v = db->getQuery()->value(0).toString();
    });
    return v;
}

// Collects the log so the tests can check that no key is ever written out.
QStringList g_log;
// Qt calls a message handler on the thread that logs, so the list needs a lock against the
// database worker.
std::mutex g_logLock;
// Nothing is passed on to the previous handler, so messages stay out of the test output while the
// fixture is active.
void collect(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    std::lock_guard<std::mutex> l(g_logLock);
    g_log << msg;
}

class CipherPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved ahead of the first ASSERT: gtest runs TearDown() even when SetUp() fails, and it
        // would otherwise restore an empty name.
        settingsBefore = ZTDbSettings::fileName();
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(sqlcipherTool().isEmpty());
        ASSERT_FALSE(sqliteTool().isEmpty());
        basePath = dbtest::copyTemplate(dir, "base.db");
        alarmPath = dbtest::copyTemplate(dir, "Alarm.db");
        {
            // The list outlives a test, so lines of the one before are dropped before the handler
            // goes in.
            std::lock_guard<std::mutex> l(g_logLock);
            g_log.clear();
        }
        previous = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        // Released while the log is still being captured and before the scratch folder is deleted
        // with the fixture. Tests that already released a name release it a second time here.
        DataBaseWrap::releaseDB("base");
        DataBaseWrap::releaseDB("Alarm");
        qInstallMessageHandler(previous);
        // Back to the program's settings, which later suites of the process read.
        ZTDbSettings::setFileName(settingsBefore);
    }
    // Start-up order: create-key flag, then the path.
    DataBaseWrap* openBase(bool createKey)
    {
        DataBaseWrap* w = DataBaseWrap::getSqlDB("base");
        if (createKey)
            w->setPwdExist(true);
        // Setting the path is what opens the file, so callers ask isDBOpen() right after this
        // returns.
        w->setDBpath(basePath);
        return w;
    }
    void expectNoKeyInLog(const QString& key)
    {
        std::lock_guard<std::mutex> l(g_logLock);
        for (const QString& line : g_log)
            EXPECT_FALSE(line.contains(key)) << line.toStdString();
    }

    QTemporaryDir dir;
    QString basePath;
    QString alarmPath;
    // Null makes qInstallMessageHandler() go back to Qt's default handler, which covers a SetUp()
    // that stopped early.
    QtMessageHandler previous = nullptr;
    QString settingsBefore;
};

} // namespace

TEST_F(CipherPluginTest, AlarmPlainAndBaseEncryptedInOneProcess)
{
    // Alarm stays open while base is keyed and opened, so both SQLite libraries are live at the
    // same time.
    DataBaseWrap* alarm = DataBaseWrap::getSqlDB("Alarm");
    alarm->setDBpath(alarmPath);
    ASSERT_TRUE(alarm->isDBOpen());
    DataBaseWrap* base = openBase(true);
    ASSERT_TRUE(base->isDBOpen());

    // Each library serves its own connection: the system SQLite for Alarm,
    // the static SQLCipher (SQLite 3.15) for base.
    EXPECT_EQ(scalar(base, "SELECT sqlite_version()"), "3.15.2");
    EXPECT_FALSE(scalar(base, "PRAGMA cipher_version").isEmpty());
    EXPECT_NE(scalar(alarm, "SELECT sqlite_version()"), "3.15.2");
    EXPECT_TRUE(scalar(alarm, "PRAGMA cipher_version").isEmpty());

    alarm->sendSqlexec([](ztDataBase* db) {
        db->execSql("CREATE TABLE log (m TEXT)");
        db->execSql("INSERT INTO log VALUES ('alarm row')");
    });
    base->sendSqlexec([](ztDataBase* db) {
        db->execSql("CREATE TABLE note (m TEXT)");
        db->execSql("INSERT INTO note VALUES ('base row')");
    });
    DataBaseWrap::releaseDB("base");
    DataBaseWrap::releaseDB("Alarm");

    EXPECT_TRUE(dbtest::isPlainSqlite(alarmPath));
    EXPECT_EQ(dbtest::runTool(sqliteTool(), {alarmPath, "SELECT m FROM log"}).out.trimmed(), "alarm row");

    // An encrypted file begins with its random salt instead of the plain header text.
    EXPECT_FALSE(dbtest::readFile(basePath).startsWith("SQLite format 3"));
    const auto plain = dbtest::runTool(sqliteTool(), {basePath, ".tables"});
    EXPECT_NE(plain.exitCode, 0);
    EXPECT_TRUE(plain.err.contains("not a database")) << plain.err.toStdString();

    const auto keyed = sqlcipherTables(basePath, kKey);
    EXPECT_EQ(keyed.exitCode, 0) << keyed.err.toStdString();
    // TUser comes from the template and note from this run, so both the converted content and the
    // later write are readable with the key.
    EXPECT_TRUE(keyed.out.contains("TUser")) << keyed.out.toStdString();
    EXPECT_TRUE(keyed.out.contains("note")) << keyed.out.toStdString();

    const auto unkeyed = sqlcipherTables(basePath, QString());
    EXPECT_NE(unkeyed.exitCode, 0);
    EXPECT_FALSE(unkeyed.out.contains("TUser"));

    // The template's user version survives the keying.
    const auto version = dbtest::runTool(sqlcipherTool(), {basePath},
                                         "PRAGMA key = '" + kKey.toUtf8() + "';\nPRAGMA user_version;\n");
    EXPECT_TRUE(version.out.contains("2")) << version.out.toStdString();
    // The file keeps its owner-only permissions across the rename.
    const QFileDevice::Permissions perms = QFile::permissions(basePath);
    EXPECT_TRUE(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    expectNoKeyInLog(kKey);
}

TEST_F(CipherPluginTest, ReopenWithTheSameKeyWorks)
{
    ASSERT_TRUE(openBase(true)->isDBOpen());
    ZTUser u;
    u.Name = "admin";
    u.Type = 0;
    u.Password = ZTCipher::MEncrypt("secret");
    ASSERT_TRUE(ZTUserTable().addUser(&u));
    DataBaseWrap::releaseDB("base");

    // A later start: no create-key flag, the same key from the settings.
    ASSERT_TRUE(openBase(false)->isDBOpen());
    // The caller owns the returned user.
    std::unique_ptr<ZTUser> found(ZTUserTable().getSuperUser());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Name, "admin");
    DataBaseWrap::releaseDB("base");

    // Keying again (flag set on a file keyed before) opens it as it is.
    ASSERT_TRUE(openBase(true)->isDBOpen());
    // Still the one user added at the start: a second keying neither empties nor replaces the
    // file.
    EXPECT_EQ(ZTUserTable().allUserCount(), 1);
}

// The driver keys with a key it derives itself: files stay those of the
// passphrase in both directions, and the salt a file was made with stays.
TEST_F(CipherPluginTest, FilesOfThePassphraseOpenBothWays)
{
    // Made by the sqlcipher tool with the passphrase, read and written here.
    QFile::remove(basePath);
    // The template copy was removed, so the tool creates a new file and picks its salt itself.
    const auto made = dbtest::runTool(sqlcipherTool(), {"-bail", basePath},
                                      "PRAGMA key = '" + kKey.toUtf8() + "';\nCREATE TABLE note (m TEXT);\n"
                                      "INSERT INTO note VALUES ('from the tool');\n");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The first 16 bytes of a SQLCipher file are the salt that goes into deriving the key from the
    // passphrase.
    const QByteArray salt = dbtest::readFile(basePath).left(16);
    DataBaseWrap* base = openBase(false);
    ASSERT_TRUE(base->isDBOpen());
    EXPECT_EQ(scalar(base, "SELECT m FROM note"), "from the tool");
    base->sendSqlexec([](ztDataBase* db) { db->execSql("INSERT INTO note VALUES ('from the driver')"); });
    DataBaseWrap::releaseDB("base");
    EXPECT_EQ(dbtest::readFile(basePath).left(16), salt);
    const auto rows = dbtest::runTool(sqlcipherTool(), {"-bail", basePath},
                                      "PRAGMA key = '" + kKey.toUtf8() + "';\nSELECT count(*) FROM note;\n");
    // One row from the tool and one from the driver.
    EXPECT_EQ(rows.out.trimmed(), "2") << rows.err.toStdString();

    // Keyed here from the plain template: two files get two salts.
    const QString second = dbtest::copyTemplate(dir, "base.db", "second.db");
    // openBase() takes its file from basePath, so the member is pointed at one copy after the
    // other.
    basePath = dbtest::copyTemplate(dir, "base.db", "first.db");
    ASSERT_TRUE(openBase(true)->isDBOpen());
    DataBaseWrap::releaseDB("base");
    basePath = second;
    ASSERT_TRUE(openBase(true)->isDBOpen());
    DataBaseWrap::releaseDB("base");
    EXPECT_NE(dbtest::readFile(dir.filePath("first.db")).left(16), dbtest::readFile(second).left(16));
    for (const QString& path : {dir.filePath("first.db"), second})
        EXPECT_TRUE(sqlcipherTables(path, kKey).out.contains("TUser")) << path.toStdString();
    expectNoKeyInLog(kKey);
}

TEST_F(CipherPluginTest, UnusableBaseFailsCleanly)
{
    // A prepare step spoils the fresh copy or the settings before the file is opened without the
    // create-key flag.
    struct Case {
        const char* what;
        std::function<void(const QString& path, const QString& ini)> prepare;
    };
    const std::vector<Case> cases = {
        {"wrong key",
         [this](const QString&, const QString& ini) {
             // The file is first keyed properly; only then do the settings switch to another key.
             ASSERT_TRUE(openBase(true)->isDBOpen());
             DataBaseWrap::releaseDB("base");
             QSettings s(ini, QSettings::IniFormat);
             s.setValue(ZTDbSettings::kBaseKeyName, "not-the-right-key-00");
             // Written out at once, so that the settings class finds the value when it reads the
             // file.
             s.sync();
             ZTDbSettings::setFileName(ini);
         }},
        {"damaged file",
         [](const QString& path, const QString&) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(8192, '\x5a'));
         }},
        {"plain file opened with a key", [](const QString&, const QString&) {}},
        {"missing file", [](const QString& path, const QString&) { QFile::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        basePath = dbtest::copyTemplate(dir, "base.db");
        const QString ini = dir.filePath("wrong.ini");
        QFile::remove(ini);
        c.prepare(basePath, ini);
        // readFile() returns the same empty array for a missing and for an empty file, so
        // existence is recorded separately.
        const bool existed = QFileInfo::exists(basePath);
        const QByteArray before = dbtest::readFile(basePath);

        DataBaseWrap* base = openBase(false);
        // The worker runs although the open failed; the blocking jobs below depend on it to
        // return.
        EXPECT_TRUE(base->isDataThreadWork());
        EXPECT_FALSE(base->isDBOpen());
        // Every later job fails, none crashes.
        ZTUserTable table;
        ZTUser u;
        u.Name = "x";
        u.Password = ZTCipher::MEncrypt("y");
        EXPECT_FALSE(table.addUser(&u));
        EXPECT_EQ(u.ID, 0);
        EXPECT_TRUE(table.getAllUsers().isEmpty());
        EXPECT_EQ(table.getSuperUser(), nullptr);
        EXPECT_EQ(table.allUserCount(), 0);
        // Starts as true so that a job that never ran would show up as an error. The transaction
        // is tried only after the SELECT has failed, and success of either keeps the flag true.
        bool execOk = true;
        base->sendSqlexec([&](ztDataBase* db) { execOk = db->execSql("SELECT 1") || ztDataBase::beginTransaction(db); });
        EXPECT_FALSE(execOk);
        base->postSql("INSERT INTO TUser (Name) VALUES ('ghost')");
        DataBaseWrap::releaseDB("base");
        // The next round has to start from the usual key again, not from the one in the file just
        // used.
        ZTDbSettings::setFileName(QString());
        // Nothing was created or rewritten.
        EXPECT_EQ(dbtest::readFile(basePath), before);
        EXPECT_EQ(QFileInfo::exists(basePath), existed);
    }
    expectNoKeyInLog(kKey);
    expectNoKeyInLog("not-the-right-key-00");
}

TEST_F(CipherPluginTest, DatabaseKeyComesFromTheSettings)
{
    const QString ini = dir.filePath("keys.ini");
    {
        // The inner scope matters: the QSettings destructor writes the file before its name is
        // handed over.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(ZTDbSettings::kBaseKeyName, "site-specific-key-42");
    }
    ZTDbSettings::setFileName(ini);
    EXPECT_EQ(ZTDbSettings::baseKey(), "site-specific-key-42");
    ASSERT_TRUE(openBase(true)->isDBOpen());
    DataBaseWrap::releaseDB("base");
    EXPECT_TRUE(sqlcipherTables(basePath, "site-specific-key-42").out.contains("TUser"));
    EXPECT_FALSE(sqlcipherTables(basePath, kKey).out.contains("TUser"));

    ZTDbSettings::setFileName(QString());
    EXPECT_EQ(ZTDbSettings::baseKey(), kKey);
    EXPECT_EQ(ZTDbSettings::cipherKey().size(), 16);
}

TEST(CipherPluginSymbols, OnlyThePluginEntryIsExported)
{
    const QString path = dbtest::appDir() + "/plugins/sqldrivers/libqsqlitecipher.so";
    // RTLD_NOW resolves every function at load, so an unresolved one fails here and not at a later
    // call.
    void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    EXPECT_NE(dlsym(h, "qt_plugin_instance"), nullptr);
    // SQLCipher's names stay inside: the system SQLite can never bind to them.
    for (const char* name : {"sqlite3_open_v2", "sqlite3_key", "sqlite3_exec", "sqlite3_prepare_v2", "sqlcipher_exportFunc"})
        EXPECT_EQ(dlsym(h, name), nullptr) << name;
    dlclose(h);
}
