// The result picture grid: what each fill builds (picture key, kind by the
// engine flag, texts, id, wiring, end signals), the highlight, the check
// operations, the name filter, "bFaceImage" in selPicObj, the exchange sort,
// the pre-ticked pictures and the quick-compare menu, with real clicks; a
// page whose pictures are decoded away from the main thread.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "sstoolbutton.h"
#include "ztfaceimagewidget.h"
#include "ztfacepicwidget.h"
#include "ztpopmenuwidget.h"
#include "ztrepeatvisitorsobj.h"
#include "ztsearchpicwidget.h"

#include <QAction>
#include <QDir>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The constructor reads the engine number into old before it overwrites the static, and the
// destructor puts it back. A case that returns early through a failed ASSERT therefore still
// leaves the number as the next test expects it.
struct EngineFlag {
    explicit EngineFlag(int v) : old(FaceOperateObj::s_EngineType) { FaceOperateObj::s_EngineType = v; }
    ~EngineFlag() { FaceOperateObj::s_EngineType = old; }
    int old;
};

// The picture goes in as base64 text under "FaceImage", the key a snapped face is drawn from;
// objects carry "ObjectImage" instead, so they need a record of their own.
QJsonObject snap(const QString& uuid, int chn, double start, const QColor& c)
{
    return QJsonObject{{"UUId", uuid}, {"Chn", chn}, {"StartTime", start}, {"FaceImage", facetest::picture(c)}};
}

// The point is in the widget's own coordinates, so a tile has to be wider than 20 and taller than
// 60 pixels for the click to land on it.
void click(QWidget* w)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
}

// The order in which the end signals went out.
struct Ends {
    // Both lambdas append to the same list, which is what makes the order between the two signals
    // visible; two separate spies would give only the counts. Signals sent before this object is
    // made are not recorded.
    explicit Ends(ZTSearchPicWidget& g)
    {
        QObject::connect(&g, &ZTSearchPicWidget::picSelReq, &g, [this](int s) { order << QStringLiteral("sel%1").arg(s); });
        QObject::connect(&g, &ZTSearchPicWidget::addPicFinish, &g, [this] { order << QStringLiteral("finish"); });
    }
    QStringList order;
};

} // namespace

