// The pages of the ONVIF settings window on their own: the live picture's
// throttle, grid scaling and labels, the clock of the General page, the
// Info fields, the network form's rules and the password check.
#include "onvif_util.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "previewpicstream.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztremoteparametersettinggeneral.h"
#include "ztremoteparametersettinginfo.h"
#include "ztremoteparametersettinglive.h"
#include "ztremoteparametersettingnetwork.h"
#include "ztverifypassword.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The 64 x 48 size is what the tests look for in lastPicture() once a picture got through.
QByteArray jpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG");
    return bytes;
}

// Both labels start switched on. The tests hand the record to setNameTime and do not delete it
// afterwards.
InfoShow* record(int nameX, int nameY, int timeX, int timeY)
{
    auto* r = new InfoShow;
    r->ChnName = QStringLiteral("Gate");
    r->ShowChnNameFlag = 1;
    r->ShowDateTimeFlag = 1;
    r->ChnNamePosX = nameX;
    r->ChnNamePosY = nameY;
    r->DateTimePosX = timeX;
    r->DateTimePosY = timeY;
    return r;
}

} // namespace

// Pictures closer than 200 ms to the last one passed are dropped on the
// player's thread; later ones reach the preview.
TEST(OnvifLive, PicturesCloserThanTheThrottleAreDropped)
{
    ScriptedDevice s(1);
    ztRemoteParameterSettingLive live(nullptr);
    live.resize(661, 519);
    live.show();
    live.setCurDevice(s.d.get());
    live.startStream(0);
    ASSERT_NE(live.session(), nullptr);
    // info.data points into this array without a copy, so the array must outlive the DrawCallback
    // calls that use it.
    const QByteArray bytes = jpeg();
    PICTURE_RENDER_INFO info{};
    info.data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    info.length = bytes.size();
    // The throttle counts from the stream's start: the clock is moved back
    // instead of waiting.
    struct Step {
        qint64 lastAgoMs; // the last passed picture this long ago
        int shown;
    } steps[] = {{250, 1}, {150, 1}, {0, 1}, {215, 2}, {180, 2}};
    // shown is a running total. A picture 250 ms after the last passes and makes it 1; 150 and 0
    // ms are dropped; 215 passes and makes it 2; 180 is dropped.
    for (const Step& st : steps) {
        // s_oldtime is static and is set anew in each step, so no step depends on the time the one
        // before left. The row with 180 leaves about 20 ms for the code between here and the
        // comparison before the picture would count as late enough.
        ztRemoteParameterSettingLive::s_oldtime = QDateTime::currentMSecsSinceEpoch() - st.lastAgoMs;
        ztRemoteParameterSettingLive::DrawCallback(&info, live.session());
        // The callback hands the picture over as an event; the page counts and shows it once the
        // event loop runs.
        QCoreApplication::processEvents();
        EXPECT_EQ(live.picturesShown(), st.shown) << st.lastAgoMs;
    }
    EXPECT_FALSE(live.preview()->picture().isNull());
    EXPECT_EQ(live.lastPicture().size(), QSize(64, 48));
    // An empty picture event changes nothing.
    QPicDataEvent empty(DevEvent_RenderPicture, nullptr, 0, 0, live.session());
    // Sent directly, past the callback and its throttle, and with the current session, so it can
    // be ignored only for being empty.
    QCoreApplication::sendEvent(&live, &empty);
    EXPECT_EQ(live.picturesShown(), 2);
}

