// The channel video settings dialog against the simulator: its tabs and rows
// by device kind, colour, lights and on-screen text over the parameter pages,
// the HTTP API and (for ONVIF cameras) the device's light requests, the close
// lock, the status line and the save report, and its own live picture.
#include "tile_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "inprocess_test.h"
#include "previewpicstream.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "previewvideosetting.h"
#include "qt_vendor_type.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztsdkguard.h"
#include "ztvideoscreen.h"
#include "ztxpcombobox.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Worked out during static initialization, before main, so both variables have to be in the
// environment when the process starts. The comparison is exact: ZT_TEST_QPA=XCB counts as no X.
const bool g_onX = !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariable("ZT_TEST_QPA") == QLatin1String("xcb");

enum class Kind { Pages, Http, Onvif, Other };

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Pages: return "pages";
    case Kind::Http: return "http";
    case Kind::Onvif: return "onvif";
    default: return "other";
    }
}

// Every case follows the same order: becomes() sets the device kind, open() builds the dialog and
// binds the channel, loaded() waits for the answers, and the checks then compare the widgets with
// what the simulator holds. Changing the kind after open() comes too late for the tabs, which are
// checked straight after it.
class VideoSetting : public ::testing::Test
{
protected:
    // Also called by hand, after TearDown(), by the cases that loop over a table, so it must leave
    // nothing behind that a second call would trip over. The skip and the ASSERT return from this
    // method only.
    void SetUp() override
    {
        if (!g_onX)
            GTEST_SKIP() << "needs an X display and ZT_TEST_QPA=xcb (run under xvfb-run -a)";
        // A function-local static runs its lambda once per process, however often the looping
        // cases call SetUp().
        static bool once = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)once;
        zt_devsim::DeviceConfig cfg;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.width = 352;
        cfg.height = 288;
        cfg.labelled_streams = true;
        cfg.device_kind = 3; // a recorder: its channels are "CH<n>"
        sim = std::make_unique<zt_devsim::Device>(cfg);
        sim->features().records().enable(true);
        // The simulator has to exist first, because the rig's device is made with the port it
        // listens on.
        rig = std::make_unique<tiletest::Rig>();
        device = rig->device(1, 4, QStringLiteral("127.0.0.1"), sim->port());
        ASSERT_TRUE(rig->online(device, 30000));
        // All four channels start from empty caps, so the abilities a case relies on are the ones
        // becomes() adds.
        for (int i = 0; i < 4; ++i)
            rig->setCaps(device, i, {});
    }
    // Takes things down from the outside in: the dialog that shows a channel, then the rig with
    // its device, then the simulator the device talks to. The device pointer keeps its old value
    // afterwards, so a SetUp() has to come before any further use of it or another TearDown().
    void TearDown() override
    {
        frame.reset();
        // The pointer is still null when SetUp() skipped. The vendor, HTTP and factory fields are
        // put back before the rig goes, so the device is dismantled as the kind it was created as
        // and not as the one becomes() turned it into.
        if (device && device->m_pParamWrap) {
            device->m_pParamWrap->m_nVendor = 0;
            device->m_pParamWrap->m_bHttpApi = false;
        }
        if (device)
            device->m_FactoryType = VendorType_ZT;
        rig.reset();
        sim.reset();
    }
    // Makes the recorder look like the kind of device the case needs; every
    // kind keeps the facade that reaches the simulator.
    void becomes(Kind kind, bool light = true)
    {
        ZTDevParamWrap* w = device->m_pParamWrap;
        // A failed ASSERT leaves only this helper, and the calling test goes on. Only channel 0 is
        // given the light abilities below; the other channels keep empty caps.
        ASSERT_TRUE(w && w->m_chnStatus.size() > 1);
        w->m_nDevType = 3;
        device->m_DevType = 3;
        // Both bits are added to whatever is set already. With light false they are left alone
        // rather than cleared, which works because SetUp() has emptied the caps.
        if (light)
            w->m_chnStatus.at(0)->abilityBits |= (1u << 26) | (1u << 27);
        switch (kind) {
        case Kind::Pages:
            device->m_IsHttps = 2;
            break;
        case Kind::Http:
            device->m_IsHttps = 1;
            device->m_HttpIp = QStringLiteral("127.0.0.1");
            device->m_HttpPort = sim->port();
            device->m_User = QString::fromStdString(sim->config().user);
            device->m_Password = QString::fromStdString(sim->config().password);
            w->m_bHttpApi = true;
            w->m_chnStatus.at(0)->abFloodlight = light ? 1 : 0;
            w->m_chnStatus.at(0)->abSpeaker = light ? 1 : 0;
            // Called for its effect, with the result dropped, and placed last so that address,
            // port, user and password are already set.
            device->httpClient();
            break;
        case Kind::Onvif:
            device->m_FactoryType = VendorType_ONVIF;
            w->m_nVendor = 3;
            // Replaces the recorder type 3 set above, on the wrapper and on the device alike; the
            // two are kept equal for every kind. An ONVIF camera's lights are also named in a list
            // of abilities, which is empty when the case wants none.
            w->m_nDevType = 4;
            device->m_DevType = 4;
            w->m_onvifAbility = light ? QJsonArray{QStringLiteral("FloodLight"), QStringLiteral("Speaker")} : QJsonArray();
            break;
        case Kind::Other:
            device->m_FactoryType = VendorType_HIK;
            w->m_nVendor = 1;
            break;
        }
    }
    // The spy is attached before setChannel(), because the first lock signal may be sent while the
    // channel is being bound, and the tests look at the first signal as well as the last.
    PreviewVideoSetting* open(int channel = 0)
    {
        dialog = new PreviewVideoSetting(nullptr);
        closeLock = std::make_unique<QSignalSpy>(dialog, &Widget_DialogBase::doneClose);
        frame = std::make_unique<Dialog_Base>(dialog, LoadStringFromID(311), nullptr, true, 0);
        dialog->setChannel(device->facade(), rig->channel(device, channel));
        frame->show();
        return dialog;
    }
    // Goes by the latest signal alone: false then true gives true, and true then false gives
    // false. No signal at all also gives false, so loaded() would run into its timeout for a
    // device the dialog asks nothing; such cases must not call it.
    bool closeUnlocked() const { return !closeLock->isEmpty() && closeLock->last().at(0).toBool(); }
    bool loaded(int ms = 30000)
    {
        return clienttest::waitFor([&] { return closeUnlocked(); }, ms);
    }
    // Object names in tab order, so the expectations do not depend on the language of the titles.
    QStringList tabs() const
    {
        QStringList out;
        for (int i = 0; i < dialog->tabWidget->count(); ++i)
            out << dialog->tabWidget->widget(i)->objectName();
        return out;
    }
    // Keeps order and repeats, since callers count how often a path occurs. Requests answered with
    // 401 are left out: the client sends them again with credentials, and one set would otherwise
    // count twice. Where there is no question mark, find() gives npos and substr() keeps the whole
    // target.
    QStringList httpPaths() const
    {
        QStringList out;
        for (const auto& r : sim->http_requests())
            if (r.status != 401)
                out << QString::fromStdString(r.target.substr(0, r.target.find('?')));
        return out;
    }
    // Counts the messages of one type for one page since the simulator started. The cases use type
    // 211 for queries and type 216 for sets.
    int pageMessages(uint16_t type, uint16_t page) const
    {
        int n = 0;
        for (const auto& m : sim->messages())
            n += m.type == type && m.sub == page;
        return n;
    }
    // Reads one part of a channel's settings as the simulator holds them now. A missing channel or
    // part gives an empty object, so callers use toInt(-1) where they must tell "not there" from a
    // real 0.
    QJsonObject state(const char* key, const char* part) const
    {
        const auto all = sim->http_channel_settings();
        auto it = all.find(key);
        if (it == all.end())
            return QJsonObject();
        return QJsonDocument::fromJson(QByteArray::fromStdString(it->second)).object().value(QLatin1String(part)).toObject();
    }
    // Shows the dialog's tab and saves a screenshot; the picture is not dark.
    bool pictureLit(const QString& name)
    {
        QImage shot;
        const bool lit = clienttest::waitFor(
            [&] {
                // Grabbed anew on each poll, so the file saved below shows the last attempt, also
                // when the wait times out.
                shot = frame->grab().toImage();
                if (dialog->PictureStream->picture().isNull())
                    return false;
                // The simulator's pattern: red, green and blue quarters.
                const QImage pic = dialog->PictureStream->grab().toImage();
                // Samples one point in the top left quarter and one in the top right. On a picture
                // 350 wide these are x = 70 and x = 280, well away from the border between the
                // colours. The limits are loose, to allow for video compression and scaling: (200,
                // 40, 30) passes as red, while black fails on the first test.
                const QRgb a = pic.pixel(pic.width() / 5, pic.height() / 5);
                const QRgb b = pic.pixel(4 * pic.width() / 5, pic.height() / 5);
                return qRed(a) > 150 && qGreen(a) < 110 && qGreen(b) > 150 && qRed(b) < 110;
            },
            20000);
        shot.save(clienttest::outputDir() + "/" + name + ".png");
        return lit;
    }

    // The body of the two drag tests. The path is the request that sets the level, while part and
    // key say where the simulator keeps the result, so the same drag and the same limits apply to
    // both kinds of device.
    void dragLightLevel(Kind kind, const char* path, const char* part, const char* key)
    {
        becomes(kind);
        open();
        ASSERT_TRUE(loaded());
        QSlider* level = dialog->m_pSetLightValue;
        ASSERT_TRUE(level->isVisible());
        // The count before the drag is subtracted later, so that only the sets the drag caused are
        // judged.
        const int before = int(httpPaths().count(QLatin1String(path)));
        // Pressed on the groove's left end, moved right a few pixels at a
        // time over about a second, released on its right end.
        const int y = level->height() / 2;
        QTest::mousePress(level, Qt::LeftButton, Qt::NoModifier, QPoint(1, y));
        // A groove 301 pixels wide gets 100 moves, x = 1 to 298, with at least 800 ms of waiting
        // between them. That spreads the drag over several sender periods.
        for (int x = 1; x < level->width(); x += 3) {
            // A move has no button of its own; the held left button goes in the second button
            // argument, which marks it as part of a drag.
            QMouseEvent move(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(level, &move);
            // The wait runs the event loop, so the dialog's timers can fire during the drag.
            // Without it all moves would fall into one period and the limit on the number of sets
            // would prove nothing.
            QTest::qWait(8);
        }
        QTest::mouseRelease(level, Qt::LeftButton, Qt::NoModifier, QPoint(level->width() - 1, y));
        const int last = level->value();
        // Keeps the test from passing on a slider that never moved. With a range of 0 to 100 the
        // drag has to end above 50.
        ASSERT_GT(last, level->minimum() + (level->maximum() - level->minimum()) / 2) << "the drag moved the level";
        ASSERT_TRUE(clienttest::waitFor([&] { return state("CH1", part).value(key).toInt(-1) == last; }, 10000))
            << "the camera ends at the last value " << last;
        // Leaves time for a late set, which would then show up in the count and in the value read
        // again below.
        QTest::qWait(800);
        const int sets = int(httpPaths().count(QLatin1String(path))) - before;
        EXPECT_GE(sets, 1);
        EXPECT_LE(sets, 8) << "a set per period, not per value (" << level->maximum() - level->minimum() << " values)";
        EXPECT_EQ(state("CH1", part).value(key).toInt(-1), last);
        level->grab().save(clienttest::outputDir() + "/light_level_" + kindName(kind) + ".png");
    }

    // Members are destroyed in reverse order of declaration, so frame goes before rig and rig
    // before sim, as in TearDown(). Keep that order when adding members.
    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<tiletest::Rig> rig;
    DeviceIteminfo* device = nullptr;
    PreviewVideoSetting* dialog = nullptr;
    std::unique_ptr<QSignalSpy> closeLock;
    std::unique_ptr<Dialog_Base> frame;
};

} // namespace

