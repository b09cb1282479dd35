// The live tile and its frame against the recording backend (offscreen):
// the stream request, the process-wide main-stream cap, the reactions to
// the stream's statuses, device drops and logouts, the relay limit, failed
// starts, destroyed paused tiles, the overlay icons the player is asked to
// draw, the render surfaces, the window drop's payload check and the
// person-alarm sound.
#include "tile_rig.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "simpplayback.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "previewmap.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "qt_sdk_wrapper.h"
#include "recording_backend.h"
#include "widget_video.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "local_database.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include <QTest>

#include <QDropEvent>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMutex>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace rb = recording_backend;
using tiletest::Rig;

namespace {

// Declared ahead of the Rig in the tests, so its destructor runs after the Rig's. The reset at
// both ends keeps scripted results and call counts of one test out of the next.
struct Backend {
    Backend() { rb::reset(); }
    ~Backend() { rb::reset(); }
};

// A logged-in device of the recording backend: the login reported as done.
DeviceIteminfo* loggedIn(Rig& rig, qint64 id, int channels)
{
    // The login reports the channels the rig configured (a smaller count
    // would take the surplus channels away).
    rb::script("zt_get_channel_number", channels);
    rb::script("zt_get_analogy_channel_number", channels);
    DeviceIteminfo* d = rig.device(id, channels);
    if (!d->facade())
        return nullptr;
    // The login answer goes in by the device handle, so the facade has to exist first. Both
    // failures return null, which the callers turn into a failed assertion before they touch a
    // channel.
    rb::fireConnection(d->facade()->deviceHandle(), R"({"status":"success"})");
    if (!rig.online(d, 10000))
        return nullptr;
    for (int i = 0; i < channels; ++i)
        rig.setCaps(d, i, {});
    return d;
}

// The JSON of each stream start, kept while the record is valid.
struct StartRecorder {
    // Held by the handler while it writes the request and the draw callback, and by stream() and
    // count() while they read the list.
    QMutex lock;
    QList<QJsonObject> requests;
    // The callback and user pointer of the latest start. A test calls them itself to play the
    // player's part and have the overlay drawn at a moment it chooses.
    struct Draw {
        qt_draw_callback callback = nullptr;
        void* user = nullptr;
    } draw;
    // The handler captures this object, so the recorder has to exist while previews start. It has
    // to be created before the start a test wants to see, since earlier starts are not in the
    // list.
    StartRecorder()
    {
        rb::onCall("zt_start_preview", [this](const rb::Call& c, void*) {
            const auto* p = reinterpret_cast<const _preview_param_*>(c.raw.at(0));
            QMutexLocker l(&lock);
            requests << QJsonDocument::fromJson(QByteArray(p->json)).object();
            draw.callback = p->draw_callback;
            draw.user = p->user;
        });
    }
    // The index counts starts in the order they were made, not channels. An index past the end
    // gives an empty object and so an empty string, which fails a comparison instead of crashing.
    QString stream(int i)
    {
        QMutexLocker l(&lock);
        return requests.value(i).value(QStringLiteral("stream type")).toString();
    }
    int count()
    {
        QMutexLocker l(&lock);
        return requests.size();
    }
};

// Every picture the overlay callback asked to draw, as tile pixels.
struct Drawn {
    QMutex lock;
    // The picture handle with its rectangle as the callback passed it. The icon test compares the
    // edges with fractions of the tile's size, such as 283/320 for the left one.
    QList<QPair<quintptr, QRectF>> pictures;
    Drawn()
    {
        rb::onCall("zt_draw_picture", [this](const rb::Call& c, void*) {
            const auto* r = reinterpret_cast<const zt_rect*>(c.raw.at(2));
            QMutexLocker l(&lock);
            pictures << qMakePair(quintptr(c.raw.at(1)), QRectF(QPointF(r->left, r->top), QPointF(r->right, r->bottom)));
        });
    }
    // Hands the list over and empties it under one lock, so two calls never return the same
    // picture and a test can tell one overlay pass from the next.
    QList<QPair<quintptr, QRectF>> take()
    {
        QMutexLocker l(&lock);
        auto out = pictures;
        pictures.clear();
        return out;
    }
};

// Puts the status into the JSON unescaped, so it must hold no quotes or backslashes. False means
// the backend did not deliver it to the tile's session. The event loop runs twice before the
// return, so that queued reactions are done when the caller checks.
bool fire(PreviewVideo* tile, const char* status)
{
    const QByteArray text = QByteArray("{\"status\":\"") + status + "\"}";
    if (!rb::fireSession(tile->session(), text.constData()))
        return false;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

} // namespace

// Runs the choice of stream from the channel's wish to the JSON the player gets. A wish the camera
// cannot serve is replaced, and the replacement has to show in the request, the tile and the
// channel alike.
TEST(LiveTile, RequestFollowsTheChannelAndItsCapabilities)
{
    Backend backend;
    Rig rig;
    StartRecorder starts;
    DeviceIteminfo* d = loggedIn(rig, 1, 4);
    ASSERT_NE(d, nullptr);
    // In the rows 0 is the main stream, 1 the sub stream and 2 the mobile stream. streamKind is
    // what the channel wishes before the start, tileType what is left after the fallback: the
    // battery camera wishes 1 and ends with 0.
    struct Case {
        const char* what;
        int streamKind;
        tiletest::ChannelCaps caps;
        const char* json;
        int tileType;
    } cases[] = {
        {"sub stream", 1, {}, R"({"auto connect":false,"channel":0,"stream type":"sub stream"})", 1},
        {"main stream", 0, {}, R"({"auto connect":false,"channel":1,"stream type":"main stream"})", 0},
        {"battery camera asks for main", 1, {true, false, false, 2},
         R"({"auto connect":false,"channel":2,"stream type":"main stream"})", 0},
        {"mobile without one falls to sub", 2, {false, false, true, 2},
         R"({"auto connect":true,"channel":3,"stream type":"sub stream"})", 1},
        {"mobile stream", 2, {false, true, false, 2},
         R"({"auto connect":false,"channel":3,"stream type":"mobile stream"})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The channel number is read out of the expected JSON, so a row names it once and the
        // opened channel cannot differ from the expected one.
        const int number = QJsonDocument::fromJson(c.json).object().value("channel").toInt();
        rig.setCaps(d, number, c.caps);
        ztChannelData* ch = rig.channel(d, number);
        // Has to be set before setChannel, which starts the stream at once and takes the wish from
        // the channel.
        ch->m_streamType = c.streamKind;
        PreviewVideoFrame* f = rig.frame();
        f->setChannel(ch, true);
        PreviewVideo* tile = f->video();
        ASSERT_TRUE(tile->isPlaying());
        ASSERT_GT(starts.count(), 0);
        // The bytes can be compared because QJsonObject writes its keys sorted. The expected texts
        // must therefore keep the order auto connect, channel, stream type and hold no spaces
        // between the parts.
        EXPECT_EQ(QJsonDocument(starts.requests.last()).toJson(QJsonDocument::Compact), QByteArray(c.json));
        EXPECT_EQ(tile->streamType(), c.tileType);
        // The granted type is written back to the channel, so the wish set above is overwritten
        // when the request fell back.
        EXPECT_EQ(ch->m_streamType, c.tileType);
        EXPECT_EQ(ch->m_nPreviewStatus, 2);
        EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).contains(tile));
        f->stopPreview(true);
        EXPECT_FALSE(tile->isPlaying());
        EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).isEmpty());
    }
    // Two of the rows took a main stream. A count above 0 here would mean that a stop kept its
    // place in the process-wide cap.
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 0);
}

