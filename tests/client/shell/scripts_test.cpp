// The two scripts that outlive the client: the main window's destructor
// starts them with their arguments, and they do their work only after the
// client has ended, and only on what they were made for.
#include "shell_test_env.h"

#include "app_folder.h"

#include "globalarg.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>
#include <unistd.h>

using zt_fake::AppFolder;

namespace {

// Polls the file every 20 ms until it has count lines or ms has passed, then reads it once more.
// The result may therefore hold fewer lines than asked for, or more, and callers check the size
// themselves. A count of 0 is met at the first look.
QStringList waitLines(const QString& file, int count, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (AppFolder::readLines(file).size() < count && t.elapsed() < ms)
        QThread::msleep(20);
    return AppFolder::readLines(file);
}

// Makes the missing folders above the file, then writes one byte, so that the file is not empty. A
// file that exists already is cut down to that byte.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// A process that lives for ms and then ends.
QProcess* sleeper(int ms)
{
    // The caller owns the process; the tests put it into a unique_ptr.
    auto* p = new QProcess;
    // sleep takes seconds, so 600 ms is passed as "0.6".
    p->start(QStringLiteral("sleep"), {QString::number(ms / 1000.0)});
    // Callers hand the process id to a script at once, and it is known only after the start.
    p->waitForStarted();
    return p;
}

} // namespace

// Child mode of this test program, run from a copy of the application folder.
int shellTestChild()
{
    // In child mode main() comes here before its own setup, so the program name and settings path
    // are set here, ahead of the first use of the settings object.
    GlobalArg::programName() = QStringLiteral("zentor");
    GlobalArg::settingConfigPath() = QDir::homePath() + QStringLiteral("/zentor.ini");
    // Both branches create the settings object, which makes the data folders. The first also puts
    // a file into the cache, so that the destructor finds something left for delfile.sh to remove.
    if (qEnvironmentVariable("ZT_CHILD_FACE_FILES") == QLatin1String("1"))
        touch(ZTAppSettings::instance()->facePicPath() + QStringLiteral("/alarm.face"));
    else
        ZTAppSettings::instance();
    // The destructor below acts on this flag, so it has to be set before the window goes.
    Model_ServiceLocator::s_simpleLogout = qEnvironmentVariable("ZT_CHILD_LOGOUT") == QLatin1String("1");
    // The window is never shown: the scripts are started while it is destroyed.
    delete new MainWindow;
    return 0;
}

TEST(ExitScripts, TheMainWindowStartsThemWithTheirArguments)
{
    struct Row {
        const char* name;
        // faceFiles and logout are handed to the child through its environment; delfile and
        // restart say which scripts have to have run afterwards. Files in the cache call for
        // delfile.sh, a log-out for v.sh.
        bool faceFiles;
        bool logout;
        bool delfile;
        bool restart;
    };
    const Row rows[] = {
        {"cache with files, log-out", true, true, true, true},
        {"empty cache, no log-out", false, false, false, false},
    };
    for (const Row& r : rows) {
        AppFolder f(QStringLiteral("exit scripts"));
        ASSERT_TRUE(f.ok());
        const QString delRec = f.root() + QStringLiteral("/delfile.rec");
        const QString vRec = f.root() + QStringLiteral("/v.rec");
        // The real script in the copied folder gives way to one that writes its arguments to the
        // record, joined by bars, one line for each start.
        ASSERT_TRUE(f.writeRecordingScript(QStringLiteral("delfile.sh"), delRec));
        ASSERT_TRUE(f.writeRecordingScript(QStringLiteral("v.sh"), vRec));
        // This program, run from the copy, is the client whose scripts start.
        const QString child = f.appDir() + QStringLiteral("/shelltest");
        // A hard link makes the copied folder the program's own folder, where the recording
        // scripts lie. A symbolic link would be resolved back to the build folder. Hard links need
        // both folders on one file system.
        ASSERT_EQ(::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
                         QFile::encodeName(child).constData()),
                  0);
        QProcess p;
        QProcessEnvironment env = f.environment();
        // main() looks only at whether this variable is set, not at its text.
        env.insert(QStringLiteral("ZT_SHELL_CHILD"), QStringLiteral("exit-scripts"));
        env.insert(QStringLiteral("ZT_CHILD_FACE_FILES"), r.faceFiles ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("ZT_CHILD_LOGOUT"), r.logout ? QStringLiteral("1") : QStringLiteral("0"));
        // The child leaves main() before the line that selects the offscreen platform, so it has
        // to come with the environment.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(child, QStringList());
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        const QString pid = QString::number(p.processId() ? p.processId() : 0);
        const QString cache = f.dataDir() + QStringLiteral("/facePicChche");

        // The child has ended by now, but the scripts outlive it and may not have written yet, so
        // their records are waited for.
        const QStringList del = waitLines(delRec, r.delfile ? 1 : 0, r.delfile ? 5000 : 300);
        const QStringList v = waitLines(vRec, r.restart ? 1 : 0, r.restart ? 5000 : 300);
        if (r.delfile) {
            ASSERT_EQ(del.size(), 1) << r.name;
            // The section from field 1 on is all that follows the first bar: "123|/x/facePicChche"
            // gives the path.
            EXPECT_EQ(del.first().section(QLatin1Char('|'), 1), cache) << r.name;
            // QProcess no longer gives the process id of a child that has ended, so the number is
            // checked for being positive here and compared between the two scripts further down.
            EXPECT_GT(del.first().section(QLatin1Char('|'), 0, 0).toLongLong(), 0);
        } else {
            EXPECT_TRUE(del.isEmpty()) << r.name;
            EXPECT_FALSE(QFileInfo::exists(cache)) << "an empty cache is removed at once";
        }
        if (r.restart) {
            ASSERT_EQ(v.size(), 1) << r.name;
            const QStringList args = v.first().split(QLatin1Char('|'));
            ASSERT_EQ(args.size(), 3);
            EXPECT_GT(args[0].toLongLong(), 0);
            // The name passed on is that of the executable file, the link made above, and not the
            // program name "zentor" set in the child.
            EXPECT_EQ(args[1], QStringLiteral("shelltest"));
            EXPECT_EQ(args[2], f.appDir());
            if (!del.isEmpty()) {
                EXPECT_EQ(args[0], del.first().section(QLatin1Char('|'), 0, 0)) << "both name the client's pid";
            }
        } else {
            EXPECT_TRUE(v.isEmpty()) << r.name;
        }
    }
}