TEST_F(VideoSetting, TabsRowsAndOpeningRequestsByDeviceKind)
{
    struct Case {
        Kind kind;
        bool light;
        QStringList tabs;
        bool closeLocked;
        QStringList http; // paths the simulator saw, in any order
        int pageQueries;  // 508, 573, 715 queried over the private protocol
    };
    // The light ability adds tab_3 and one query: pages drop from 3 to 2 without it. ONVIF shows
    // nothing but the lights, so without them no tab is left. The last kind has its colour tab but
    // asks the device nothing, so the close lock never comes into play.
    const Case cases[] = {
        {Kind::Pages, true, {"tab", "tab_2", "tab_3"}, true, {}, 3},
        {Kind::Pages, false, {"tab", "tab_2"}, true, {}, 2},
        {Kind::Http, true, {"tab", "tab_2", "tab_3"}, true,
         {"/API/ChannelConfig/OSD/Get", "/API/ChannelConfig/Color/Range", "/API/ChannelConfig/Color/Get",
          "/API/PreviewChannel/Floodlight2AudioAlarm/Get"}, 0},
        {Kind::Onvif, true, {"tab_3"}, true, {"/API/ChannelConfig/Deterrence/Control/Get"}, 0},
        {Kind::Onvif, false, {}, false, {}, 0},
        {Kind::Other, true, {"tab_2"}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + (c.light ? " with light" : " without light"));
        // A new simulator for each row, so the request and message logs start empty and can be
        // compared as totals. The first round throws away the set-up the test framework has just
        // made.
        TearDown();
        SetUp();
        becomes(c.kind, c.light);
        open();
        // Checked before any answer is awaited: the tabs follow from the device's kind and
        // abilities, not from what it replies.
        EXPECT_EQ(tabs(), c.tabs);
        if (c.closeLocked) {
            ASSERT_FALSE(closeLock->isEmpty());
            EXPECT_FALSE(closeLock->first().at(0).toBool()) << "locked while loading";
            ASSERT_TRUE(loaded()) << "unlocked once every part answered";
            EXPECT_EQ(dialog->mInfoLabel->text(), QString()) << "no load failed";
        } else {
            // Gives anything queued a chance to run, so that an unwanted lock signal would be seen
            // before the spy is found empty.
            QCoreApplication::processEvents();
            EXPECT_TRUE(closeLock->isEmpty()) << "nothing asked: never locked";
        }
        QStringList seen = httpPaths();
        // Order and repeats do not matter here. Every expected path being present and the number
        // of different paths being equal together mean that the two sets are the same.
        seen.removeDuplicates();
        for (const QString& p : c.http)
            EXPECT_TRUE(seen.contains(p)) << p.toStdString() << " in " << seen.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(seen.size(), c.http.size()) << seen.join(' ').toStdString();
        // Repeats do count here: a page asked for twice makes the sum too high.
        const int queried = pageMessages(211, 508) + pageMessages(211, 573) + pageMessages(211, 715);
        EXPECT_EQ(queried, c.pageQueries);
        if (c.kind == Kind::Pages && c.light) {
            // A recorder: the level list, no sliders; the loaded values.
            EXPECT_FALSE(dialog->combox_Lightlevel->isHidden());
            EXPECT_TRUE(dialog->m_pSirenLevelFrame->isHidden());
            EXPECT_TRUE(dialog->combox_RbLight->isHidden()) << "no red-blue light";
            EXPECT_EQ(dialog->mColorSlider->maximum(), 255) << "a recorder's colours run to 255";
            // Each row shows the value the recorder holds, slider and spin box alike.
            const auto rec = sim->features().records().record(508, 0);
            // The highest byte read below is 8 + 3 = 11, hence at least 12 bytes.
            ASSERT_GE(rec.size(), 12u);
            QSlider* const rows[] = {dialog->mColorSlider, dialog->mBrightnessSlider, dialog->mContrastSlider,
                                     dialog->mSaturationSlider};
            QSpinBox* const boxes[] = {dialog->mColorSpinBox, dialog->mBrightnessSpinBox, dialog->mContrastSpinBox,
                                       dialog->mSaturationSpinbox};
            for (int r = 0; r < 4; ++r) {
                // Bytes 8 to 11 hold hue, brightness, contrast and saturation in the order of the
                // two arrays, so row 2, contrast, is byte 10.
                EXPECT_EQ(rows[r]->value(), int(rec[size_t(8 + r)])) << "row " << r;
                EXPECT_EQ(boxes[r]->value(), int(rec[size_t(8 + r)])) << "row " << r;
            }
            EXPECT_TRUE(dialog->groupBox_rgb->isEnabled());
            EXPECT_EQ(dialog->lineEdit_name->text(), QStringLiteral("Camera 1"));
            for (int t = 0; t < dialog->tabWidget->count(); ++t) {
                dialog->tabWidget->setCurrentIndex(t);
                EXPECT_TRUE(pictureLit(QStringLiteral("video_setting_tab_%1").arg(t))) << t;
            }
        }
        if (c.kind == Kind::Http && c.light) {
            EXPECT_TRUE(dialog->combox_Lightlevel->isHidden());
            EXPECT_FALSE(dialog->m_pSirenLevelFrame->isHidden());
            EXPECT_EQ(dialog->mColorSlider->maximum(), 100) << "the device's range";
            EXPECT_EQ(dialog->mBrightnessSlider->value(), 50);
            EXPECT_FALSE(dialog->m_pBtnDefault->isHidden());
        }
        if (c.kind == Kind::Onvif && c.light) {
            EXPECT_TRUE(dialog->groupBox_light->isEnabled());
        }
        if (c.kind == Kind::Other) {
            EXPECT_FALSE(dialog->groupBox_rgb->isEnabled()) << "never loaded";
        }
    }
}