// Walks the counter through its limit of 8: nine tiles ask for main and it stands at 8, a stop
// makes it 7, a new tile 8, a switch to sub 7, a switch to main 8, and the last wish for main is
// refused.
TEST(LiveTile, MainStreamCapFallsBackToSubAndStopsFreePlaces)
{
    Backend backend;
    Rig rig;
    StartRecorder starts;
    DeviceIteminfo* d = loggedIn(rig, 1, 12);
    ASSERT_NE(d, nullptr);
    QList<PreviewVideoFrame*> frames;
    for (int i = 0; i < 9; ++i) {
        ztChannelData* ch = rig.channel(d, i);
        ch->m_streamType = 0;
        frames << rig.frame();
        frames.last()->setChannel(ch, true);
    }
    // The tiles were opened one after another, so request i belongs to frames[i]. The first eight
    // are granted and the ninth still plays, only with the sub stream and a pop-up.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(starts.stream(i), "main stream") << i;
    EXPECT_EQ(starts.stream(8), "sub stream");
    EXPECT_EQ(frames[8]->video()->streamType(), 1);
    EXPECT_TRUE(rig.popups().showedText(284));
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 8);

    // A stop frees a place: the next request gets the main stream.
    frames[0]->stopPreview(true);
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 7);
    // Channel index 9, in a tenth tile. Its start is the tenth request, hence stream(9) below.
    ztChannelData* ninth = rig.channel(d, 9);
    ninth->m_streamType = 0;
    rig.frame()->setChannel(ninth, true);
    EXPECT_EQ(starts.stream(9), "main stream");

    // Switching: away from main frees a place, back to main while full is
    // refused (the sub stream stays, nothing is sent).
    rig.popups().clear();
    // The switch count so far. The checks below are relative to it: two switches are sent, and the
    // refused or pointless ones must leave it at two more.
    const size_t switches = rb::count("zt_switch_stream_type");
    frames[1]->video()->setStreamType(1);
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 7);
    EXPECT_EQ(rb::count("zt_switch_stream_type"), switches + 1);
    // This tile fell back to the sub stream when the cap was full. It now takes the place
    // frames[1] has just given up, which is why frames[1] cannot go back.
    frames[8]->video()->setStreamType(0);
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 8);
    EXPECT_EQ(rb::count("zt_switch_stream_type"), switches + 2);
    frames[1]->video()->setStreamType(0);
    EXPECT_TRUE(rig.popups().showedText(284));
    EXPECT_EQ(frames[1]->video()->streamType(), 1);
    EXPECT_EQ(rb::count("zt_switch_stream_type"), switches + 2);
    // The same type, or a tile that does not play: nothing.
    frames[8]->video()->setStreamType(0);
    frames[0]->video()->setStreamType(1);
    EXPECT_EQ(rb::count("zt_switch_stream_type"), switches + 2);
}

// A place in the cap is taken before the player is asked, so a refused start has to return it.
// Otherwise a camera that keeps failing would push the other tiles to the sub stream.
TEST(LiveTile, FailedStartsReleaseTheirMainStream)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* d = loggedIn(rig, 1, 2);
    ASSERT_NE(d, nullptr);
    ztChannelData* ch = rig.channel(d, 0);
    ch->m_streamType = 0;
    PreviewVideoFrame* f = rig.frame();
    // A start that returns 0 gives no session, which the tile has to treat as a failure.
    rb::script("zt_start_preview", 0);
    // Far more failures than the cap: each gives its grant back.
    for (int i = 0; i < 12; ++i) {
        f->setChannel(ch, true);
        EXPECT_FALSE(f->video()->isPlaying()) << i;
        EXPECT_EQ(f->video()->session(), nullptr);
        EXPECT_EQ(PreviewVideo::s_mainStreamNum, 0) << i;
        // As after a stop of an online channel.
        EXPECT_EQ(ch->m_nPreviewStatus, 1) << i;
    }
    EXPECT_TRUE(rig.popups().showedText(5300));
    // The cap's pop-up would appear from the ninth attempt on if failures kept their place: eight
    // lost grants fill the cap. Its absence shows that all twelve attempts asked for the main
    // stream freely.
    EXPECT_FALSE(rig.popups().showedText(284));
    // The cap is still usable.
    rb::reset();
    // Created after the reset, so that its handler is registered on the fresh backend and request
    // 0 is the start below.
    StartRecorder starts;
    rb::fireConnection(d->facade()->deviceHandle(), R"({"status":"success"})");
    f->setChannel(ch, true);
    ASSERT_TRUE(f->video()->isPlaying());
    EXPECT_EQ(starts.stream(0), "main stream");
    EXPECT_EQ(PreviewVideo::s_mainStreamNum, 1);
}

// The map holds plain tile pointers by channel. A tile that stayed in it after its destruction
// would be used by the next lookup for that channel, whatever state it was destroyed in.
TEST(LiveTile, DestroyedTilesLeaveTheChannelMap)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* d = loggedIn(rig, 1, 2);
    ASSERT_NE(d, nullptr);
    struct Case {
        const char* what;
        bool start, pause;
    } cases[] = {{"paused", true, true}, {"playing", true, false}, {"bound only", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ztChannelData* ch = rig.channel(d, 0);
        // Made with new instead of by the rig, because the test itself deletes the frame and looks
        // at the map right afterwards.
        auto* f = new PreviewVideoFrame(nullptr, false);
        f->setChannel(ch, c.start);
        if (c.pause)
            f->video()->pausePlayer();
        // Being bound is enough to be in the map: the third row never starts a stream and the
        // first has paused it, yet both are listed.
        ASSERT_FALSE(PreviewMap::getPreviewVideo(ch).isEmpty());
        delete f;
        EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).isEmpty());
        EXPECT_EQ(PreviewVideo::s_mainStreamNum, 0);
    }
}

