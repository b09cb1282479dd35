// The record file player and the picture viewer with real files: record
// files written by the player SDK, pictures made by ffmpeg, and bad files
// made here. The player plays into a native window of the suite's X server.
#include "inprocess_test.h"
#include "popup_spy.h"

#include "ZTPlay.h"
#include "cxmllanguage.h"
#include "sstoolbutton.h"
#include "ztfisheyemodewidget.h"
#include "widget_menu_openpicture.h"
#include "widget_menu_openvideo.h"
#include "local_files.h"
#include "qt_sdk_wrapper.h"
#include "zt_av_fixture.h"
#include "ztdevevents.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMultiHash>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <unistd.h>

namespace {

// Six seconds of H.264 from 2024-03-05 10:00:00 local time (the names' time), written by the player.
bool writeRecording(const QString& path)
{
    const zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 320, 240, 150, 25);
    const auto frames = zt_test::av_frames(v, zt_test::audio_spec(zt_test::AudioCodec::ALAW, 6.0),
                                           quint64(QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toSecsSinceEpoch()) *
                                               1000000ull);
    void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
    if (!f)
        return false;
    for (const auto& fr : frames)
        ZTPlayInputRecordFile(f, reinterpret_cast<const __ZT_FRAME_S__*>(fr.data()), int(fr.size()));
    return ZTPlayDestroyRecordFile(f) == 0;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// A BMP whose header claims 9000 x 9000 pixels and that holds a few bytes.
QByteArray bmpBomb()
{
    QByteArray b = "BM" + le32(54 + 16) + le32(0) + le32(54);
    b += le32(40) + le32(9000) + le32(9000);
    b += char(1);
    b += char(0);
    b += char(24);
    b += char(0);
    b += le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    b += QByteArray(16, '\x7f');
    return b;
}

// A fisheye camera's recording: still colour bars with a grid in ffmpeg's
// fisheye projection (v360), its frames marked as a fisheye camera marks
// them, written by the player SDK in its own format.
bool writeFisheyeRecording(const QString& path, int seconds)
{
    zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 1024, 512, seconds * 25, 25, "",
                                               "drawgrid=w=32:h=32:t=3:c=white,v360=input=e:output=fisheye:w=480:h=480",
                                               480, 480);
    v.source = "smptehdbars";
    const std::vector<zt_test::AccessUnit> units = zt_test::access_units(v);
    if (units.size() != size_t(seconds * 25))
        return false;
    void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
    if (!f)
        return false;
    const quint64 start = quint64(QDateTime(QDate(2024, 3, 5), QTime(11, 0)).toSecsSinceEpoch()) * 1000000ull;
    for (size_t n = 0; n < units.size(); ++n) {
        std::vector<uint8_t> fr = zt_test::make_frame(units[n].data, ZT_VCODEC_H264, units[n].key ? 'I' : 'P',
                                                      int32_t(n + 1), 480, 480, start + n * 40000ull, 25,
                                                      ZT_VFLAG_FISHEYE);
        ZTPlayInputRecordFile(f, zt_test::as_frame(fr), int(fr.size()));
    }
    return ZTPlayDestroyRecordFile(f) == 0;
}

QImage screenOf(QWidget* w)
{
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return s->grabWindow(0, p.x(), p.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The share of sampled pixels that differ clearly between two pictures.
double changedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    int changed = 0, all = 0;
    for (int y = 0; y < a.height(); y += 3)
        for (int x = 0; x < a.width(); x += 3) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            ++all;
            changed += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 48;
        }
    return double(changed) / all;
}

// The time of the picture the player shows now (ms since 1970), read
// anew each call: a restarted play has a new session. Each newly shown
// picture is drawn once, so its progress counts the draws.
using PlayedMs = std::function<qint64()>;

// What the view shows once it has stood still: after a change from
// `before`, or at once when nothing is to change. Still means unchanged
// across six newly drawn pictures, not for a while: a layout switch morphs
// over fifty draws, and on a loaded machine's software renderer draws can
// be further apart than any fixed pause. Null when it never settles.
QImage settledView(QWidget* video, const QImage& before, bool change, const PlayedMs& played)
{
    QElapsedTimer t;
    t.start();
    QImage last = screenOf(video);
    while (change && changedShare(last, before) < 0.01 && t.elapsed() < 30000) {
        QTest::qWait(50);
        last = screenOf(video);
    }
    t.restart();
    while (t.elapsed() < 60000) {
        const qint64 from = played();
        // Six pictures of 40 ms, and one for the draw in progress.
        if (from <= 0 || !clienttest::waitFor([&] { return played() >= from + 7 * 40; }, 60000))
            return QImage();
        const QImage now = screenOf(video);
        if (changedShare(now, last) < 0.002)
            return now;
        last = now;
    }
    return QImage();
}