TEST(FaceGrid, EachFillBuildsItsTilesTextsAndEndSignals)
{
    const double t = 1767348000; // 2026-01-02 10:00:00 UTC
    // Only this record has a "Similarity", so one fill shows both outcomes: an empty text for u-1
    // and "87.5%" for u-2. Chn counts from 0 while the tile counts from 1, so Chn 1 reads "Ch2",
    // and t + 61 reads 10:01:01.
    QJsonObject sim = snap("u-2", 1, t + 61, Qt::green);
    sim.insert("Similarity", 87.5);
    const QList<QJsonObject> snaps{snap("u-1", 0, t, Qt::red), sim};
    const QList<QJsonObject> objects{{{"UUId", "o-1"}, {"Chn", 0}, {"StartTime", t}, {"ObjectImage", facetest::picture(Qt::blue)}}};
    // A library face takes its title from "Name" and its picture from "Image1". It has no "UUId",
    // which is why the expected ids of these tiles are invalid QVariants although the record has
    // an "Id".
    const QList<QJsonObject> library{{{"Id", 7}, {"Name", "Ann Lee"}, {"Chn", 2}, {"Image1", facetest::picture(Qt::yellow)}}};
    struct Case {
        const char* what;
        int engine;
        std::function<void(ZTSearchPicWidget&)> fill;
        // One number for each expected tile, so the length of this list is also the expected tile
        // count. The lists of texts and ids below are read with the same index and must be as
        // long.
        QList<int> kinds;
        QStringList titles, channels, similarities;
        QVariantList ids;
        QStringList ends;
        // One flag for all tiles of a case. The add tile counts too: it has a picture although no
        // record stands behind it.
        bool pictures;
    } cases[] = {
        {"snapped faces, engine 0", 0, [&](ZTSearchPicWidget& g) { g.AddPicWidget(snaps); }, {1, 1},
         {"2026-01-02 10:00:00", "2026-01-02 10:01:01"}, {"Ch1", "Ch2"}, {"", "87.5%"}, {"u-1", "u-2"},
         {"sel0", "finish"}, true},
        {"snapped faces, engine 1", 1, [&](ZTSearchPicWidget& g) { g.AddPicWidget(snaps); }, {2, 2},
         {"2026-01-02 10:00:00", "2026-01-02 10:01:01"}, {"Ch1", "Ch2"}, {"", "87.5%"}, {"u-1", "u-2"},
         {"sel0", "finish"}, true},
        {"objects", 1, [&](ZTSearchPicWidget& g) { g.AddHVPicWidget(objects); }, {4}, {"2026-01-02 10:00:00"}, {"CH1"},
         {""}, {"o-1"}, {"sel0", "finish"}, true},
        {"no time, no channel", 0, [&](ZTSearchPicWidget& g) { g.AddPicWidget({QJsonObject{{"UUId", 3}}}); }, {1},
         {"1970-01-01 00:00:00"}, {"Ch1"}, {""}, {3}, {"sel0", "finish"}, false},
        {"library faces picking", 0, [&](ZTSearchPicWidget& g) { g.AddPicPersonSerach(library, {}, false); }, {1},
         {"Ann Lee"}, {"Ch3"}, {""}, {QVariant()}, {"sel0", "finish"}, true},
        {"library faces managed: the add tile first", 0,
         [&](ZTSearchPicWidget& g) { g.AddPicPersonSerach(library, {}, true); }, {6, 6}, {"", "Ann Lee"}, {"", "Ch3"},
         {"", ""}, {QVariant(), QVariant()}, {"finish"}, true},
        {"group faces", 1, [&](ZTSearchPicWidget& g) { g.AddGrpFacePic(library, {}); }, {3}, {"Ann Lee"}, {""}, {""},
         {QVariant()}, {"finish"}, true},
        {"empty snapped list", 0, [&](ZTSearchPicWidget& g) { g.AddPicWidget({}); }, {}, {}, {}, {}, {},
         {"sel0", "finish"}, false},
        {"empty group list", 0, [&](ZTSearchPicWidget& g) { g.AddGrpFacePic({}, {}); }, {}, {}, {}, {}, {}, {"finish"},
         false},
        {"empty managed list keeps the add tile", 0, [&](ZTSearchPicWidget& g) { g.AddPicPersonSerach({}, {}, true); },
         {6}, {""}, {""}, {""}, {QVariant()}, {"finish"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the grid is made and, since locals go in reverse order, put back only after
        // the grid is gone, so the whole life of the grid sees one engine number.
        EngineFlag flag(c.engine);
        ZTSearchPicWidget grid;
        grid.resize(700, 500);
        grid.AddPicWidget({snap("old", 0, t, Qt::gray)}); // every fill replaces the tiles
        // Made after the fill with "old", so that fill's own "sel0" and "finish" stay out of the
        // order compared at the end of the case.
        Ends ends(grid);
        c.fill(grid);
        grid.show();
        QList<ZTFaceImageWidget*> tiles = grid.tiles();
        // An ASSERT, because the loop below indexes the expected lists by tile. It leaves the
        // whole test, so the cases after a wrong count do not run.
        ASSERT_EQ(tiles.size(), c.kinds.size());
        // The map holds an entry for each tile, the add tile included: the managed fill of one
        // face gives two.
        EXPECT_EQ(grid.picMap().size(), c.kinds.size());
        for (int i = 0; i < tiles.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tiles[i]->kind(), c.kinds[i]);
            EXPECT_EQ(tiles[i]->getTitleText(), c.titles[i]);
            EXPECT_EQ(tiles[i]->form()->m_pLabCh->text(), c.channels[i]);
            EXPECT_EQ(tiles[i]->form()->m_pLabSimilarity->text(), c.similarities[i]);
            EXPECT_EQ(tiles[i]->m_picId, c.ids[i]);
            EXPECT_EQ(tiles[i]->m_objectId, -1);
            EXPECT_EQ(!tiles[i]->form()->m_pWidgetPic->picture().isNull(), c.pictures);
        }
        // The whole list is compared, so a signal too many, one missing or a swapped pair fails.
        // The managed library and the group fill send no "sel0", only "finish".
        EXPECT_EQ(ends.order, c.ends);
    }
}

// One grid goes through all the steps, and each step starts from the ticks the one before left.
// Inserting or moving a step changes the counts expected further down.
TEST(FaceGrid, HighlightChecksNameFilterAndBFaceImage)
{
    ZTSearchPicWidget grid;
    grid.resize(700, 500);
    grid.show();
    QList<QJsonObject> faces;
    // The tiles lie an hour apart, 10:00:00 to 13:00:00, so a search for "10:00" can match the
    // first title alone.
    for (int i = 0; i < 4; ++i)
        faces << snap(QStringLiteral("u-%1").arg(i), i, 1767348000 + 3600 * i, QColor(40 * i, 90, 200));
    grid.AddPicWidget(faces);
    QList<ZTFaceImageWidget*> tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 4);
    QSignalSpy clicks(&grid, &ZTSearchPicWidget::picClickReq);
    // Three clicks on two tiles: the second click on tile 2 has to report again, though that tile
    // is already the highlighted one.
    click(tiles[1]);
    click(tiles[2]);
    click(tiles[2]);
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks[0][0].toString(), "u-1");
    // Counted over all the tiles, so a highlight left behind on tile 1 would show as 2.
    int highlighted = 0;
    for (ZTFaceImageWidget* t : tiles)
        highlighted += t->m_bCurrent ? 1 : 0;
    EXPECT_EQ(highlighted, 1);
    EXPECT_TRUE(tiles[2]->m_bCurrent);

    // These spies start after the fill, whose own picSelReq would otherwise be the first entry.
    QSignalSpy sel(&grid, &ZTSearchPicWidget::picSelReq);
    QSignalSpy obj(&grid, &ZTSearchPicWidget::selPicObj);
    QTest::mouseClick(tiles[3]->form()->m_pChkSel, Qt::LeftButton);
    ASSERT_EQ(obj.size(), 1);
    // The value is 2 with one tile of four ticked, so it is neither the number of ticks, which
    // would be 1, nor Qt::PartiallyChecked, which is 1 as well.
    EXPECT_EQ(sel[0][0].toInt(), 2);
    EXPECT_EQ(obj[0][0].toInt(), 2);
    QJsonObject reported = obj[0][1].value<QJsonObject>();
    EXPECT_TRUE(reported.value("bFaceImage").toBool());
    EXPECT_EQ(reported.value("UUId").toString(), "u-3");
    EXPECT_FALSE(grid.picMap().value(tiles[3]).contains("bFaceImage")) << "the record itself is unchanged";

    // Ticks by id. With u-3 ticked by the mouse this makes two; the id that no tile has must
    // change nothing, or the count below would differ.
    grid.setChkStatus(QVariant("u-0"));
    grid.setChkStatus(QVariant("nobody"));
    QList<QJsonObject> picked;
    grid.getSelPic(picked);
    ASSERT_EQ(picked.size(), 2);
    // In the order the grid shows them, whatever the tiles' addresses.
    EXPECT_EQ(picked[0].value("UUId").toString(), "u-0");
    EXPECT_EQ(picked[1].value("UUId").toString(), "u-3");
    // The same call as before now unticks u-0, which leaves only u-3 ticked.
    grid.setChkStatus(QVariant("u-0"));
    EXPECT_FALSE(tiles[0]->isSel()) << "a toggle";
    // Matched by the whole record, not by the id: the full record ticks tile 1, while an object
    // with only the right "UUId" finds no tile. Ticked from here on are u-1 and u-3.
    grid.setOnePicChkStates(faces[1]);
    EXPECT_TRUE(tiles[1]->isSel());
    grid.setOnePicChkStates(QJsonObject{{"UUId", "u-2"}});
    EXPECT_FALSE(tiles[2]->isSel()) << "whole-object equality";

    grid.compareName("10:00");
    // isVisibleTo asks whether the tile itself is hidden within the grid, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(tiles[0]->isVisibleTo(&grid));
    EXPECT_FALSE(tiles[1]->isVisibleTo(&grid));
    grid.compareName("NOTHING");
    // Emptied before each call, so the size speaks for that call alone, whether or not getSelPic
    // clears the list it is given.
    picked.clear();
    grid.getSelPic(picked);
    EXPECT_EQ(picked.size(), 2) << "hidden tiles keep their checks";
    // An empty name matches every title, which brings back the tiles hidden by the two searches
    // before.
    grid.compareName(QString());
    for (ZTFaceImageWidget* t : tiles)
        EXPECT_TRUE(t->isVisibleTo(&grid));

    // Removes u-1 and u-3 and leaves two tiles. The local list still names the removed ones, so
    // from here on the tiles are fetched from the grid again.
    grid.DelSelPic();
    EXPECT_EQ(grid.tiles().size(), 2);
    grid.setAllPicChkStates(true);
    picked.clear();
    grid.getSelPic(picked);
    EXPECT_EQ(picked.size(), 2);
    grid.DelAllPic();
    EXPECT_TRUE(grid.picMap().isEmpty());

    // Library faces: "bFaceImage" false; the add tile never comes back from getSelPic.
    grid.AddPicPersonSerach({QJsonObject{{"Id", 9}, {"Name", "Bo"}, {"Image1", facetest::picture(Qt::cyan)}}}, {}, true);
    // The spy still holds the reports of the snapped faces, whose "bFaceImage" is true; they have
    // to go before the library faces are counted.
    obj.clear();
    grid.setAllPicChkStates(true);
    picked.clear();
    grid.getSelPic(picked);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].value("Id").toInt(), 9);
    ASSERT_EQ(obj.size(), 1) << "only face tiles report";
    for (const auto& o : obj)
        EXPECT_FALSE(o[1].value<QJsonObject>().value("bFaceImage").toBool());
    QSignalSpy info(&grid, &ZTSearchPicWidget::showinfo);
    QSignalSpy del(&grid, &ZTSearchPicWidget::DeleteFaceInfoSig);
    // In a managed fill the add tile stands at index 0 and the first face at index 1.
    click(grid.tiles()[0]);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0][0].value<QJsonObject>().isEmpty()) << "the add tile opens an empty face";
    // The tile's signal is emitted directly, without its button. The grid has to find the record
    // for the tile that sent it and make that tile the current one.
    emit grid.tiles()[1]->setFaceInfoDelete();
    ASSERT_EQ(del.size(), 1);
    EXPECT_EQ(del[0][0].value<QJsonObject>().value("Name").toString(), "Bo");
    EXPECT_TRUE(grid.tiles()[1]->m_bCurrent);
}

