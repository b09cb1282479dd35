// The tile's fisheye dialog against the recording backend (offscreen): the
// gestures and modes it hands to its own stream, the buttons the tile keeps,
// the maker check and the relay limit.
#include "tile_rig.h"

#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "fisheyewidget.h"
#include "inprocess_test.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "qt_sdk_wrapper.h"
#include "recording_backend.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace rb = recording_backend;
using tiletest::Rig;

namespace {

// The recorded calls, scripts and hooks are shared by all tests, so they are reset on both sides.
// Declare it before the Rig: it is then destroyed after it, and calls made while the rig shuts
// down still leave nothing for the next test.
struct Backend {
    Backend() { rb::reset(); }
    ~Backend() { rb::reset(); }
};

// Brings a device online and returns it, or nullptr when it has no facade or is not online within
// ten seconds, so callers must check. The channel counts are scripted before the device is
// created, so they are in place whenever the login asks for them, and the success message is fired
// by hand because no real device answers.
DeviceIteminfo* loggedIn(Rig& rig, qint64 id, int channels)
{
    rb::script("zt_get_channel_number", channels);
    rb::script("zt_get_analogy_channel_number", channels);
    DeviceIteminfo* d = rig.device(id, channels);
    if (!d->facade())
        return nullptr;
    rb::fireConnection(d->facade()->deviceHandle(), R"({"status":"success"})");
    if (!rig.online(d, 10000))
        return nullptr;
    for (int i = 0; i < channels; ++i)
        rig.setCaps(d, i, {});
    return d;
}

// Returns the gestures recorded from index from on, so a test can leave out those sent earlier.
// The second argument of each call is the gesture's JSON text.
QList<QJsonObject> gestures(size_t from)
{
    QList<QJsonObject> out;
    const std::vector<rb::Call> calls = rb::calls("zt_fisheye_mouse_control");
    for (size_t i = from; i < calls.size(); ++i)
        out << QJsonDocument::fromJson(QByteArray::fromStdString(calls.at(i).args.at(1))).object();
    return out;
}

// The coordinates go through float because the comparison is exact: a value such as 0.1 changes
// when narrowed, and the expected one must change in the same way. A null flag leaves the key out
// altogether.
QJsonObject gesture(const char* flag, double x, double y)
{
    QJsonObject o{{QStringLiteral("mouse x"), double(float(x))}, {QStringLiteral("mouse y"), double(float(y))}};
    if (flag)
        o.insert(QStringLiteral("mouse flag"), QLatin1String(flag));
    return o;
}

} // namespace

