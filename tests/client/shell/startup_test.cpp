// The decisions of start-up: the scale-factor argument, the language table,
// twin files and private files.
#include "shell_test_env.h"

#include "ztstartup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

TEST(Startup, ScaleFactorArgument)
{
    struct Row {
        std::vector<const char*> args;
        bool accepted;
        const char* text;
    };
    const Row rows[] = {
        {{"x:1.5"}, true, "1.5"},
        {{"x:0.5"}, true, "0.5"},
        {{"x:1.0"}, false, ""},
        {{"x:0.9"}, false, ""},
        {{"x:0.05"}, false, ""},
        {{"x:abc"}, false, ""},
        {{"1.5"}, false, ""},
        {{"x:1.5", "y"}, false, ""},
        {{"a:1.5:b"}, true, "1.5"},
        // Single precision against double constants: 1.1f lies above 1.1,
        // 0.8f above 0.8, 0.1f above 0.1.
        {{"x:1.1"}, true, "1.1"},
        {{"x:0.8"}, false, ""},
        {{"x:0.1"}, true, "0.1"},
        {{":2"}, true, "2"},
        {{"x:"}, false, ""},
    };
    for (const Row& r : rows) {
        std::vector<char*> argv{const_cast<char*>("zentor")};
        for (const char* a : r.args)
            argv.push_back(const_cast<char*>(a));
        QString text;
        double value = 0;
        const bool ok = ZtStartup::scaleFactorArgument(int(argv.size()), argv.data(), &text, &value);
        EXPECT_EQ(ok, r.accepted) << r.args[0];
        if (ok) {
            EXPECT_EQ(text, QString::fromLatin1(r.text)) << r.args[0];
            EXPECT_DOUBLE_EQ(value, double(QString::fromLatin1(r.text).toFloat()));
        }
    }
    EXPECT_FALSE(ZtStartup::scaleFactorArgument(1, nullptr, nullptr, nullptr));
}

TEST(Startup, LanguageIdsPickCodeFileAndTranslation)
{
    struct Row {
        unsigned int id;
        const char* code;
        const char* file;
        const char* qm;
    };
    const Row rows[] = {
        {0x1, "ENU", "/Language/ENU.xml", ""},         {0x2, "CHS", "/Language/CHS.xml", "/qt_zh_CN.qm"},
        {0x10, "UKA", "/Language/UKA.xml", "/qt_ru.qm"}, {0x40, "ELL", "/Language/ELL.xml", "/qt_lt.qm"},
        {0x200, "ESN", "/Language/SPA.xml", "/qt_sp.qm"}, {0x1000, "TUR", "/Language/TUR.xml", ""},
        {0x10000, "CHT", "", ""},                        {0x80000, "HUN", "/Language/HUN.xml", ""},
        // Unknown, none, or several bits: English.
        {0x400, "ENU", "/Language/ENU.xml", ""},         {0, "ENU", "/Language/ENU.xml", ""},
        {0x3, "ENU", "/Language/ENU.xml", ""},
    };
    for (const Row& r : rows) {
        const ZtStartup::Language l = ZtStartup::languageForId(r.id);
        EXPECT_EQ(l.code, QLatin1String(r.code)) << r.id;
        EXPECT_EQ(l.file, QLatin1String(r.file)) << r.id;
        EXPECT_EQ(l.qm, QLatin1String(r.qm)) << r.id;
    }
}

TEST(Startup, AMissingTwinIsRestoredFromTheOther)
{
    struct Row {
        const char* name;
        const char* file;
        const char* twin;
        const char* fileAfter;
        const char* twinAfter;
    };
    const Row rows[] = {
        {"only the file", "current", nullptr, "current", "current"},
        {"only the twin", nullptr, "saved", "saved", "saved"},
        {"both", "current", "old", "current", "old"},
        {"neither", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        const QString dir = shelltest::freshDir(QStringLiteral("twin"));
        const QString file = dir + QStringLiteral("/zentor.ini");
        const QString twin = dir + QStringLiteral("/zentorEx.ini");
        auto write = [](const QString& p, const char* content) {
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(content);
        };
        auto read = [](const QString& p) -> QByteArray {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        if (r.file)
            write(file, r.file);
        if (r.twin)
            write(twin, r.twin);
        ZtStartup::restoreTwin(file, twin);
        EXPECT_EQ(read(file), r.fileAfter ? QByteArray(r.fileAfter) : QByteArray("<missing>")) << r.name;
        EXPECT_EQ(read(twin), r.twinAfter ? QByteArray(r.twinAfter) : QByteArray("<missing>")) << r.name;
    }
}

TEST(Startup, SecretHoldingFilesAreOwnerOnly)
{
    const QString dir = shelltest::freshDir(QStringLiteral("private"));
    const QString made = dir + QStringLiteral("/new.ini");
    ZtStartup::makePrivate(made, true);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);

    const QString open = dir + QStringLiteral("/open.ini");
    QFile f(open);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[a]\nb=1\n");
    f.close();
    ::chmod(QFile::encodeName(open).constData(), 0644);
    ZtStartup::makePrivate(open, false);
    ASSERT_EQ(::stat(QFile::encodeName(open).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 8) << "the content stays";

    ZtStartup::makePrivate(dir + QStringLiteral("/absent.ini"), false);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/absent.ini")));
}