// Eight seconds of H.264 with a rising tone of G.711 A-law (8 kHz, one
// 20 ms frame after another), written by the player SDK; false when
// ffmpeg or the player refused.
bool writeChirpRecording(const QString& path, const QString& alaw)
{
    if (!ffmpeg({"-f", "lavfi", "-i", "aevalsrc=0.6*sin(2*PI*(300+150*t)*t):s=8000:d=8", "-ac", "1", "-c:a",
                 "pcm_alaw", "-f", "alaw", alaw}))
        return false;
    QFile in(alaw);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray tone = in.readAll();
    const quint64 start = quint64(QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toSecsSinceEpoch()) * 1000000ull;
    const zt_test::MediaSpec v = zt_test::media_spec(zt_test::Codec::H264, 320, 240, 200, 25);
    std::vector<std::pair<quint64, std::vector<uint8_t>>> frames;
    for (auto& f : zt_test::av_frames(v, zt_test::AudioSpec{}, start))
        frames.emplace_back(reinterpret_cast<const __ZT_FRAME_S__*>(f.data())->Time, std::move(f));
    for (int k = 0; (k + 1) * 160 <= tone.size(); ++k) {
        const std::vector<uint8_t> payload(tone.begin() + k * 160, tone.begin() + (k + 1) * 160);
        const quint64 t = start + quint64(k) * 20000ull;
        frames.emplace_back(t, zt_test::make_audio_frame(payload, ZT_ACODEC_PCMA, 8000, k, t));
    }
    std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
    if (!f)
        return false;
    for (auto& fr : frames)
        ZTPlayInputRecordFile(f, zt_test::as_frame(fr.second), int(fr.second.size()));
    return ZTPlayDestroyRecordFile(f) == 0;
}

std::vector<qint16> readPcm(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    std::vector<qint16> out(size_t(b.size() / 2));
    std::memcpy(out.data(), b.constData(), out.size() * 2);
    return out;
}

// Samples of `played` that equal the reference sample for sample in runs of
// at least a 20 ms frame, each run later in the reference than the one
// before; `spoken` counts the played samples that are not silence from the
// first such run on.
size_t samplesOfTheReference(const std::vector<qint16>& played, const std::vector<qint16>& ref, size_t& spoken)
{
    const size_t key = 16, run = 160;
    QMultiHash<QByteArray, size_t> where;
    for (size_t r = 0; r + key <= ref.size(); ++r)
        where.insert(QByteArray(reinterpret_cast<const char*>(&ref[r]), int(key * 2)), r);
    size_t matched = 0, last = 0;
    spoken = 0;
    bool started = false;
    for (size_t i = 0; i + key <= played.size();) {
        size_t best = 0, at = 0;
        const auto hits = where.values(QByteArray(reinterpret_cast<const char*>(&played[i]), int(key * 2)));
        for (size_t r : hits) {
            size_t n = 0;
            while (i + n < played.size() && r + n < ref.size() && played[i + n] == ref[r + n])
                ++n;
            if (n > best && r >= last)
                best = n, at = r;
        }
        if (best >= run && played[i] != 0) {
            started = true;
            matched += best;
            spoken += best;
            last = at + best;
            i += best;
            continue;
        }
        spoken += started && played[i] != 0;
        ++i;
    }
    return matched;
}

// The view's picture once there is one (not the empty area) and it stands
// still; null when none comes.
QImage shownPicture(QWidget* video, const PlayedMs& played)
{
    const bool shown = clienttest::waitFor(
        [&] {
            const QImage now = screenOf(video);
            QImage flat(now.size(), QImage::Format_RGB32);
            flat.fill(now.pixel(2, 2));
            return changedShare(now, flat) > 0.3;
        },
        20000);
    return shown ? settledView(video, QImage(), false, played) : QImage();
}

