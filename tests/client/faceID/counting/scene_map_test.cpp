// The group map against the simulator's AI recorder: the fetch on entering
// map mode, one hotspot per counted camera, a drag only in edit mode and
// inside the picture, the save in whole numbers with every other camera sent
// back as received, a new picture carried until the next fetch; and the
// editor's frames, zoom, wheel, pan and fit, names, full screen and Escape.
#include "face_sim_device.h"
#include "fake_devices.h"
#include "file_dialog_answer.h"
#include "inprocess_test.h"
#include "model_test_env.h"
#include "popup_spy.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "sstoolbutton.h"
#include "widget_emap_movepanel.h"
#include "ztaiscene.h"
#include "zteditscenegroupemapwidget.h"
#include "ztfacedevbtn.h"
#include "ztscenegroupchannel.h"
#include "ztscenegroupemap.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A shown scene page over a simulated recorder, with shortcuts into its map parts. Members are
// destroyed in reverse order, so the page, declared last, goes first, while the recorder, the
// popup spy and the registry it works with still exist. The fake device list likewise has to
// precede the recorder built on it.
struct MapRig {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 91, QStringLiteral("AI recorder")};
    zt_fake::PopupSpy popups;
    std::unique_ptr<ztAIScene> page;

    MapRig()
    {
        // The device flags and the simulator's scene are set up before the page is created, so the
        // page never meets a half-prepared recorder.
        rec.device->m_SupportCcScenario = true;
        rec.device->m_LinkState = 0;
        zt_devsim::scene_configure(rec.sim->face_api(), 3, 2);
        for (unsigned i = 0; i < 6; ++i)
            zt_devsim::scene_step(rec.sim->face_api(), i);
        page = std::make_unique<ztAIScene>(nullptr);
        page->resize(1400, 900);
        page->show();
    }
    ztSceneGroupChannel* view() const { return page->m_pGroupChanelScene; }
    ztSceneGroupEmap* map() const { return view()->m_GroupEMap; }
    ztEditSceneGroupEmapWidget* editor() const { return map()->editor(); }
    // Reads the navigator's list anew at each call, so a test gets the hotspots as they stand
    // after the latest fetch.
    QList<ztEditScene_emap_Object*> spots() const { return editor()->navigator()->m_listObjects; }

    // Collects the request bodies for one operation in the order received, by comparing the start
    // of the path, so anything following the operation name still matches. The history is never
    // cleared here: the second save of a test is found by waiting for size 2. A body that is not a
    // JSON object still counts, as an empty one.
    QList<QJsonObject> bodies(const char* op) const
    {
        QList<QJsonObject> out;
        const std::string path = std::string("/API/AI/Scenario/CC/") + op;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests())
            if (q.path.rfind(path, 0) == 0)
                out << QJsonDocument::fromJson(QByteArray::fromStdString(q.body)).object();
        return out;
    }
    // Reads the simulator's own state and not a request, so it shows what the device holds after a
    // save, not just what was sent to it.
    QJsonObject stored(int group) const
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(zt_devsim::scene_map_json(rec.sim->face_api(), group)))
            .object();
    }
    // Walks the page as a user would: device, group view, map mode. Each click relies on data from
    // an earlier reply, hence a wait before the next: two groups in the box, then three channel
    // details, then an enabled map with no request pending. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    void openMap()
    {
        emit page->m_pListGroup->itemClicked(page->m_pListGroup->item(0));
        ASSERT_TRUE(clienttest::waitFor([&] { return view()->m_pComGroup->count() == 2 && !page->isWaiting(); }, 20000));
        QTest::mouseClick(page->m_pBtnGroup, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return view()->m_chnDetail.size() == 3; }, 20000));
        QTest::mouseClick(view()->m_pBtnMap, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return map()->isEnabledMap() && !page->isWaiting(); }, 20000));
    }
};