TEST(ExitScripts, DelfileWaitsForTheClientAndRemovesOnlyTheCache)
{
    const QString script = shelltest::appDir() + QStringLiteral("/delfile.sh");
    struct Row {
        const char* name;
        QString folder;  // argument
        QString removed; // folder expected gone ("" none)
        QString kept;    // a file that must stay
    };
    const QString d = shelltest::freshDir(QStringLiteral("delfile"));
    touch(d + QStringLiteral("/a/facePicChche/x.face"));
    touch(d + QStringLiteral("/b/photos/keep.jpg"));
    touch(d + QStringLiteral("/c/target/keep.jpg"));
    QDir().mkpath(d + QStringLiteral("/c"));
    // The link has the name of the cache but points to a folder with a file in it. Following it
    // would delete keep.jpg.
    QFile::link(d + QStringLiteral("/c/target"), d + QStringLiteral("/c/facePicChche"));
    // This file is shared by the last two rows and by the check after the loop, so it has to
    // survive all three.
    touch(d + QStringLiteral("/e/facePicChche/keep.face"));
    // The last two rows both lead to the folder e/facePicChche, which has the right name. They are
    // refused for the form of the path alone: one is relative, the other goes through "..".
    const std::vector<Row> rows = {
        {"the cache", d + QStringLiteral("/a/facePicChche"), d + QStringLiteral("/a/facePicChche"), QString()},
        {"another folder", d + QStringLiteral("/b/photos"), QString(), d + QStringLiteral("/b/photos/keep.jpg")},
        {"a link named like the cache", d + QStringLiteral("/c/facePicChche"), QString(),
         d + QStringLiteral("/c/target/keep.jpg")},
        {"a relative path", QStringLiteral("e/facePicChche"), QString(), d + QStringLiteral("/e/facePicChche/keep.face")},
        {"a path that climbs", d + QStringLiteral("/a/../e/facePicChche"), QString(),
         d + QStringLiteral("/e/facePicChche/keep.face")},
    };
    for (const Row& r : rows) {
        // A new sleep process plays the client in each row, as the script waits for the end of the
        // process whose number it gets.
        std::unique_ptr<QProcess> client(sleeper(600));
        QProcess s;
        // With this working folder the relative path of the fourth row meets an existing folder;
        // elsewhere it would survive merely because nothing was found.
        s.setWorkingDirectory(d);
        s.start(script, {QString::number(client->processId()), r.folder});
        // Half of the client's 600 ms: long enough for a script that does not wait to do its
        // damage, short enough that the client still lives at the check.
        QThread::msleep(300);
        if (!r.removed.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(r.removed)) << r.name << ": nothing before the client ended";
        }
        // Waiting also reaps the process. Until then an ended child stays as a zombie and keeps
        // its number in use.
        client->waitForFinished();
        ASSERT_TRUE(s.waitForFinished(5000)) << r.name;
        if (!r.removed.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(r.removed)) << r.name;
        }
        if (!r.kept.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(r.kept)) << r.name;
        }
    }
    QProcess s;
    // The folder is one the script would accept, so the refusal is due to "12ab", which begins
    // with digits but is not a number.
    s.start(script, {QStringLiteral("12ab"), d + QStringLiteral("/e/facePicChche")});
    ASSERT_TRUE(s.waitForFinished(5000));
    EXPECT_NE(s.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("/e/facePicChche/keep.face")));
}