template <class T> T* byName(QWidget* parent, const char* name)
{
    for (T* w : parent->findChildren<T*>())
        if (w->property("zt_name").toString() == QLatin1String(name) || w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// Reaches the drop handlers without a drag in progress.
struct OpenPlayer : Widget_Menu_OpenVideo {
    OpenPlayer() : Widget_Menu_OpenVideo(nullptr, nullptr) {}
    using Widget_Menu_OpenVideo::dragMoveEvent;
    using Widget_Menu_OpenVideo::dropEvent;
};

struct Player {
    OpenPlayer w;
    Player()
    {
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    ~Player() { w.closeRsp(); }
    QListWidget* list() { return w.findChild<QListWidget*>("listWidget"); }
};

} // namespace

// Each bad file ends in its message without a session, and the next good
// file plays; a folder named like a record and a URL that is no local file
// get no row at all.
TEST(RecordPlayer, BadFilesGiveTheirMessageAndTheNextFilePlays)
{
    QTemporaryDir dir;
    const QString good = dir.path() + "/good.rf";
    ASSERT_TRUE(writeRecording(good));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    ASSERT_GT(bytes.size(), 1000);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp4"));
    {
        QFile sparse(dir.path() + "/sparse.rf");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(8LL << 30));
    }
    ASSERT_TRUE(writeBytes(dir.path() + "/empty.rf", QByteArray()));
    ASSERT_TRUE(writeBytes(dir.path() + "/short.rf", "ZTR"));
    ASSERT_TRUE(writeBytes(dir.path() + "/cut.rf", bytes.left(bytes.size() / 2)));
    ASSERT_TRUE(writeBytes(dir.path() + "/text.mp4", "just some words\n"));
    ASSERT_TRUE(writeBytes(dir.path() + "/other.mp4", QByteArray("IMKH") + QByteArray(4096, '\0')));
    ASSERT_TRUE(writeBytes(dir.path() + "/dahua.avi", QByteArray("DHAV") + QByteArray(4096, '\1')));
    ASSERT_TRUE(writeBytes(dir.path() + "/locked.rf", bytes));
    QFile::setPermissions(dir.path() + "/locked.rf", QFileDevice::Permissions());
    const bool root = ::geteuid() == 0;

    const struct {
        const char* name;
        int message; // 0: no row at all
    } cases[] = {
        {"empty.rf", 679}, {"short.rf", 679}, {"text.mp4", 679},   {"other.mp4", 679},
        {"dahua.avi", 678}, {"sparse.rf", 679}, {"locked.rf", 1230}, {"folder.mp4", 0},
    };
    Player p;
    for (const auto& c : cases) {
        if (root && c.message == 1230)
            continue; // root reads every file
        SCOPED_TRACE(c.name);
        zt_fake::PopupSpy popups;
        const QString path = dir.path() + "/" + c.name;
        QElapsedTimer t;
        t.start();
        p.w.setFileName(path);
        EXPECT_LT(t.elapsed(), 20000) << "read whole?";
        EXPECT_EQ(p.w.playID(), nullptr);
        if (c.message) {
            EXPECT_EQ(p.w.playList(), QStringList{path});
            EXPECT_TRUE(popups.showedText(c.message)) << popups.lastText().toStdString();
        } else {
            EXPECT_TRUE(p.w.playList().isEmpty());
            EXPECT_EQ(popups.count(), 0);
        }
        EXPECT_EQ(p.w.playStatus(), 1);
        p.w.clearAllItems();
        p.w.setFileName(good);
        EXPECT_NE(p.w.playID(), nullptr);
        EXPECT_EQ(p.w.playStatus(), 0);
        p.w.clearAllItems();
    }
    // A file cut in the middle plays what it holds.
    p.w.setFileName(dir.path() + "/cut.rf");
    EXPECT_NE(p.w.playID(), nullptr);
    p.w.clearAllItems();
    p.w.setFileName(QStringLiteral("http://127.0.0.1:1/clip.mp4"));
    p.w.setFileName(QUrl::fromLocalFile(good).toString());
    EXPECT_EQ(p.w.playList(), QStringList{good});
}

// A file handed by another page (an alarm recording, the file page's
// double click) plays at once, also while another plays: the new one is
// added and becomes the row played; one already listed plays again from its
// row; a path that is no record file is refused with its message.
TEST(RecordPlayer, AFileHandedWhilePlayingTakesOverThePlayer)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.rf", b = dir.path() + "/b.mp4";
    ASSERT_TRUE(writeRecording(a));
    ASSERT_TRUE(writeRecording(b));
    Player p;
    p.w.openFile(a);
    ASSERT_NE(p.w.playID(), nullptr);
    void* first = p.w.playID();
    p.w.openFile(b);
    EXPECT_EQ(p.w.playList(), (QStringList{a, b}));
    EXPECT_EQ(p.list()->currentRow(), 1);
    ASSERT_NE(p.w.playID(), nullptr);
    EXPECT_EQ(p.w.playStatus(), 0);
    EXPECT_EQ(p.list()->currentItem()->toolTip(), QFileInfo(b).absoluteFilePath());
    (void)first;
    p.w.openFile(a);
    EXPECT_EQ(p.w.playList(), (QStringList{a, b})) << "no second row";
    EXPECT_EQ(p.list()->currentRow(), 0);
    EXPECT_NE(p.w.playID(), nullptr);
    zt_fake::PopupSpy popups;
    p.w.openFile(dir.path() + "/notes.txt");
    EXPECT_TRUE(popups.showedText(1230));
    EXPECT_EQ(p.list()->currentRow(), 0);
    EXPECT_NE(p.w.playID(), nullptr) << "the file playing goes on";
}