// Positions in the 704 x 576 grid at two preview sizes, both ways.
TEST(OnvifLive, PositionsScaleToTheReferenceGridBothWays)
{
    // With a 375 x 301 preview, 352 * 375 / 704 = 187.5 and 288 * 301 / 576 = 150.5, cut to 187
    // and 150. On the way back 187 * 704 / 375 is 351.06 and 150 * 576 / 301 is 287.04, so a save
    // returns 351 and 287, one less than the device sent. At 704 x 576 nothing is lost.
    struct Case {
        QSize preview;
        QPoint grid;   // name position sent by the device
        QPoint shown;  // where the label stands
        QPoint back;   // what a save sends
    } cases[] = {{{375, 301}, {352, 288}, {187, 150}, {351, 287}},
                 {{704, 576}, {352, 288}, {352, 288}, {352, 288}},
                 {{375, 301}, {0, 0}, {0, 0}, {0, 0}}};
    for (const Case& c : cases) {
        ztRemoteParameterSettingLive live(nullptr);
        live.resize(1200, 900);
        live.show();
        // Equal minimum and maximum pin the preview against the layout, in a window large enough
        // for the biggest row; the short wait lets the layout take effect before the size is
        // asserted.
        live.preview()->setMinimumSize(c.preview);
        live.preview()->setMaximumSize(c.preview);
        QTest::qWait(20);
        ASSERT_EQ(live.preview()->size(), c.preview);
        live.setNameTime(record(c.grid.x(), c.grid.y(), c.grid.x() / 2, c.grid.y() / 2));
        EXPECT_EQ(live.preview()->m_namePos, c.shown);
        // getNameTime turns the label's place back into grid units and writes it into the held
        // record, so the call overwrites what the device sent.
        const InfoShow* r = live.getNameTime();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(QPoint(r->ChnNamePosX, r->ChnNamePosY), c.back) << c.preview.width();
    }
}

TEST(OnvifLive, UncheckingABoxHidesItsLabelAtOnce)
{
    ztRemoteParameterSettingLive live(nullptr);
    live.show();
    EXPECT_EQ(live.getNameTime(), nullptr);
    live.setNameTime(nullptr); // nothing held: nothing happens
    live.setNameTime(record(10, 10, 100, 100));
    auto* time = live.findChild<QCheckBox*>(QStringLiteral("m_pChkShowTime"));
    ASSERT_TRUE(time->isChecked());
    EXPECT_TRUE(live.preview()->timeLabel()->isVisible());
    time->click();
    EXPECT_FALSE(live.preview()->timeLabel()->isVisible());
    EXPECT_TRUE(live.preview()->nameLabel()->isVisible());
    EXPECT_EQ(live.getNameTime()->ShowDateTimeFlag, 0);
    // Editing the name changes the label only when a save hands the record back.
    live.findChild<QLineEdit*>(QStringLiteral("m_pLineName"))->setText(QStringLiteral("Yard"));
    EXPECT_EQ(live.preview()->nameLabel()->text(), QStringLiteral("Gate"));
    // Collects the edited name into the held record; setNameTime(nullptr) then draws that record
    // again, so the label changes to Yard. The same null call did nothing above because no record
    // was held yet.
    live.getNameTime();
    live.setNameTime(nullptr);
    EXPECT_EQ(live.preview()->nameLabel()->text(), QStringLiteral("Yard"));
}

// A logout closes the stream and the placeholder returns; a failed start
// disables the tab with its pop-up.
TEST(OnvifLive, ALogoutClosesTheStreamAndAFailedStartDisablesTheTab)
{
    {
        ScriptedDevice s(1);
        ztRemoteParameterSettingLive live(nullptr);
        live.show();
        live.setCurDevice(s.d.get());
        const QImage placeholder = live.lastPicture();
        live.startStream(0);
        ASSERT_NE(live.session(), nullptr);
        const QByteArray bytes = jpeg();
        PICTURE_RENDER_INFO info{};
        info.data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
        info.length = bytes.size();
        // Puts the last passed picture at the epoch, so the first picture passes at once; counted
        // from the stream's start it would come too early and be dropped.
        ztRemoteParameterSettingLive::s_oldtime = 0;
        ztRemoteParameterSettingLive::DrawCallback(&info, live.session());
        QCoreApplication::processEvents();
        ASSERT_EQ(live.lastPicture().size(), QSize(64, 48));
        s.d->logout();
        // No event loop runs between the logout and these checks, so the session must be closed by
        // the time logout() returns.
        EXPECT_EQ(live.session(), nullptr);
        EXPECT_EQ(live.lastPicture(), placeholder);
        EXPECT_TRUE(live.isEnabled());
        live.startStream(5); // outside the channel count: nothing, silently
        EXPECT_EQ(live.session(), nullptr);
    }
    ScriptedDevice s(1);
    s.facades.s_previewFails = true;
    ztRemoteParameterSettingLive live(nullptr);
    live.show();
    live.setCurDevice(s.d.get());
    zt_fake::PopupSpy spy;
    live.startStream(0);
    EXPECT_EQ(live.session(), nullptr);
    EXPECT_FALSE(live.isEnabled());
    EXPECT_TRUE(spy.showedText(165));
}

