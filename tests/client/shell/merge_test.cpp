// Merge of what an earlier installation left in the backup folder: its
// settings file and its main database.
#include "shell_test_env.h"

#include "cmergercfganddatabase.h"
#include "ztdbsettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// A settings file reached through a short-lived QSettings per call. The destructor writes pending
// changes, so what set() stored is on disk before the merge opens the file, and no object stays
// open across the merge.
struct Ini {
    QString path;
    explicit Ini(const QString& p) : path(p) {}
    void set(const char* key, const QVariant& v)
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(QLatin1String(key), v);
    }
    // A missing key gives an invalid QVariant, which reads as false or 0. The rows therefore
    // expect true or a non-zero language wherever a value must have arrived.
    QVariant get(const char* key) const
    {
        QSettings s(path, QSettings::IniFormat);
        return s.value(QLatin1String(key));
    }
};

// Runs the SQL in the command line shell, apart from the code under test. With -bail the first
// failing statement ends the run, so rc shows a broken setup. Trimming drops the final line break
// but keeps those between rows, as in "1a\n2b".
QString sqlite(const QString& db, const QString& sql, int* rc = nullptr)
{
    return shelltest::run(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), db, sql}, rc).trimmed();
}

QString quotedKey()
{
    return ZTDbSettings::baseKey().replace(QLatin1Char('\''), QLatin1String("''"));
}

} // namespace

TEST(MergeConfig, TheBackupOnlyAddsKeysAndAnOfferedLanguage)
{
    // prepare fills both files before the merge; check sees the current file alone, as the backup
    // is gone by then.
    struct Row {
        const char* name;
        std::function<void(Ini&, Ini&)> prepare;
        std::function<void(const Ini&)> check;
    };
    const std::vector<Row> rows = {
        {"a key the current file lacks is added",
         [](Ini& cur, Ini& back) {
             cur.set("gen/liveviewstatus", true);
             back.set("gen/autolive", true);
         },
         [](const Ini& cur) { EXPECT_TRUE(cur.get("gen/autolive").toBool()); }},
        {"the current value wins",
         [](Ini& cur, Ini& back) {
             // The current value is false on purpose: the key's presence decides, so a merge that
             // took false for unset would fail here.
             cur.set("gen/autolive", false);
             back.set("gen/autolive", true);
         },
         [](const Ini& cur) { EXPECT_FALSE(cur.get("gen/autolive").toBool()); }},
        {"a language that is not offered is not taken",
         [](Ini& cur, Ini& back) {
             // The mask has one bit per offered language. 1 & 4 is 0, so the backup's language 4
             // is refused and 1 stays.
             cur.set("function-customize/LanguageMask", 1u);
             cur.set("function-customize/LanguageCurrent", 1u);
             back.set("function-customize/LanguageCurrent", 4u);
         },
         [](const Ini& cur) { EXPECT_EQ(cur.get("function-customize/LanguageCurrent").toUInt(), 1u); }},
        {"an offered language is taken",
         [](Ini& cur, Ini& back) {
             // 5 is 4 + 1, so 5 & 4 is non-zero and language 4 replaces 1. This is the one key
             // where the backup beats an existing value.
             cur.set("function-customize/LanguageMask", 5u);
             cur.set("function-customize/LanguageCurrent", 1u);
             back.set("function-customize/LanguageCurrent", 4u);
         },
         [](const Ini& cur) { EXPECT_EQ(cur.get("function-customize/LanguageCurrent").toUInt(), 4u); }},
        {"without a current language the backup's is copied",
         [](Ini& cur, Ini& back) {
             // Language 8 is not in mask 1 either, yet it arrives: with no current language the
             // key is added like any other missing one, and the mask is not consulted.
             cur.set("function-customize/LanguageMask", 1u);
             back.set("function-customize/LanguageCurrent", 8u);
         },
         [](const Ini& cur) { EXPECT_EQ(cur.get("function-customize/LanguageCurrent").toUInt(), 8u); }},
    };
    for (const Row& r : rows) {
        const QString dir = shelltest::freshDir(QStringLiteral("mergecfg"));
        Ini cur(dir + QStringLiteral("/zentor.ini"));
        Ini back(dir + QStringLiteral("/backup.ini"));
        r.prepare(cur, back);
        EXPECT_TRUE(CMergerCfgAndDatabase::MergerConfig(cur.path, back.path, true)) << r.name;
        // The check functions do not print the row, so the trace names it in their failures.
        SCOPED_TRACE(r.name);
        r.check(cur);
        EXPECT_FALSE(QFileInfo::exists(back.path)) << "deleted with the flag";
    }
}