// A status ends in one of three ways: the tile is stopped and forgets its channel, it is paused
// and stays bound, or it plays on. The rows also check the side effects that go with it, such as a
// pop-up or a signal.
TEST(LiveTile, StatusReactions)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* d = loggedIn(rig, 1, 2);
    ASSERT_NE(d, nullptr);
    // The texts are compared exactly, capitals included: "Network Frame Arrieved" does nothing,
    // while the lower-case row marks the first frame. Keep the spelling of the rows as it is,
    // since another one would be an unknown status.
    struct Case {
        const char* status;
        bool autoConnect;
        int message;       // pop-up text, 0 none
        bool stopped;      // the frame stopped the tile (channel forgotten)
        bool paused;       // stopped as video loss, still bound
        int stopAll;       // stopAllPreview emitted
        int fourK;         // switchCh4kResolutionreq emitted
        bool nativeFirst;  // first frame marked
    } cases[] = {
        {"max preivew number", false, 135, true, false, 0, 0, false},
        {"network frame arrieved", false, 0, false, false, 0, 0, true},
        {"not enough bandwidth", false, 220, true, false, 0, 0, false},
        {"no authority", false, 184, true, false, 0, 0, false},
        {"open stream failed", false, 0, false, true, 0, 0, false},
        {"open stream failed", true, 0, false, false, 0, 0, false},
        {"create decoder failed", false, 0, false, false, 1, 0, false},
        {"4k frame", false, 0, false, false, 0, 1, false},
        {"Network Frame Arrieved", false, 0, false, false, 0, 0, false},
        {"something else", false, 0, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.autoConnect ? " (auto connect)" : ""));
        // Needed for rows without a message, which expect no pop-up at all and would otherwise
        // count those of the rows before.
        rig.popups().clear();
        tiletest::ChannelCaps caps;
        caps.autoConnect = c.autoConnect;
        rig.setCaps(d, 0, caps);
        ztChannelData* ch = rig.channel(d, 0);
        ch->m_streamType = 1;
        // Back to the value of a stopped, online channel, so that a row does not inherit what the
        // pause or stop before it left there.
        ch->m_nPreviewStatus = 1;
        PreviewVideoFrame* f = rig.frame();
        f->setChannel(ch, true);
        PreviewVideo* tile = f->video();
        ASSERT_TRUE(tile->isPlaying());
        // The spies are attached after the start, so they count only what the status causes.
        QSignalSpy stopAll(tile, &PreviewVideo::stopAllPreview);
        QSignalSpy fourK(f, &PreviewVideoFrame::switchCh4kResolutionreq);
        const size_t clears = rb::count("zt_clear_resources_shortage");
        ASSERT_TRUE(fire(tile, c.status));
        if (c.message)
            EXPECT_TRUE(rig.popups().showedText(c.message));
        else
            EXPECT_EQ(rig.popups().count(), 0);
        // Stopped and paused differ in the binding: a stop clears the channel in the frame and the
        // tile, a pause keeps both. "open stream failed" pauses only without auto connect; with it
        // the tile goes on playing.
        EXPECT_EQ(f->m_pChannel == nullptr, c.stopped);
        EXPECT_EQ(tile->isPlaying(), !c.stopped && !c.paused);
        EXPECT_EQ(tile->channel() == ch, !c.stopped);
        EXPECT_EQ(stopAll.count(), c.stopAll);
        // The player's shortage is cleared once together with stopAllPreview, and only for the
        // decoder failure. For the other rows the count stays where it was.
        EXPECT_EQ(rb::count("zt_clear_resources_shortage"), clears + size_t(c.stopAll));
        EXPECT_EQ(fourK.count(), c.fourK);
        EXPECT_EQ(tile->m_bFirstFrame, c.nativeFirst);
        f->stopPreview(true);
        EXPECT_EQ(PreviewVideo::s_mainStreamNum, 0);
    }
}

// Device a has two tiles and is dropped, device b has one and must not notice. The same three
// tiles then go through the reconnection and the logouts, so the order of the steps matters.
TEST(LiveTile, DeviceDropPausesAndReconnectionResumes)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* a = loggedIn(rig, 1, 2);
    DeviceIteminfo* b = loggedIn(rig, 2, 1);
    ASSERT_TRUE(a && b);
    QList<PreviewVideoFrame*> frames;
    for (ztChannelData* ch : {rig.channel(a, 0), rig.channel(a, 1), rig.channel(b, 0)}) {
        ch->m_streamType = 1;
        frames << rig.frame();
        frames.last()->setChannel(ch, true);
        ASSERT_TRUE(frames.last()->video()->isPlaying());
    }
    // Taken after the three first starts. The reconnection has to add exactly two, one for each
    // tile of a and none for b.
    const size_t starts = rb::count("zt_start_preview");
    // The connection drops: a's channels go offline, their tiles pause
    // once the loss shows (the tree's one-second delay).
    rb::fireConnection(a->facade()->deviceHandle(), R"({"status":"connect fail"})");
    ASSERT_TRUE(clienttest::waitFor([&] { return !frames[0]->video()->isPlaying() && !frames[1]->video()->isPlaying(); },
                                    15000));
    for (int i = 0; i < 2; ++i) {
        // The binding outlives the pause. Without it the reconnection could not find the tiles it
        // has to open again.
        EXPECT_EQ(frames[i]->video()->channel(), frames[i]->m_pChannel) << i;
        EXPECT_TRUE(PreviewMap::getPreviewVideo(frames[i]->m_pChannel).contains(frames[i]->video())) << i;
        // The paused tile says why it is dark.
        EXPECT_EQ(frames[i]->video()->videoScreen()->stateText(), LoadStringFromID(10152)) << i;
    }
    EXPECT_TRUE(frames[2]->video()->isPlaying());
    EXPECT_EQ(frames[2]->video()->videoScreen()->stateText(), QString());
    {
        VideoScreen* s = frames[0]->video()->videoScreen();
        // A fixed size makes the sampled area, x from 100 to 219 and y from 60 to 119, the middle
        // of the surface, where the state text is expected.
        s->resize(320, 180);
        const QImage shot = s->grab().toImage();
        shot.save(clienttest::outputDir() + "/tile_offline.png");
        // Counts pixels with a grey value above 120. The idle fill of 18, 27, 35 has a grey value
        // of about 25, so only text can pass. The low limit of 20 pixels out of 7200 leaves room
        // for different fonts.
        int light = 0;
        for (int y = 60; y < 120; ++y)
            for (int x = 100; x < 220; ++x)
                light += qGray(shot.pixel(x, y)) > 120;
        EXPECT_GT(light, 20) << "the text is drawn in the middle of the idle fill";
    }
    // Back: the paused tiles open again.
    for (int i = 0; i < 2; ++i)
        rig.setCaps(a, i, {});
    // The capabilities are set before this report, so they are in place when the tiles start
    // again.
    rb::fireConnection(a->facade()->deviceHandle(), R"({"status":"success"})");
    ASSERT_TRUE(clienttest::waitFor([&] { return frames[0]->video()->isPlaying() && frames[1]->video()->isPlaying(); },
                                    15000));
    EXPECT_EQ(rb::count("zt_start_preview"), starts + 2);
    EXPECT_EQ(frames[0]->video()->videoScreen()->stateText(), QString()) << "playing again: no state text";

    // A logout of one channel, of another device, then of all channels.
    struct Case {
        // The rows build on each other: what one stops stays stopped in the next. playing lists
        // the expected state in the order of the frames: a's two channels, then b's one.
        DeviceIteminfo* device;
        // The device is named by its id, and channel -1 means all its channels. Device 99 owns no
        // tile, so the first row changes nothing although the signal comes from a.
        qint64 logoutDevice, channel;
        QList<bool> playing;
    } cases[] = {
        {a, 99, -1, {true, true, true}},
        {a, 1, 1, {true, false, true}},
        {a, 1, -1, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("logout %1 ch %2").arg(c.logoutDevice).arg(c.channel).toStdString());
        emit c.device->DevLogout(c.logoutDevice, c.channel);
        QList<bool> playing;
        for (PreviewVideoFrame* f : frames)
            playing << f->video()->isPlaying();
        EXPECT_EQ(playing, c.playing);
    }
}