TEST(OnvifGeneral, ZoneModeAndClock)
{
    ztRemoteParameterSettingGeneral g(nullptr);
    g.show();
    auto* zone = g.findChild<QComboBox*>(QStringLiteral("m_pComTimeZone"));
    auto* ntp = g.findChild<QRadioButton*>(QStringLiteral("m_pRdBtnNTP"));
    auto* manual = g.findChild<QRadioButton*>(QStringLiteral("m_pRdBtnManual"));
    auto* server = g.findChild<QLineEdit*>(QStringLiteral("m_pLineServer"));
    auto* date = g.findChild<QDateTimeEdit*>(QStringLiteral("m_pDTedDate"));
    auto* time = g.findChild<QTimeEdit*>(QStringLiteral("m_pTedTime"));
    auto* pc = g.findChild<QCheckBox*>(QStringLiteral("m_pChkUsePCTime"));
    ASSERT_EQ(zone->count(), 34);
    // Types 1 and 3 select NTP and type 0 the manual mode. The second row's zone is unknown and
    // expects index 23, the one the first row selected, so these two rows must keep their order.
    struct Case {
        const char* zone;
        int type;
        int expectZone; // index, counting from 0
        bool ntp;
    } cases[] = {{"CST+5:45", 0, 23, false}, {"Mars/Olympus", 3, 23, true}, {"CST-12:00", 1, 0, true}};
    for (const Case& c : cases) {
        // The page keeps this pointer and not a copy, as the last check on record() shows, so the
        // record must not be a local object.
        auto* r = new SysTemDateAndTime;
        r->TimeZone = QLatin1String(c.zone);
        r->DateTimeType = quint8(c.type);
        r->NTPServer = QStringLiteral("pool.ntp.example");
        r->Year = 2026;
        r->Month = 3;
        r->Day = 9;
        r->Hour = 23;
        r->Minute = 59;
        r->Second = 55;
        g.setCurSystemInfo(r);
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(zone->currentIndex(), c.expectZone);
        EXPECT_EQ(ntp->isChecked(), c.ntp);
        EXPECT_EQ(manual->isChecked(), !c.ntp);
        EXPECT_EQ(server->isEnabled(), c.ntp);
        EXPECT_EQ(time->isEnabled(), !c.ntp);
        EXPECT_EQ(date->isEnabled(), !c.ntp);
        EXPECT_EQ(pc->isEnabled(), !c.ntp);
        EXPECT_EQ(server->text(), QStringLiteral("pool.ntp.example"));
    }
    // Clicking Manual enables the time controls, NTP the server field.
    manual->click();
    EXPECT_TRUE(time->isEnabled());
    EXPECT_FALSE(server->isEnabled());
    ntp->click();
    EXPECT_FALSE(time->isEnabled());
    EXPECT_TRUE(server->isEnabled());

    // Ten driven ticks move the clock ten seconds, across midnight.
    const QDateTime start = g.deviceClock();
    // Clicking the modes has not moved the clock, and no event loop has run since the record was
    // set, so the real timer has not ticked either. A wait before this line would make the start
    // vary.
    ASSERT_EQ(start, QDateTime(QDate(2026, 3, 9), QTime(23, 59, 55)));
    // The ticks are called by hand: 23:59:55 plus ten seconds is 00:00:05 on 10 March, so the date
    // edit must follow too.
    for (int i = 0; i < 10; ++i)
        g.onClockTick();
    EXPECT_EQ(g.deviceClock(), start.addSecs(10));
    EXPECT_EQ(date->date(), QDate(2026, 3, 10));
    EXPECT_EQ(time->time(), QTime(0, 0, 5));
    EXPECT_TRUE(g.clockTimer()->isActive());

    // An invalid date leaves the clock invalid and the edits as they were.
    auto* bad = new SysTemDateAndTime;
    bad->Year = 2026;
    bad->Month = 0;
    bad->Day = 1;
    g.setCurSystemInfo(bad);
    // A tick on the invalid clock must not write into the edits, which still show the time of the
    // earlier record.
    g.onClockTick();
    EXPECT_FALSE(g.deviceClock().isValid());
    EXPECT_EQ(date->date(), QDate(2026, 3, 10));
    EXPECT_EQ(time->time(), QTime(0, 0, 5));
    g.setCurSystemInfo(nullptr);
    EXPECT_EQ(g.record(), bad);
}