// Sends the event synchronously, so its effect can be checked on return. A move names no button of
// its own and carries the pressed one only in `held`; a release names the left button while `held`
// is already empty. `at` is in the coordinates of the receiving widget.
void sendMouse(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, to->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

// Presses a hotspot at its point, moves to `to` (editor pixels) and lets go.
void drag(ztEditScene_emap_Object* spot, const QPoint& to)
{
    QTest::mousePress(spot, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The start is kept in the editor's coordinates, because the hotspot's own coordinates shift
    // as soon as it moves.
    const QPoint from = spot->mapToParent(QPoint(20, 20));
    // Four moves, each a quarter further: from (100, 100) to (140, 180) they go through (110,
    // 120), (120, 140) and (130, 160). Each point is mapped into the hotspot just before sending,
    // since the previous move may have shifted it.
    for (int i = 1; i <= 4; ++i)
        sendMouse(spot, QEvent::MouseMove, spot->mapFromParent(from + (to - from) * i / 4), Qt::LeftButton);
    sendMouse(spot, QEvent::MouseButtonRelease, spot->mapFromParent(to), Qt::NoButton);
}

// Encodes a plain picture in memory. Equal arguments give equal bytes, so a test can compare an
// upload with a second call.
QByteArray png(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(SceneMap, MapModeFetchesTheGroupAndASaveKeepsEveryCamera)
{
    MapRig s;
    s.openMap();
    const QList<QJsonObject> gets = s.bodies("MapConfig/Get");
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets.first(), (QJsonObject{{"data", QJsonObject{{"GroupId", 0}}}}));
    // The picture and one hotspot per counted camera; camera 4 counts nothing.
    EXPECT_FALSE(s.editor()->picture().isNull());
    ASSERT_EQ(s.spots().size(), 3);
    EXPECT_EQ(s.spots().at(2)->getEmapObject()->m_name, LoadStringFromID(1573) + "3");
    // The navigator measures in units of 320 by 180 for the whole picture. The device's frame is
    // 1920 wide, six of its units to one here, so a camera at (320, 360) lands at (53.33, 60).
    EXPECT_NEAR(s.spots().at(0)->getEmapObject()->m_x, 320 / 6.0, 1e-9);
    EXPECT_NEAR(s.spots().at(0)->getEmapObject()->m_y, 60, 1e-9);
    for (SSToolButton* b : {s.map()->m_BtnAddEmap, s.map()->m_BtnEditEmap, s.map()->m_BtnFullScreen})
        EXPECT_TRUE(b->isEnabled());
    const QImage shot = s.map()->grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/scene_map.png"));
    const QPoint ball = s.spots().at(1)->mapTo(s.map(), QPoint(30, 27));
    // The hotspot's ball must differ in colour from the editor's corner, which shows that it was
    // really painted and not just created.
    EXPECT_NE(shot.pixelColor(ball), shot.pixelColor(s.editor()->mapTo(s.map(), QPoint(2, 2))));

    // Outside edit mode a drag moves neither the hotspot nor the map.
    ztEditScene_emap_Object* first = s.spots().at(0);
    const QPoint before = first->pos();
    const QRectF out = s.editor()->outputRect();
    drag(first, (out.center() + QPointF(60, 40)).toPoint());
    EXPECT_EQ(first->pos(), before);
    EXPECT_TRUE(first->isSelectedObject());
    EXPECT_EQ(s.editor()->navigator()->m_view, QRectF(0, 0, 320, 180));

    // Edit mode: dragged inside the picture, beyond its edge it stays put.
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    ASSERT_TRUE(s.editor()->m_bEditMode);
    // A quarter across and three quarters down the drawn picture, which in the device's frame is
    // about (480, 810).
    const QPoint drop = (out.topLeft() + QPointF(out.width() * 0.25, out.height() * 0.75)).toPoint();
    drag(first, drop);
    // The hotspot was gripped 20 pixels inside its corner, so its position ends 20 pixels left of
    // and above the drop point.
    EXPECT_EQ(first->pos(), drop - QPoint(20, 20));
    drag(first, QPoint(int(out.right()) + 50, drop.y()));
    EXPECT_LE(first->pos().x() + 20, out.right());
    // Read before edit mode ends, so the saved numbers can be compared with what the editor held:
    // multiplied by 6 and rounded to whole device units.
    const double x = first->getEmapObject()->m_x, y = first->getEmapObject()->m_y;
    // Moving hotspots sends nothing by itself; the second click on the edit button leaves the mode
    // and saves.
    EXPECT_TRUE(s.bodies("MapConfig/Set").isEmpty());
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Set").size() == 1; }, 20000));
    const QJsonObject set = s.bodies("MapConfig/Set").first().value("data").toObject();
    EXPECT_FALSE(set.contains("MapImage"));
    EXPECT_EQ(set.value("RefWidth"), QJsonValue(1920));
    const QJsonArray cams = set.value("CamPos").toArray();
    // Four cameras go out although only three have a hotspot. The simulator keeps the array as
    // sent, so a camera left out would lose its place.
    ASSERT_EQ(cams.size(), 4);
    // Whole numbers near the drop; the others as they came.
    EXPECT_EQ(cams.at(0).toObject().value("XPos"), QJsonValue(qRound(x * 6)));
    EXPECT_EQ(cams.at(0).toObject().value("YPos"), QJsonValue(qRound(y * 6)));
    // One navigator unit is 1080 / 180 = 6 device units, so the tolerance is two units, 12 around
    // the expected 810, for the rounding to whole pixels.
    EXPECT_NEAR(cams.at(0).toObject().value("YPos").toDouble(), 1080 * 0.75, 1080 / 180.0 * 2);
    EXPECT_EQ(cams.at(1).toObject(), (QJsonObject{{"ChnId", 1}, {"XPos", 960}, {"YPos", 360}}));
    EXPECT_EQ(cams.at(3).toObject(), (QJsonObject{{"ChnId", 3}, {"XPos", 1728}, {"YPos", 972}}));
    EXPECT_EQ(s.stored(0).value("CamPos").toArray(), cams);

    // A fetch again reads the saved positions.
    QTest::mouseClick(s.view()->m_pBtnMap, Qt::LeftButton);
    // The request is recorded before its reply has been handled, so the count alone is not enough:
    // the map must also be enabled and the page idle before the hotspots are read.
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Get").size() == 2 && s.map()->isEnabledMap() && !s.page->isWaiting(); }, 20000));
    ASSERT_EQ(s.spots().size(), 3);
    EXPECT_NEAR(s.spots().at(0)->getEmapObject()->m_x * 6, cams.at(0).toObject().value("XPos").toDouble(), 1e-6);
}

TEST(SceneMap, ANewPictureGoesWithEverySaveUntilTheNextFetch)
{
    MapRig s;
    s.openMap();
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/plan.png");
    const QString bad = dir.path() + QStringLiteral("/notes.png");
    {
        // The files live in an inner block so that they are closed, and their contents written
        // out, before the page opens them.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(800, 450, QColor(200, 30, 30)));
        QFile b(bad);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("not a picture at all");
    }
    {
        // The answer must be in place before the click that opens the dialog. The file is named
        // .png but holds text, so it has to be refused by its content: a popup and no save.
        zt_fake::FileDialogAnswer answer({bad});
        QTest::mouseClick(s.map()->m_BtnAddEmap, Qt::LeftButton);
        EXPECT_EQ(answer.answered(), 1);
    }
    EXPECT_TRUE(s.popups.showedText(10500));
    EXPECT_TRUE(s.bodies("MapConfig/Set").isEmpty());
    {
        zt_fake::FileDialogAnswer answer({good});
        QTest::mouseClick(s.map()->m_BtnAddEmap, Qt::LeftButton);
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Set").size() == 1; }, 20000));
    EXPECT_EQ(s.editor()->picture().size(), QSize(800, 450));
    // The upload is the picture as Base64; decoded, it matches the chosen file byte for byte.
    const QString sent = s.bodies("MapConfig/Set").first().value("data").toObject().value("MapImage").toString();
    EXPECT_EQ(QByteArray::fromBase64(sent.toLatin1()), png(800, 450, QColor(200, 30, 30)));
    // One click enters edit mode, the second leaves it and saves, even though no hotspot was
    // moved.
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Set").size() == 2; }, 20000));
    EXPECT_TRUE(s.bodies("MapConfig/Set").at(1).value("data").toObject().contains("MapImage"));
    // The next fetch brings the device's (now the new) picture: saves go without.
    QTest::mouseClick(s.view()->m_pBtnMap, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Get").size() == 2 && s.map()->isEnabledMap() && !s.page->isWaiting(); }, 20000));
    EXPECT_EQ(s.editor()->picture().size(), QSize(800, 450)) << s.popups.lastText().toStdString() << " "
        << s.map()->isEnabledMap() << " " << s.view()->m_pSingleEmap->m_byteImage.size();
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Set").size() == 3; }, 20000));
    EXPECT_FALSE(s.bodies("MapConfig/Set").at(2).value("data").toObject().contains("MapImage"));
    // A save the device refuses is told, not only logged.
    EXPECT_FALSE(s.popups.showedText(10303));
    // The popup is checked to be absent before the fault is set, so the wait below cannot be
    // satisfied by one from an earlier save.
    s.rec.sim->face_api().set_fault("/API/AI/Scenario/CC/MapConfig/Set", zt_devsim::FaceFault::ResultError);
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    QTest::mouseClick(s.map()->m_BtnEditEmap, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return s.popups.showedText(10303); }, 20000));
    s.rec.sim->face_api().set_fault("/API/AI/Scenario/CC/MapConfig/Set", zt_devsim::FaceFault::None);
}

TEST(SceneMap, MapModeBeforeTheFirstCountsReplyWaitsForTheGroupsAndKeepsEveryCamera)
{
    MapRig s;
    zt_devsim::FaceApi& api = s.rec.sim->face_api();
    // The device's positions are noted before the page asks for anything, as the reference for the
    // save at the end.
    const QJsonArray device = s.stored(0).value("CamPos").toArray();
    ASSERT_EQ(device.size(), 4);
    // The counts are refused until told otherwise: no group is known yet.
    api.set_fault("/API/AI/Scenario/CC/RealTime/Get", zt_devsim::FaceFault::ResultError);
    emit s.page->m_pListGroup->itemClicked(s.page->m_pListGroup->item(0));
    // Waits until a refused counts request has come and gone, so the page is idle but still knows
    // no group when map mode is entered.
    ASSERT_TRUE(clienttest::waitFor([&] { return !s.bodies("RealTime/Get").isEmpty() && !s.page->isWaiting(); }, 20000));
    QTest::mouseClick(s.page->m_pBtnGroup, Qt::LeftButton);
    QTest::mouseClick(s.view()->m_pBtnMap, Qt::LeftButton);
    // An empty map, nothing asked, no busy indicator, the buttons and Escape dead.
    EXPECT_TRUE(s.view()->isMapMode());
    // Map mode and an enabled map are two states: the view switches at once, while the map stays
    // disabled until its data has arrived.
    EXPECT_FALSE(s.map()->isEnabledMap());
    EXPECT_FALSE(s.page->isWaiting());
    EXPECT_TRUE(s.bodies("MapConfig/Get").isEmpty());
    EXPECT_TRUE(s.spots().isEmpty());
    for (SSToolButton* b : {s.map()->m_BtnAddEmap, s.map()->m_BtnEditEmap, s.map()->m_BtnFullScreen})
        EXPECT_FALSE(b->isEnabled());
    s.map()->setFocus();
    QTest::keyClick(s.map(), Qt::Key_Escape);
    EXPECT_FALSE(s.map()->isFullScreenMap());
    // Called directly because the buttons are disabled; the save itself must also hold back when
    // there is no group.
    s.view()->SetCCGroupEmap();
    EXPECT_TRUE(s.bodies("MapConfig/Set").isEmpty()) << "no group, nothing to save";

    // The poll's first good counts reply brings the groups: the map of the
    // first group follows by itself, a hotspot per counted camera.
    api.set_fault("/API/AI/Scenario/CC/RealTime/Get", zt_devsim::FaceFault::None);
    // No click starts this fetch. It depends on the page's own next poll, hence the longer
    // timeout.
    ASSERT_TRUE(clienttest::waitFor([&] {
        return s.bodies("MapConfig/Get").size() == 1 && s.map()->isEnabledMap() && !s.page->isWaiting();
    }, 30000));
    EXPECT_EQ(s.bodies("MapConfig/Get").first(), (QJsonObject{{"data", QJsonObject{{"GroupId", 0}}}}));
    EXPECT_EQ(s.spots().size(), 3);
    EXPECT_FALSE(s.editor()->picture().isNull());

    // A new picture saved at once: every camera goes back as the device gave it.
    QTemporaryDir dir;
    const QString plan = dir.path() + QStringLiteral("/plan.png");
    {
        QFile f(plan);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(640, 360, QColor(30, 120, 200)));
    }
    {
        zt_fake::FileDialogAnswer answer({plan});
        QTest::mouseClick(s.map()->m_BtnAddEmap, Qt::LeftButton);
    }
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Set").size() == 1; }, 20000));
    const QJsonObject set = s.bodies("MapConfig/Set").first().value("data").toObject();
    EXPECT_TRUE(set.contains("MapImage"));
    EXPECT_EQ(set.value("CamPos").toArray(), device);
    EXPECT_EQ(s.stored(0).value("CamPos").toArray(), device);
    const int polls = s.bodies("RealTime/Get").size();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("RealTime/Get").size() > polls && !s.page->isWaiting(); }, 30000));
    // That something does not happen cannot be waited for, so after a further poll a short pause
    // gives a wrongly started fetch time to reach the simulator.
    QTest::qWait(200);
    EXPECT_EQ(s.bodies("MapConfig/Get").size(), 1) << "a poll with the same groups fetches nothing";
}

