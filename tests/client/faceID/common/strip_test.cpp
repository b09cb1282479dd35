// The picture selector strip: one tile per record, ticked pictures back in
// ordinal order with every ticked tile kept when ordinals repeat, removal by
// "Id" or "SnapId", head pictures and their titles, the arrow buttons.
#include "face_test_support.h"

#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "ztfaceimagewidget.h"
#include "ztfacepicwidget.h"
#include "ztpicselwidget.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A snapped-face record: snap(1) carries UUId "u-1" and SnapId 1001, has no "Id", and holds its
// picture under "Image1".
QJsonObject snap(int n)
{
    return QJsonObject{{"UUId", QStringLiteral("u-%1").arg(n)}, {"SnapId", double(1000 + n)},
                       {"Image1", facetest::picture(QColor(10 * n, 100, 150))}};
}

// A library-face record: it goes by "Id" and keeps its picture under "FaceImage" with no "Image1",
// so its tile must take the second source. Without a name the "Name" key is left out altogether.
QJsonObject person(int id, const char* name = nullptr)
{
    QJsonObject r{{"Id", double(id)}, {"FaceImage", facetest::picture(QColor(200, 20 * id, 90))}};
    if (name)
        r.insert("Name", QLatin1String(name));
    return r;
}

// Gives null when the row has no tile of this type, and the callers use the result unchecked, so
// the row must exist first.
ZTFaceImageWidget* tileAt(ztPicSelwidget& s, int row)
{
    return qobject_cast<ZTFaceImageWidget*>(s.list()->itemWidget(s.list()->item(row)));
}

// A record without a "UUId" still gives an empty string, so an unexpected extra record shows in
// the comparison.
QStringList uuids(const QList<QJsonObject>& records)
{
    QStringList out;
    for (const QJsonObject& r : records)
        out << r.value("UUId").toString();
    return out;
}

} // namespace

