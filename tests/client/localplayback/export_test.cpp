// The export dialog of the local playback page on record files the player
// SDK wrote: the selection order is the copy order, the free-space check at
// its boundary, the names the copies get (read back by ffprobe), and the
// reveal of an exported file through a stub opener.
#include "local_files.h"

#include "cxmllanguage.h"
#include "popup_spy.h"
#include "widget_localplayback_downloadrecord_file.h"
#include "ztlodownloadfilemodel.h"
#include "ztuser.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace {
const QDateTime kStart(QDate(2024, 3, 5), QTime(8, 0, 0), Qt::UTC);
}

class LocalExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString day = roots.record() + QStringLiteral("/Manual Record/20240305/");
        const char* names[] = {"12_5_Gate_20240305080000.rf", "12_5_Gate_20240305081000.mp4",
                               "12_5_Gate_20240305082000.avi", "12_5_Gate.b_20240305083000.lf"};
        for (int i = 0; i < 4; ++i) {
            const QString path = day + QLatin1String(names[i]);
            // The .lf file: the private format under another suffix.
            const QString written = path.endsWith(".lf") ? day + "tmp.rf" : path;
            ASSERT_TRUE(lptest::writeRecord(written, zt_test::Codec::H264, kStart.addSecs(600 * i), 3));
            if (written != path) {
                ASSERT_TRUE(QFile::rename(written, path));
            }
            auto* f = new ZTLocalRecordFileInfo;
            f->filePath = path;
            f->SaveStartTime = kStart.addSecs(600 * i).toLocalTime();
            f->SaveTime = f->SaveStartTime.addSecs(3);
            files << f;
        }
        out = roots.path() + QStringLiteral("/export");
        QDir().mkpath(out);
        dialog = std::make_unique<widget_localplayback_downloadrecord_file>(nullptr);
        dialog->SetChannelInfo(nullptr, files);
        dialog->setTargetFolder(out);
    }
    void TearDown() override
    {
        dialog.reset();
        qDeleteAll(files);
    }

    void select(int row, bool on = true)
    {
        dialog->model()->setData(dialog->model()->index(row, 0), on ? 2 : 0, ZTLoDownloadFileModel::CheckRole);
    }
    bool exportAndWait()
    {
        QMetaObject::invokeMethod(dialog.get(), "downloadFile");
        return clienttest::waitFor([this] { return !dialog->exporting(); }, 20000);
    }

    lptest::Roots roots;
    zt_fake::PopupSpy popups;
    QList<ZTLocalRecordFileInfo*> files;
    QString out;
    std::unique_ptr<widget_localplayback_downloadrecord_file> dialog;
};