TEST(SceneMap, RepliesWithoutAFrameOrWithFractionsPlaceSafely)
{
    MapRig s;
    s.openMap();
    const QJsonArray cams{QJsonObject{{"ChnId", 0}, {"XPos", 103.6}, {"YPos", 50}},
                          QJsonObject{{"ChnId", 1}, {"XPos", 200}, {"YPos", 90}}};
    // A fraction reads rounded, not as 0 (the fetch clears before each reply).
    s.view()->m_pSingleEmap->ClearData();
    // The reply is handed straight to the parser, without a request, which is why the test itself
    // clears the map data before each one.
    s.view()->analyseGroupEmapCCScenario(QJsonObject{
        {"data", QJsonObject{{"RefWidth", 1000}, {"RefHeight", 500}, {"CamPos", cams}}}});
    ASSERT_EQ(s.spots().size(), 2);
    // A frame 1000 wide over 320 units gives 3.125 device units to one: 103.6 is rounded to 104
    // and lands at 33.28.
    EXPECT_NEAR(s.spots().at(0)->getEmapObject()->m_x, 104 / 3.125, 1e-9);
    // No positive frame: no hotspot, and a save sends the positions back.
    s.view()->m_pSingleEmap->ClearData();
    // With a width of 0 and no height there is nothing to scale by, so no hotspot can be placed,
    // yet the map still becomes usable.
    s.view()->analyseGroupEmapCCScenario(QJsonObject{{"data", QJsonObject{{"RefWidth", 0}, {"CamPos", cams}}}});
    EXPECT_TRUE(s.spots().isEmpty());
    EXPECT_TRUE(s.map()->isEnabledMap());
    EXPECT_TRUE(s.editor()->picture().isNull()); // no picture: nothing drawn, the page usable
    s.view()->SetCCGroupEmap();
    ASSERT_TRUE(clienttest::waitFor([&] { return s.bodies("MapConfig/Set").size() == 1; }, 20000));
    // The comparison includes the 103.6 of the first camera, so the save has to return the value
    // as received and not its rounded form.
    EXPECT_EQ(s.bodies("MapConfig/Set").first().value("data").toObject().value("CamPos").toArray(), cams);
}