// One strip runs through the whole test, so each step depends on the tiles the last one left: 1,
// 2, 3, then 1, 3, 4, then 5 added, then 1 alone, then 7 and 8, and 7 at the end.
TEST(PicStrip, ChosenPicturesOneTileEachAndEveryTickedOneBack)
{
    ztPicSelwidget s;
    s.show();
    s.AddPicWidget({snap(1)}, false);
    s.AddPicWidget({snap(1)}, false);
    ASSERT_EQ(s.list()->count(), 1) << "a record added twice gives one tile";
    s.AddPicWidget({snap(2), snap(3)}, false);
    ASSERT_EQ(s.list()->count(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(tileAt(s, row)->getTitleText(), QString::number(row + 1));
        EXPECT_EQ(tileAt(s, row)->kind(), 0);
        EXPECT_TRUE(tileAt(s, row)->isSel());
        EXPECT_FALSE(tileAt(s, row)->form()->m_pWidgetPic->picture().isNull()) << "Image1 shown";
    }

    // Remove tile 2, add a new one: it is numbered 3 next to the old 3 (the
    // titles stay as they are), and both come back from getSelPic.
    s.delPicById(snap(2));
    ASSERT_EQ(s.list()->count(), 2);
    // The new title is the tile count plus one, not the highest title plus one: two tiles are
    // left, so it is 3 again.
    s.AddPicWidget({snap(4)}, false);
    EXPECT_EQ(tileAt(s, 2)->getTitleText(), QStringLiteral("3"));
    // The list starts with a stale record, which must be gone afterwards: getSelPic replaces the
    // contents rather than appending.
    QList<QJsonObject> out{snap(99)};
    s.getSelPic(out);
    EXPECT_EQ(uuids(out), (QStringList{"u-1", "u-3", "u-4"})) << "ties kept, in row order";

    // Unticked tiles are not returned; the picture from "FaceImage" when flagged.
    tileAt(s, 0)->setChkState(false);
    QJsonObject flagged{{"UUId", "u-5"}, {"bFaceImage", true}, {"FaceImage", facetest::picture(Qt::red)}};
    s.AddPicWidget({flagged}, false);
    EXPECT_FALSE(tileAt(s, 3)->form()->m_pWidgetPic->picture().isNull());
    s.getSelPic(out);
    EXPECT_EQ(uuids(out), (QStringList{"u-3", "u-4", "u-5"}));

    // Removing the ticked ones, select all, replace.
    s.delSelPic();
    // Row 0 was unticked above, so u-1 alone survives the removal of the ticked tiles.
    ASSERT_EQ(s.list()->count(), 1);
    s.selPic(true);
    s.getSelPic(out);
    EXPECT_EQ(uuids(out), QStringList{"u-1"});
    // Created after selPic, so the tick changes made there are not counted.
    QSignalSpy recount(&s, &ztPicSelwidget::CurPicSel);
    s.AddPicWidget({snap(7), snap(8)}, true);
    ASSERT_EQ(s.list()->count(), 2);
    EXPECT_EQ(s.picMap().size(), 2);
    EXPECT_EQ(recount.count(), 0) << "adding emits nothing";
    tileAt(s, 0)->setChkState(false);
    EXPECT_EQ(recount.count(), 1);
    s.delSelPic(snap(8));
    EXPECT_EQ(s.list()->count(), 1);
}

TEST(PicStrip, RemovalByIdNeverFallsBackToSnapId)
{
    ztPicSelwidget s;
    QJsonObject lib = person(5);
    // The same SnapId as snap(1) has, so a fallback from an unmatched "Id" would find a tile to
    // remove.
    lib.insert("SnapId", 1001.0);
    s.AddPicWidget({snap(1), lib}, false);
    QJsonObject byId{{"Id", 6.0}, {"SnapId", 1001.0}};
    s.delPicById(byId);
    EXPECT_EQ(s.list()->count(), 2) << "an \"Id\" that matches nothing removes nothing";
    s.delPicById(QJsonObject{{"Id", 5.0}});
    EXPECT_EQ(s.list()->count(), 1);
    // The key is present but null, which must count the same as no "Id"; the tile left is snap(1).
    s.delPicById(QJsonObject{{"Id", QJsonValue()}, {"SnapId", 1001.0}});
    EXPECT_EQ(s.list()->count(), 0) << "a null \"Id\" goes by \"SnapId\"";
}

TEST(PicStrip, HeadPicturesAndArrows)
{
    // Zero gives head tiles of kind 1, any other engine kind 2; 3 stands for the second case.
    for (int engine : {0, 3}) {
        FaceOperateObj::s_EngineType = engine;
        ztPicSelwidget s;
        s.show();
        QSignalSpy click(&s, &ztPicSelwidget::HeadPicClickReq), sel(&s, &ztPicSelwidget::HeadPicSelReq);
        s.AddHeadPicByMore({person(1, "Ann"), person(2)});
        ASSERT_EQ(s.list()->count(), 2);
        EXPECT_EQ(tileAt(s, 0)->getTitleText(), QStringLiteral("1Ann"));
        EXPECT_EQ(tileAt(s, 1)->getTitleText(), QStringLiteral("2")) << "no name: the number alone";
        EXPECT_EQ(tileAt(s, 0)->kind(), engine ? 2 : 1);
        EXPECT_FALSE(tileAt(s, 0)->form()->m_pWidgetPic->picture().isNull()) << "FaceImage when no Image1";
        QTest::mousePress(tileAt(s, 1), Qt::LeftButton, Qt::NoModifier, QPoint(70, 100));
        QTest::mouseRelease(tileAt(s, 1), Qt::LeftButton, Qt::NoModifier, QPoint(70, 100));
        ASSERT_EQ(click.count(), 1);
        EXPECT_EQ(click.at(0).at(0).toInt(), 2);
        EXPECT_TRUE(tileAt(s, 1)->m_bCurrent) << "a click highlights";

        // The single form takes a pair, the old record and then the new one, and adds a tile for
        // the second alone.
        s.AddHeadPicBySingle({person(1, "Ann")});
        EXPECT_EQ(s.list()->count(), 2) << "[old] alone adds nothing";
        s.AddHeadPicBySingle({person(1, "Ann"), person(3, "Cy")});
        ASSERT_EQ(s.list()->count(), 3);
        EXPECT_EQ(tileAt(s, 2)->getTitleText(), QStringLiteral("3Cy"));
        tileAt(s, 2)->setChkState(false);
        EXPECT_EQ(sel.count(), 1) << "a single head picture's tick is forwarded";
        s.setChkStatus(QVariant(3.0));
        EXPECT_TRUE(tileAt(s, 2)->isSel());
        // One call takes the count from 1 to 3: ticking through setChkStatus sends the signal
        // twice, where setChkState sent it once.
        EXPECT_EQ(sel.count(), 3);
        // No tile has this id, so no tick changes and nothing is sent.
        s.setChkStatus(QVariant(42.0));
        EXPECT_EQ(sel.count(), 3);
        QList<QJsonObject> out;
        s.getSelPic(out);
        EXPECT_EQ(out.size(), 3);

        // Arrows: back from no row goes to row 0, both stop at the ends.
        s.list()->setCurrentRow(-1);
        s.forwardButton()->click();
        EXPECT_EQ(s.list()->currentRow(), -1);
        // Backward raises the row: -1, 0, 1, 2, and the last two clicks change nothing.
        for (int i = 0; i < 5; ++i)
            s.backwardButton()->click();
        EXPECT_EQ(s.list()->currentRow(), 2);
        EXPECT_TRUE(tileAt(s, 2)->m_bCurrent);
        EXPECT_FALSE(tileAt(s, 1)->m_bCurrent);
        // Forward lowers it: 2, 1, 0, then three clicks without effect.
        for (int i = 0; i < 5; ++i)
            s.forwardButton()->click();
        EXPECT_EQ(s.list()->currentRow(), 0);
        EXPECT_TRUE(tileAt(s, 0)->m_bCurrent);
        // True disables the arrows, false enables them.
        s.setBtn(true);
        EXPECT_FALSE(s.forwardButton()->isEnabled());
        EXPECT_FALSE(s.backwardButton()->isEnabled());
        s.setBtn(false);
        EXPECT_TRUE(s.forwardButton()->isEnabled() && s.backwardButton()->isEnabled());

        // Replaces the three tiles instead of adding a fourth.
        s.AddHeadPicByMore({person(9)});
        EXPECT_EQ(s.list()->count(), 1);
    }
    // The engine type is static and outlives the strip, so it goes back to 0 for tests that expect
    // that value, as the picker's TearDown does.
    FaceOperateObj::s_EngineType = 0;
}
