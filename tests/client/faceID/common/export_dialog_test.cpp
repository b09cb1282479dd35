// The picture export dialog: kinds, outcomes and chosen names as a table with
// the files read back, progress, an existing file replaced, Cancel keeping
// what was written, and closing the frame mid-export returning within one
// picture.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "popup_spy.h"
#include "ztexportfacepicdlg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The two flags together choose the JSON key the picture is read from. The two playback keys
// differ just in the case of their first letter, so the spelling matters.
struct Kind {
    const char* name;
    bool playback, face;
    const char* key;
};

// Picture i is 60 + i wide and 70 high, so the size of an exported file tells which record it came
// from. The record at index broken gets text in place of a picture; the default -1 matches no
// index.
QList<QJsonObject> records(const char* key, int n, int broken = -1)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << QJsonObject{{QLatin1String(key), i == broken ? QStringLiteral("bm90IGEgcGljdHVyZQ==")
                                                            : facetest::picture(QColor(40 * i, 90, 200), "JPG", 60 + i, 70)}};
    return out;
}

// Runs one export to the chosen path; returns the pop-ups' numbers.
int run(ZTExportFacePicDlg& dlg, const QString& path, zt_fake::PopupSpy& pops)
{
    // The spy is connected before the click so that an early end of the export is not missed. The
    // click returns with the export still running, hence the wait afterwards.
    QSignalSpy done(&dlg, &ZTExportFacePicDlg::doneRequest);
    dlg.pathEdit()->setText(path);
    dlg.startButton()->click();
    EXPECT_FALSE(dlg.startButton()->isEnabled());
    EXPECT_TRUE(dlg.cancelButton()->isEnabled());
    EXPECT_TRUE(clienttest::waitFor([&] { return done.size() == 1; }, 20000));
    return pops.count();
}

} // namespace