TEST(FisheyeDialog, GesturesAndModesReachItsOwnStream)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* d = loggedIn(rig, 1, 1);
    ASSERT_TRUE(d);
    ztChannelData* ch = rig.channel(d, 0);
    ch->m_streamType = 1;
    QList<QJsonObject> requests;
    // Set before the dialog exists, since opening it already starts the preview. The parameter is
    // parsed inside the hook, so nothing depends on the caller's pointer after the call.
    rb::onCall("zt_start_preview", [&requests](const rb::Call& c, void*) {
        requests << QJsonDocument::fromJson(QByteArray(reinterpret_cast<const _preview_param_*>(c.raw.at(0))->json))
                        .object();
    });
    FisheyeWidget dialog(ch);
    dialog.resize(1024, 768);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(dialog.streamHandle());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0), QJsonObject({{"channel", 0}, {"stream type", "sub stream"}, {"auto connect", true}}));
    QWidget* area = dialog.videoArea();
    // Gestures carry positions as fractions of the video area, so the expected values are pixel
    // positions divided by this size.
    const double w = area->width(), h = area->height();
    ASSERT_GT(w, 0);

    // A release before any press sends (0, 0).
    const size_t first = rb::count("zt_fisheye_mouse_control");
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mousePress(area, Qt::RightButton, Qt::NoModifier, QPoint(200, 100));
    // A drag: the move comes with the button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(400.4, 354.6), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    // The wheel turns at (10, 10), but its gesture is expected at the position of the last move,
    // so the event's own position is not used.
    QWheelEvent wheel(QPointF(10, 10), QPointF(area->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area, &wheel);
    QTest::mouseDClick(area, Qt::MiddleButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseDClick(area, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));

    QJsonObject wheelTurn = gesture("mouse wheel", 400 / w, 355 / h);
    wheelTurn.insert(QStringLiteral("mouse delta"), -120);
    // The right button's press is sent as "mouse lbutton down" as well. The move to (400.4, 354.6)
    // is rounded to whole pixels, 400 and 355, before the division.
    const QList<QJsonObject> expected = {
        gesture("mouse lbutton up", 0, 0),
        gesture("mouse lbutton down", 200 / w, 100 / h),
        gesture("mouse move", 400 / w, 355 / h),
        wheelTurn,
    };
    QList<QJsonObject> got = gestures(first);
    ASSERT_GE(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got.at(i), expected.at(i)) << i << " " << QJsonDocument(got.at(i)).toJson().constData();
    // A double click also delivers press and release; its own gesture keeps
    // the last stored position, and only left and right name a flag.
    QStringList flags;
    for (const QJsonObject& o : got.mid(expected.size()))
        flags << o.value(QStringLiteral("mouse flag")).toString(QStringLiteral("<none>"));
    EXPECT_TRUE(flags.contains(QStringLiteral("<none>"))) << flags.join(',').toStdString();
    EXPECT_TRUE(flags.contains(QStringLiteral("mouse lbutton dbclick")));
    EXPECT_TRUE(flags.contains(QStringLiteral("mouse rbutton dbclick")));
    for (const QJsonObject& o : got.mid(expected.size()))
        if (!o.contains(QStringLiteral("mouse flag"))) {
            EXPECT_EQ(o.keys(), QStringList({QStringLiteral("mouse x"), QStringLiteral("mouse y")}));
        }

    // Mode buttons set the mode of the dialog's stream.
    const size_t modes = rb::count("zt_set_fishsye_mode");
    // The index in a button list is not always the mode: the ninth ceiling button sends 8, but the
    // second mount button sends 25.
    dialog.modeWidget()->m_ceilBtnList.at(8)->click();
    dialog.modeWidget()->m_mountBtnList.at(1)->click();
    const std::vector<rb::Call> set = rb::calls("zt_set_fishsye_mode");
    ASSERT_EQ(set.size(), modes + 2);
    EXPECT_EQ(set.at(modes).raw.at(0), reinterpret_cast<uintptr_t>(dialog.streamHandle()));
    EXPECT_EQ(int(set.at(modes).raw.at(1)), 8);
    EXPECT_EQ(int(set.at(modes + 1).raw.at(1)), 25);

    // Sound on, then the stop switches it off before the stream ends.
    dialog.findChild<QAbstractButton*>(QStringLiteral("m_pBtnSound"))->click();
    EXPECT_TRUE(dialog.soundOn());
    EXPECT_EQ(rb::count("zt_open_sound"), 1u);
    dialog.stopPreview();
    EXPECT_EQ(rb::count("zt_close_sound"), 1u);
    EXPECT_EQ(rb::count("zt_stop_preview"), 1u);
    EXPECT_FALSE(dialog.streamHandle());
    // A mode that arrives after the stop must be dropped, as there is no stream to hand it to.
    dialog.setFisheyeModeRsp(FISHEYE_COMB_TYPE_E(3));
    EXPECT_EQ(rb::count("zt_set_fishsye_mode"), modes + 2) << "no stream, no mode";
}