TEST_F(VideoSetting, ACamerasColourRowsRunToTheRangeOfItsColourModeAndShowItsValues)
{
    // The simulator's channels 0, 1 and 2 hold colour modes 0, 1 and 2, with
    // values up to 63, 255 and 100.
    const int tops[] = {63, 255, 100};
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        TearDown();
        SetUp();
        becomes(Kind::Pages, false);
        // Set after becomes(), which has just written type 3 to both objects; the other way round
        // the device would remain a recorder and its sliders would run to 255 for every mode.
        device->m_DevType = 1;
        device->m_pParamWrap->m_nDevType = 1;
        open(ch);
        ASSERT_TRUE(loaded());
        const auto rec = sim->features().records().record(508, ch);
        ASSERT_GE(rec.size(), 15u);
        // The low two bits of byte 14 are the colour mode. This checks the ground the case stands
        // on: if the simulator held another mode, the tops expected below would be the wrong ones.
        ASSERT_EQ(rec[14] & 3, ch) << "the simulator's colour mode";
        QSlider* const rows[] = {dialog->mColorSlider, dialog->mBrightnessSlider, dialog->mContrastSlider,
                                 dialog->mSaturationSlider};
        QSpinBox* const boxes[] = {dialog->mColorSpinBox, dialog->mBrightnessSpinBox, dialog->mContrastSpinBox,
                                   dialog->mSaturationSpinbox};
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(rows[r]->maximum(), tops[ch]) << "row " << r;
            EXPECT_EQ(rows[r]->value(), int(rec[size_t(8 + r)])) << "row " << r;
            EXPECT_EQ(boxes[r]->value(), int(rec[size_t(8 + r)])) << "row " << r;
        }
        if (ch == 1) {
            dialog->tabWidget->setCurrentWidget(dialog->tab_2);
            QToolButton* const tools[] = {dialog->toolButton_rbg, dialog->toolButton_brightness,
                                          dialog->toolButton_contrast, dialog->toolButton_saturation};
            // An icon whose picture file cannot be loaded yields a null pixmap, which would
            // otherwise show only as an empty button.
            for (QToolButton* t : tools)
                EXPECT_FALSE(t->icon().pixmap(16, 16).isNull()) << t->objectName().toStdString() << " has its picture";
            QTest::qWait(200);
            frame->grab().save(clienttest::outputDir() + "/video_setting_colour_rows.png");
        }
    }
}

