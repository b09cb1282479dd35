// Keying a plain template is crash-safe: until the encrypted copy replaces
// the original, the original stays byte for byte as it was; the copy reaches
// the disk before the rename, in a few syncs however many tables it has.
#include "db_test_util.h"

#include "ztcipherdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

// The disk syncs and renames of this process while a test watches, in order,
// each with the path it named ("sync <path>", "rename <from> <to>"). The
// driver is linked in, so its library's calls come here.
namespace diskwatch {
std::mutex lock;
bool watching = false;
std::vector<std::string> events;

std::string pathOf(int fd)
{
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string("?");
}

void note(const std::string& e)
{
    std::lock_guard<std::mutex> g(lock);
    if (watching)
        events.push_back(e);
}

std::vector<std::string> take()
{
    std::lock_guard<std::mutex> g(lock);
    watching = false;
    return std::move(events);
}

void start()
{
    std::lock_guard<std::mutex> g(lock);
    events.clear();
    watching = true;
}
} // namespace diskwatch

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    diskwatch::note("sync " + diskwatch::pathOf(fd));
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    diskwatch::note("sync " + diskwatch::pathOf(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    diskwatch::note(std::string("rename ") + from + " " + to);
    return real(from, to);
}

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

// A sync per table of the export made the keying wait on the disk some 200
// times, half a minute on a busy one.
TEST(CipherKeying, TheCopyReachesTheDiskInAFewSyncsBeforeTheRename)
{
    QTemporaryDir dir;
    const QString path = dbtest::copyTemplate(dir, "base.db");
    const std::string copy = QDir(dir.path()).canonicalPath().toStdString() + "/.base.db.keying";
    const std::string target = QFileInfo(path).canonicalFilePath().toStdString();
    diskwatch::start();
    const bool opened = openKeyed(path, "k5", true);
    const std::vector<std::string> events = diskwatch::take();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(dbtest::isPlainSqlite(path));

    std::string seen;
    for (size_t i = 0; i < events.size() && i < 20; ++i)
        seen += events[i] + "\n";
    if (events.size() > 20)
        seen += "... " + std::to_string(events.size() - 20) + " more\n";
    size_t renameAt = events.size();
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].rfind("rename ", 0) == 0 && events[i].find(".base.db.keying " + target) != std::string::npos) {
            renameAt = i;
            break;
        }
    ASSERT_LT(renameAt, events.size()) << "the copy never replaced the plain file:\n" << seen;
    int syncs = 0;
    bool copySynced = false;
    for (size_t i = 0; i < renameAt; ++i) {
        syncs += events[i].rfind("sync ", 0) == 0;
        copySynced = copySynced || events[i] == "sync " + copy;
    }
    EXPECT_TRUE(copySynced) << "the copy was renamed before it was on the disk:\n" << seen;
    EXPECT_LE(syncs, 3) << seen;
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