TEST_F(LocalExport, RefusalsAtTheirBoundaries)
{
    popups.clear();
    QMetaObject::invokeMethod(dialog.get(), "downloadFile");
    EXPECT_TRUE(popups.showedText(994));
    select(0);
    const double size = dialog->selectedSize();
    ASSERT_GT(size, 0);
    struct Case {
        const char* name;
        QString folder;
        quint64 free;
        int text; // 0: accepted
    };
    const quint64 edge = quint64(std::floor(size + 10)); // not above size + 10
    const Case cases[] = {
        {"missing folder", out + "/none", 100000, 1168},
        {"exactly 10 MiB spare", out, edge, 1169},
        {"one MiB more", out, edge + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->setTargetFolder(c.folder);
        dialog->setFreeSpaceForTest(c.free);
        popups.clear();
        if (c.text) {
            QMetaObject::invokeMethod(dialog.get(), "downloadFile");
            EXPECT_TRUE(popups.showedText(c.text)) << popups.lastText().toStdString();
        } else {
            ASSERT_TRUE(exportAndWait());
            EXPECT_TRUE(QFileInfo::exists(out + "/12_5_Gate_20240305080000.rf"));
        }
    }
}

TEST_F(LocalExport, AnExportedPathRevealsTheFileThroughTheOpener)
{
    const QString log = roots.path() + "/reveal.log";
    const QString opener = roots.path() + "/opener.sh";
    QFile f(opener);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(log).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ZT_REVEAL_COMMAND", opener.toUtf8());
    // A folder name with spaces and shell characters.
    out = roots.path() + "/ex port $(x) ;";
    QDir().mkpath(out);
    dialog->setTargetFolder(out);
    dialog->setFreeSpaceForTest(100000);
    select(1);
    ASSERT_TRUE(exportAndWait());
    QTableView* table = dialog->table();
    dialog->resize(900, 700);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QRect cell = table->visualRect(dialog->model()->index(1, 5));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    const bool written = clienttest::waitFor([&] { return QFileInfo(log).size() > 0; }, 5000);
    qunsetenv("ZT_REVEAL_COMMAND");
    ASSERT_TRUE(written);
    QFile l(log);
    l.open(QIODevice::ReadOnly);
    EXPECT_EQ(QString::fromUtf8(l.readAll()).trimmed(), out + "/12_5_Gate_20240305081000.mp4");
}

// Rows are copied in the order they were selected (an unselected row drops
// out), and each copy keeps its container's suffix: MP4 and AVI their own,
// the private format ".rf" whatever its suffix was; ffprobe reads each copy
// as the container its name says.
TEST_F(LocalExport, TheSelectionOrderIsTheCopyOrderAndCopiesKeepTheirContainersSuffix)
{
    dialog->setFreeSpaceForTest(100000);
    for (int row : {3, 0, 1, 2})
        select(row);
    select(1, false);
    EXPECT_EQ(dialog->model()->getChkFileLs(), (QList<int>{3, 0, 2}));
    QList<int> copied;
    QObject::connect(dialog->model(), &QAbstractItemModel::modelReset, [&] {
        for (int row = 0; row < dialog->model()->rowCount(); ++row)
            if (dialog->model()->stateOf(row) == 3 && !copied.contains(row))
                copied << row;
    });
    ASSERT_TRUE(exportAndWait());
    EXPECT_EQ(copied, (QList<int>{3, 0, 2}));
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"12_5_Gate.b_20240305083000.rf", "12_5_Gate_20240305080000.rf",
                           "12_5_Gate_20240305082000.avi"}));
    EXPECT_EQ(lptest::probeCodec(out + "/12_5_Gate_20240305082000.avi"), QStringLiteral("h264"));
    for (const char* name : {"12_5_Gate.b_20240305083000.rf", "12_5_Gate_20240305082000.avi"}) {
        SCOPED_TRACE(name);
        QFile a(out + "/" + name);
        QFile b(files.at(QString(name).endsWith(".avi") ? 2 : 3)->filePath);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << "an unchanged copy";
    }
    // With the exported rows still selected only the new one is copied
    // (such a run ends by its job's end, the exporting mark left as it is).
    select(1);
    QMetaObject::invokeMethod(dialog.get(), "downloadFile");
    ASSERT_TRUE(clienttest::waitFor([this] { return dialog->model()->stateOf(1) == 3; }, 20000));
    EXPECT_EQ(copied, (QList<int>{3, 0, 2, 1}));
    EXPECT_EQ(lptest::probeCodec(out + "/12_5_Gate_20240305081000.mp4"), QStringLiteral("h264"));
}