TEST_F(VideoSetting, ColourAndLightsOverTheParameterPagesGoOutOncePerSenderPeriodAndKeyMoved)
{
    becomes(Kind::Pages);
    open();
    ASSERT_TRUE(loaded());
    const int before = pageMessages(216, 508);
    // A burst of brightness changes and one hue change within one period.
    for (int v = 10; v <= 20; ++v)
        dialog->mBrightnessSlider->setValue(v);
    dialog->mColorSlider->setValue(77);
    ASSERT_TRUE(clienttest::waitFor([&] { return pageMessages(216, 508) >= before + 2; }, 10000));
    // The wait above ends at the second message. Only when no set is pending any more does the
    // exact count below show that there was no third one.
    ASSERT_TRUE(clienttest::waitFor([&] { return closeUnlocked() && dialog->m_nPendingSets == 0; }, 10000));
    EXPECT_EQ(pageMessages(216, 508), before + 2) << "one set per slider moved";
    const auto rec = sim->features().records().record(508, 0);
    ASSERT_GE(rec.size(), 12u);
    EXPECT_EQ(rec[9], 20) << "the last brightness";
    EXPECT_EQ(rec[8], 77) << "the hue";
    EXPECT_EQ(dialog->mInfoLabel->text(), LoadStringFromID(18));

    // Default: its button stays disabled until the re-read answers.
    dialog->m_pBtnDefault->click();
    EXPECT_FALSE(dialog->m_pBtnDefault->isEnabled());
    ASSERT_TRUE(clienttest::waitFor([&] { return dialog->m_pBtnDefault->isEnabled(); }, 10000));

    // Lights: the siren level on page 715.
    dialog->m_pSetSirenValue->setValue(7);
    // The siren level is byte 17 of page 715, and the light level checked further down is byte 14
    // of the same page.
    ASSERT_TRUE(clienttest::waitFor([&] { return sim->features().records().record(715, 0).at(17) == 7; }, 10000));
    EXPECT_EQ(dialog->LightValues.operBtn, 1);
    EXPECT_EQ(dialog->LightValues.sirenSwitch, 1);
    // The level list: index 2 is level 90.
    dialog->combox_Lightlevel->setCurrentIndex(2);
    ASSERT_TRUE(clienttest::waitFor([&] { return sim->features().records().record(715, 0).at(14) == 90; }, 10000));
}