TEST(FaceGrid, ExchangeSortPreTicksAndVisitors)
{
    auto at = [](const char* tag, double t) { return QJsonObject{{"Tag", tag}, {"StartTime", t}}; };
    struct Case {
        QList<QJsonObject> in;
        QStringList out;
    } cases[] = {
        {{at("5", 5), at("5'", 5), at("1", 1)}, {"1", "5'", "5"}},
        {{at("5a", 5), at("5b", 5), at("3", 3)}, {"3", "5b", "5a"}},
        {{at("b", 2), at("a", 1), at("c", 3)}, {"a", "b", "c"}},
        // Read as unsigned 32 bits and compared by their signed difference.
        {{at("late", 4294967295.0), at("early", 10)}, {"late", "early"}},
        {{}, {}},
    };
    for (Case& c : cases) {
        // Sorts the list in place, hence the non-const case. Equal times do not keep their order:
        // with 5, 5', 1 the first place is swapped with the 1, which puts 5 behind 5'. For "late"
        // and "early" the difference is 4294967295 - 10 = 4294967285, which is -11 as signed 32
        // bits, so "late" counts as the smaller and stays first.
        ZTSearchPicWidget::sortByRule(c.in);
        QStringList got;
        for (const auto& o : c.in)
            got << o.value("Tag").toString();
        EXPECT_EQ(got, c.out);
    }
    ZTSearchPicWidget grid;
    QList<QJsonObject> visits{{{"UUId", "v1"}, {"StartTime", 9.0}}, {{"UUId", "v2"}, {"StartTime", 4.0}}};
    // The caller's list is passed by reference and comes back sorted, so index 0 of the list and
    // tile 0 go on meaning the same visit: v2 with time 4 before v1 with time 9.
    grid.AddDoubleClickedPic(visits);
    EXPECT_EQ(visits[0].value("UUId").toString(), "v2") << "sorted in place";
    EXPECT_EQ(grid.tiles()[0]->m_picId.toString(), "v2");

    QSignalSpy obj(&grid, &ZTSearchPicWidget::selPicObj);
    const QList<QJsonObject> group{{{"Id", 1}, {"Name", "A"}}, {{"Id", 2}, {"Name", "B"}}, {{"Id", 3}, {"Name", "C"}}};
    QMap<ZTFaceImageWidget*, QJsonObject> chosen;
    // The key is null on purpose of the check: a tile is pre-ticked because its record's "Id" is
    // among the chosen values, whatever tile stands as the key.
    chosen.insert(nullptr, QJsonObject{{"Id", 2}});
    grid.AddGrpFacePic(group, chosen);
    QList<ZTFaceImageWidget*> tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_FALSE(tiles[0]->isSel());
    EXPECT_TRUE(tiles[1]->isSel());
    // This fill takes the chosen faces as plain ids. Without the add tile the index follows the
    // list, so id 3 is tile 2.
    grid.AddPicPersonSerach(group, {3}, false);
    tiles = grid.tiles();
    EXPECT_TRUE(tiles[2]->isSel());
    EXPECT_EQ(obj.size(), 0) << "pre-ticked before the wiring";

    // The three differ in the number of m_UUIds, 3, 2 and 1, which is what the visit count is
    // taken from. The stranger keeps the default of m_bStranger and has no m_FaceInfo, so its
    // title is the text 1009.
    ZTRepeatVisitorsObj known, stranger, once;
    known.m_SnapInfo = QJsonObject{{"UUId", "k"}, {"Image1", facetest::picture(Qt::red)}};
    known.m_FaceInfo = QJsonObject{{"Name", "Kim"}};
    known.m_UUIds = QJsonArray{1, 2, 3};
    known.m_nFaceId = 44;
    known.m_bStranger = false;
    // A visitor has two ids: this number and the "UUId" in m_SnapInfo. After AddSearchPic the grid
    // reports the number, 100; after AddRepeatVisitorsPic the tile carries the snapshot's "k".
    known.m_UUId = 100;
    stranger.m_SnapInfo = QJsonObject{{"UUId", "s"}, {"FaceImage", facetest::picture(Qt::blue)}};
    stranger.m_UUIds = QJsonArray{1, 2};
    stranger.m_UUId = 200;
    once.m_UUIds = QJsonArray{1};
    once.m_UUId = 300;
    QList<ZTRepeatVisitorsObj*> list{&known, &stranger, &once};
    QSignalSpy dbl(&grid, &ZTSearchPicWidget::picDoubleClickReq);
    QSignalSpy open(&grid, &ZTSearchPicWidget::OpenInfoPage);
    grid.AddSearchPic(list, true);
    tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0]->getTitleText(), "Kim");
    EXPECT_EQ(tiles[1]->getTitleText(), LoadStringFromID(1009));
    EXPECT_EQ(tiles[0]->form()->m_pLabCh->text(), LoadStringFromID(1859) + ":3");
    EXPECT_TRUE(tiles[0]->form()->m_pBtnInfo->isVisibleTo(tiles[0]));
    // False comes back only for the stranger's 200; the known visitor and an id without a tile
    // both give true, so true does not prove that the tile exists.
    EXPECT_TRUE(grid.judgePic(100));
    EXPECT_FALSE(grid.judgePic(200));
    EXPECT_TRUE(grid.judgePic(999)) << "no tile carries it";
    emit tiles[0]->DoubleClicked(tiles[0]->m_picId);
    tiles[1]->OnInfoClick();
    ASSERT_EQ(dbl.size(), 1);
    EXPECT_EQ(dbl[0][0].toInt(), 100);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0][0].toInt(), 200);
    // With false the names are left out, even for a visitor who has one.
    grid.AddSearchPic(list, false);
    EXPECT_EQ(grid.tiles()[0]->getTitleText(), "");

    Ends ends(grid);
    // The last number is the least count of visits: 2 keeps the visitors with 3 and 2 and drops
    // the one with 1. With 10 nobody is left, and the empty page still sends both end signals.
    grid.AddRepeatVisitorsPic(list, false, 0, 2);
    tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 2) << "fewer visits than asked left out";
    EXPECT_EQ(tiles[0]->m_picId.toString(), "k");
    EXPECT_EQ(tiles[1]->getTitleText(), LoadStringFromID(1009));
    grid.AddRepeatVisitorsPic(list, false, 0, 10);
    EXPECT_TRUE(grid.tiles().isEmpty());
    EXPECT_EQ(ends.order, (QStringList{"sel0", "finish", "sel0", "finish"}));
}