// The tile opens the dialog three times and is refused a fourth time. Between openings the chosen
// buttons live in the tile's m_btnStatus, because each opening makes a new dialog with its own
// stream.
TEST(FisheyeDialog, TheTileKeepsTheButtonsAndRefusesOtherMakers)
{
    Backend backend;
    Rig rig;
    DeviceIteminfo* d = loggedIn(rig, 1, 1);
    ASSERT_TRUE(d);
    PreviewVideoFrame* tile = rig.frame();
    ztChannelData* ch = rig.channel(d, 0);
    ch->m_streamType = 1;
    tile->setChannel(ch, true);
    ASSERT_TRUE(tile->video()->isPlaying());

    struct Round {
        btnStatus_s saved; // what the tile holds before the opening
        int mode;          // what the restore asks of the dialog's stream
        btnStatus_s after; // what the tile holds afterwards
    };
    std::vector<int> seenModes;
    int openings = 0;
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        auto* dialog = qobject_cast<FisheyeWidget*>(content);
        ASSERT_TRUE(dialog);
        ++openings;
        EXPECT_FALSE(tile->video()->isPlaying()) << "the tile pauses meanwhile";
        // Only the first opening chooses buttons; the later ones show what is restored without
        // help. The wall button is checked without a click, so its choice can only be saved from
        // the checked state.
        if (openings == 1) {
            dialog->modeWidget()->m_mountBtnList.at(2)->click();  // desktop
            dialog->modeWidget()->m_desktopBtnList.at(5)->click(); // 16
            dialog->modeWidget()->m_wallBtnList.at(3)->setChecked(true);
        }
        // Closes the dialog as a cancel would. The buttons are kept all the same, so saving does
        // not depend on how the dialog ends.
        frame->reject();
    });
    const size_t starts = rb::count("zt_start_preview");
    QList<QJsonObject> requests;
    rb::onCall("zt_start_preview", [&requests](const rb::Call& c, void*) {
        requests << QJsonDocument::fromJson(QByteArray(reinterpret_cast<const _preview_param_*>(c.raw.at(0))->json))
                        .object();
    });
    // Returns only after the dialog has closed, so the checks below see the tile as it is
    // afterwards. Two starts are expected: the dialog's stream and then the tile's own.
    tile->video()->openFisheye();
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(tile->video()->m_btnStatus.mount, 2);
    EXPECT_EQ(tile->video()->m_btnStatus.desktop, 5);
    EXPECT_EQ(tile->video()->m_btnStatus.wall, 3);
    EXPECT_EQ(requests.value(0).value(QStringLiteral("stream type")).toString(), QStringLiteral("main stream"))
        << "the dialog asks for the main stream";
    EXPECT_TRUE(tile->video()->isPlaying()) << "restarted";
    EXPECT_EQ(rb::count("zt_start_preview"), starts + 2);

    // The next opening restores the saved buttons: the desktop choice 16
    // reaches the new stream at once.
    const size_t modes = rb::count("zt_set_fishsye_mode");
    tile->video()->openFisheye();
    EXPECT_EQ(openings, 2);
    const std::vector<rb::Call> set = rb::calls("zt_set_fishsye_mode");
    // Exactly one call: with the desktop mount restored, only its button 5 sends a mode, 16. The
    // saved wall button 3 belongs to a mount that is not chosen and sends nothing.
    ASSERT_EQ(set.size(), modes + 1);
    EXPECT_EQ(int(set.back().raw.at(1)), 16);
    EXPECT_EQ(tile->video()->m_btnStatus.mount, 2);

    // An index past the list restores the first button.
    tile->video()->m_btnStatus.mount = 7;
    tile->video()->openFisheye();
    EXPECT_EQ(int(rb::calls("zt_set_fishsye_mode").back().raw.at(1)), 0);
    EXPECT_EQ(tile->video()->m_btnStatus.mount, 0);

    // A channel of another maker is refused with its message.
    d->m_FactoryType = VendorType_ONVIF;
    rig.popups().clear();
    tile->video()->openFisheye();
    // The count stays at three, so the refusal comes before any dialog is opened.
    EXPECT_EQ(openings, 3);
    EXPECT_TRUE(rig.popups().showedText(1147));
}

TEST(FisheyeDialog, TheRelayLimitEndsOnlyRelayedStreamsOfTheMakersIds)
{
    struct Row {
        const char* p2pId;
        int relayMode;
        bool limited;
    };
    // All conditions must hold together: the prefix in upper or lower case, fewer than 20
    // characters, and a relayed connection. Each false row breaks just one of them.
    const Row table[] = {
        {"ztv1234567890123456", 1, true},   // 19 characters, any case
        {"ZTV12345678901234567", 1, false}, // 20 characters
        {"ABC1234567890", 1, false},
        {"ZTV1234567890", 0, false},        // a direct connection
    };
    for (const Row& r : table)
        EXPECT_EQ(FisheyeWidget::relayLimited(QString::fromLatin1(r.p2pId), r.relayMode), r.limited) << r.p2pId;

    Backend backend;
    Rig rig;
    DeviceIteminfo* relayed = loggedIn(rig, 1, 1);
    DeviceIteminfo* direct = loggedIn(rig, 2, 1);
    ASSERT_TRUE(relayed && direct);
    // The ids and the relay mode are set before the dialogs are created, so they are in place when
    // the streams start. Both ids fit the maker's pattern; only the relay mode separates the two
    // devices.
    relayed->m_P2PID = QStringLiteral("ZTV1234567890");
    relayed->m_RelayMode = 1;
    direct->m_P2PID = QStringLiteral("ZTV1234567891");
    FisheyeWidget limited(rig.channel(relayed, 0));
    FisheyeWidget free(rig.channel(direct, 0));
    ASSERT_TRUE(limited.streamHandle() && free.streamHandle());
    // Sound is switched on so that the limit has something to close: ending the stream must also
    // end the sound, as a stop by hand does.
    limited.openOrCloseSound();
    // 300 s divided by the test's time scale.
    ASSERT_TRUE(clienttest::waitFor([&] { return !limited.streamHandle(); }, 60000));
    EXPECT_TRUE(rig.popups().showedText(996));
    EXPECT_FALSE(limited.soundOn());
    EXPECT_EQ(rb::count("zt_close_sound"), 1u);
    EXPECT_TRUE(free.streamHandle()) << "a direct connection has no limit";
    // The dialog is still there after the limit but has no stream, so a mode chosen now must not
    // reach the backend.
    const size_t modes = rb::count("zt_set_fishsye_mode");
    limited.setFisheyeModeRsp(FISHEYE_COMB_TYPE_E(5));
    EXPECT_EQ(rb::count("zt_set_fishsye_mode"), modes);
    free.stopPreview();
}