TEST_F(VideoSetting, ColourAndLightsOverTheHttpApi)
{
    becomes(Kind::Http);
    open();
    ASSERT_TRUE(loaded());
    // Counts afresh on each call, as requests go on arriving during the test.
    auto sets = [&] { return int(httpPaths().count(QStringLiteral("/API/ChannelConfig/Color/Set"))); };
    for (int v = 60; v <= 70; ++v)
        dialog->mContrastSlider->setValue(v);
    ASSERT_TRUE(clienttest::waitFor([&] { return state("CH1", "color").value("contrast").toInt() == 70; }, 10000));
    // The value 70 may have arrived with the first of several sets, so the test waits a little
    // longer before it counts them.
    QTest::qWait(700);
    EXPECT_EQ(sets(), 1) << "a burst goes out once";
    // Default: disabled until its answer, then the device's defaults.
    dialog->m_pBtnDefault->click();
    EXPECT_FALSE(dialog->m_pBtnDefault->isEnabled());
    ASSERT_TRUE(clienttest::waitFor([&] { return dialog->m_pBtnDefault->isEnabled(); }, 10000));
    // The slider stood at 70 before the click, so 50 can only come from the values loaded after
    // the reset.
    EXPECT_EQ(dialog->mContrastSlider->value(), 50);
    // The flood light switched on reaches the device.
    dialog->m_pLightControl->setCurrentIndex(1);
    ASSERT_TRUE(clienttest::waitFor([&] { return state("CH1", "floodlight").value("floodlight_switch").toBool(); }, 10000));
    ASSERT_TRUE(clienttest::waitFor([&] { return dialog->mInfoLabel->text() == LoadStringFromID(18); }, 10000));
}

TEST_F(VideoSetting, TheLightAndSirenLevelsStandWhereTheirNumbersSayAndFollowAClick)
{
    struct Case {
        Kind kind;
        bool camera;
    };
    for (const Case& c : {Case{Kind::Http, false}, Case{Kind::Onvif, true}}) {
        SCOPED_TRACE(kindName(c.kind));
        TearDown();
        SetUp();
        becomes(c.kind);
        if (c.camera) {
            device->m_DevType = 4;
            device->m_pParamWrap->m_nDevType = 4;
        }
        open();
        ASSERT_TRUE(loaded());
        dialog->tabWidget->setCurrentWidget(dialog->tab_3);
        // Lets the newly chosen tab be laid out; the widths and positions used below are not
        // settled before that.
        QTest::qWait(200);
        frame->grab().save(clienttest::outputDir() + "/video_setting_light_levels_" + kindName(c.kind) + ".png");
        struct Row {
            QSlider* slider;
            QLabel* number;
        };
        const Row rows[] = {{dialog->m_pSetLightValue, dialog->m_pLabLightValue},
                            {dialog->m_pSetSirenValue, dialog->m_pLabSirenValue}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.slider->objectName().toStdString());
            ASSERT_TRUE(r.slider->isVisible());
            const int shown = r.number->text().toInt();
            // A level at the bottom would hide a handle that was never moved, because an untouched
            // slider stands there too.
            EXPECT_GT(shown, r.slider->minimum()) << "the simulator's level is above the bottom";
            EXPECT_EQ(r.slider->value(), shown);
            // value() and sliderPosition() are separate in Qt and can differ, for instance during
            // a drag without tracking, so both are compared with the number.
            EXPECT_EQ(r.slider->sliderPosition(), shown) << "the handle stands at the number";
            ASSERT_GT(r.slider->width(), 60) << "the slider has room to move";
            // What lies under the slider's far end is the slider itself.
            const QPoint far(r.slider->width() - 3, r.slider->height() / 2);
            // childAt() takes coordinates of the window, hence the mapping. If a label or a frame
            // lay over the slider's end, it would be returned instead, and a user's click would go
            // to it.
            EXPECT_EQ(dialog->window()->childAt(r.slider->mapTo(dialog->window(), far)), r.slider);
            QTest::mouseClick(r.slider, Qt::LeftButton, Qt::NoModifier, far);
            // Needs a starting level below the maximum, since a click at the far end could not
            // raise it any further.
            EXPECT_GT(r.slider->value(), shown);
            EXPECT_EQ(r.number->text(), QString::number(r.slider->value()));
        }
        // The siren row is clicked last, so its slider holds the value that the device should end
        // up with.
        if (c.kind == Kind::Http) {
            EXPECT_TRUE(clienttest::waitFor(
                [&] {
                    return state("CH1", "floodlight").value("audioAlarm_value").toInt(-1) ==
                           dialog->m_pSetSirenValue->value();
                },
                10000));
        }
    }
}