TEST(FaceGrid, QuickCompareMenuOnARightClickOfASnappedFace)
{
    ZTSearchPicWidget grid;
    grid.resize(700, 400);
    grid.show();
    QSignalSpy compare(&grid, &ZTSearchPicWidget::quickCompareReq);
    // The menu and its action exist before the first fill, so the action can be triggered while
    // there is no tile to compare, and it must then stay silent.
    ASSERT_EQ(grid.quickCompareMenu()->actions().size(), 1);
    QAction* act = grid.quickCompareMenu()->actions()[0];
    EXPECT_EQ(act->text(), LoadStringFromID(633));
    act->trigger();
    EXPECT_EQ(compare.size(), 0) << "no current tile";

    grid.AddPicWidget({snap("a", 0, 1, Qt::red), snap("b", 0, 2, Qt::green)});
    ZTFaceImageWidget* second = grid.tiles()[1];
    // The press alone, without a release, makes the tile current and opens the menu. The call
    // returns with the menu still open, so the menu must not be run in a blocking loop, or the
    // test would hang here.
    QTest::mousePress(second, Qt::RightButton, Qt::NoModifier, QPoint(30, 50));
    EXPECT_TRUE(grid.quickCompareMenu()->isVisible());
    EXPECT_EQ(grid.currentTile(), second);
    // Hiding the menu must not clear the current tile, since the action triggered next takes the
    // id "b" from it.
    grid.quickCompareMenu()->hide();
    act->trigger();
    ASSERT_EQ(compare.size(), 1);
    EXPECT_EQ(compare[0][0].toString(), "b");

    // The new page holds one tile, and the action must not send the "b" of the page before nor
    // pick the new tile by itself.
    grid.AddPicWidget({snap("c", 0, 3, Qt::blue)});
    act->trigger();
    EXPECT_EQ(compare.size(), 1) << "the current tile went with its page";
    grid.AddHVPicWidget({QJsonObject{{"UUId", "o"}}});
    QTest::mousePress(grid.tiles()[0], Qt::RightButton, Qt::NoModifier, QPoint(30, 50));
    EXPECT_FALSE(grid.quickCompareMenu()->isVisible()) << "objects have no comparison";
    // The action can be triggered without the menu, so the grid itself has to hold back an
    // object's id, not just the menu.
    act->trigger();
    EXPECT_EQ(compare.size(), 1);
}