// Play, pause, resume, speed steps, single frame, progress under the time
// scale, and the end of the file on the same row.
TEST(RecordPlayer, PlaybackControlToTheEnd)
{
    QTemporaryDir dir;
    const QString good = dir.path() + "/clip.mp4";
    ASSERT_TRUE(writeRecording(good));
    Player p;
    p.w.setFileName(good);
    ASSERT_NE(p.w.playID(), nullptr);
    EXPECT_EQ(p.w.beginTime(), QStringLiteral("2024-03-05 10:00:00"));
    p.w.play();
    EXPECT_EQ(p.w.playStatus(), 2);
    p.w.play();
    EXPECT_EQ(p.w.playStatus(), 0);
    p.w.fast();
    EXPECT_EQ(p.w.speed(), 6);
    EXPECT_EQ(p.w.playStatus(), 3);
    EXPECT_EQ(p.w.findChild<QLabel*>("Speed")->text(), QStringLiteral("x2"));
    p.w.single_step();
    EXPECT_EQ(p.w.findChild<QLabel*>("Speed")->text(), LoadStringFromID(247));
    p.w.slow();
    EXPECT_EQ(p.w.speed(), 4);
    p.w.play();
    EXPECT_EQ(p.w.playStatus(), 0);
    EXPECT_EQ(p.w.speed(), 5);
    // The session's end of file stops the window on that row; other
    // statuses change nothing.
    QDevDataEvent other(DevEvent_LocalPlayback, R"({"status":"normal frame"})", &p.w);
    QCoreApplication::sendEvent(&p.w, &other);
    EXPECT_NE(p.w.playID(), nullptr);
    QDevDataEvent end(DevEvent_LocalPlayback, R"({"status":"file play end"})", &p.w);
    QCoreApplication::sendEvent(&p.w, &end);
    EXPECT_EQ(p.w.playID(), nullptr);
    EXPECT_EQ(p.w.playStatus(), 1);
    EXPECT_EQ(p.list()->currentRow(), 0);
    EXPECT_EQ(p.w.playList(), QStringList{good});
}

