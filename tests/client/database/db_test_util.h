// Helpers shared by the database tests: scratch folders, template copies,
// the command-line tools and the raw file header.
#pragma once

#include "zt_test_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dbtest {

// ctest passes only the first ENVIRONMENT entry of zt_gtest (the list is
// flattened by gtest_discover_tests), so the application folder is also
// found from the binary folder.
inline QString appDir()
{
    if (std::getenv("ZT_APP_DIR"))
        return QString::fromStdString(zt_test::app_dir());
    return QString::fromStdString(zt_test::binary_dir()) + "/app";
}

// Copies a template of the application folder (base.db, Alarm.db, Local.db).
inline QString copyTemplate(const QTemporaryDir& dir, const QString& templ, const QString& as = QString())
{
    const QString dst = dir.filePath(as.isEmpty() ? templ : as);
    QFile::remove(dst);
    QFile src(appDir() + "/" + templ);
    EXPECT_TRUE(src.copy(dst)) << src.fileName().toStdString() << " -> " << dst.toStdString() << ": " << src.errorString().toStdString();
    QFile::setPermissions(dst, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return dst;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool isPlainSqlite(const QString& path)
{
    return readFile(path).startsWith(QByteArray("SQLite format 3\0", 16));
}

// Bytes 24..27 of a plain database: bumped once per committed write transaction.
inline quint32 changeCounter(const QString& path)
{
    const QByteArray h = readFile(path);
    if (h.size() < 28)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(h.constData()) + 24;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolResult runTool(const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted(30000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace dbtest