TEST(FaceGrid, AnEmptiedPageKeepsItsTilesForTheNextSearchWiredOnce)
{
    // A new search's count empties the grid; its first page then takes the
    // tiles made before, not new ones, each still reporting once.
    ZTSearchPicWidget grid;
    grid.resize(700, 500);
    grid.show();
    QList<QJsonObject> first, second;
    for (int i = 0; i < 4; ++i) {
        first << snap(QStringLiteral("a-%1").arg(i), i, 1767348000 + 60 * i, Qt::red);
        second << snap(QStringLiteral("b-%1").arg(i), i, 1767352000 + 60 * i, Qt::green);
    }
    grid.AddPicWidget(first);
    const QList<ZTFaceImageWidget*> before = grid.tiles();
    ASSERT_EQ(before.size(), 4);
    // Leaves a tick on tile 2 and the highlight on tile 1, so that the fills below have something
    // to clear.
    QTest::mouseClick(before[2]->form()->m_pChkSel, Qt::LeftButton);
    click(before[1]);
    ASSERT_TRUE(before[1]->m_bCurrent);
    // The sizes run 4, 0, 4, 2, 0, 4. The step down to 2 leaves two tiles spare, and the last page
    // needs all four again, so spare tiles have to survive both a shorter page and an empty one.
    struct Fill {
        const char* what;
        QList<QJsonObject> records;
        int tiles;
    } fills[] = {{"emptied by the count", {}, 0}, {"the first page", second, 4}, {"a shorter page", second.mid(0, 2), 2},
                 {"emptied again", {}, 0}, {"a whole page", first, 4}};
    for (const Fill& f : fills) {
        grid.AddPicWidget(f.records);
        const QList<ZTFaceImageWidget*> now = grid.tiles();
        ASSERT_EQ(now.size(), f.tiles) << f.what;
        EXPECT_EQ(grid.picMap().size(), f.tiles) << f.what;
        for (ZTFaceImageWidget* t : now) {
            EXPECT_TRUE(before.contains(t)) << f.what << ": a tile made again";
            EXPECT_TRUE(t->isVisibleTo(&grid)) << f.what;
            EXPECT_FALSE(t->isSel()) << f.what << ": a new page starts unticked";
            EXPECT_FALSE(t->m_bCurrent) << f.what;
        }
        QList<QJsonObject> picked;
        grid.getSelPic(picked);
        EXPECT_TRUE(picked.isEmpty()) << f.what;
        // An empty page has no tile to click, and last() on an empty list is not allowed.
        if (f.tiles == 0)
            continue;
        // New spies for each page, so a count of 1 covers this page alone. A tile wired again each
        // time it is reused would report twice or more.
        QSignalSpy clicks(&grid, &ZTSearchPicWidget::picClickReq);
        QSignalSpy sel(&grid, &ZTSearchPicWidget::picSelReq);
        click(now.last());
        ASSERT_EQ(clicks.size(), 1) << f.what << ": one click, one report";
        EXPECT_EQ(clicks[0][0].toString(), f.records.last().value("UUId").toString()) << f.what;
        EXPECT_TRUE(now.last()->m_bCurrent) << f.what;
        // This tick and the highlight from the click above stay on, so the next page has to clear
        // them in its turn.
        QTest::mouseClick(now[0]->form()->m_pChkSel, Qt::LeftButton);
        ASSERT_EQ(sel.size(), 1) << f.what;
        EXPECT_EQ(sel[0][0].toInt(), 2) << f.what;
        picked.clear();
        grid.getSelPic(picked);
        ASSERT_EQ(picked.size(), 1) << f.what;
        EXPECT_EQ(picked[0].value("UUId"), f.records[0].value("UUId")) << f.what;
    }
}