TEST(OnvifInfo, TheFieldsShowTheRecord)
{
    ztRemoteParameterSettingInfo info(nullptr);
    auto* r = new DeviceInfo;
    r->DeviceName = QStringLiteral("Porch");
    r->HardwareVer = QStringLiteral("HW 2");
    r->SoftwareVer = QStringLiteral("V5.6.1");
    r->SerialNumberEX = QStringLiteral("SN123");
    r->IpAddr = QStringLiteral("10.0.0.5");
    r->WebPort = 8080;
    info.setDeviceInfo(r);
    const struct {
        const char* line;
        const char* text;
    } rows[] = {{"m_pLineDeviceName", "Porch"}, {"m_pLineHardware", "HW 2"},   {"m_pLineSoftware", "V5.6.1"},
                {"m_pLineSerialNumber", "SN123"}, {"m_pLineIpAddr", "10.0.0.5"}, {"m_pLineWebPort", "8080"},
                {"m_pLineMACAddress", ""}};
    // The record is given no MAC address, so that field has to be empty, and the numeric port has
    // to arrive as text.
    for (const auto& row : rows) {
        auto* e = info.findChild<QLineEdit*>(QLatin1String(row.line));
        ASSERT_NE(e, nullptr) << row.line;
        EXPECT_EQ(e->text(), QLatin1String(row.text)) << row.line;
        EXPECT_TRUE(e->isReadOnly());
    }
    // A null record does not replace the earlier one, which stays held and is returned.
    info.setDeviceInfo(nullptr);
    EXPECT_EQ(info.getDeviceInfo(), r);
}

TEST(OnvifNetwork, AddressFieldsFollowTheTypeAndTheRecordKeepsDhcp)
{
    ztRemoteParameterSettingNetWork n(nullptr);
    EXPECT_EQ(n.getNetworkInfo(), nullptr);
    auto* type = n.findChild<QComboBox*>(QStringLiteral("m_pComType"));
    auto* ip = n.findChild<QLineEdit*>(QStringLiteral("m_pLineIPAddress"));
    auto* mask = n.findChild<QLineEdit*>(QStringLiteral("m_pLineSubnetMask"));
    auto* rtsp = n.findChild<QLineEdit*>(QStringLiteral("m_pLineRTSPPort"));
    // The type box drives the address fields: index 0 disables them, index 1 enables them, and
    // NetworkMode sets the index when a record arrives.
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_FALSE(ip->isEnabled());
    auto* r = new NetworkInfo;
    r->NetworkMode = 1;
    r->IPAddr = QStringLiteral("10.1.1.5");
    r->NetMask = QStringLiteral("255.255.0.0");
    // 7 is neither 0 nor 1, so finding it again after a save shows that the page passes the field
    // through and does not derive it from the type box.
    r->EnableDHCP = 7;
    r->Port = 554;
    n.setNetworkInfo(r);
    EXPECT_TRUE(ip->isEnabled());
    EXPECT_TRUE(mask->isEnabled());
    type->setCurrentIndex(0);
    EXPECT_FALSE(ip->isEnabled());
    EXPECT_EQ(ip->text(), QStringLiteral("10.1.1.5")) << "contents kept";
    // The whole text must be a number: "8a" gives 0 and not 8, and an empty field gives 0 too.
    struct Case {
        const char* port;
        int value;
    } ports[] = {{"8a", 0}, {"554", 554}, {"", 0}};
    for (const Case& c : ports) {
        rtsp->setText(QLatin1String(c.port));
        mask->setText(QStringLiteral("255.255.255.0"));
        // The call fills the held record from the fields and returns that same pointer. The
        // address is kept although its field is disabled, and NetworkMode goes from 1 to 0 with
        // the type box.
        NetworkInfo* back = n.getNetworkInfo();
        ASSERT_EQ(back, r);
        EXPECT_EQ(back->Port, c.value) << c.port;
        EXPECT_EQ(back->NetMask, QStringLiteral("255.255.255.0"));
        EXPECT_EQ(back->IPAddr, QStringLiteral("10.1.1.5"));
        EXPECT_EQ(back->NetworkMode, 0);
        EXPECT_EQ(back->EnableDHCP, 7);
    }
}