TEST(ExportDialog, KindsOutcomesAndNames)
{
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    QTemporaryDir dir;
    const Kind kinds[] = {{"face", false, true, "FaceImage"}, {"object", false, false, "ObjectImage"},
                          {"playback Image", true, true, "Image"}, {"playback image", true, false, "image"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString folder = dir.filePath(QString::fromLatin1(k.name).replace(' ', '_'));
        QDir().mkpath(folder);
        ZTExportFacePicDlg dlg(records(k.key, 3));
        // The flags are set after the dialog is built and before Start is pressed; the export then
        // has to go by them to find its pictures.
        dlg.m_bPlaybackPic = k.playback;
        dlg.m_bFacePic = k.face;
        zt_fake::PopupSpy pops;
        run(dlg, folder + "/face.png", pops);
        EXPECT_EQ(dlg.written(), 3);
        EXPECT_EQ(dlg.progressBar()->value(), 100);
        EXPECT_EQ(pops.lastText(), folder + "/face.png") << "the path pop-up";
        int w = 60;
        // The first file keeps the chosen name and the later ones add _1 and _2. The expected
        // width goes up with them, 60, 61, 62, which ties each file to its record.
        for (const char* name : {"face.png", "face_1.png", "face_2.png"}) {
            QImageReader reader(folder + "/" + name);
            EXPECT_EQ(reader.format(), "png") << name << " re-encoded in the chosen format";
            EXPECT_EQ(reader.size(), QSize(w++, 70)) << name;
        }
    }
    // Outcomes and names.
    struct Outcome {
        const char* chosen;
        int broken;
        int written, message;
        QStringList files;
    } outcomes[] = {
        // Two dots: the name is all before the last one.
        {"a.b.jpg", -1, 3, 0, {"a.b.jpg", "a.b_1.jpg", "a.b_2.jpg"}},
        {"some.bmp", 1, 2, 1422, {"some.bmp", "some_2.bmp"}},
        // A name without a picture format gets one.
        {"noext", -1, 3, 0, {"noext.jpg", "noext_1.jpg", "noext_2.jpg"}},
        {"notes.txt", -1, 3, 0, {"notes.jpg", "notes_1.jpg", "notes_2.jpg"}},
    };
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.chosen);
        // A new folder for each outcome, so that the listing holds the files of this export alone.
        QTemporaryDir out;
        ZTExportFacePicDlg dlg(records("FaceImage", 3, o.broken));
        zt_fake::PopupSpy pops;
        QSignalSpy steps(&dlg, &ZTExportFacePicDlg::exportPicPro);
        run(dlg, out.filePath(QLatin1String(o.chosen)), pops);
        EXPECT_EQ(dlg.written(), o.written);
        EXPECT_EQ(steps.size(), 3) << "one step per picture";
        if (o.message) {
            EXPECT_TRUE(pops.showedText(o.message));
        }
        QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, o.files);
    }
    // An existing file is replaced.
    QTemporaryDir again;
    QFile old(again.filePath("x.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // These bytes are no picture, so a readable size of 60 by 70 at the end can come just from a
    // replaced file.
    old.write("old bytes");
    old.close();
    {
        ZTExportFacePicDlg dlg(records("FaceImage", 1));
        zt_fake::PopupSpy pops;
        run(dlg, again.filePath("x.jpg"), pops);
    }
    EXPECT_EQ(QImageReader(again.filePath("x.jpg")).size(), QSize(60, 70));
    // The numbered files of an earlier export are not replaced without a word.
    {
        ZTExportFacePicDlg first(records("FaceImage", 3));
        zt_fake::PopupSpy pops;
        run(first, again.filePath("y.jpg"), pops);
    }
    const QByteArray before = [&] {
        QFile f(again.filePath("y_2.jpg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A file that could not be opened gives empty bytes too, and two empty results would compare
    // equal at the end and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    {
        // y.jpg exists as well but is not named in the message: the name the user chose is
        // replaced, as x.jpg was, and the ones added by numbering are not. The third record is
        // broken, yet y_2.jpg is listed, so the check goes by file names and not by what could be
        // written.
        ZTExportFacePicDlg second(records("FaceImage", 3, 2));
        zt_fake::PopupSpy pops;
        second.pathEdit()->setText(again.filePath("y.jpg"));
        second.startButton()->click();
        EXPECT_EQ(pops.lastText(), LoadStringFromID(10357).arg(QStringLiteral("y_1.jpg, y_2.jpg")));
        EXPECT_TRUE(second.startButton()->isEnabled()) << "nothing started";
    }
    // Typed bare, the name takes the format of the earlier export's first file.
    {
        ZTExportFacePicDlg bare(records("FaceImage", 1));
        zt_fake::PopupSpy pops;
        // Typed as "y", the name becomes y.jpg, which the user did not write out. So this time the
        // first file is refused as well, unlike with the full name above.
        bare.pathEdit()->setText(again.filePath("y"));
        bare.startButton()->click();
        EXPECT_EQ(pops.lastText(), LoadStringFromID(10357).arg(QStringLiteral("y.jpg")));
        EXPECT_TRUE(bare.startButton()->isEnabled()) << "nothing started";
    }
    QFile kept(again.filePath("y_2.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    // Empty path: message and nothing starts.
    ZTExportFacePicDlg empty(records("FaceImage", 1));
    zt_fake::PopupSpy pops;
    empty.startButton()->click();
    EXPECT_TRUE(pops.showedText(1766));
    EXPECT_TRUE(empty.startButton()->isEnabled());
}

TEST(ExportDialog, CancelKeepsWhatWasWrittenAndClosingReturnsWithinOnePicture)
{
    modeltest::Registry r;
    ASSERT_TRUE(r.ok());
    // Large pictures so that an export of many takes a while.
    QList<QJsonObject> many;
    // The picture is encoded once and its text put into all 400 records. At 1600 by 1200 an export
    // of so many lasts long enough for the cancel and the closing to fall in the middle.
    const QString big = facetest::picture(Qt::darkCyan, "PNG", 1600, 1200);
    for (int i = 0; i < 400; ++i)
        many << QJsonObject{{"FaceImage", big}};
    QTemporaryDir dir;
    {
        ZTExportFacePicDlg dlg(many);
        zt_fake::PopupSpy pops;
        QSignalSpy done(&dlg, &ZTExportFacePicDlg::doneRequest);
        dlg.pathEdit()->setText(dir.filePath("c.png"));
        dlg.startButton()->click();
        // Cancel is pressed after at least two pictures are done, which gives the lower bound on
        // the files counted below.
        ASSERT_TRUE(clienttest::waitFor([&] { return dlg.done() >= 2; }, 20000));
        dlg.cancelButton()->click();
        // Cancel frees the Start button at once, while the end of the export is reported later by
        // doneRequest, so the files are counted after that signal.
        EXPECT_TRUE(dlg.startButton()->isEnabled());
        ASSERT_TRUE(clienttest::waitFor([&] { return done.size() == 1; }, 20000));
        EXPECT_TRUE(pops.showedText(1423));
        const int files = QDir(dir.path()).entryList(QDir::Files).size();
        EXPECT_GE(files, 2);
        EXPECT_LT(files, 400) << "stopped midway, what was written stays";
    }
    QTemporaryDir dir2;
    QElapsedTimer t;
    {
        auto* dlg = new ZTExportFacePicDlg(many);
        Dialog_Base frame(dlg, LoadStringFromID(9800), nullptr, true, 0);
        dlg->pathEdit()->setText(dir2.filePath("d.png"));
        dlg->startButton()->click();
        // One finished picture shows that the export is really running when the frame is closed.
        ASSERT_TRUE(clienttest::waitFor([&] { return dlg->done() >= 1; }, 20000));
        // Started as the last statement of the block, so the time measured is that of the
        // destructors alone.
        t.start();
    } // the frame and the dialog go mid-export
    const qint64 ms = t.elapsed();
    const int files = QDir(dir2.path()).entryList(QDir::Files).size();
    EXPECT_LT(files, 400) << "closing stops the export";
    EXPECT_LT(ms, 10000) << "waited for at most one picture";
}