TEST(SceneMap, EditorZoomPanFitAndNames)
{
    modeltest::Registry r;
    ztSceneSingleEmap map(nullptr);
    ztSceneGroupEmap page(nullptr);
    page.resize(800, 648); // the editor gets 800 by 600 under the buttons
    page.show();
    ztEditSceneGroupEmapWidget* e = page.editor();
    map.setImage(png(1600, 1200, Qt::darkCyan));
    // The picture must be in the map before this call, which takes it into the editor and, with
    // true, enables the page.
    page.InitEmapWidget(&map, true);
    ASSERT_EQ(e->size(), QSize(800, 600));
    // Right after init: the whole picture into the editor.
    EXPECT_EQ(e->outputRect(), QRectF(0, 0, 800, 600));
    // The view is always measured against 320 by 180 for the whole picture, whatever its pixels,
    // so here it covers all 1600 by 1200.
    EXPECT_EQ(e->navigator()->m_view, QRectF(0, 0, 320, 180));
    EXPECT_EQ(e->sourceRect(), QRectF(0, 0, 1600, 1200));
    EXPECT_FALSE(e->navigator()->isVisible());
    // After a resize: a view of the picture's top-left 800 by 600 pixels.
    page.resize(801, 648);
    // One pixel wider and back, so that the editor goes through a resize but ends at the size the
    // figures below assume.
    page.resize(800, 648);
    // At one picture pixel per screen pixel the editor shows 800 of 1600 and 600 of 1200, half
    // each way: 160 by 90 units.
    EXPECT_EQ(e->navigator()->m_view, QRectF(0, 0, 160, 90));
    EXPECT_EQ(e->sourceRect(), QRectF(0, 0, 800, 600));

    // Pan buttons: 3 units a step, the right edge at 319.
    Widget_emap_movePanel* panel = e->panel();
    for (int i = 0; i < 60; ++i)
        emit panel->forwordToRight();
    // Sixty steps of 3 would reach 180, but a view 160 wide may end at 319 at most, so it stops at
    // 159. One step back gives 156, and the sixty to the left stop at 0.
    EXPECT_DOUBLE_EQ(e->navigator()->m_view.x(), 159);
    emit panel->forwordToLeft();
    EXPECT_DOUBLE_EQ(e->navigator()->m_view.x(), 156);
    for (int i = 0; i < 60; ++i)
        emit panel->forwordToLeft();
    EXPECT_DOUBLE_EQ(e->navigator()->m_view.x(), 0);

    struct Zoom {
        const char* what;
        int from;
        // A plain function pointer, so the table's lambdas cannot capture anything.
        void (*act)(ztEditSceneGroupEmapWidget*, Widget_emap_movePanel*);
        int to;
    };
    auto wheel = [](ztEditSceneGroupEmapWidget* w, int delta) {
        // An angle of 120 is one notch of a common mouse wheel; the pointer is at the middle of
        // the 800 by 600 editor.
        QWheelEvent ev(QPointF(400, 300), QPointF(w->mapToGlobal(QPoint(400, 300))), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &ev);
    };
    // Static storage lets the table's lambdas use the wheel helper without capturing it.
    static decltype(wheel)* wheelFn = &wheel;
    // The button steps agree with 7 percent of the current zoom, fractions dropped: 20 gives 21.4
    // and so 21, 50 gives 53.5 and so 53. A wheel notch at 100 moves by 10, the zoom stays within
    // 20 and 200, and fit gives 50 because 800 by 600 is half of 1600 by 1200.
    const Zoom zooms[] = {
        {"in from 100", 100, [](ztEditSceneGroupEmapWidget*, Widget_emap_movePanel* p) { emit p->larger(); }, 107},
        {"in from 20", 20, [](ztEditSceneGroupEmapWidget*, Widget_emap_movePanel* p) { emit p->larger(); }, 21},
        {"in from 50", 50, [](ztEditSceneGroupEmapWidget*, Widget_emap_movePanel* p) { emit p->larger(); }, 53},
        {"in at 200", 200, [](ztEditSceneGroupEmapWidget*, Widget_emap_movePanel* p) { emit p->larger(); }, 200},
        {"out from 100", 100, [](ztEditSceneGroupEmapWidget*, Widget_emap_movePanel* p) { emit p->smaller(); }, 93},
        {"out at 20", 20, [](ztEditSceneGroupEmapWidget*, Widget_emap_movePanel* p) { emit p->smaller(); }, 20},
        {"wheel up", 100, [](ztEditSceneGroupEmapWidget* w, Widget_emap_movePanel*) { (*wheelFn)(w, 120); }, 110},
        {"wheel down", 100, [](ztEditSceneGroupEmapWidget* w, Widget_emap_movePanel*) { (*wheelFn)(w, -120); }, 90},
        {"fit", 100, [](ztEditSceneGroupEmapWidget*, Widget_emap_movePanel* p) { emit p->fullScreen(); }, 50},
    };
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(z.what);
        // Each row sets its own starting zoom, so the rows do not depend on each other. Slider and
        // editor must then agree, 107 on the slider being a zoom of 1.07.
        panel->getSlider()->setValue(z.from);
        z.act(e, panel);
        EXPECT_EQ(panel->getSlider()->value(), z.to);
        EXPECT_DOUBLE_EQ(e->zoom(), z.to / 100.0);
    }
    // A small picture: centred whole, and the mouse pans nothing.
    map.ClearData();
    map.setImage(png(400, 300, Qt::darkCyan));
    page.InitEmapWidget(&map, true);
    // The margins are shared evenly: (800 - 400) / 2 = 200 and (600 - 300) / 2 = 150, without
    // enlarging the picture.
    EXPECT_EQ(e->outputRect(), QRectF(200, 150, 400, 300));
    QTest::mousePress(e, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    sendMouse(e, QEvent::MouseMove, QPoint(200, 100), Qt::LeftButton);
    EXPECT_EQ(e->navigator()->m_view, QRectF(0, 0, 320, 180));

    EXPECT_EQ(ztEditScene_emap_Object::getObjectNameDrawText("CH123456"), QStringLiteral("CH123456"));
    // Eight characters are still drawn whole; the ninth makes the name shrink to its first five
    // and three dots, eight again.
    EXPECT_EQ(ztEditScene_emap_Object::getObjectNameDrawText("Entrance1"), QStringLiteral("Entra..."));
}