TEST_F(VideoSetting, OnvifLightsReachTheDevice)
{
    becomes(Kind::Onvif);
    open();
    ASSERT_TRUE(loaded());
    dialog->m_pLightControl->setCurrentIndex(1);
    // An ONVIF camera's lights are kept under "deterrence" in the simulator, whereas those of the
    // HTTP kind are under "floodlight".
    ASSERT_TRUE(clienttest::waitFor([&] { return state("CH1", "deterrence").value("light_switch").toBool(); }, 10000));
    ASSERT_TRUE(clienttest::waitFor([&] { return dialog->mInfoLabel->text() == LoadStringFromID(18); }, 10000));
}

// The dialog's own picture: the sub stream, except for the two models of the
// one edition that previews them on the main stream.
TEST_F(VideoSetting, ItsPictureTakesTheSubStreamButTheEditionsTwoModelsTheMain)
{
    struct Case {
        bool edition;
        const char* product;
        int streamType; // as the device was asked: 0 main, 1 sub
    };
    // Both conditions have to hold for the main stream: a listed model without the edition stays
    // on the sub stream, and so does the edition with an unlisted model or an empty name.
    const Case cases[] = {
        {false, "NVR-M1", 1},
        {true, "NVR-M1", 0},
        {true, "NVR-M2", 0},
        {true, "NVR-X9", 1},
        {true, "", 1},
    };
    ZTAppSettings* s = ZTAppSettings::instance();
    // The settings object is shared by the whole process. A destructor puts it back even when an
    // ASSERT leaves the test early, so later tests do not inherit the edition.
    struct Restore {
        ZTAppSettings* s;
        ~Restore()
        {
            s->editionSettingsMainStream = false;
            s->settingsMainStreamModels.clear();
        }
    } restore{s};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition ? "edition, " : "standard, ") + c.product);
        TearDown();
        SetUp();
        s->editionSettingsMainStream = c.edition;
        s->settingsMainStreamModels = QStringList{QStringLiteral("NVR-M1"), QStringLiteral("NVR-M2")};
        // Written after SetUp(), because the device and its login answer are new in each round,
        // and before open(), which starts the picture.
        device->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("ProductName"), QString::fromLatin1(c.product));
        becomes(Kind::Pages);
        const size_t before = sim->live_opens().size();
        open();
        // Waiting for the list to grow also makes sure that back() below has an entry to return,
        // and that it is the one this dialog asked for.
        ASSERT_TRUE(clienttest::waitFor([&] { return sim->live_opens().size() > before; }, 20000));
        const zt_devsim::LiveOpen o = sim->live_opens().back();
        EXPECT_EQ(o.channel, 0);
        EXPECT_EQ(o.stream_type, c.streamType);
        ASSERT_TRUE(loaded());
    }
}

// An ONVIF camera's light mode and strobe frequency lists: the one edition
// sets them on the camera (the strobe row belongs to the strobe mode); every
// other edition sends the light object unchanged.
TEST_F(VideoSetting, TheEditionSetsAnOnvifCamerasLightModeAndStrobeFrequency)
{
    struct Case {
        bool edition;
        int mode;       // the light mode chosen
        int strobe;     // then the strobe frequency chosen (-1: not touched)
        int cameraMode; // what the camera holds afterwards
        int cameraStrobe;
        bool strobeRowShown;
    };
    // The simulator starts with mode 0 and strobe 1. The second row therefore keeps strobe 1, as
    // only the mode was chosen, and the third keeps 0 and 1 although 1 and 2 were chosen in the
    // dialog.
    const Case cases[] = {
        {true, 1, 2, 1, 2, true},
        {true, 1, -1, 1, 1, true},
        {false, 1, 2, 0, 1, true},
    };
    ZTAppSettings* s = ZTAppSettings::instance();
    struct Restore {
        ZTAppSettings* s;
        ~Restore() { s->editionOnvifLightModes = false; }
    } restore{s};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition ? "edition" : "standard") + " mode " + std::to_string(c.mode) + " strobe " +
                     std::to_string(c.strobe));
        TearDown();
        SetUp();
        s->editionOnvifLightModes = c.edition;
        becomes(Kind::Onvif);
        open();
        ASSERT_TRUE(loaded());
        ASSERT_FALSE(dialog->combox_lightMode->isHidden()) << "an ONVIF camera offers the light mode";
        // The mode goes first, because the strobe row belongs to mode 1 and is hidden for mode 0.
        dialog->combox_lightMode->setCurrentIndex(c.mode);
        if (c.strobe >= 0)
            dialog->combox_StrobeFrequency->setCurrentIndex(c.strobe);
        // The sets of the period go out; the status line then says they did.
        ASSERT_TRUE(clienttest::waitFor([&] { return dialog->mInfoLabel->text() == LoadStringFromID(18); }, 10000));
        const auto holds = [&] {
            const QJsonObject d = state("CH1", "deterrence");
            return d.value("flood_light_mode").toInt(-1) == c.cameraMode &&
                   d.value("strobe_frequency").toInt(-1) == c.cameraStrobe;
        };
        EXPECT_TRUE(clienttest::waitFor(holds, 10000));
        // In the standard row the expected values are the ones the camera began with, so the wait
        // above succeeds at once. Reading them again after a pause is what would reveal a change
        // that arrives late.
        QTest::qWait(400);
        const QJsonObject camera = state("CH1", "deterrence");
        EXPECT_EQ(camera.value("flood_light_mode").toInt(-1), c.cameraMode);
        EXPECT_EQ(camera.value("strobe_frequency").toInt(-1), c.cameraStrobe);
        // isHidden() tells whether the row itself was hidden. isVisible() would also be false
        // whenever its tab is not the current one.
        EXPECT_EQ(!dialog->combox_StrobeFrequency->isHidden(), c.strobeRowShown);
        if (c.edition) {
            // Back to the steady light: the strobe row goes.
            dialog->combox_lightMode->setCurrentIndex(0);
            ASSERT_TRUE(clienttest::waitFor(
                [&] { return state("CH1", "deterrence").value("flood_light_mode").toInt(-1) == 0; }, 10000));
            EXPECT_TRUE(dialog->combox_StrobeFrequency->isHidden());
            EXPECT_TRUE(dialog->label_lightFrequency->isHidden());
        }
    }
}