// One rule for the folder scan and drops: regular files, the suffix after
// the last dot, any case; a second dropped file and URLs of no local file
// are not taken; duplicates, removal and the filter.
TEST(RecordPlayer, PlaylistIntakeRule)
{
    QTemporaryDir dir;
    for (const char* name : {"a.rf", "CLIP.MP4", "clip.mp4.txt", "b.Avi", "c.lf", "notes.txt"})
        ASSERT_TRUE(writeBytes(dir.path() + "/" + name, QByteArray()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("old.rf"));
    EXPECT_TRUE(Widget_Menu_OpenVideo::isRecordFile(dir.path() + "/CLIP.MP4"));
    EXPECT_FALSE(Widget_Menu_OpenVideo::isRecordFile(dir.path() + "/clip.mp4.txt"));
    EXPECT_FALSE(Widget_Menu_OpenVideo::isRecordFile(dir.path() + "/old.rf"));

    Player p;
    zt_fake::PopupSpy popups;
    p.w.scanFolder(dir.path());
    const QStringList scanned{dir.path() + "/a.rf", dir.path() + "/b.Avi", dir.path() + "/c.lf",
                              dir.path() + "/CLIP.MP4"};
    EXPECT_EQ(p.w.playList(), scanned);
    p.w.setFileName(dir.path() + "/a.rf");
    EXPECT_EQ(p.w.playList().size(), 4) << "a duplicate adds nothing";

    // Removing a row; the same file can come back.
    QListWidgetItem* first = p.list()->item(0);
    p.w.remoteCurItemWidget(p.list()->itemWidget(first));
    EXPECT_EQ(p.w.playList(), scanned.mid(1));
    p.w.setFileName(dir.path() + "/a.rf");
    EXPECT_EQ(p.w.playList().last(), dir.path() + "/a.rf");

    // The filter acts after its delay.
    p.w.hideListWidget();
    p.w.findChild<QLineEdit*>("lineEdit")->setText("CLIP");
    ASSERT_TRUE(clienttest::waitFor([&] { return p.list()->item(0)->isHidden(); }, 10000));
    int shown = 0;
    for (int i = 0; i < p.list()->count(); ++i)
        shown += !p.list()->item(i)->isHidden();
    EXPECT_EQ(shown, 1);
    p.w.findChild<QLineEdit*>("lineEdit")->clear();
    ASSERT_TRUE(clienttest::waitFor([&] { return !p.list()->item(0)->isHidden(); }, 10000));

    // Drops onto the video area: the first local record file only.
    p.w.clearAllItems();
    auto* mime = new QMimeData;
    mime->setUrls({QUrl("http://127.0.0.1:1/x.mp4"), QUrl::fromLocalFile(dir.path() + "/notes.txt"),
                   QUrl::fromLocalFile(dir.path() + "/CLIP.MP4"), QUrl::fromLocalFile(dir.path() + "/c.lf")});
    QWidget* video = reinterpret_cast<QWidget*>(p.w.videoArea());
    const QPoint centre = video->geometry().center();
    QDropEvent drop(centre, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    p.w.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(p.w.playList(), QStringList{dir.path() + "/CLIP.MP4"});
    // Outside the video area (over the playlist): refused.
    QDropEvent outside(p.list()->geometry().center(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    p.w.dropEvent(&outside);
    EXPECT_FALSE(outside.isAccepted());
    EXPECT_EQ(p.w.playList().size(), 1);
    delete mime;
}

// The picture viewer: a large picture fills its area; bad, cut and
// oversized pictures give their message and show nothing; a file without a
// picture suffix leaves the box and the area empty.
TEST(PictureViewer, PicturesAndBadFiles)
{
    QTemporaryDir dir;
    const QString big = dir.path() + "/big.png";
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=1920x1080", "-frames:v", "1", big}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=640x480", "-frames:v", "1", dir.path() + "/photo.jpg"}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1", dir.path() + "/small.bmp"}));
    ASSERT_TRUE(QFile::copy(big, dir.path() + "/UPPER.PNG"));
    QFile jpg(dir.path() + "/photo.jpg");
    ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
    const QByteArray jpeg = jpg.readAll();
    ASSERT_TRUE(writeBytes(dir.path() + "/cut.jpg", jpeg.left(jpeg.size() / 2)));
    ASSERT_TRUE(writeBytes(dir.path() + "/words.png", "not a picture\n"));
    ASSERT_TRUE(writeBytes(dir.path() + "/empty.bmp", QByteArray()));
    ASSERT_TRUE(writeBytes(dir.path() + "/bomb.bmp", bmpBomb()));
    ASSERT_TRUE(writeBytes(dir.path() + "/notes.txt", "x"));

    const struct {
        const char* name;
        QSize picture; // invalid: none shown
        int message;
    } cases[] = {
        {"big.png", {1920, 1080}, 0}, {"UPPER.PNG", {1920, 1080}, 0}, {"photo.jpg", {640, 480}, 0},
        {"small.bmp", {320, 240}, 0}, {"cut.jpg", {}, 7600},          {"words.png", {}, 7600},
        {"empty.bmp", {}, 7600},      {"bomb.bmp", {}, 7601},         {"notes.txt", {}, 0},
    };
    Widget_Menu_OpenPicture viewer(nullptr, nullptr);
    viewer.show();
    auto* label = viewer.findChild<QLabel*>("showPictureLabel");
    auto* box = viewer.findChild<QComboBox*>("m_pSelectPicture");
    ASSERT_TRUE(label && box);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zt_fake::PopupSpy popups;
        viewer.openNewPicture(dir.path() + "/" + c.name);
        if (c.picture.isValid()) {
            EXPECT_EQ(viewer.pixmap().size(), c.picture);
            ASSERT_FALSE(label->pixmap(Qt::ReturnByValue).isNull());
            EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(800, 600));
            EXPECT_EQ(box->count(), 1);
            EXPECT_EQ(popups.count(), 0);
        } else {
            EXPECT_TRUE(label->pixmap(Qt::ReturnByValue).isNull());
        }
        if (c.message == 7600) {
            EXPECT_EQ(popups.lastText(), LoadStringFromID(7600).arg(c.name));
        }
        if (c.message == 7601) {
            EXPECT_EQ(popups.lastText(), LoadStringFromID(7601).arg(9000).arg(9000).arg(50));
        }
        if (QByteArray(c.name) == "notes.txt") {
            EXPECT_EQ(box->count(), 0);
        }
    }
    // The large picture fills the whole area, squeezed: the test card's
    // colour bars reach both edges.
    viewer.openNewPicture(big);
    const QImage shot = label->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(800, 600));
    shot.save(clienttest::outputDir() + "/picture_viewer.png");
    // Left edge of the card black, right edge white, the colour band below.
    EXPECT_EQ(QColor(shot.pixel(5, 100)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(795, 100)), QColor(Qt::white));
    EXPECT_NE(QColor(shot.pixel(400, 487)), QColor(Qt::black));
}

// Zoom rectangles dragged over the video area: a first one as dragged, a
// nested one mapped into it, one too small ignored, a click resets; leaving
// zoom mode shows the whole picture.
TEST(RecordPlayer, ZoomRectanglesNestAndReset)
{
    QTemporaryDir dir;
    const QString good = dir.path() + "/zoom.rf";
    ASSERT_TRUE(writeRecording(good));
    Player p;
    p.w.setFileName(good);
    ASSERT_NE(p.w.playID(), nullptr);
    QWidget* video = reinterpret_cast<QWidget*>(p.w.videoArea());
    video->setFixedSize(800, 600);
    QCoreApplication::processEvents();
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(video, &move);
        QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, to);
    };
    p.w.zoom();
    ASSERT_TRUE(p.w.zoomOn());
    drag({100, 100}, {500, 400});
    EXPECT_EQ(p.w.zoomRect(), QRect(QPoint(100, 100), QPoint(499, 399)));
    // Inside the zoomed half: scaled by 400/800 and 300/600.
    drag({200, 200}, {600, 500});
    EXPECT_EQ(p.w.zoomRect(), QRect(QPoint(200, 200), QPoint(399, 349)));
    // Would map to less than 10 pixels: ignored.
    drag({10, 10}, {40, 40});
    EXPECT_EQ(p.w.zoomRect(), QRect(QPoint(200, 200), QPoint(399, 349)));
    // A click shows the whole picture again.
    QTest::mouseClick(video, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(p.w.zoomRect(), QRect(0, 0, 0, 0));
    p.w.zoom();
    EXPECT_FALSE(p.w.zoomOn());
    EXPECT_EQ(p.w.dragRect(), QRect(0, 0, 0, 0));
}

