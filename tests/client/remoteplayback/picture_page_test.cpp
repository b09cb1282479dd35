// The remote playback page's picture mode against a recorder whose stored
// pictures the simulator serves: month marks, a day of several pages walked
// by the pager over the HTTP API (one request per picture) and over the face
// session of a device without one, downloads named from the picture's time
// (a hostile time text stays out of the path) and the export of checked
// pictures, each file read back by ffprobe.
#include "playback_rig.h"

#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_servicelocator.h"
#include "widget_playback.h"
#include "ztappsettings.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztexportfacepicdlg.h"
#include "ztopenplaybackpic.h"
#include "ztpicplaybackwidget.h"
#include "ztplaybackimagewidget.h"
#include "zttreemodel.h"
#include "zttreeview.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "sstoolbutton.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/media_sessions.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QAuthenticator>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Only the face-session test uses this, to set a host in DeviceIteminfo::s_host when there is none
// yet.
DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace {

// Gives microseconds since the epoch with the text read as UTC. fromString() yields local time,
// and setTimeSpec() keeps the clock digits while changing only what they mean, so the result does
// not depend on the machine's zone: "1970-01-01 00:00:10" gives 10000000.
uint64_t usOf(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

// Makes a one-colour picture of 64 x 48 whose colour depends on the shade, which has to stay
// within 0 to 255. The size is what the later checks of saved files and of the viewer look for.
zt_devsim::Bytes jpeg(int shade)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(shade, 255 - shade, 90));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG");
    return zt_devsim::Bytes(out.begin(), out.end());
}

// ffprobe's width of the picture file, 0 when it does not read it.
int probeWidth(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=width"), QStringLiteral("-of"),
                                        QStringLiteral("default=nw=1:nk=1"), path});
    // When ffprobe cannot start, runs out of time or rejects the file, the output is empty and
    // toInt() gives 0. The options leave nothing but the number in the output, for example "64"
    // and a line break.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
}