TEST(FaceGrid, APageDecodedAwayShowsAsAFillDoesUnlessAnotherFillCame)
{
    // A search's first page on the emptied grid: its pictures decoded off
    // the main thread, then the same tiles, texts, ids and end signals as a
    // fill; any fill or emptying before that drops it.
    ZTSearchPicWidget grid;
    grid.resize(700, 500);
    grid.show();
    QList<QJsonObject> first, second;
    for (int i = 0; i < 4; ++i) {
        first << snap(QStringLiteral("a-%1").arg(i), i, 1767348000 + 60 * i, Qt::red);
        second << snap(QStringLiteral("b-%1").arg(i), i, 1767352000 + 60 * i, Qt::green);
    }
    grid.AddPicWidget(first);
    // The tiles made here are the stock for all the cases below; each page shown later must
    // consist of these pointers.
    const QList<ZTFaceImageWidget*> made = grid.tiles();
    ASSERT_EQ(made.size(), 4);
    // What happens between the request for the page and the arrival of its pictures.
    enum Between { Nothing, AFill, Emptied };
    struct Case {
        const char* what;
        Between between;
        // What the grid must show in the end: the requested page, the one that came in between, or
        // nothing.
        QList<QJsonObject> shows;
        bool shown;
    } cases[] = {{"decoded, then shown", Nothing, second, true},
                 {"a fill meanwhile", AFill, first, false},
                 {"emptied meanwhile", Emptied, {}, false},
                 {"decoded again after those", Nothing, second, true}};
    for (const Case& c : cases) {
        // Emptied before the spy is made, so the end signal of this fill is not counted.
        grid.AddPicWidget({});
        QSignalSpy finished(&grid, &ZTSearchPicWidget::addPicFinish);
        int shown = 0;
        grid.AddPicWidgetDecoded(second, [&shown] { ++shown; });
        // Checked straight after the call, with no event handled in between, so the page has had
        // no chance to appear.
        EXPECT_TRUE(grid.tiles().isEmpty()) << c.what << ": nothing before the pictures";
        if (c.between == AFill)
            grid.AddPicWidget(first);
        else if (c.between == Emptied)
            grid.AddPicWidget({});
        // A page that must appear is waited for until its callback runs. One that must not appear
        // has no event to wait for, so the wait runs to its limit with a condition that never
        // holds, which gives a late page time to show itself.
        if (c.shown)
            ASSERT_TRUE(clienttest::waitFor([&] { return shown > 0; })) << c.what;
        else
            clienttest::waitFor([] { return false; }, 1000);
        EXPECT_EQ(shown, c.shown ? 1 : 0) << c.what;
        const QList<ZTFaceImageWidget*> now = grid.tiles();
        ASSERT_EQ(now.size(), c.shows.size()) << c.what;
        for (int i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(made.contains(now[i])) << c.what << ": a tile made again";
            EXPECT_TRUE(now[i]->isVisibleTo(&grid)) << c.what;
            EXPECT_EQ(now[i]->m_picId.toString(), c.shows[i].value("UUId").toString()) << c.what;
            // The tile must hold the same encoded bytes as after a plain fill, not just the
            // decoded picture, which is checked separately below.
            EXPECT_EQ(now[i]->picData(), QByteArray::fromBase64(c.shows[i].value("FaceImage").toString().toLatin1()))
                << c.what;
            EXPECT_FALSE(now[i]->form()->m_pWidgetPic->picture().isNull()) << c.what;
        }
        // One in each case: a dropped page sends no end signal, so the single one belongs to the
        // fill or the emptying in between.
        EXPECT_EQ(finished.size(), 1) << c.what << ": the end of the fill that came last, once";
    }

    // A grid ended while its page is decoded takes nothing more.
    auto* gone = new ZTSearchPicWidget;
    bool called = false;
    gone->AddPicWidgetDecoded(second, [&called] { called = true; });
    // Deleted while the request is still open. The wait after it lets a late result arrive, and
    // that result must neither touch the grid nor run the callback.
    delete gone;
    clienttest::waitFor([] { return false; }, 1000);
    EXPECT_FALSE(called);
}