// The player draws each picture on its own thread and its draw callback
// reads the window's modes, session and zoom rectangle, while the GUI side
// turns zoom and the fisheye panel on and off, drags, resizes the picture
// and stops and restarts the file; after the stop the drawing has no
// session to use.
TEST(RecordPlayer, TheDrawingRacesModeChangesResizesAndStops)
{
    QTemporaryDir dir;
    const QString good = dir.path() + "/race.rf";
    ASSERT_TRUE(writeRecording(good));
    Player p;
    p.w.setFileName(good);
    ASSERT_NE(p.w.playID(), nullptr);
    QWidget* video = reinterpret_cast<QWidget*>(p.w.videoArea());
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(video, &move);
    };
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        video->setFixedSize(400 + 8 * i, 300 + 4 * i);
        p.w.zoom();
        ASSERT_TRUE(p.w.zoomOn());
        drag({20, 20}, {120 + 3 * i, 90 + 2 * i});
        ZtVideoDrawState::Snapshot s = p.w.drawState();
        EXPECT_TRUE(s.zoom && s.handle == p.w.playID());
        EXPECT_EQ(s.zoomRect, p.w.dragRect());
        EXPECT_EQ(s.area, video->size());
        QTest::qWait(10);
        QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, {120 + 3 * i, 90 + 2 * i});
        p.w.zoom();
        p.w.hideOrShowFishDlg();
        EXPECT_TRUE(p.w.drawState().fisheye);
        QTest::qWait(10);
        p.w.hideOrShowFishDlg();
        EXPECT_FALSE(p.w.drawState().fisheye);
        if (i % 10 == 9) {
            p.w.stop();
            s = p.w.drawState();
            EXPECT_EQ(s.handle, nullptr);
            EXPECT_FALSE(s.zoom || s.fisheye);
            p.w.play();
            ASSERT_NE(p.w.playID(), nullptr);
            EXPECT_EQ(p.w.drawState().handle, p.w.playID());
        }
    }
    p.w.stop();
    EXPECT_EQ(p.w.drawState().handle, nullptr);
}