// Exported into the folder that holds them, the recordings stay whole: a
// file that is its own target is refused by name, the one whose export name
// differs is copied beside it; a copy that cannot land (a folder in the
// target's place) is named too, leaves nothing half written and keeps its
// row selected; both runs end (the dialog is ready again).
TEST_F(LocalExport, IntoTheSourceFolderNothingIsLostAndEveryFileNotCopiedIsNamed)
{
    const QString day = QFileInfo(files.at(0)->filePath).absolutePath();
    QMap<QString, QByteArray> before;
    for (ZTLocalRecordFileInfo* f : files) {
        QFile in(f->filePath);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        before.insert(f->filePath, in.readAll());
    }
    dialog->setTargetFolder(day);
    dialog->setFreeSpaceForTest(100000);
    for (int row : {0, 1, 3})
        select(row);
    popups.clear();
    ASSERT_TRUE(exportAndWait());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile in(it.key());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_TRUE(in.readAll() == it.value()) << "unchanged: " << it.key().toStdString();
    }
    ASSERT_TRUE(popups.lastText().startsWith(LoadStringFromID(10033).section('%', 0, 0)))
        << popups.lastText().toStdString();
    EXPECT_TRUE(popups.lastText().contains("12_5_Gate_20240305080000.rf"));
    EXPECT_TRUE(popups.lastText().contains("12_5_Gate_20240305081000.mp4"));
    EXPECT_FALSE(popups.lastText().contains("083000")) << "that one was copied";
    EXPECT_EQ(dialog->model()->stateOf(0), 1);
    EXPECT_EQ(dialog->model()->stateOf(1), 1);
    EXPECT_EQ(dialog->model()->stateOf(3), 3);
    EXPECT_EQ(lptest::probeCodec(day + "/12_5_Gate.b_20240305083000.rf"), QStringLiteral("h264"));
    EXPECT_FALSE(dialog->exporting());

    // A folder where the copy should land.
    ASSERT_TRUE(QDir().mkpath(out + "/12_5_Gate_20240305082000.avi"));
    dialog->setTargetFolder(out);
    for (int row : {0, 1, 3})
        select(row, false);
    select(2);
    popups.clear();
    ASSERT_TRUE(exportAndWait());
    EXPECT_TRUE(popups.lastText().startsWith(LoadStringFromID(10034).section('%', 0, 0)))
        << popups.lastText().toStdString();
    EXPECT_TRUE(popups.lastText().contains("12_5_Gate_20240305082000.avi"));
    EXPECT_EQ(dialog->model()->stateOf(2), 1);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList()) << "no part left";
    EXPECT_FALSE(dialog->exporting());
}

// The window's rows are replaced while an export copies (a search of the
// window that comes back frees its list): the copy goes on with the files
// picked when it began, each to its own name. The first source is a pipe
// the copy waits on until the rows are gone.
TEST_F(LocalExport, RowsTheWindowReplacesMidExportChangeNothingItCopies)
{
    dialog->setFreeSpaceForTest(100000);
    for (int row : {0, 1, 2})
        select(row);
    QStringList sources;
    QList<QByteArray> contents;
    for (int row : {0, 1, 2}) {
        sources << files.at(row)->filePath;
        QFile in(sources.last());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        contents << in.readAll();
    }
    ASSERT_TRUE(QFile::remove(sources.at(0)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sources.at(0)).constData(), 0600), 0);
    QMetaObject::invokeMethod(dialog.get(), "downloadFile");
    ASSERT_TRUE(dialog->exporting());
    // The window's list goes; new rows may take its memory.
    qDeleteAll(files);
    files.clear();
    QList<ZTLocalRecordFileInfo*> others;
    for (int i = 0; i < 8; ++i) {
        others << new ZTLocalRecordFileInfo;
        others.last()->filePath = roots.path() + QStringLiteral("/not-picked-%1.mp4").arg(i);
    }
    // The pipe ends empty: the copy of the first row goes on.
    QProcess writer;
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral(": > '%1'").arg(sources.at(0))});
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_TRUE(clienttest::waitFor([this] { return !dialog->exporting(); }, 20000));
    qDeleteAll(others);
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        QFile copy(widget_localplayback_downloadrecord_file::targetOf(out, sources.at(row)));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
        EXPECT_TRUE(copy.readAll() == contents.at(row)) << "the picked file, whole";
        EXPECT_EQ(dialog->model()->stateOf(row), 3);
        EXPECT_EQ(dialog->model()->pathOf(row), copy.fileName());
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3) << QDir(out).entryList(QDir::Files).join(' ').toStdString();
}