// A relayed session may run only for a limited time, a direct one without limit. Both run side by
// side here, so the end of the first can be seen not to touch the second.
TEST(LiveTile, RelayLimitEndsOnlyRelayedSessions)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* relayed = loggedIn(rig, 1, 1);
    DeviceIteminfo* direct = loggedIn(rig, 2, 1);
    ASSERT_TRUE(relayed && direct);
    // Both devices get an address of the same form and only this one gets the relay mode, so the
    // address alone must not start the limit. Both are set before the tiles start, because the
    // timer is decided with the start.
    relayed->m_Address = QStringLiteral("ZTV1234567890");
    relayed->m_RelayMode = 1;
    direct->m_Address = QStringLiteral("ZTV1234567891");
    PreviewVideoFrame* fr = rig.frame();
    PreviewVideoFrame* fd = rig.frame();
    rig.channel(relayed, 0)->m_streamType = 1;
    rig.channel(direct, 0)->m_streamType = 1;
    fr->setChannel(rig.channel(relayed, 0), true);
    fd->setChannel(rig.channel(direct, 0), true);
    ASSERT_TRUE(fr->video()->isPlaying() && fd->video()->isPlaying());
    EXPECT_TRUE(fr->video()->m_relayTimer->isActive());
    EXPECT_FALSE(fd->video()->m_relayTimer->isActive());
    // 300 s divided by the test's time scale.
    ASSERT_TRUE(clienttest::waitFor([&] { return !fr->video()->isPlaying(); }, 60000));
    EXPECT_TRUE(rig.popups().showedText(996));
    // The limit ends the session as a full stop, not as a pause: the frame forgets the channel, so
    // nothing opens it again by itself.
    EXPECT_EQ(fr->m_pChannel, nullptr);
    EXPECT_TRUE(fd->video()->isPlaying());
}