TEST(MergeConfig, WithoutABackupNothingHappensAndTheFlagFalseKeepsIt)
{
    const QString dir = shelltest::freshDir(QStringLiteral("mergecfg"));
    Ini cur(dir + QStringLiteral("/zentor.ini"));
    cur.set("gen/autolive", false);
    // A missing backup counts as success, not as an error.
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerConfig(cur.path, dir + QStringLiteral("/none.ini"), true));
    EXPECT_FALSE(cur.get("gen/autolive").toBool());

    Ini back(dir + QStringLiteral("/backup.ini"));
    back.set("gen/substream", true);
    // The flag decides only whether the backup file is deleted; the keys are merged either way.
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerConfig(cur.path, back.path, false));
    EXPECT_TRUE(QFileInfo::exists(back.path));
    EXPECT_TRUE(cur.get("gen/substream").toBool());
}

TEST(MergeDatabase, TablesBothHaveAreCopied)
{
    // Each row builds both databases from SQL, merges, and compares one query's output on the
    // current one. result is the merge's return value; the query still matters when it is false,
    // since it shows what was left behind.
    struct Row {
        const char* name;
        const char* backupSql;
        const char* currentSql;
        bool result;
        const char* query; // on the current database afterwards
        const char* expected;
    };
    // In the row with reordered columns, (7,'x') must land by name: copying by position would put
    // 7 in name. The last row shows that there is no rollback across tables: A keeps its copied
    // row although key 3 in B then ends the merge with false.
    const Row rows[] = {
        {"same columns, by position", "CREATE TABLE T(id INTEGER, name TEXT); INSERT INTO T VALUES(1,'a'),(2,'b');",
         "CREATE TABLE T(id INTEGER, name TEXT);", true, "SELECT id||name FROM T ORDER BY id", "1a\n2b"},
        {"other order, by name; the extra column takes its default",
         "CREATE TABLE T(id INTEGER, name TEXT); INSERT INTO T VALUES(7,'x');",
         "CREATE TABLE T(name TEXT, id INTEGER, extra TEXT DEFAULT 'd');", true, "SELECT name||id||extra FROM T",
         "x7d"},
        {"a backup column the current table lacks ends the merge",
         "CREATE TABLE T(id INTEGER, name TEXT, gone TEXT); INSERT INTO T VALUES(1,'a','g');",
         "CREATE TABLE T(id INTEGER, name TEXT);", false, "SELECT count(*) FROM T", "0"},
        {"tables named with old are skipped",
         "CREATE TABLE OldUsers(id INTEGER); INSERT INTO OldUsers VALUES(1); CREATE TABLE x_OLD(id INTEGER); "
         "INSERT INTO x_OLD VALUES(2);",
         "CREATE TABLE OldUsers(id INTEGER); CREATE TABLE x_OLD(id INTEGER);", true,
         "SELECT (SELECT count(*) FROM OldUsers)+(SELECT count(*) FROM x_OLD)", "0"},
        {"a table only the backup has is left out", "CREATE TABLE Only(id INTEGER); INSERT INTO Only VALUES(1);",
         "CREATE TABLE T(id INTEGER);", true, "SELECT count(*) FROM sqlite_master WHERE name='Only'", "0"},
        {"quotes in texts are copied unchanged",
         "CREATE TABLE T(id INTEGER, name TEXT); INSERT INTO T VALUES(1,'it''s \"x\"; DROP TABLE T;--');",
         "CREATE TABLE T(id INTEGER, name TEXT);", true, "SELECT name FROM T", "it's \"x\"; DROP TABLE T;--"},
        {"a double quote in table and column names",
         "CREATE TABLE \"we\"\"ird\"(\"c\"\"1\" INTEGER, \"d) VALUES(9);--\" TEXT); "
         "INSERT INTO \"we\"\"ird\" VALUES(5,'v');",
         "CREATE TABLE \"we\"\"ird\"(\"c\"\"1\" INTEGER, \"d) VALUES(9);--\" TEXT);", true,
         "SELECT \"c\"\"1\"||\"d) VALUES(9);--\" FROM \"we\"\"ird\"", "5v"},
        {"null texts become empty, non-numeric integers 0, blobs stay bytes",
         "CREATE TABLE T(id INTEGER, name TEXT, pic BLOB); INSERT INTO T VALUES('abc', NULL, x'00FF10');",
         "CREATE TABLE T(id INTEGER, name TEXT, pic BLOB);", true,
         "SELECT id||'|'||quote(name)||'|'||hex(pic)||'|'||typeof(pic) FROM T", "0|''|00FF10|blob"},
        {"a key the current table holds ends the merge; earlier tables stay",
         "CREATE TABLE A(id INTEGER); INSERT INTO A VALUES(1); CREATE TABLE B(id INTEGER PRIMARY KEY); "
         "INSERT INTO B VALUES(3);",
         "CREATE TABLE A(id INTEGER); CREATE TABLE B(id INTEGER PRIMARY KEY); INSERT INTO B VALUES(3);", false,
         "SELECT count(*) FROM A", "1"},
    };
    for (const Row& r : rows) {
        const QString dir = shelltest::freshDir(QStringLiteral("mergedb"));
        const QString back = dir + QStringLiteral("/backup.db");
        const QString cur = dir + QStringLiteral("/base.db");
        int rc = -1;
        sqlite(back, QString::fromUtf8(r.backupSql), &rc);
        // A setup that failed would make the result below meaningless, so it ends the whole test,
        // not just this row.
        ASSERT_EQ(rc, 0) << r.name;
        sqlite(cur, QString::fromUtf8(r.currentSql), &rc);
        ASSERT_EQ(rc, 0) << r.name;
        EXPECT_EQ(CMergerCfgAndDatabase::MergerDatabase(cur, back, true), r.result) << r.name;
        EXPECT_EQ(sqlite(cur, QString::fromUtf8(r.query)), QString::fromUtf8(r.expected)) << r.name;
        // Holds although the merge is called with true, unlike the settings file, which that flag
        // removes.
        EXPECT_TRUE(QFileInfo::exists(back)) << "the backup database is never deleted";
    }
}