// The flood light's level dragged across its whole range, as a hand drags
// it: the camera gets a few sets, not one per value, and ends at the value
// the drag ended at; over the HTTP API and for ONVIF cameras alike.
TEST_F(VideoSetting, TheLightLevelDraggedAcrossItsRangeOverTheHttpApiSendsFewSetsEndingAtTheLast)
{
    dragLightLevel(Kind::Http, "/API/PreviewChannel/Floodlight2AudioAlarm/Set", "floodlight", "floodlight_value");
}

TEST_F(VideoSetting, TheLightLevelDraggedAcrossItsRangeOfAnOnvifCameraSendsFewSetsEndingAtTheLast)
{
    dragLightLevel(Kind::Onvif, "/API/ChannelConfig/Deterrence/Control/Set", "deterrence", "flood_light_value");
}

TEST_F(VideoSetting, ALongMultiByteNameIsCutAtAWholeCharacterOnTheDevice)
{
    becomes(Kind::Pages);
    open();
    ASSERT_TRUE(loaded());
    // 20 two-byte characters: 40 bytes, one more than the field takes.
    const QString name = QString(20, QChar(0x00E9));
    dialog->lineEdit_name->setText(name);
    // The number of signals before the click, so that exactly one new lock can be shown to come
    // from it.
    const int locks = closeLock->size();
    dialog->m_pBtnApply->click();
    EXPECT_FALSE(dialog->m_pBtnApply->isEnabled()) << "no second save until answered";
    EXPECT_EQ(closeLock->size(), locks + 1);
    EXPECT_FALSE(closeLock->last().at(0).toBool());
    EXPECT_EQ(dialog->mInfoLabel->text(), LoadStringFromID(19));
    ASSERT_TRUE(clienttest::waitFor([&] { return dialog->m_pBtnApply->isEnabled(); }, 10000));
    EXPECT_TRUE(closeUnlocked());
    EXPECT_EQ(dialog->mInfoLabel->text(), LoadStringFromID(18));
    const auto rec = sim->features().records().record(573, 0);
    // The name starts at byte 16 and takes 40 bytes, so it ends at 56. qstrnlen() stops at 40 if
    // there is no terminator.
    ASSERT_GE(rec.size(), 56u);
    const QByteArray stored(reinterpret_cast<const char*>(rec.data() + 16), int(qstrnlen(reinterpret_cast<const char*>(rec.data() + 16), 40)));
    // Each character is two bytes in UTF-8. Cutting at 39 bytes would leave half of the twentieth,
    // so 19 characters, or 38 bytes, are stored and still decode cleanly.
    EXPECT_EQ(stored.size(), 38) << "cut at the last whole character";
    EXPECT_EQ(QString::fromUtf8(stored), QString(19, QChar(0x00E9)));

    // A refused save is reported.
    zt_devsim::Script refuse;
    // From here on the simulator answers type 216, the sets, with a refusal. The button must come
    // back all the same, but with text 17 in place of text 18.
    refuse.ack = 1;
    sim->features().script(216, refuse);
    dialog->m_pBtnApply->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return dialog->m_pBtnApply->isEnabled(); }, 10000));
    EXPECT_EQ(dialog->mInfoLabel->text(), LoadStringFromID(17));
}