// The rectangles come from static functions of the tile's size, so no rig or stream is needed.
TEST(LiveTile, OverlayIconRectangles)
{
    // The corners are inclusive pixels: 283 to 314 is 32 wide and leaves 5 free in a width of 320.
    // Beside the alarm icon the record icon ends 2 pixels before it, 249 to 280. Small tiles scale
    // by width/200 and height/146, rounded down: at 300x100 the height is 32 * 100 / 146 = 21.
    struct Case {
        int w, h;
        QRect alarm, recordBeside, recordAlone;
    } cases[] = {
        // Large tiles: 32-pixel icons 5 pixels from the corner.
        {320, 240, QRect(QPoint(283, 5), QPoint(314, 36)), QRect(QPoint(249, 5), QPoint(280, 36)),
         QRect(QPoint(283, 5), QPoint(314, 36))},
        {201, 147, QRect(QPoint(164, 5), QPoint(195, 36)), QRect(QPoint(130, 5), QPoint(161, 36)),
         QRect(QPoint(164, 5), QPoint(195, 36))},
        // Small tiles: scaled by width and height.
        {200, 146, QRect(QPoint(163, 5), QPoint(194, 36)), QRect(QPoint(129, 5), QPoint(160, 36)),
         QRect(QPoint(163, 5), QPoint(194, 36))},
        {100, 73, QRect(QPoint(79, 5), QPoint(94, 20)), QRect(QPoint(61, 5), QPoint(76, 20)),
         QRect(QPoint(79, 5), QPoint(94, 20))},
        // Wide but short: full width, height scaled.
        {300, 100, QRect(QPoint(263, 5), QPoint(294, 25)), QRect(QPoint(229, 5), QPoint(260, 25)),
         QRect(QPoint(263, 5), QPoint(294, 25))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1x%2").arg(c.w).arg(c.h).toStdString());
        const QRect alarm = PreviewVideo::alarmIconRect(c.w, c.h);
        EXPECT_EQ(alarm, c.alarm);
        // 5 pixels of margin and at most 32 of icon: the icon never reaches below row 36, however
        // large the tile is.
        EXPECT_LE(alarm.bottom() + 1, 37);
        EXPECT_EQ(PreviewVideo::recordIconRect(c.w, c.h, alarm), c.recordBeside);
        // An empty rectangle stands for no alarm icon. The record icon then takes the corner
        // itself.
        EXPECT_EQ(PreviewVideo::recordIconRect(c.w, c.h, QRect()), c.recordAlone);
    }
    // Slots count from the right along the lower edge, without a gap: slot 2 starts at 283 - 2 *
    // 32 = 219, and on the small tile slot 1 at 79 - 16 = 63. The 5 free pixels are kept at the
    // bottom too.
    struct Slot {
        int slot, w, h;
        QRect rect;
    } iconSlots[] = {
        {0, 320, 240, QRect(QPoint(283, 203), QPoint(314, 234))},
        {2, 320, 240, QRect(QPoint(219, 203), QPoint(250, 234))},
        {0, 100, 73, QRect(QPoint(79, 52), QPoint(94, 67))},
        {1, 100, 73, QRect(QPoint(63, 52), QPoint(78, 67))},
    };
    for (const Slot& s : iconSlots)
        EXPECT_EQ(PreviewVideo::vanticIconRect(s.slot, s.w, s.h), s.rect) << s.slot << " " << s.w;
}

// The tile shows channel 1, so the same alarm code sent for channel 0 has to be filtered out by
// channel before it reaches the tile.
TEST(LiveTile, AlarmPicturesOfTheDistributorReachTheTilesOfTheirChannel)
{
    Backend backend;
    Rig rig;
    StartRecorder starts;
    DeviceIteminfo* d = loggedIn(rig, 1, 2);
    ASSERT_NE(d, nullptr);
    ztChannelData* ch = rig.channel(d, 1);
    ch->m_streamType = 1;
    PreviewVideoFrame* f = rig.frame(QSize(322, 242));
    f->show();
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    DevMsgDistributor* dist = DevMsgDistributor::getmsgDistributor();
    ASSERT_NE(dist, nullptr);
    // At once, without waiting for a drain; another channel's alarm is not this tile's.
    dist->updatePreviewDrawPic(d, 191, 0, 1, 0);
    EXPECT_FALSE(tile->m_alarmMap.contains(191));
    dist->updatePreviewDrawPic(d, 191, 1, 1, 0);
    EXPECT_TRUE(tile->m_alarmMap.contains(191));
    // The running alarm is noted in the channel as well as in the tile.
    EXPECT_TRUE(ch->m_alarmList.contains(191));
    dist->updatePreviewDrawPic(d, 191, 1, 0, 0);
    EXPECT_FALSE(tile->m_alarmMap.contains(191));
}

// Calls the overlay callback by hand after each change and compares the pictures it asks for. The
// steps share one tile, so each starts from the alarms the earlier ones left running.
TEST(LiveTile, AlarmIconStartEndAndExpiry)
{
    Backend backend;
    Rig rig;
    Drawn drawn;
    StartRecorder starts;
    DeviceIteminfo* d = loggedIn(rig, 1, 1);
    ASSERT_NE(d, nullptr);
    ztChannelData* ch = rig.channel(d, 0);
    ch->m_streamType = 1;
    ch->m_nRecordState = 0; // the device does not record it yet
    PreviewVideoFrame* f = rig.frame(QSize(322, 242));
    f->show();
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    ASSERT_EQ(tile->m_picList.size(), 12);
    // The frame is 2 pixels larger than its tile both ways, hence 322x242 above. At 320x240 the
    // numbers of the rectangle test apply here.
    ASSERT_EQ(tile->size(), QSize(320, 240));
    // One overlay pass: forget old pictures, call the callback the tile gave the player, return
    // what it drew. It needs a start before it, since the callback comes from the start's
    // parameters.
    auto drawOnce = [&] {
        drawn.take();
        starts.draw.callback(nullptr, starts.draw.user);
        return drawn.take();
    };
    auto pic = [&](int index) { return quintptr(tile->m_picList.at(index)); };
    // The alarm icon's corner place as fractions of the tile: left 283/320, top 5/240, and 32
    // pixels of width and height, about 0.1 and 0.133.
    const QRectF corner(283.0 / 320, 5.0 / 240, 32.0 / 320, 32.0 / 240);
    // The icon follows the latest alarm start that has one. An end never changes it: after PIR
    // ends the PIR icon 3 stays although motion still runs, and it stays when motion ends too.
    // Code 189 has no icon, so 2 remains.
    struct Step {
        const char* what;
        int code, on;
        int icon; // index of the drawn alarm icon, -1 none
    } steps[] = {
        {"no alarm yet", 0, 0, -1},
        {"motion starts", 191, 1, 2},
        {"video loss is no icon", 189, 1, 2},
        {"PIR starts later: its icon", 187, 1, 3},
        {"PIR ends, motion still runs", 187, 0, 3},
        {"motion ends: the icon stays until it expires", 191, 0, 3},
        {"face starts", 249, 1, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Code 0 marks the first row, which draws without reporting an alarm.
        if (s.code)
            tile->updatePreviewPic(s.code, s.on);
        const auto pictures = drawOnce();
        if (s.icon < 0) {
            EXPECT_TRUE(pictures.isEmpty());
            continue;
        }
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0].first, pic(s.icon));
        EXPECT_NEAR(pictures[0].second.left(), corner.left(), 1e-4);
        EXPECT_NEAR(pictures[0].second.top(), corner.top(), 1e-4);
        EXPECT_NEAR(pictures[0].second.width(), corner.width(), 1e-4);
    }
    // A recording channel: the record icon beside the alarm icon, then in
    // the corner once the alarm icon expired (60 s over the time scale).
    ch->m_nRecordState = 1;
    // The argument means hide: false shows the icons, and true further down makes the callback
    // draw nothing.
    tile->setShowOrHideLogo(false);
    auto both = drawOnce();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].first, pic(4));
    EXPECT_NEAR(both[1].second.left(), 249.0 / 320, 1e-4);
    // Only the alarm icon expires. The record icon depends on the channel's record state, so it
    // remains and moves from 249 to the corner at 283.
    ASSERT_TRUE(clienttest::waitFor([&] { return tile->m_bAlarmExpired; }, 20000));
    auto alone = drawOnce();
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone[0].first, pic(4));
    EXPECT_NEAR(alone[0].second.left(), corner.left(), 1e-4);
    // Hidden icons draw nothing.
    tile->setShowOrHideLogo(true);
    EXPECT_TRUE(drawOnce().isEmpty());
    // After a stop the callback draws nothing either.
    tile->setShowOrHideLogo(false);
    f->stopPreview(true);
    drawn.take();
    EXPECT_TRUE(drawn.take().isEmpty());
}