// A real fisheye recording through the mode panel: every combination of
// the four mountings dewarps the picture into a layout of its own, a drag
// in the panorama turns it, closing the panel shows the plain picture
// again, and a mode chosen while nothing plays is not sent when play
// starts. Zoom and single frame are off while the panel is shown.
TEST(RecordPlayer, FisheyePanelModesDewarpARealFisheyeRecording)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/fisheye.rf";
    ASSERT_TRUE(writeFisheyeRecording(path, 150));
    Player p;
    p.w.setFileName(path);
    ASSERT_NE(p.w.playID(), nullptr);
    QWidget* video = reinterpret_cast<QWidget*>(p.w.videoArea());
    auto* panel = p.w.findChild<ZTFisheyeModeWidget*>("fisheyeCtrlPanel");
    auto* fish = byName<SSToolButton>(&p.w, "fishBtn");
    auto* zoom = byName<SSToolButton>(&p.w, "zoomBtn");
    auto* single = byName<SSToolButton>(&p.w, "single_stepBtn");
    ASSERT_TRUE(panel && fish && zoom && single);
    ASSERT_TRUE(fish->isVisible() && fish->isEnabled());
    const PlayedMs played = [&] { return qint64(qt_get_current_time_millisecond(VendorType_ZT, p.w.playID())); };

    // The plain picture, as the camera saw it.
    const QImage plain = shownPicture(video, played);
    ASSERT_FALSE(plain.isNull()) << "nothing shown";

    fish->click();
    ASSERT_TRUE(p.w.fisheyeOn());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(zoom->isEnabled());
    EXPECT_FALSE(single->isEnabled());
    // Showing the panel narrows the view and sends no mode yet.
    ASSERT_TRUE(clienttest::waitFor([&] { return video->width() < plain.width(); }, 5000));
    const QImage narrowPlain = shownPicture(video, played);
    ASSERT_FALSE(narrowPlain.isNull());

    qRegisterMetaType<FISHEYE_COMB_TYPE_E>("FISHEYE_COMB_TYPE_E");
    QSignalSpy chosen(panel, &ZTFisheyeModeWidget::setFisheyeModeReq);
    const QList<QAbstractButton*>* pages[] = {&panel->m_ceilBtnList, &panel->m_wallBtnList, &panel->m_desktopBtnList,
                                              &panel->m_tiltBtnList};
    QMap<int, QImage> views;
    QImage shown = narrowPlain;
    for (int m = 0; m < 4; ++m) {
        panel->m_mountBtnList.at(m)->click();
        QList<QImage> page;
        for (QAbstractButton* b : *pages[m]) {
            chosen.clear();
            b->click();
            ASSERT_EQ(chosen.size(), 1);
            const int mode = chosen.at(0).at(0).value<ztFISHEYE_COMB_TYPE_E>();
            SCOPED_TRACE(mode);
            const QImage view = settledView(video, shown, true, played);
            ASSERT_FALSE(view.isNull());
            // Every layout dewarps: not the plain picture, and not the
            // layout of another button of the same mounting.
            EXPECT_GT(changedShare(view, narrowPlain), 0.05);
            for (int other = 0; other < page.size(); ++other)
                EXPECT_GT(changedShare(view, page.at(other)), 0.02) << "same as button " << other + 1;
            page << view;
            views.insert(mode, view);
            shown = view;
            if (mode == 6) // the ceiling's four views, the panel beside them
                screenOf(&p.w).save(clienttest::outputDir() + "/record_player_fisheye.png");
        }
    }
    EXPECT_EQ(views.size(), 41);

    // The ceiling's 360 degree panorama turns when dragged.
    panel->m_mountBtnList.at(0)->click();
    panel->m_ceilBtnList.at(6)->click();
    const QImage panorama = settledView(video, shown, changedShare(shown, views.value(3)) > 0.01, played);
    ASSERT_FALSE(panorama.isNull());
    EXPECT_LT(changedShare(panorama, views.value(3)), 0.01);
    const QPoint from(video->width() / 3, video->height() / 2);
    QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 20; ++i) {
        QMouseEvent move(QEvent::MouseMove, from + QPoint(4 * i, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(video, &move);
        QTest::qWait(10);
    }
    QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, from + QPoint(80, 0));
    const QImage turned = settledView(video, panorama, true, played);
    ASSERT_FALSE(turned.isNull());
    EXPECT_GT(changedShare(turned, panorama), 0.05);

    // Closing the panel: the plain picture, zoom and single frame again.
    fish->click();
    EXPECT_FALSE(p.w.fisheyeOn());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_TRUE(single->isEnabled());
    QImage back;
    clienttest::waitFor([&] { back = settledView(video, turned, true, played); return changedShare(back, plain) < 0.01; }, 30000);
    EXPECT_LT(changedShare(back, plain), 0.01);

    // Chosen while nothing plays: not sent, also not once play starts.
    const QString stoppedAt = p.w.curTime();
    p.w.stop();
    EXPECT_FALSE(fish->isEnabled());
    p.w.hideOrShowFishDlg();
    ASSERT_TRUE(panel->isVisible());
    panel->m_ceilBtnList.at(4)->click();
    p.w.play();
    ASSERT_NE(p.w.playID(), nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] { return p.w.curTime() < stoppedAt; }, 15000)) << "the new play shows no time";
    QImage restarted;
    clienttest::waitFor([&] { restarted = shownPicture(video, played); return changedShare(restarted, narrowPlain) < 0.01; }, 30000);
    EXPECT_LT(changedShare(restarted, narrowPlain), 0.01);
}

// Sound read back from the null sound device: nothing is played before the
// sound button turns it on; at full volume the player plays the record's
// own tone, sample for sample as ffmpeg decodes the file's audio track;
// turned off, nothing more is played while the picture goes on.
TEST(RecordPlayer, SoundOnPlaysTheFilesAudioAndSoundOffNone)
{
    QTemporaryDir dir;
    const QString clip = dir.path() + "/tone.mp4", played = dir.path() + "/played.s16", ref = dir.path() + "/ref.s16";
    ASSERT_TRUE(writeChirpRecording(clip, dir.path() + "/tone.alaw"));
    ASSERT_TRUE(ffmpeg({"-i", clip, "-map", "0:a:0", "-f", "s16le", "-c:a", "pcm_s16le", "-ac", "1", "-ar", "8000", ref}));
    const std::vector<qint16> reference = readPcm(ref);
    ASSERT_GE(reference.size(), 60000u);
    qputenv("ZT_AUDIO_DEVICE", "null");
    qputenv("ZT_AUDIO_OUTPUT_FILE", played.toLocal8Bit());
    struct Unset {
        ~Unset()
        {
            qunsetenv("ZT_AUDIO_OUTPUT_FILE");
            qunsetenv("ZT_AUDIO_DEVICE");
        }
    } unset;

    Player p;
    p.w.setFileName(clip);
    ASSERT_NE(p.w.playID(), nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] { return p.w.curTime() >= QStringLiteral("2024-03-05 12:00:01"); }, 15000));
    QTest::qWait(500);
    EXPECT_EQ(QFileInfo(played).size(), 0) << "played while the sound was off";

    // The bar's sound button shows the volume; its own button turns the
    // sound on, the slider sets full volume.
    auto* sound = byName<SSToolButton>(&p.w, "soundBtn");
    ASSERT_TRUE(sound);
    sound->click();
    auto* volume = p.w.findChild<QWidget*>("m_volWid");
    ASSERT_TRUE(volume && volume->isVisible());
    auto* on = volume->findChild<QAbstractButton*>("m_btnSound");
    auto* slider = volume->findChild<QSlider*>("m_sldVolume");
    ASSERT_TRUE(on && slider);
    on->click();
    slider->setValue(100);
    ASSERT_TRUE(clienttest::waitFor([&] { return QFileInfo(played).size() >= 2 * 8000 * 3; }, 20000))
        << QFileInfo(played).size() << " bytes played";
    ASSERT_NE(p.w.playID(), nullptr) << "the file ended first";

    // Turned off: the sound device gets nothing more.
    on->click();
    const qint64 atOff = QFileInfo(played).size();
    const QString pictureAtOff = p.w.curTime();
    QTest::qWait(300); // a block on its way when the sound went off
    const qint64 settled = QFileInfo(played).size();
    EXPECT_LE(settled - atOff, 2 * 960);
    ASSERT_TRUE(clienttest::waitFor([&] { return p.w.curTime() > pictureAtOff; }, 5000)) << "the picture stopped";
    QTest::qWait(1000);
    EXPECT_EQ(QFileInfo(played).size(), settled);

    size_t spoken = 0;
    const size_t same = samplesOfTheReference(readPcm(played), reference, spoken);
    EXPECT_GE(same, 2u * 8000u) << "of " << spoken;
    EXPECT_GE(double(same), 0.95 * double(spoken));
}