TEST(FaceGrid, TimeTitlesAreShownWholeUnderTheSheet)
{
    // Lives until the end of the test, so every tile below is laid out under the application's
    // sheet, which sets the room a title gets.
    facetest::AppSheet sheet;
    ASSERT_TRUE(sheet.ok);
    const double t = 1798704000; // 2026-12-31 08:00:00 UTC
    QList<QJsonObject> page;
    // Steps of 3599 seconds give 08:00:00, 08:59:59, 09:59:58 and so on to 12:59:55, so the titles
    // differ in their digits and thus in width. Every second tile also has a similarity text.
    for (int i = 0; i < 6; ++i) {
        QJsonObject o = snap(QStringLiteral("u-%1").arg(i), i % 4, t + i * 3599, QColor(40 * i, 120, 200));
        if (i % 2)
            o.insert("Similarity", 87.5);
        page << o;
    }
    for (bool objects : {false, true}) {
        ZTSearchPicWidget grid(nullptr);
        grid.resize(1000, 600);
        grid.show();
        if (objects) {
            // The same ids, channels and times under the keys an object tile reads, so both kinds
            // of tile are measured with the same titles.
            QList<QJsonObject> hv;
            for (const QJsonObject& o : page)
                hv << QJsonObject{{"UUId", o["UUId"]}, {"Chn", o["Chn"]}, {"StartTime", o["StartTime"]},
                                  {"ObjectImage", facetest::picture(Qt::blue)}};
            grid.AddHVPicWidget(hv);
        } else {
            grid.AddPicWidget(page);
        }
        // Lets pending layout events run first; the widths read below would otherwise be those
        // from before the layout.
        QCoreApplication::processEvents();
        const QList<ZTFaceImageWidget*> tiles = grid.tiles();
        ASSERT_EQ(tiles.size(), 6);
        for (ZTFaceImageWidget* tile : tiles) {
            const QString title = tile->getTitleText();
            // "2026-12-31 08:00:00" is 10 characters for the date, a space and 8 for the time.
            EXPECT_EQ(title.size(), 19) << title.toStdString();
            auto* label = tile->findChild<QLabel*>(QStringLiteral("m_pLabTime"));
            ASSERT_NE(label, nullptr);
            // getTitleText gives the full title and getName the text as the label shows it, so
            // they differ as soon as the label has to shorten the title.
            EXPECT_EQ(tile->getName(), title) << objects << ": the title on screen is cut: " << tile->getName().toStdString()
                                              << " in " << label->contentsRect().width() << " of "
                                              << label->fontMetrics().horizontalAdvance(title) << " pixels";
        }
        grid.grab().save(QDir(clienttest::outputDir()).filePath(objects ? "object_tiles_titles.png" : "face_tiles_titles.png"));
    }
}