TEST_F(VideoSetting, TheTilesSettingsEntryOpensTheDialogForItsChannel)
{
    becomes(Kind::Pages);
    PreviewVideoFrame* tile = rig->frame();
    ztChannelData* ch = rig->channel(device, 0);
    tile->setChannel(ch, false);
    PreviewVideo* video = tile->video();
    ASSERT_TRUE(video);
    ASSERT_TRUE(ZTVideoScreen::s_tools.openLightAndRGBSetting) << "the tile installs its settings entry";
    PreviewVideoSetting* seen = nullptr;
    QWidget* modal = nullptr;
    ztChannelData* bound = nullptr;
    QStringList seenTabs;
    bool unlocked = false;
    // Closed once the load has answered.
    std::function<void()> closeWhenLoaded = [&] {
        // The lock signal cannot be spied on here, as the tile creates the dialog itself. Both
        // groups being enabled stands for the finished load.
        if (seen->groupBox_rgb->isEnabled() && seen->groupBox_name->isEnabled()) {
            unlocked = true;
            modal->close();
        } else {
            QTimer::singleShot(50, closeWhenLoaded);
        }
    };
    std::function<void()> poll = [&] {
        modal = QApplication::activeModalWidget();
        seen = modal ? modal->findChild<PreviewVideoSetting*>() : nullptr;
        if (!seen) {
            QTimer::singleShot(50, poll);
            return;
        }
        // Copied while the dialog exists; after the modal call returns only these copies are
        // looked at, not the dialog.
        bound = seen->m_pChannel;
        for (int i = 0; i < seen->tabWidget->count(); ++i)
            seenTabs << seen->tabWidget->widget(i)->objectName();
        closeWhenLoaded();
    };
    // Has to be scheduled before the call below, which blocks in the dialog's own event loop. That
    // loop runs the timers, which look for the dialog every 50 ms and finally close it.
    QTimer::singleShot(0, poll);
    ZTVideoScreen::s_tools.openLightAndRGBSetting(video);
    EXPECT_EQ(bound, ch);
    EXPECT_EQ(seenTabs, (QStringList{"tab", "tab_2", "tab_3"}));
    EXPECT_TRUE(unlocked);
}

TEST_F(VideoSetting, TheTileReadsTheChannelsColourOffTheGuiThread)
{
    PreviewVideoFrame* tile = rig->frame();
    tile->setChannel(rig->channel(device, 1), false);
    PreviewVideo* video = tile->video();
    ASSERT_TRUE(video);
    QSignalSpy known(video, &PreviewVideo::rgbInfoKnown);
    // Start at 1, so that a 0 after the first call shows that the call wrote the value.
    uchar c = 1, b = 1, k = 1, s = 1, sh = 1, mode = 1;
    video->getRgbInfo(c, b, k, s, sh, mode);
    EXPECT_EQ(b, 0) << "nothing known yet: the call returns at once";
    ASSERT_TRUE(clienttest::waitFor([&] { return !known.isEmpty(); }, 10000));
    const auto rec = sim->features().records().record(508, 1);
    // The same call again, now answered from what the first one fetched in the background. The
    // four values are bytes 8 to 11 of channel 1's page 508.
    video->getRgbInfo(c, b, k, s, sh, mode);
    EXPECT_EQ(c, rec[8]);
    EXPECT_EQ(b, rec[9]);
    EXPECT_EQ(k, rec[10]);
    EXPECT_EQ(s, rec[11]);
}

TEST_F(VideoSetting, ADeviceWithoutTimeOnScreenGetsOnlyItsNameBack)
{
    becomes(Kind::Http);
    zt_devsim::HttpScriptedAnswer osd;
    osd.body = R"({"version":"1.0","result":"success","data":{"channel_info":{"CH1":)"
               R"({"name":{"text":"Gate","pos":{"x":101,"y":51},"show":true}}}}})";
    // Set before open(), since the dialog asks for the on-screen text as soon as it has its
    // channel.
    sim->set_http_answer("/API/ChannelConfig/OSD/Get", osd);
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(dialog->lineEdit_name->text(), QStringLiteral("Gate"));
    // The position is halved to fit the picture, with the fraction dropped: 101 becomes 50 and 51
    // becomes 25.
    EXPECT_EQ(dialog->PictureStream->m_namePos, QPoint(50, 25)) << "the camera's frame on the 352 x 288 picture";
    dialog->lineEdit_name->setText(QStringLiteral("Gate 2"));
    dialog->m_pBtnApply->click();
    EXPECT_FALSE(dialog->m_pBtnApply->isEnabled());
    ASSERT_TRUE(clienttest::waitFor([&] { return dialog->m_pBtnApply->isEnabled(); }, 10000));
    EXPECT_EQ(dialog->mInfoLabel->text(), LoadStringFromID(18));
    QJsonObject sent;
    // Leaves the last matching request in sent. rfind() from position 0 matches only at the start
    // of the target, so a query string behind the path does no harm, and attempts answered with
    // 401 are passed over.
    for (const auto& r : sim->http_requests())
        if (r.target.rfind("/API/ChannelConfig/OSD/Set", 0) == 0 && r.status != 401)
            sent = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    const QJsonObject ch = sent.value("data").toObject().value("channel_info").toObject().value("CH1").toObject();
    // The device never mentioned date and time, so the answer must not bring them in, not even as
    // empty objects.
    EXPECT_EQ(ch.keys(), QStringList{QStringLiteral("name")}) << "no empty date and time entry";
    const QJsonObject name = ch.value("name").toObject();
    EXPECT_EQ(name.value("text").toString(), QStringLiteral("Gate 2"));
    // Doubled again from the halved position, 50 to 100 and 25 to 50, so the odd unit of the
    // original 101 and 51 is lost on the way back.
    EXPECT_EQ(name.value("pos").toObject().value("x").toInt(), 100);
    EXPECT_EQ(name.value("pos").toObject().value("y").toInt(), 50);
    EXPECT_EQ(sim->http_osd_names()["CH1"], "Gate 2");
}