// Logs in to the simulator over HTTP and leaves the session cookie and the token in the device,
// where the picture requests need them. Returns false when the answer takes over 20 seconds or
// either header is missing.
bool httpSession(DeviceIteminfo* d)
{
    QNetworkAccessManager net;
    // Called only when the server asks for credentials, so the first request goes out without them
    // and Qt repeats it with the answer.
    QObject::connect(&net, &QNetworkAccessManager::authenticationRequired, [](QNetworkReply*, QAuthenticator* a) {
        a->setUser(QStringLiteral("admin"));
        a->setPassword(QStringLiteral("123456"));
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/API/Web/Login").arg(d->m_HttpPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = net.post(request, QByteArray("{}"));
    if (!clienttest::waitFor([reply] { return reply->isFinished(); }, 20000))
        return false;
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    // Keeps only the name and value: "id=abc; path=/" becomes "id=abc". The attributes after the
    // semicolon are for the client and are not sent back.
    d->m_Cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    d->m_Httptoken = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    return !d->m_Cookie.isEmpty() && !d->m_Httptoken.isEmpty();
}

// 61 pictures of CH1 on 2026-03-05 from 10:00:00, one a second; one on the
// 7th; one of CH2 on the 5th.
class PicturePage : public ::testing::Test
{
protected:
    // The order matters: the simulator has its pictures before the recorder is pointed at its
    // port, the device is online before the HTTP login, and the download folder is set before a
    // test can save anything. A fatal failure here keeps the test body from running, but
    // TearDown() still runs.
    void SetUp() override
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        std::vector<std::pair<uint64_t, zt_devsim::Bytes>> pics;
        // The count of 61 is one more than two full pages of 30, so the last page holds a single
        // picture. The shade runs from 0 to 240 and stays within the range of a colour.
        for (int i = 0; i < 61; ++i)
            pics.push_back({usOf("2026-03-05 10:00:00") + uint64_t(i) * 1000000ull, jpeg(i * 4)});
        pics.push_back({usOf("2026-03-07 08:00:00"), jpeg(200)});
        sim->media_sessions().set_pictures(0, pics);
        sim->media_sessions().set_pictures(1, {{usOf("2026-03-05 11:00:00"), jpeg(100)}});
        r = rig.recorder(1, 2, sim->port());
        // The assertion covers the whole connection, since the steps below need a device that
        // answers.
        ASSERT_TRUE(rig.online(r.device));
        DeviceIteminfo* d = r.device;
        d->m_IsHttps = 0;
        d->m_PicPlayBack = true;
        d->m_HttpIp = QStringLiteral("127.0.0.1");
        d->m_HttpPort = sim->port();
        d->httpClient();
        ASSERT_TRUE(httpSession(d));
        ASSERT_TRUE(folder.isValid());
        // Sends downloads to the temporary folder of this test, which is removed together with its
        // files at the end.
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/picture"), folder.path());
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/CaptureType"), 0);
        page = rig.page();
    }
    // The ticks sit in the tree model that the service locator hands out, not in this fixture, so
    // they are cleared to keep them from a later test. The host is reset only when this fixture
    // set it, so one that was there before stays.
    void TearDown() override
    {
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->resetImagePlaybackCheckLs();
        if (hostSet)
            DeviceIteminfo::s_host = nullptr;
    }
    // Ticks the channel for picture search through role 369, with 2 for on and 0 for off. Returns
    // false when the channel is not in the model or the model refuses the value, so callers can
    // assert on it.
    bool checkPicture(ztChannelData* channel, bool on)
    {
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        const QModelIndex i = tree->indexFromObject(channel);
        return i.isValid() && tree->setData(i, on ? 2 : 0, 369);
    }
    QStringList log() const
    {
        QStringList out;
        for (const std::string& l : sim->features().picture_log())
            out << QString::fromStdString(l);
        return out;
    }
    // Compares only the start of each line. A face-session line contains "pictures=" but starts
    // with "face", so it does not count as a "picture" request.
    int logged(const char* prefix) const
    {
        int n = 0;
        for (const QString& l : log())
            n += l.startsWith(QLatin1String(prefix)) ? 1 : 0;
        return n;
    }
    QList<ZTPlayBackImageWidget*> tiles() const { return page->picturePage()->tiles(); }
    SSToolButton* pager(const char* name) const { return page->findChild<SSToolButton*>(QLatin1String(name)); }
    // A pager move or search that ends with a new page of tiles.
    void waitForPage(const std::function<void()>& act, int count)
    {
        // When the page before had as many tiles, the count says nothing, and it is the wait
        // dialog that tells the two apart; the action must therefore have raised it by the time it
        // returns. The assertion leaves only this helper, and the test goes on after the failure.
        act();
        ASSERT_TRUE(clienttest::waitFor([&] { return !page->waitDialog() && tiles().size() == count; }, 30000))
            << tiles().size();
    }
    // The operator types pages from 1, while pictureCurrentPage() counts from 0: typing "2" leads
    // to page 1.
    void enterPage(const QString& text)
    {
        page->picturePageField()->setText(text);
        QTest::keyClick(page->picturePageField(), Qt::Key_Return);
    }
    // Sets only the date. The time span stays as the page has it, which the face-session log shows
    // to be the whole day.
    void dayAndSpan()
    {
        page->pictureCalendar()->setSelectDate(QDate(2026, 3, 5));
    }

    // Declared before the rig, so it is destroyed after it: the simulator still answers while the
    // page and its devices are taken down.
    std::unique_ptr<zt_devsim::Device> sim;
    pbtest::Rig rig;
    pbtest::Recorder r;
    Widget_Playback* page = nullptr;
    QTemporaryDir folder;
    bool hostSet = false;
};

} // namespace