// The typed password against the stored one: exact, case-sensitive, no
// trimming, no limit on tries; an empty stored password confirms nothing.
TEST(OnvifPassword, OnlyTheExactStoredPasswordConfirms)
{
    // 1823 answers an empty entry and 1824 a wrong one. In the last row the empty entry gets 1823
    // even though it equals what is stored.
    struct Case {
        const char* stored;
        QStringList typed; // tried in order
        bool confirmed;
        QList<int> texts; // pop-ups, in order
    } cases[] = {
        {"Secret1", {"Secret1"}, true, {}},
        {"Secret1", {"secret1"}, false, {1824}},
        {"Secret1", {"Secret1 "}, false, {1824}},
        {"Secret1", {""}, false, {1823}},
        {"Secret1", {"a", "b", "c", "Secret1"}, true, {1824, 1824, 1824}},
        {"", {"", "anything"}, false, {1823, 1824}},
    };
    for (const Case& c : cases) {
        ztVerifyPassWord v(nullptr);
        v.setPassword(QLatin1String(c.stored));
        QSignalSpy done(&v, &Widget_DialogBase::doneRequest);
        zt_fake::PopupSpy spy;
        auto* line = v.findChild<QLineEdit*>(QStringLiteral("m_pLinePassword"));
        EXPECT_EQ(line->echoMode(), QLineEdit::Password);
        for (const QString& t : c.typed) {
            line->setText(t);
            v.findChild<QPushButton*>(QStringLiteral("tablebtn"))->click();
        }
        SCOPED_TRACE(c.typed.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(v.isConfirmed(), c.confirmed);
        EXPECT_EQ(done.count(), c.confirmed ? 1 : 0);
        // Stops here on a wrong number, since the loop below indexes shown() by the expected
        // position.
        ASSERT_EQ(spy.count(), c.texts.size());
        for (int i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(spy.shown().at(i).text, LoadStringFromID(c.texts.at(i)));
        for (const auto& shown : spy.shown())
            EXPECT_FALSE(shown.text.contains(QStringLiteral("Secret1")));
    }
}

// The tab button: a left click (released anywhere) emits one click, other
// buttons nothing; a state set twice restyles once unless forced; the count
// shows behind the name only while the tab is shown.
TEST(DeviceTabButton, ClicksSelectionAndCount)
{
    QWidget host;
    auto* b = new ZTFaceDevBtn(&host);
    b->setName(QStringLiteral("Lobby"));
    host.resize(300, 100);
    host.show();
    QSignalSpy clicks(b, &ZTFaceDevBtn::btnClicked);
    QTest::mouseClick(b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
    // Press and release are sent apart, so the release can land at 500, 500, outside the 300 x 100
    // host. A standard Qt button would drop such a click; this one must count it.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    EXPECT_EQ(clicks.count(), 1) << "released off the tab";
    EXPECT_FALSE(b->property("pressed").toBool());

    const QString notShown = b->nameLabel()->styleSheet();
    EXPECT_FALSE(notShown.isEmpty()) << "a tab not shown has its colour from the start";
    b->setSelectedEx(true, false);
    const QString selected = b->nameLabel()->styleSheet();
    EXPECT_FALSE(selected.isEmpty());
    EXPECT_NE(selected, notShown);
    // The sheet is emptied as a marker: a restyle would fill it again, so an empty sheet after the
    // repeated call proves that nothing was done. The forced call then brings back the same sheet
    // as before.
    b->nameLabel()->setStyleSheet(QString());
    b->setSelectedEx(true, false);
    EXPECT_TRUE(b->nameLabel()->styleSheet().isEmpty()) << "the same state changes nothing";
    b->setSelectedEx(true, true);
    EXPECT_EQ(b->nameLabel()->styleSheet(), selected);
    EXPECT_TRUE(b->property("selected").toBool());

    b->updateBtnName(12);
    EXPECT_EQ(b->nameLabel()->text(), QStringLiteral("Lobby[12]"));
    // A count set while the tab is hidden is dropped and not kept for later: after show() the name
    // still reads 12 and not 3.
    b->hide();
    b->updateBtnName(3);
    b->show();
    EXPECT_EQ(b->nameLabel()->text(), QStringLiteral("Lobby[12]"));
}