// The same two surfaces are painted by Qt while idle and by the player while it plays. Both
// painting at once would make Qt's fill cover the picture.
TEST(LiveTile, RenderSurfacesPaintOnlyWhenThePlayerDoesNot)
{
    struct Case {
        const char* what;
        bool native;
    } cases[] = {{"idle", false}, {"player draws", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget host;
        host.resize(200, 120);
        auto* screen = new VideoScreen(&host);
        auto* surface = new Widget_Video(&host);
        screen->setGeometry(0, 0, 100, 120);
        surface->setGeometry(100, 0, 100, 120);
        host.show();
        screen->setNativeVideo(c.native);
        surface->setPlayerDraws(c.native);
        if (c.native) {
            // With no paint engine and WA_PaintOnScreen set, Qt leaves the widget's pixels alone
            // and the player can draw into its window.
            EXPECT_EQ(screen->paintEngine(), nullptr);
            EXPECT_EQ(surface->paintEngine(), nullptr);
        }
        EXPECT_EQ(screen->testAttribute(Qt::WA_PaintOnScreen), c.native);
        EXPECT_EQ(surface->testAttribute(Qt::WA_PaintOnScreen), c.native);
        // Only the idle surfaces are grabbed, because a grab lets Qt paint the widget, which needs
        // a paint engine.
        if (!c.native) {
            // What Qt paints: the idle fill.
            const QImage a = screen->grab().toImage();
            const QImage b = surface->grab().toImage();
            EXPECT_EQ(QColor(a.pixel(50, 60)), QColor(18, 27, 35));
            EXPECT_EQ(QColor(b.pixel(50, 60)), QColor(18, 27, 35));
            a.save(clienttest::outputDir() + "/tile_idle_surface.png");
        }
    }
}

// The drop's payload is the address of a tile, which may be stale or foreign. It has to be matched
// against the live tiles and the drag's source before anything is read through it.
TEST(LiveTile, WindowDropsCountOnlyForLiveTilesOfThisProcess)
{
    Backend backend;
    Rig rig;
    PreviewVideoFrame* a = rig.frame();
    PreviewVideoFrame* b = rig.frame();
    QSignalSpy swaps(b, &PreviewVideoFrame::switchVideoFrame);
    // Writes the bytes of the pointer itself, not of what it points to. The caller owns the
    // returned object.
    auto payload = [](const void* address) {
        auto* mime = new QMimeData;
        mime->setData("preview-video-drag", QByteArray(reinterpret_cast<const char*>(&address), sizeof address));
        return mime;
    };
    // Keeps the address of a tile whose frame is destroyed at the end of the block. The test
    // passes it on only as a number and never reads through it.
    PreviewVideo* gone = nullptr;
    {
        PreviewVideoFrame c(nullptr, false);
        gone = c.video();
    }
    // A row is found only when the address is a live tile and the source is the very frame that
    // holds it. Each refused row breaks one of these conditions.
    struct Case {
        const char* what;
        const void* named;
        QObject* source;
        bool found;
    } cases[] = {
        {"a's tile from a", a->video(), a, true},
        {"b's own tile", b->video(), b, true},
        {"from another process (no source)", a->video(), nullptr, false},
        {"a tile that no longer exists", gone, a, false},
        {"an address that is no tile", &swaps, a, false},
        {"a tile named by another frame", a->video(), b, false},
        {"a source that is no frame", a->video(), rig.grid(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QMimeData> mime(payload(c.named));
        PreviewVideo* named = PreviewVideoFrame::droppedTile(mime.get(), c.source);
        EXPECT_EQ(named != nullptr, c.found);
        swaps.clear();
        // The result says whether the payload was accepted, not whether windows swap: b's own tile
        // dropped on b returns true and emits nothing.
        EXPECT_EQ(b->dropWindow(mime.get(), c.source), c.found);
        // Only another window's tile swaps; a window dropped on itself does nothing.
        const bool swapped = c.found && c.named != b->video();
        ASSERT_EQ(swaps.count(), swapped ? 1 : 0);
        if (swapped) {
            // The signal names the dragged window first and the one it was dropped on second.
            EXPECT_EQ(swaps.at(0).at(0).value<PreviewVideoFrame*>(), a);
            EXPECT_EQ(swaps.at(0).at(1).value<PreviewVideoFrame*>(), b);
        }
    }
    swaps.clear();
    // A drop that names a live tile but whose drag is not this process's
    // (a synthetic drop has no source) swaps nothing.
    std::unique_ptr<QMimeData> mime(payload(a->video()));
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &drop);
    EXPECT_EQ(swaps.count(), 0);
    EXPECT_FALSE(drop.isAccepted());
}

// The instant replay uses one player for the whole process. When a second window asks for it, the
// first has to give it up and go back to its live stream without being asked.
TEST(LiveTile, SecondInstantReplayReturnsTheFirstWindowToLiveVideo)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* d = loggedIn(rig, 1, 2);
    ASSERT_NE(d, nullptr);
    PreviewVideoFrame* a = rig.frame();
    PreviewVideoFrame* b = rig.frame();
    rig.channel(d, 0)->m_streamType = 1;
    rig.channel(d, 1)->m_streamType = 1;
    a->setChannel(rig.channel(d, 0), true);
    b->setChannel(rig.channel(d, 1), true);
    // The replay ends at this time and begins ten minutes earlier, so 10:00:00 gives a span from
    // 09:50:00. A fixed text makes the span independent of the clock.
    a->video()->m_strLastPreviewTime = QStringLiteral("2024-05-01 10:00:00");
    a->startPlayback();
    EXPECT_EQ(rb::count("zt_search_record_by_day"), 1u);
    simpPlayback* first = PreviewVideoFrame::m_simpePlayback;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->spanBegin().toString("yyyy-MM-dd hh:mm:ss"), "2024-05-01 09:50:00");
    EXPECT_EQ(first->spanEnd().toString("yyyy-MM-dd hh:mm:ss"), "2024-05-01 10:00:00");
    EXPECT_TRUE(a->isPlayback(true));
    EXPECT_FALSE(a->video()->isPlaying());
    // The frame keeps its channel while the live stream is closed. That is how it knows what to
    // open when the replay ends.
    EXPECT_EQ(a->m_pChannel, rig.channel(d, 0));

    // From here on the first player's pointer is no longer used: the static member is read again,
    // as it belongs to the second window's replay now.
    b->startPlayback();
    EXPECT_TRUE(b->isPlayback(true));
    EXPECT_FALSE(a->isPlayback(true));
    EXPECT_EQ(rb::count("zt_search_record_by_day"), 2u);
    // One player in the process: the first one's search was stopped with it.
    EXPECT_EQ(rb::count("zt_stop_search_record"), 1u);
    // The first window is live again, as when its own replay ends.
    EXPECT_TRUE(a->video()->isPlaying());
    EXPECT_FALSE(a->video()->isHidden());
    EXPECT_EQ(a->video()->channel(), rig.channel(d, 0));

    // Its own end returns the second one too.
    emit PreviewVideoFrame::m_simpePlayback->restorePreviewSig();
    EXPECT_TRUE(b->video()->isPlaying());
    EXPECT_FALSE(b->isPlayback(false));
}