TEST_F(PicturePage, ADayOfSeveralPagesOverTheHttpApiWithDownloadsAndExport)
{
    QRadioButton* radio = page->pictureRadio();
    ASSERT_TRUE(radio->isVisible()) << "picture mode is offered in account login";
    EXPECT_FALSE(radio->text().startsWith(QLatin1String("[T")));
    radio->click();
    EXPECT_EQ(page->pageMode(), 1);
    EXPECT_TRUE(page->pictureTree()->isVisible());
    EXPECT_FALSE(page->picturePager()->isVisible()) << "hidden until the first count";

    // Refusals before anything is sent.
    struct Refusal {
        const char* what;
        std::function<void()> setup;
        int text;
    } refusals[] = {
        {"no channel checked", [] {}, 1225},
        {"a device without picture playback",
         [&] {
             // The assertion sits inside a lambda and ends only that lambda. The tick it sets
             // stays on after the loop and is the one the month search and the day search use.
             r.device->m_PicPlayBack = false;
             ASSERT_TRUE(checkPicture(r.channels[0], true));
         },
         1226},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.what);
        // Without this, a message left over from the row before could satisfy the check.
        rig.popups.clear();
        c.setup();
        page->searchRecFilesByDay();
        EXPECT_TRUE(rig.popups.showedText(c.text)) << rig.popups.lastText().toStdString();
        EXPECT_FALSE(page->waitDialog());
    }
    // Both refusals must happen before any request, so the simulator has seen no search at all.
    EXPECT_EQ(logged("search"), 0);
    // The flag is given back before the month search, which would otherwise be refused like the
    // row above.
    r.device->m_PicPlayBack = true;

    // Month marks: the checked channel's days with pictures.
    page->pictureCalendar()->setSelectDate(QDate(2026, 3, 5));
    page->searchImagePlayBackbyMonth();
    // The calendar may also show days of the neighbouring months, so a cell counts only when it
    // belongs to March; day 7 of April would otherwise look the same.
    auto marked = [&] {
        QList<int> days;
        for (auto* cell : page->pictureCalendar()->cells())
            if (cell->hasRecord() && cell->getDate().month() == 3)
                days << cell->getDate().day();
        return days;
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return !marked().isEmpty(); }, 10000));
    EXPECT_EQ(marked(), QList<int>({5, 7}));
    EXPECT_TRUE(log().contains(QStringLiteral("month 03/2026 ch=CH1")));

    // The day: 61 pictures, three pages, one request per picture shown.
    dayAndSpan();
    waitForPage([&] { page->searchRecFilesByDay(); }, 30);
    EXPECT_TRUE(page->picturePager()->isVisible());
    // 61 pictures at 30 to a page make two full pages and one of a single picture, so three pages.
    EXPECT_EQ(page->picturePageCount()->text(), QStringLiteral("/3"));
    EXPECT_EQ(page->picturePageField()->text(), QStringLiteral("1"));
    EXPECT_EQ(logged("search 03/05/2026"), 1) << log().join(QLatin1Char('\n')).toStdString();
    // Only the pictures of the page on show are fetched: 30 requests, not 61.
    EXPECT_EQ(logged("picture"), 30);
    // Shown as the answers came; the page holds the first 30 seconds.
    QStringList times;
    for (ZTPlayBackImageWidget* t : tiles()) {
        EXPECT_EQ(t->title(), QStringLiteral("[CH1]"));
        times << t->timeLabelText();
    }
    // The answers may arrive in any order, so the times are sorted before the first and last are
    // compared. Sorting them as text works because each part has a fixed width and the year comes
    // first.
    times.sort();
    EXPECT_EQ(times.first(), QStringLiteral("2026/03/05 10:00:00"));
    EXPECT_EQ(times.last(), QStringLiteral("2026/03/05 10:00:29"));
    // removeDuplicates() returns how many entries it removed, so 0 means that no picture is shown
    // twice. With the first and last time fixed, the 30 tiles are exactly the seconds 00 to 29.
    EXPECT_EQ(times.removeDuplicates(), 0);
    EXPECT_EQ(ZTPlayBackImageWidget::currentTile(), tiles().first());
    // What the operator sees: the first tile's picture painted, its border
    // highlighted, its channel and time shown.
    QTest::qWait(100);
    const QImage shot = page->grab().toImage();
    shot.save(QDir(clienttest::outputDir()).filePath(QStringLiteral("remote_playback_pictures.png")));
    ZTPlayBackImageWidget* first = tiles().first();
    const QPoint inPicture = first->mapTo(page, QPoint(20, 60));
    const QColor painted = shot.pixelColor(inPicture);
    // A picture of shade 0 has a green of 255. The bound of 150 leaves room for JPEG losses and
    // scaling, and is well above a dark page background.
    EXPECT_GT(painted.green(), 150) << "the picture's own colour";
    EXPECT_EQ(shot.pixelColor(first->mapTo(page, QPoint(0, 100))), QColor(0x33, 0x6e, 0xd3)) << "the highlight";

    // The pager: moves that fetch, and those that do nothing.
    struct Move {
        // Each row starts where the one before ended, so the order counts. Previous on the first
        // page, next on the last and a page beyond the third do nothing, and an empty field shows
        // message 195. Going back to a page already seen costs its 30 requests again.
        std::function<void()> act;
        int page, tiles, pictureRequests, message;
    } moves[] = {
        {[&] { pager("m_pBtnPrev")->click(); }, 0, 30, 0, 0},
        {[&] { pager("m_pBtnNext")->click(); }, 1, 30, 30, 0},
        {[&] { pager("m_pBtnLast")->click(); }, 2, 1, 1, 0},
        {[&] { pager("m_pBtnNext")->click(); }, 2, 1, 0, 0},
        {[&] { enterPage(QStringLiteral("5")); }, 2, 1, 0, 0},
        {[&] { enterPage(QString()); }, 2, 1, 0, 195},
        {[&] { enterPage(QStringLiteral("2")); }, 1, 30, 30, 0},
        {[&] { pager("m_pBtnFirst")->click(); }, 0, 30, 30, 0},
    };
    int step = 0;
    for (const Move& m : moves) {
        SCOPED_TRACE(step++);
        rig.popups.clear();
        const int before = logged("picture");
        // Moves that fetch nothing give no wait dialog to wait for, so they are simply run and
        // checked at once.
        if (m.pictureRequests)
            waitForPage(m.act, m.tiles);
        else
            m.act();
        EXPECT_EQ(page->pictureCurrentPage(), m.page);
        EXPECT_EQ(tiles().size(), m.tiles);
        // Compares the growth of the log and not its length, since the log keeps the requests of
        // all earlier steps.
        EXPECT_EQ(logged("picture") - before, m.pictureRequests);
        if (m.message) {
            EXPECT_TRUE(rig.popups.showedText(m.message));
        }
        EXPECT_FALSE(page->waitDialog());
    }

    // Select-all follows the tiles' boxes; a click on a partial box checks all.
    tiles()[0]->setChkState(true);
    // Two of the 30 tiles are ticked, neither none nor all, which is what gives the box its
    // partial state.
    tiles()[1]->setChkState(true);
    EXPECT_EQ(page->pictureSelectAll()->checkState(), Qt::PartiallyChecked);
    page->pictureSelectAll()->click();
    EXPECT_EQ(page->pictureSelectAll()->checkState(), Qt::Checked);
    for (ZTPlayBackImageWidget* t : tiles())
        EXPECT_TRUE(t->isSelPic());
    // This also unticks the tiles, and the first export attempt below needs none of them to be
    // ticked.
    page->pictureSelectAll()->click();
    EXPECT_EQ(page->pictureSelectAll()->checkState(), Qt::Unchecked);

    // A download is named from the picture's time and read back.
    ZTPlayBackImageWidget* second = tiles()[1];
    // Pressing a button inside a tile has to make that tile the current one as well, without a
    // separate click on the picture.
    second->downloadButton()->click();
    EXPECT_EQ(ZTPlayBackImageWidget::currentTile(), second);
    const QString saved = second->lastDownload();
    const QFileInfo info(saved);
    EXPECT_EQ(info.absolutePath(), QDir(folder.path()).filePath(QStringLiteral("Download Capture")));
    // Rebuilds the expected start of the name: "2026/03/05 10:00:01" becomes
    // "2026_03_05_10_00_01". Something more follows after a further underscore, so only the start
    // is compared.
    const QString stem = second->timeLabelText().replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('_'));
    EXPECT_TRUE(info.fileName().startsWith(stem + QLatin1Char('_'))) << saved.toStdString();
    EXPECT_TRUE(info.fileName().endsWith(QLatin1String(".jpg")));
    EXPECT_EQ(probeWidth(saved), 64);

    // The viewer shows the picture at its own size, titled with its time.
    {
        // The block ends the life of this answerer before the export dialog opens, which needs a
        // different one.
        QSize shown;
        clienttest::ModalAnswerer viewer([&](Dialog_Base* frame, QWidget* content) {
            if (auto* v = qobject_cast<ztOpenPlayBackPic*>(content)) {
                shown = v->pictureLabel()->pixmap(Qt::ReturnByValue).size();
            }
            // Stands outside the test for the type, so that unexpected content is closed too and
            // does not block the test. The size then stays unset and the check after the double
            // click fails.
            frame->closeDialog(-1);
        });
        QTest::mouseDClick(tiles()[2], Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
        EXPECT_EQ(shown, QSize(64, 48));
    }

    // Export: none checked, then three, written as out, out_1, out_2.
    rig.popups.clear();
    pager("m_pBtnBackup")->click();
    EXPECT_TRUE(rig.popups.showedText(1232));
    for (int i = 0; i < 3; ++i)
        tiles()[i]->setChkState(true);
    const QString target = QDir(folder.path()).filePath(QStringLiteral("export/out.jpg"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The value -1 means that the export has not reported yet, which keeps it apart from an export
    // that finished with 0 files.
    int written = -1;
    clienttest::ModalAnswerer exporter([&](Dialog_Base* frame, QWidget* content) {
        auto* dlg = qobject_cast<ZTExportFacePicDlg*>(content);
        if (!dlg)
            return frame->closeDialog(-1);
        dlg->pathEdit()->setText(target);
        // Connected before the start button is pressed, so that the signal cannot be missed. With
        // the frame as context, the connection goes away together with the dialog.
        QObject::connect(dlg, &ZTExportFacePicDlg::exportFinished, frame, [&, frame](int n) {
            written = n;
            frame->closeDialog(-1);
        });
        dlg->startButton()->click();
    });
    pager("m_pBtnBackup")->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return written >= 0; }, 20000));
    EXPECT_EQ(written, 3);
    // The first file keeps the chosen name and the others get their number before the extension,
    // so none overwrites another.
    for (const char* name : {"out.jpg", "out_1.jpg", "out_2.jpg"})
        EXPECT_EQ(probeWidth(QDir(QFileInfo(target).absolutePath()).filePath(QLatin1String(name))), 64) << name;
}