TEST(MergeDatabase, AnEncryptedBackupIsReadWithTheConfiguredKey)
{
    const QString dir = shelltest::freshDir(QStringLiteral("mergedb"));
    const QString back = dir + QStringLiteral("/backup.db");
    const QString cur = dir + QStringLiteral("/base.db");
    int rc = -1;
    // Only the backup is encrypted; the current database below is made by plain sqlite3. The merge
    // must thus apply the key to one side alone.
    shelltest::run(QStringLiteral("sqlcipher"),
                   {back, QStringLiteral("PRAGMA key='%1'; CREATE TABLE TUser(ID INTEGER, Name TEXT); "
                                         "INSERT INTO TUser VALUES(1,'admin'),(2,'op');")
                              .arg(quotedKey())},
                   &rc);
    ASSERT_EQ(rc, 0);
    // Starts at 0 because a failure is expected here: a run that never sets it must not count as
    // one.
    int plainRc = 0;
    sqlite(back, QStringLiteral("SELECT count(*) FROM TUser"), &plainRc);
    // Proves that the backup really is encrypted. Otherwise the merge could succeed without using
    // the key.
    ASSERT_NE(plainRc, 0) << "plain SQLite cannot read it";
    sqlite(cur, QStringLiteral("CREATE TABLE TUser(ID INTEGER, Name TEXT);"), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(cur, back, true));
    EXPECT_EQ(sqlite(cur, QStringLiteral("SELECT group_concat(Name) FROM TUser ORDER BY ID")), QStringLiteral("admin,op"));
}

TEST(MergeDatabase, AMissingOrUnreadableBackupMergesNothingAndReportsSuccess)
{
    const QString dir = shelltest::freshDir(QStringLiteral("mergedb"));
    const QString cur = dir + QStringLiteral("/base.db");
    int rc = -1;
    sqlite(cur, QStringLiteral("CREATE TABLE T(id INTEGER);"), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(cur, dir + QStringLiteral("/none.db"), true));

    const QString junk = dir + QStringLiteral("/junk.db");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and can be opened, but its first bytes are not SQLite's header, so it fails
    // on reading rather than on a missing path.
    f.write(QByteArray(4096, '\x5a'));
    // Puts the bytes on disk before the merge opens the file; f itself lives until the end of the
    // test.
    f.close();
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(cur, junk, true));
    EXPECT_EQ(sqlite(cur, QStringLiteral("SELECT count(*) FROM T")), QStringLiteral("0"));
    EXPECT_TRUE(QFileInfo::exists(junk));
}

// Table and column names cannot be bound as parameters, so they go into the statement text and
// need quoting.
TEST(MergeDatabase, IdentifiersAreQuotedWithTheirQuotesDoubled)
{
    EXPECT_EQ(CMergerCfgAndDatabase::quoteIdentifier(QStringLiteral("TUser")), QStringLiteral("\"TUser\""));
    EXPECT_EQ(CMergerCfgAndDatabase::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // Left single, the quote after x would end the identifier and the rest would run as SQL.
    // Doubled, it is one more character of the name.
    EXPECT_EQ(CMergerCfgAndDatabase::quoteIdentifier(QStringLiteral("x\"); DROP TABLE T;--")),
              QStringLiteral("\"x\"\"); DROP TABLE T;--\""));
}