// --- audio: one tile holds it at a time, the others keep their wish ---

namespace {

// The sessions the sound calls named, in order, as "open:<tile>" / "close:<tile>".
QStringList soundCalls(const QList<PreviewVideo*>& tiles)
{
    // Goes through the whole call log, so the list grows during a test and callers cut off the
    // known start with mid().
    QStringList out;
    for (const rb::Call& c : rb::calls()) {
        if (c.fn != "zt_open_sound" && c.fn != "zt_close_sound")
            continue;
        int which = -1;
        // A call is matched to a tile by the session the tile has now. A call whose session no
        // tile holds any more gets -1, so entries made before a stop may read differently after
        // it.
        for (int i = 0; i < tiles.size(); ++i)
            if (uintptr_t(tiles.at(i)->session()) == c.raw.at(0))
                which = i;
        out << QStringLiteral("%1:%2").arg(c.fn == "zt_open_sound" ? "open" : "close").arg(which);
    }
    return out;
}

} // namespace

// A tile has two states: the wish for sound and the audio itself. Losing the audio to another tile
// leaves the wish, closing or stopping it oneself drops both.
TEST(LiveSound, OneTileHoldsTheAudioAndTheOthersKeepTheirWish)
{
    Backend backend;
    Rig rig;
    ASSERT_TRUE(rig.ok());
    // Two one-channel devices: each tile its own session.
    DeviceIteminfo* d = loggedIn(rig, 1, 1);
    DeviceIteminfo* e = loggedIn(rig, 2, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(e, nullptr);
    PreviewVideoFrame* a = rig.frame();
    PreviewVideoFrame* b = rig.frame();
    a->setChannel(rig.channel(d, 0), true);
    b->setChannel(rig.channel(e, 0), true);
    ASSERT_TRUE(a->video()->isPlaying());
    ASSERT_TRUE(b->video()->isPlaying());
    // The place in this list is the number in the expected calls: 0 is a's tile, 1 is b's.
    const QList<PreviewVideo*> tiles{a->video(), b->video()};

    a->openOrCloseSound(true);
    EXPECT_TRUE(a->video()->soundWanted() && a->video()->soundHeld());
    b->openOrCloseSound(true);
    EXPECT_TRUE(a->video()->soundWanted()) << "the wish stays";
    EXPECT_FALSE(a->video()->soundHeld()) << "the audio went to the other tile";
    EXPECT_TRUE(b->video()->soundHeld());
    // The first tile is closed before the second opens, so the two are never audible together.
    EXPECT_EQ(soundCalls(tiles), (QStringList{"open:0", "close:0", "open:1"}));

    // Handing back: the second tile closes, the first takes the audio again.
    b->openOrCloseSound(false);
    // Takes the audio back on the strength of the wish that a's tile kept while b was heard.
    a->openSoundSwitchVideo(true);
    EXPECT_TRUE(a->video()->soundHeld());
    EXPECT_FALSE(b->video()->soundWanted());
    EXPECT_EQ(soundCalls(tiles).mid(3), (QStringList{"close:1", "open:0"}));

    // Opening twice asks nothing more; a stop releases the wish and the signal.
    a->openOrCloseSound(true);
    // Three calls up to the change to b and two for the way back make five. A second open by the
    // tile that already holds the audio adds none.
    EXPECT_EQ(soundCalls(tiles).size(), 5);
    a->stopPreview(true);
    EXPECT_FALSE(a->video()->soundWanted() || a->video()->soundHeld());
    b->openOrCloseSound(true);
    // Skips the five earlier calls. Only an open may follow: a close would go to a session that
    // has ended.
    EXPECT_EQ(soundCalls(tiles).mid(5), (QStringList{"open:1"})) << "the stopped tile is not asked to give up";
}

// A tile's talk on a machine without a microphone opens (the device is
// heard) and warns once; with one (the null device) it opens without a word.
TEST(LiveTile, TalkWithoutAMicrophoneOpensAndWarns)
{
    Backend backend;
    Rig rig;
    ASSERT_TRUE(rig.ok());
    DeviceIteminfo* d = loggedIn(rig, 1, 1);
    ASSERT_NE(d, nullptr);
    PreviewVideoFrame* f = rig.frame();
    f->setChannel(rig.channel(d, 0), true);
    PreviewVideo* tile = f->video();
    // The variable belongs to the whole process, so its value is kept here and put back after the
    // last case.
    const QByteArray before = qgetenv("ZT_AUDIO_DEVICE");
    const struct {
        const char* audio;
        bool warned;
    } cases[] = {{"null", false}, {"none", true}};
    // These run on over both cases, because the backend's counts are not reset between them.
    unsigned opened = 0, closed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audio);
        qputenv("ZT_AUDIO_DEVICE", c.audio);
        rig.popups().clear();
        tile->openTalk();
        // The talk may go to the device or to the channel, and the test accepts either, so both
        // counts are added.
        EXPECT_EQ(rb::count("zt_start_talk_to_device") + rb::count("zt_start_talk_to_channel"), ++opened)
            << "talk opens either way";
        EXPECT_TRUE(tile->m_bTalk);
        int warnings = 0;
        for (const auto& shown : rig.popups().shown())
            warnings += shown.text == LoadStringFromID(10154);
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
        // openTalk is a toggle: while the talk runs, the second call ends it.
        tile->openTalk();
        EXPECT_EQ(rb::count("zt_stop_talk"), ++closed);
        EXPECT_FALSE(tile->m_bTalk);
    }
    qputenv("ZT_AUDIO_DEVICE", before);
}

// The calls before the start must not reach the backend, since there is no session to name. After
// the stop the volume reads 0 although the script would still answer 63.
TEST(LiveSound, VolumeReachesOnlyAPlayingSession)
{
    Backend backend;
    Rig rig;
    ASSERT_TRUE(rig.ok());
    DeviceIteminfo* d = loggedIn(rig, 1, 1);
    ASSERT_NE(d, nullptr);
    PreviewVideoFrame* f = rig.frame();
    f->setVolume(40);
    f->openOrCloseSound(true);
    EXPECT_EQ(rb::count("zt_set_volume"), 0u);
    EXPECT_EQ(rb::count("zt_open_sound"), 0u) << "no session, no sound";
    f->setChannel(rig.channel(d, 0), true);
    ASSERT_TRUE(f->video()->isPlaying());
    // Set again once the tile plays. This is the only volume call expected at the backend, the one
    // before the start having been dropped.
    f->setVolume(40);
    ASSERT_EQ(rb::count("zt_set_volume"), 1u);
    EXPECT_EQ(rb::last().args.at(1), "40");
    rb::script("zt_get_volume", 63);
    EXPECT_EQ(f->video()->getRemoteVolume(), 63);
    f->stopPreview(true);
    EXPECT_EQ(f->video()->getRemoteVolume(), 0);
}