TEST(ExitScripts, VStartsTheClientAgainAfterItEnded)
{
    const QString script = shelltest::appDir() + QStringLiteral("/v.sh");
    const QString d = shelltest::freshDir(QStringLiteral("v"));
    const QString marker = d + QStringLiteral("/started");
    {
        QFile prog(d + QStringLiteral("/client"));
        ASSERT_TRUE(prog.open(QIODevice::WriteOnly));
        prog.write(QStringLiteral("#!/bin/sh\necho \"$PWD\" > '%1'\n").arg(marker).toUtf8());
        // Linux refuses to execute a file that is still open for writing, so it is closed before
        // the script can start it.
        prog.close();
        prog.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    std::unique_ptr<QProcess> client(sleeper(500));
    QProcess s;
    s.start(script, {QString::number(client->processId()), QStringLiteral("client"), d});
    QThread::msleep(250);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "not while the client runs";
    client->waitForFinished();
    ASSERT_TRUE(s.waitForFinished(5000));
    // The script may end before the program it started has written, so the marker is waited for.
    ASSERT_TRUE(waitLines(marker, 1).size() == 1);
    EXPECT_EQ(AppFolder::readLines(marker).first(), d) << "started in its folder";

    // Each list spoils one argument: a name that leaves the folder, a relative folder, a process
    // id that is no number. Process 1 does not end while the system runs, so a script that
    // accepted the first two would wait on it and miss the 5 s limit.
    for (const QStringList& bad : {QStringList{QStringLiteral("1"), QStringLiteral("../client"), d},
                                   QStringList{QStringLiteral("1"), QStringLiteral("client"), QStringLiteral("rel")},
                                   QStringList{QStringLiteral("x"), QStringLiteral("client"), d}}) {
        // The marker of the good start, still there in the first round, would look like a start
        // that should have been refused.
        QFile::remove(marker);
        QProcess refused;
        refused.start(script, bad);
        ASSERT_TRUE(refused.waitForFinished(5000));
        EXPECT_NE(refused.exitCode(), 0) << bad.join(QLatin1Char(' ')).toStdString();
        // Gives a client started in spite of the refusal time to leave its marker.
        QThread::msleep(100);
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

// The folder's P2P stand-ins that still run, which the folder's end kills:
// a number in its start log that now belongs to another process (a stand-in
// ended long ago, its number taken by another test's program) is not one of
// them; the folder's own running stand-in is. The folder's end leaves the
// other process alone.
TEST(ExitScripts, AStandInsNumberTakenByAnotherProcessIsNotKilledWithTheFolder)
{
    std::unique_ptr<QProcess> other(sleeper(60000));
    ASSERT_EQ(other->state(), QProcess::Running);
    // Declared outside the block so that it outlives the folder, whose destructor has to end this
    // process.
    QProcess standIn;
    {
        AppFolder f(QStringLiteral("stand-in numbers"));
        ASSERT_TRUE(f.ok());
        standIn.setProcessEnvironment(f.environment());
        standIn.start(f.appDir() + QStringLiteral("/ZTP2PServer"), QStringList());
        ASSERT_TRUE(standIn.waitForStarted());
        ASSERT_EQ(waitLines(f.p2pStartLog(), 1).size(), 1) << "the stand-in logs its start";
        QFile log(f.p2pStartLog());
        ASSERT_TRUE(log.open(QIODevice::Append | QIODevice::Text));
        log.write(QByteArray::number(other->processId()) + " 0 " + f.appDir().toUtf8() + "\n");
        log.close();
        EXPECT_EQ(f.p2pPids().size(), 2);
        EXPECT_EQ(f.livingP2pPids(), QList<qint64>{standIn.processId()});
    }
    EXPECT_TRUE(standIn.waitForFinished(5000)) << "the folder's own stand-in is ended with it";
    QThread::msleep(200);
    // Killed, it would be a zombie until reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(other->processId()));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray st = stat.readAll();
    // The command name stands in brackets and may itself contain one, so the last bracket counts.
    // In "4242 (sleep) S 1" it is at index 11, and the state letter two further on, at 13.
    const int close = st.lastIndexOf(')');
    ASSERT_GT(close, 0);
    EXPECT_NE(st.mid(close + 2, 1), QByteArray("Z")) << "the other process lives on";
    other->kill();
    other->waitForFinished(5000);
}