// A visitor fill after another gives the shown tiles their new visitors: what
// each tile shows and hands on is what a grid made anew shows, a picture is
// decoded again only when it changed, ticks and the highlight go, and a
// shorter page drops the tiles left over.
TEST(FaceGrid, AVisitorFillAfterAnotherShowsWhatANewGridShows)
{
    // Owns all visitors; the lists and grids hold plain pointers. Declared first, it goes last,
    // after every grid that was filled from it.
    std::vector<std::unique_ptr<ZTRepeatVisitorsObj>> made;
    auto visitor = [&](int n, const QColor& c, int visits, bool stranger) {
        auto v = std::make_unique<ZTRepeatVisitorsObj>();
        v->m_SnapInfo = QJsonObject{{"UUId", QStringLiteral("snap%1").arg(n)}, {"FaceImage", facetest::picture(c)}};
        // A stranger has neither a name nor a face id, so such a tile shows what the grid puts in
        // their place.
        if (!stranger) {
            v->m_FaceInfo = QJsonObject{{"Name", QStringLiteral("Person %1").arg(n)}};
            v->m_nFaceId = 1000 + n;
        }
        v->m_bStranger = stranger;
        for (int i = 0; i < visits; ++i)
            v->m_UUIds.append(i);
        v->m_UUId = n;
        made.push_back(std::move(v));
        // The pointer stays good while the vector grows: only the unique_ptr moves, not the
        // visitor it owns.
        return made.back().get();
    };
    QList<ZTRepeatVisitorsObj*> first, second;
    for (int i = 0; i < 6; ++i)
        first << visitor(i, QColor::fromHsv(i * 50, 200, 200), 2 + i, i % 2);
    // The second page: the same first two visitors (one with a visit more),
    // then others, one fewer in all.
    second << first[0] << first[1];
    first[1]->m_UUIds.append(99);
    for (int i = 6; i < 9; ++i)
        second << visitor(i, QColor::fromHsv(i * 35, 150, 230), 3, i % 2);

    // One line of text per tile, in the order shown, so two grids compare equal only if ids,
    // texts, records, pictures and order all agree. One pixel stands for the picture, as each
    // visitor has a colour of its own. The last field is 1 for a ticked or highlighted tile.
    auto state = [](ZTSearchPicWidget& g) {
        QStringList out;
        for (ZTFaceImageWidget* t : g.tiles())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(t->m_picId.toString(), t->getTitleText(), t->form()->m_pLabCh->text())
                       .arg(t->m_objectId)
                       .arg(g.picMap().value(t).value("UUId").toString())
                       .arg(t->form()->m_pWidgetPic->picture().pixelColor(40, 40).name())
                       .arg(t->isSel() || t->m_bCurrent);
        return out;
    };
    for (bool repeatFill : {false, true}) {
        SCOPED_TRACE(repeatFill ? "AddRepeatVisitorsPic" : "AddSearchPic");
        // The names flag reaches AddSearchPic only. The last 0 given to AddRepeatVisitorsPic is
        // the least count of visits, so no visitor is left out.
        auto fill = [&](ZTSearchPicWidget& g, QList<ZTRepeatVisitorsObj*> list, bool names) {
            if (repeatFill)
                g.AddRepeatVisitorsPic(list, false, 0, 0);
            else
                g.AddSearchPic(list, names);
        };
        ZTSearchPicWidget grid;
        fill(grid, first, true);
        const QList<ZTFaceImageWidget*> tiles = grid.tiles();
        ASSERT_EQ(tiles.size(), 6);
        // A tick on tile 0 and the highlight on tile 2, both among the five tiles kept for the
        // next page, so the refill has to clear them.
        tiles[0]->setChkState(true);
        grid.SetSelPicEffect(tiles[2]);
        const int decodedBefore = tiles[0]->form()->m_pWidgetPic->decodeCount();
        // Made after the tick above, so anything it records comes from the refill.
        QSignalSpy picked(&grid, &ZTSearchPicWidget::selPicObj);
        fill(grid, second, false);
        // The second page has 2 + 3 = 5 visitors, so the first five tiles stay in their places and
        // the sixth goes.
        EXPECT_EQ(grid.tiles(), tiles.mid(0, 5)) << "the shown tiles took the new page";
        EXPECT_EQ(picked.count(), 0) << "unticking for the new page says nothing";
        // Visitor 0 stands first on both pages with the same picture, so its tile must not decode
        // again.
        EXPECT_EQ(tiles[0]->form()->m_pWidgetPic->decodeCount(), decodedBefore) << "the same picture decoded again";
        EXPECT_EQ(grid.currentTile(), nullptr);
        ZTSearchPicWidget fresh;
        fill(fresh, second, false);
        EXPECT_EQ(state(grid), state(fresh));
        // Clicks on a kept tile still reach the grid once each.
        QSignalSpy dbl(&grid, &ZTSearchPicWidget::picDoubleClickReq);
        // Tile 3 has a new visitor by now. A refill that wired it again would give 2 here, one
        // that cut the wiring 0.
        emit tiles[3]->DoubleClicked(tiles[3]->m_picId);
        EXPECT_EQ(dbl.count(), 1);
        // Back to the first page, with names.
        fill(grid, first, true);
        // The way back needs a sixth tile again and, for AddSearchPic, the names that the second
        // page left out; a new grid again gives the expected state.
        ZTSearchPicWidget again;
        fill(again, first, true);
        EXPECT_EQ(state(grid), state(again));
        EXPECT_EQ(grid.tiles().size(), 6);
    }
}
