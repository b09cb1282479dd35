// The face event playback panel against the recording backend (offscreen):
// the record search's fields and widened window, the play request, the
// play-mode, sound and volume commands in the order the device gets them, a
// refused command keeping the state before, and a playback the device does
// not start saying so and going back to ready.
#include "tile_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "recording_backend.h"
#include "sstoolbutton.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztfacepicwidget.h"
#include "ztfaceplaybackwidget.h"
#include "ztdevparamwrap.h"
#include "ztvolumewidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace rb = recording_backend;

struct PanelBackend {
    PanelBackend() { rb::reset(); }
    ~PanelBackend() { rb::reset(); }
};

DeviceIteminfo* panelLoggedIn(tiletest::Rig& rig, qint64 id, int channels)
{
    rb::script("zt_get_channel_number", channels);
    rb::script("zt_get_analogy_channel_number", channels);
    DeviceIteminfo* d = rig.device(id, channels);
    if (!d || !d->facade())
        return nullptr;
    rb::fireConnection(d->facade()->deviceHandle(), R"({"status":"success"})");
    return rig.online(d, 10000) ? d : nullptr;
}

QJsonObject jsonArg(const rb::Call& c, size_t i)
{
    return i < c.args.size() ? QJsonDocument::fromJson(QByteArray::fromStdString(c.args[i])).object() : QJsonObject();
}

// The operations sent as play modes, in order.
QStringList playModes()
{
    QStringList out;
    for (const rb::Call& c : rb::calls("zt_set_play_mode"))
        out << jsonArg(c, 1).value(QStringLiteral("operation type")).toString();
    return out;
}

QDateTime panelModesUtc(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

struct PanelModes : ::testing::Test {
    PanelBackend backend;
    tiletest::Rig rig;
    DeviceIteminfo* d = nullptr;
    ztChannelData* channel = nullptr;
    std::unique_ptr<ZTFacePlaybackWidget> panel;
    void* search = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(rig.ok());
        d = panelLoggedIn(rig, 1, 2);
        ASSERT_NE(d, nullptr);
        channel = rig.channel(d, 1);
        ASSERT_NE(channel, nullptr);
        rb::onCall("zt_search_record_by_day", [this](const rb::Call&, void* result) { search = result; });
        panel = std::make_unique<ZTFacePlaybackWidget>(nullptr);
        panel->resize(400, 232);
        panel->show();
    }
    SSToolButton* button(const char* name) { return panel->findChild<SSToolButton*>(QLatin1String(name)); }
    // Play: the search finds a file, then ends.
    void play()
    {
        search = nullptr;
        button("m_pBtnPlay")->click();
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(rb::fireSession(search, R"({"type":1,"size":100,"time":"2026-03-05 12:30:00 - 2026-03-05 12:31:00"})"));
        ASSERT_TRUE(rb::fireSession(search, "{}"));
        QCoreApplication::processEvents();
        clienttest::waitFor([&] { return panel->m_pPlayHandle != nullptr || !rig.popups().shown().isEmpty(); }, 5000);
    }
};

} // namespace

TEST_F(PanelModes, SearchPlayAndThePlayModesInTheOrderTheDeviceGetsThem)
{
    const QDateTime begin = panelModesUtc("2026-03-05 12:30:10");
    panel->setPlaybackParam(channel, begin, begin.addSecs(29), QByteArray());
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_TRUE(panel->isPlaying()) << rig.popups().shown().value(0).text.toStdString();

    // The search: every record type of the main stream over the window widened to 30 s.
    const QJsonObject s = jsonArg(rb::calls("zt_search_record_by_day").at(0), 1);
    EXPECT_EQ(s["channel"].toInt(), 1);
    EXPECT_EQ(s["record type"].toDouble(), 4294967295.0);
    EXPECT_EQ(s["stream type"].toString(), "main stream");
    EXPECT_EQ(s["begin time"].toString(), "2026-03-05 12:30:10");
    EXPECT_EQ(s["end time"].toString(), "2026-03-05 12:30:40");
    EXPECT_EQ(s.contains("detail info"), d->m_pParamWrap && d->m_pParamWrap->isNewRecordSearch());
    ASSERT_EQ(rb::count("zt_start_remote_playback"), 1u);

    // Pause, Play (normal), single frame, then the speed steps from single frame.
    button("m_pBtnPause")->click();
    EXPECT_TRUE(panel->paused());
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_FALSE(panel->paused());
    button("m_pBtnSingle")->click();
    EXPECT_TRUE(panel->singleFrame());
    panel->OnSlowBtnClick();
    EXPECT_EQ(panel->speed(), 3u);
    EXPECT_EQ(panel->speedLabel()->text(), "1/4");
    for (int i = 0; i < 3; ++i)
        panel->OnSlowBtnClick();
    EXPECT_EQ(panel->speed(), 1u);
    EXPECT_EQ(playModes(), (QStringList{"pause", "normal", "single frame", "4 times slower", "8 times slower",
                                        "16 times slower"}))
        << "at 1/16 nothing more is sent";

    // A refused step keeps the one before; a refused pause the paused flag.
    rb::script("zt_set_play_mode", -1);
    panel->OnFastBtnClick();
    EXPECT_EQ(panel->speed(), 1u);
    EXPECT_EQ(panel->speedLabel()->text(), "1/16");
    button("m_pBtnPause")->click();
    EXPECT_FALSE(panel->paused());
    button("m_pBtnSingle")->click();
    EXPECT_FALSE(panel->singleFrame());
    rb::script("zt_set_play_mode", 0);
    // Play back to normal resets the step, the paused flag and single frame.
    button("m_pBtnSingle")->click();
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_EQ(panel->speed(), 5u);
    EXPECT_FALSE(panel->singleFrame());
    EXPECT_EQ(playModes().last(), "normal");

    // Sound on and off through the device, and the volume.
    const size_t opens = rb::count("zt_open_sound");
    emit panel->volume()->SoundControlReq(true);
    EXPECT_EQ(rb::count("zt_open_sound"), opens + 1);
    EXPECT_TRUE(panel->soundOn());
    ASSERT_GE(rb::count("zt_set_volume"), 1u);
    emit panel->volume()->setVolumeReq(60);
    EXPECT_EQ(rb::last().fn, "zt_set_volume");
    EXPECT_EQ(rb::last().raw.at(1), uintptr_t(60));
    // A sound command the device refuses leaves the state.
    rb::script("zt_close_sound", -1);
    emit panel->volume()->SoundControlReq(false);
    EXPECT_TRUE(panel->soundOn());
    rb::script("zt_close_sound", 0);

    panel->OnStopBtnClick();
    EXPECT_EQ(rb::count("zt_stop_playback"), 1u);
    EXPECT_FALSE(panel->isPlaying());
}

TEST_F(PanelModes, APlaybackTheDeviceDoesNotStartSaysSoAndIsReadyAgain)
{
    const QDateTime begin = panelModesUtc("2026-03-05 12:30:10");
    panel->setPlaybackParam(channel, begin, begin.addSecs(40), QByteArray("x"));
    rb::script("zt_start_remote_playback", 0);
    ASSERT_NO_FATAL_FAILURE(play());
    EXPECT_EQ(panel->m_pPlayHandle, nullptr);
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_TRUE(rig.popups().showedText(9305));
    EXPECT_TRUE(panel->picture()->isVisibleTo(panel.get()));
    EXPECT_TRUE(button("m_pBtnPlay")->isEnabled());
    EXPECT_FALSE(button("m_pBtnPause")->isEnabled());
    EXPECT_FALSE(button("m_pBtnStop")->isEnabled());
}