// The real session, nothing faked: the one-second progress follows the
// file's own times, a slider release seeks, sound goes on and off while it
// plays, a snapshot is named by the played record and its play second, and
// the file's own end stops the player on the same row.
TEST(RecordPlayer, ARealFileProgressesSeeksSnapsAndEndsOnItsRow)
{
    lptest::Roots roots;
    const QString good = roots.record() + "/Manual Record/20240305/12_1_Gate 1_20240305100000.mp4";
    QDir().mkpath(QFileInfo(good).absolutePath());
    ASSERT_TRUE(writeRecording(good));
    Player p;
    p.w.setFileName(good);
    ASSERT_NE(p.w.playID(), nullptr);
    EXPECT_EQ(p.w.endTime(), QStringLiteral("2024-03-05 10:00:06"));
    auto* slider = p.w.findChild<QSlider*>("videoSlider");
    auto* time = p.w.findChild<QLabel*>("label");
    ASSERT_TRUE(slider && time);

    // Pictures are decoded and shown: the clock moves on within the file.
    ASSERT_TRUE(clienttest::waitFor([&] { return p.w.curTime() >= QStringLiteral("2024-03-05 10:00:01"); }, 15000))
        << p.w.curTime().toStdString();
    EXPECT_GT(slider->value(), 1);
    EXPECT_TRUE(time->text().startsWith(QStringLiteral("00:00:0"))) << time->text().toStdString();
    EXPECT_TRUE(time->text().endsWith(QStringLiteral("/00:00:06"))) << time->text().toStdString();

    p.w.setSoundResp(true);
    p.w.setVolumeResp(60);
    p.w.setSoundResp(false);

    // A snapshot of the shown picture, in the capture folder of its day.
    const QString shotTime = p.w.curTime();
    zt_fake::PopupSpy popups;
    p.w.capture();
    const QString shot = roots.capture() + "/Manual Capture/20240305/12_0_Gate 1_20240305100000_" +
                         QDateTime::fromString(shotTime, "yyyy-MM-dd hh:mm:ss").toString("yyyyMMddhhmmss") + ".png";
    ASSERT_TRUE(QFileInfo::exists(shot)) << popups.lastText().toStdString();
    EXPECT_EQ(QImage(shot).size(), QSize(320, 240));
    EXPECT_EQ(popups.lastText(), shot);

    // Back to the start by the slider: the clock goes back.
    ASSERT_TRUE(clienttest::waitFor([&] { return p.w.curTime() >= QStringLiteral("2024-03-05 10:00:03"); }, 15000));
    emit slider->sliderMoved(0);
    p.w.videoSliderReleased();
    EXPECT_TRUE(clienttest::waitFor([&] { return p.w.curTime() <= QStringLiteral("2024-03-05 10:00:01"); }, 10000))
        << p.w.curTime().toStdString();
    EXPECT_NE(p.w.playID(), nullptr);

    // The file's own end: stopped, the row kept and current, ready to play again.
    ASSERT_TRUE(clienttest::waitFor([&] { return p.w.playID() == nullptr; }, 30000));
    EXPECT_EQ(p.w.playStatus(), 1);
    EXPECT_EQ(p.list()->currentRow(), 0);
    EXPECT_EQ(p.w.playList(), QStringList{good});
    EXPECT_EQ(time->text(), LoadStringFromID(675));
    p.w.play();
    EXPECT_NE(p.w.playID(), nullptr);
    EXPECT_EQ(p.w.playStatus(), 0);
}