TEST(LiveTile, PersonAlarmSoundPlaysAfterItsDelayWhenAlarmSoundsAreOn)
{
    Rig rig;
    ASSERT_TRUE(rig.ok());
    // Static so that the lambda below can use it without a capture, as it has to convert to a
    // plain function pointer. It outlives the test and is therefore cleared first.
    static QStringList played;
    played.clear();
    // The player function is shared by all tiles of the process. It is kept here and put back at
    // the end, so that later tests do not write into this list.
    auto* const realPlayer = PreviewVideo::s_playSound;
    PreviewVideo::s_playSound = [](const QString& file) { played << file; };
    DevMsgDistributor* dist = Model_ServiceLocator::getMsgDistributor();
    ASSERT_NE(dist, nullptr);
    ZTAppSettings* settings = ZTAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    PreviewVideo* tile = rig.frame()->video();
    struct Case {
        bool soundOn;
        int emits; // signals emitted in a row
        int plays;
    } cases[] = {
        {false, 1, 0},
        {true, 1, 1},
        // Alarms while the delay runs do not start it again.
        {true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundOn);
        SCOPED_TRACE(c.emits);
        played.clear();
        dist->alarmSoundControl(c.soundOn);
        // Started before the signals, so the measured time cannot be shorter than the timer's own.
        // A delay of 4000 ms less 5 % gives the limit of 3800 below.
        QElapsedTimer since;
        since.start();
        for (int i = 0; i < c.emits; ++i)
            emit tile->sendPersonAlarmSound();
        EXPECT_EQ(tile->m_alarmSoundTimer->isActive(), c.soundOn);
        EXPECT_TRUE(played.isEmpty()) << "not before the delay";
        if (c.plays) {
            ASSERT_TRUE(clienttest::waitFor([&] { return !played.isEmpty(); }, 20000));
            // A coarse Qt timer may fire up to 5 % early.
            EXPECT_GE(since.elapsed(), 3800);
        }
        // Waits for the timer to come to rest before counting, so that a second sound from the
        // three signals in a row would still be seen.
        clienttest::waitFor([&] { return !tile->m_alarmSoundTimer->isActive(); }, 20000);
        QCoreApplication::processEvents();
        ASSERT_EQ(played.size(), c.plays);
        if (c.plays) {
            EXPECT_EQ(played.first(), settings->soundPerson.value());
        }
    }
    EXPECT_TRUE(settings->soundPerson.value().endsWith(QLatin1String("/Alarm.WAV")));
    dist->alarmSoundControl(false);
    PreviewVideo::s_playSound = realPlayer;
}

// A manual recording the player refuses to start leaves no pending index
// row: shutdown writes none for the file that never came to be. With the
// record-picture edition the start asks for the picture beside the record.
TEST(LiveTile, ARefusedManualRecordingLeavesNoIndexRowAndThePictureIsAskedBesideTheRecord)
{
    Backend backend;
    Rig rig;
    ASSERT_TRUE(rig.ok());
    // Gives the test a local database of its own set-up in the application's directory, from which
    // the rows are counted below.
    zt_fake::LocalDatabase local(clienttest::appDir());
    ASSERT_TRUE(local.ok());
    ZTLocalManualRecordFileInfoTable* table = Model_ServiceLocator::getManualRecordFile();
    ASSERT_NE(table, nullptr);
    DeviceIteminfo* d = loggedIn(rig, 1, 1);
    ASSERT_NE(d, nullptr);
    PreviewVideoFrame* f = rig.frame();
    ztChannelData* ch = rig.channel(d, 0);
    f->setChannel(ch, true);
    PreviewVideo* tile = f->video();
    ASSERT_TRUE(tile->isPlaying());
    // The channel's id is the key of the pending records as well as the ChannelId column of the
    // table.
    const quint64 id = quint64(ch->m_id);
    auto rows = [&] {
        return local.sqlite3(QStringLiteral("SELECT count(*) FROM TLocalManualRecordFileInfo WHERE ChannelId = %1;").arg(id))
            .trimmed();
    };

    // A negative result is a refusal. The tile must not count itself as recording then, and must
    // take back whatever it noted for the index.
    rb::script("zt_start_record", -1);
    tile->record();
    EXPECT_FALSE(tile->m_bRecording);
    ASSERT_EQ(rb::count("zt_start_record"), 1u);
    // Reads the request of the latest backend call, so no other call may come between record() and
    // this line.
    const QJsonObject refused = QJsonDocument::fromJson(QByteArray::fromStdString(rb::last().args.at(1))).object();
    EXPECT_TRUE(refused.value("picture name").toString().isEmpty()) << "the standard edition asks for no picture";
    EXPECT_FALSE(table->pendingRecords.contains(id)) << "no row waits for a recording that never started";
    table->getAllToDb(); // as at shutdown
    // Gives the write time to reach the database file. Without the wait a row written late would
    // be missed and the check would pass too early.
    QTest::qWait(300);
    EXPECT_EQ(rows(), "0");

    // Started, with the record-picture edition: the picture's path is the
    // record's with ".png"; the row waits for the recording's end.
    ZTAppSettings* settings = ZTAppSettings::instance();
    settings->editionRecordPicture = true;
    // Switches the edition back when the test ends, even if an assertion leaves it early. The
    // settings object is shared, and later tests expect the standard edition.
    struct Off {
        ZTAppSettings* s;
        ~Off() { s->editionRecordPicture = false; }
    } off{settings};
    rb::script("zt_start_record", 0);
    tile->record();
    ASSERT_TRUE(tile->m_bRecording);
    const QJsonObject started = QJsonDocument::fromJson(QByteArray::fromStdString(rb::last().args.at(1))).object();
    const QString file = started.value("file name").toString();
    ASSERT_TRUE(file.endsWith(".mp4")) << file.toStdString();
    // Dropping the last four characters removes ".mp4", so a record "x.mp4" has its picture in
    // "x.png" in the same directory.
    EXPECT_EQ(started.value("picture name").toString(), file.left(file.size() - 4) + ".png");
    EXPECT_TRUE(table->pendingRecords.contains(id));
    rb::script("zt_stop_record", 0);
    // record() is a toggle: the same call that started the recording ends it while m_bRecording is
    // set.
    tile->record();
    EXPECT_FALSE(tile->m_bRecording);
    f->stopPreview(true);
}
