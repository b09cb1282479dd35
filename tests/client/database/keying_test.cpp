// Keying a plain template is crash-safe: until the encrypted copy replaces
// the original, the original stays byte for byte as it was.
#include "db_test_util.h"

#include "ztcipherdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

bool g_fail = false;
bool faultHook(ztcipher::KeyingStage stage) { return g_fail && stage == ztcipher::KeyingStage::Exported; }

bool openKeyed(const QString& path, const QString& conn, bool createKey, QString* error = nullptr)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new ZtCipherDriver, conn);
        db.setDatabaseName(path);
        db.setUserName("admin");
        db.setPassword("Kp7!wMz2#Lq9$Tn4&Rb6");
        if (createKey)
            db.setConnectOptions("QSQLITE_CREATE_KEY;QSQLITE_USE_CIPHER=sqlcipher");
        ok = db.open();
        if (!ok && error)
            *error = db.lastError().text();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec("SELECT count(*) FROM TUser") && q.next();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

} // namespace

TEST(CipherKeying, FailureBetweenExportAndRenameLeavesTheOriginal)
{
    QTemporaryDir dir;
    const QString path = dbtest::copyTemplate(dir, "base.db");
    const QByteArray original = dbtest::readFile(path);
    ztcipher::setKeyingFaultHook(faultHook);

    g_fail = true;
    QString error;
    EXPECT_FALSE(openKeyed(path, "k1", true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dbtest::readFile(path), original);
    // No half-written copy is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"base.db"}));

    g_fail = false;
    EXPECT_TRUE(openKeyed(path, "k2", true));
    EXPECT_FALSE(dbtest::isPlainSqlite(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"base.db"}));
    EXPECT_TRUE(openKeyed(path, "k3", false));
    ztcipher::setKeyingFaultHook(nullptr);
}

TEST(CipherKeying, UnknownCipherIsRefused)
{
    QTemporaryDir dir;
    const QString path = dbtest::copyTemplate(dir, "base.db");
    const QByteArray original = dbtest::readFile(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(new ZtCipherDriver, "k4");
        db.setDatabaseName(path);
        db.setPassword("Kp7!wMz2#Lq9$Tn4&Rb6");
        db.setConnectOptions("QSQLITE_CREATE_KEY;QSQLITE_USE_CIPHER=rot13");
        EXPECT_FALSE(db.open());
    }
    QSqlDatabase::removeDatabase("k4");
    EXPECT_EQ(dbtest::readFile(path), original);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