// The device's time text becomes no part of a path: a text that is not a
// time gives a name of the local clock, and the file stays in its folder.
TEST_F(PicturePage, AHostileTimeTextKeepsTheDownloadInItsFolder)
{
    page->pictureRadio()->click();
    // CH2 has a single picture on this day, so each search gives exactly one tile to download.
    ASSERT_TRUE(checkPicture(r.channels[1], true));
    dayAndSpan();
    // The three texts try different ways out of the folder: parent steps alone, a valid time
    // followed by parent steps, and backslashes. The second shows that a text which merely starts
    // with a time is not taken as one.
    for (const char* hostile : {"../../../../tmp/evil", "2026/03/05 10:00:00/../../x", "..\\..\\evil 12:00:00"}) {
        SCOPED_TRACE(hostile);
        sim->features().set_picture_time_text(hostile);
        waitForPage([&] { page->searchRecFilesByDay(); }, 1);
        // The label shows the device's text unchanged; it is only the file name that must not be
        // built from it.
        EXPECT_EQ(tiles().first()->timeLabelText(), QLatin1String(hostile));
        // Taken before the click, because the name comes from the local clock at the time of the
        // download and only its date part is compared.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        tiles().first()->downloadButton()->click();
        const QFileInfo info(tiles().first()->lastDownload());
        EXPECT_EQ(info.absolutePath(), QDir(folder.path()).filePath(QStringLiteral("Download Capture")));
        // exactMatch() covers the whole name: date, time, a number and the extension, with nothing
        // before or after in which part of the hostile text could remain.
        EXPECT_TRUE(QRegExp(QStringLiteral("\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d+\\.jpg")).exactMatch(info.fileName()))
            << info.fileName().toStdString();
        EXPECT_TRUE(info.fileName().startsWith(QDateTime::fromMSecsSinceEpoch(before).toString(QStringLiteral("yyyy_MM_dd_"))));
        EXPECT_EQ(probeWidth(info.filePath()), 64);
    }
    // Nothing anywhere else under the folder.
    QStringList all;
    for (const QFileInfo& f : QDir(folder.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        all << f.fileName();
    EXPECT_EQ(all, QStringList({"Download Capture"}));
    // One file for each of the three texts, so the names made from the clock did not overwrite
    // each other.
    EXPECT_EQ(QDir(QDir(folder.path()).filePath(QStringLiteral("Download Capture"))).entryList(QDir::Files).size(), 3);
}

// A device without an HTTP API (connection type 2): one face-session
// request per page, the reply's pictures as tiles; the count of a later
// page's reply leaves the pager alone.
TEST_F(PicturePage, TheFaceSessionRoadAsksOncePerPage)
{
    DeviceIteminfo* d = r.device;
    // The registry's host hands face-session replies to the picture object.
    if (!DeviceIteminfo::s_host) {
        DeviceIteminfo::s_host = registryDeviceHost();
        hostSet = true;
    }
    // From here on the device counts as one without an HTTP API, although SetUp() gave it a valid
    // HTTP session. Requests that still went over HTTP would succeed and show up in the log.
    d->m_IsHttps = 2;
    // The session drops what is sent before its link is up: searching
    // earlier would end at the page's time-out on a slow machine.
    struct LinkUp : QObject {
        bool up = false;
        // Watches the device's events without taking them: returning false lets the device handle
        // each one as usual. Once set, the flag stays set, and a null text is tested before it is
        // searched.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (int(e->type()) == DevEvent_FaceParam) {
                const char* text = static_cast<QDevDataEvent*>(e)->GetData();
                up = up || (text && std::strstr(text, "\"success\""));
            }
            return false;
        }
    } link;
    // Installed before the session starts, because the event that reports the link might otherwise
    // come before anyone listens.
    d->installEventFilter(&link);
    ASSERT_EQ(d->m_pFaceParamSession, nullptr);
    d->m_pFaceParamSession = d->facade()->startHumanFaceParam(d, d);
    ASSERT_NE(d->m_pFaceParamSession, nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] { return link.up; }, 30000)) << "the face session's link";
    d->removeEventFilter(&link);
    page->pictureRadio()->click();
    ASSERT_TRUE(checkPicture(r.channels[0], true));
    dayAndSpan();
    waitForPage([&] { page->searchRecFilesByDay(); }, 30);
    EXPECT_EQ(page->picturePageCount()->text(), QStringLiteral("/3"));
    ASSERT_FALSE(log().isEmpty());
    // One request asks for the range 0 to 30 and brings the whole page, while the total of 61
    // comes in the same answer.
    EXPECT_EQ(log().last(), QStringLiteral("face 2026-03-05 00:00:00 - 2026-03-05 23:59:59 ch=0 pictures=0-30 found=61"));
    EXPECT_EQ(logged("picture"), 0) << "no HTTP request";
    EXPECT_EQ(tiles().first()->title(), QStringLiteral("[CH1]"));
    // The same moment is written differently on this road: hyphens throughout, where the HTTP API
    // gives "2026/03/05 10:00:00".
    EXPECT_EQ(tiles().first()->timeLabelText(), QStringLiteral("2026-03-05 10-00-00"));

    waitForPage([&] { pager("m_pBtnLast")->click(); }, 1);
    ASSERT_FALSE(log().isEmpty());
    // Page 2 asks for 60 to 90, a full page, though only the picture with index 60 exists. The
    // range is not cut to the total.
    EXPECT_EQ(log().last(), QStringLiteral("face 2026-03-05 00:00:00 - 2026-03-05 23:59:59 ch=0 pictures=60-90 found=61"));
    EXPECT_EQ(page->pictureCurrentPage(), 2);
    EXPECT_EQ(page->picturePageField()->text(), QStringLiteral("3"));
    EXPECT_EQ(page->picturePageCount()->text(), QStringLiteral("/3"));
    // Index 60 is 60 seconds after 10:00:00, which gives 10:01:00.
    EXPECT_EQ(tiles().first()->timeLabelText(), QStringLiteral("2026-03-05 10-01-00"));
    const int faces = logged("face");
    tiles().first()->downloadButton()->click();
    // The text with hyphens leads to the same form of file name as the one with slashes and
    // colons, so both count as valid times.
    EXPECT_TRUE(QFileInfo(tiles().first()->lastDownload()).fileName().startsWith(QLatin1String("2026_03_05_10_01_00_")));
    EXPECT_EQ(probeWidth(tiles().first()->lastDownload()), 64);

    // A day without pictures: message 1224 and an empty page.
    rig.popups.clear();
    // The 6th lies between the two days that have pictures. An empty result still leaves one page,
    // so the pager shows "/1" and not "/0".
    page->pictureCalendar()->setSelectDate(QDate(2026, 3, 6));
    waitForPage([&] { page->searchRecFilesByDay(); }, 0);
    EXPECT_TRUE(rig.popups.showedText(1224));
    EXPECT_EQ(page->picturePageCount()->text(), QStringLiteral("/1"));
    // Even an empty day costs exactly one request, counted from the value taken before it.
    EXPECT_EQ(logged("face"), faces + 1);
    // The test started this session itself, so it also stops it and clears the pointer, so that
    // the device keeps no reference to a stopped session.
    d->facade()->stopHumanFaceParam(d->m_pFaceParamSession);
    d->m_pFaceParamSession = nullptr;
}