TEST(SceneMap, FullScreenAndEscapeOnlyWhileEnabled)
{
    modeltest::Registry r;
    QWidget window;
    auto* stack = new QStackedWidget(&window);
    stack->addWidget(new QWidget);
    auto* page = new ztSceneGroupEmap(stack);
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    window.resize(900, 700);
    window.show();
    ztSceneSingleEmap map(nullptr);
    // With false the page is disabled, so neither the button nor Escape may take it out of the
    // stack.
    page->InitEmapWidget(&map, false);
    QTest::mouseClick(page->m_BtnFullScreen, Qt::LeftButton);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_FALSE(page->isFullScreenMap());
    EXPECT_EQ(page->parentWidget(), stack);

    map.setImage(png(640, 360, Qt::gray));
    page->InitEmapWidget(&map, true);
    page->setFocus();
    // Escape works both ways: from the normal view it enters full screen, and pressed again it
    // leaves.
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(page->isFullScreenMap());
    // Full screen takes the page out of the stack as a window of its own and hides the main
    // window, so leaving has to undo both.
    EXPECT_TRUE(page->isWindow());
    EXPECT_FALSE(window.isVisible());
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_FALSE(page->isFullScreenMap());
    EXPECT_EQ(page->parentWidget(), stack);
    // Being back in the stack is not enough: the page must also be the current one again, or the
    // window would return showing the other page.
    EXPECT_EQ(stack->currentWidget(), page);
    EXPECT_TRUE(window.isVisible());
    // The button must give the same round trip as Escape, here on a page that has already been out
    // of the stack and back once.
    QTest::mouseClick(page->m_BtnFullScreen, Qt::LeftButton);
    EXPECT_TRUE(page->isFullScreenMap());
    QTest::mouseClick(page->m_BtnFullScreen, Qt::LeftButton);
    EXPECT_FALSE(page->isFullScreenMap());
}
