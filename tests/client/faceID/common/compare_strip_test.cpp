// The comparison picture tiles and their strip on the face search page: the
// tile kinds, the picture key, the cap, numbering, the current tile, the
// re-upload menu and check changes reported as copies.
#include "face_test_support.h"

#include "inprocess_test.h"
#include "popup_spy.h"
#include "ztattendancefaceimagewidget.h"
#include "ztcomparepicwidget.h"
#include "ztfacepicwidget.h"
#include "ztpopmenuwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The red part changes with n and the remainder keeps it within a colour's range: face(1) has 20,
// face(13) has 260 % 255 = 5. Keys in extra are inserted last, so they replace the two set here.
QJsonObject face(int n, QJsonObject extra = QJsonObject())
{
    QJsonObject r{{"Id", double(n)}, {"FaceImage", facetest::picture(QColor(20 * n % 255, 90, 160))}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// The ids run on from the first: faces(3, 3) has 3, 4 and 5.
QList<QJsonObject> faces(int from, int count)
{
    QList<QJsonObject> out;
    for (int i = 0; i < count; ++i)
        out << face(from + i);
    return out;
}

QStringList titles(const ZTComparePicWidget& s)
{
    QStringList out;
    for (auto* t : s.tiles())
        out << t->getTitleText();
    return out;
}

// Sorted, so the comparisons do not depend on the order in which the strip returns its objects;
// duplicates stay in.
QList<int> ids(const QList<QJsonObject>& list)
{
    QList<int> out;
    for (const QJsonObject& o : list)
        out << o.value("Id").toInt();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(CompareTile, KindsHidePartsAndChooseWhatAPressDoes)
{
    // Whether the check box shows and whether a press toggles are separate: kinds 1 and 4 show the
    // box but a press leaves it alone, and kind 5 hides it yet toggles. The last column marks kind
    // 0, the one kind here that shows a failed upload. Kind 9 is outside the run from 0 to 5 and
    // gets all the parts.
    struct Row {
        int kind;
        bool bottom, similarity, check, toggles, uploadLook;
    } rows[] = {
        {0, false, false, true, true, true},  {1, true, true, true, false, false},
        {2, true, false, true, true, false},  {3, false, false, true, true, false},
        {4, true, true, true, false, false},  {5, true, true, false, true, false},
        {9, true, true, true, true, false},
    };
    QWidget host;
    host.resize(400, 300);
    // isVisible() is false for a child of a hidden window, so the host must be shown for the
    // checks on the parts to mean anything. It also owns the tiles and deletes them at the end.
    host.show();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        auto* t = new ztAttendanceFaceImageWidget(QByteArray::fromBase64(facetest::picture(Qt::red).toLatin1()), r.kind, &host);
        t->show();
        EXPECT_EQ(t->bottomFrame()->isVisible(), r.bottom);
        EXPECT_EQ(t->similarityLabel()->isVisible(), r.similarity && r.bottom);
        EXPECT_EQ(t->checkBox()->isVisible(), r.check);
        EXPECT_FALSE(t->pictureWidget()->picture().isNull()) << "the picture is shown";
        EXPECT_TRUE(t->property("upload").toBool());

        QSignalSpy chk(t, &ztAttendanceFaceImageWidget::sendChkStatus);
        QSignalSpy click(t, &ztAttendanceFaceImageWidget::LeftbtnClicked);
        // Press and release are sent apart to see the state between them: the press just sets the
        // "pressed" look, and the release clears it, sends the click and toggles the check.
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(30, 60));
        EXPECT_TRUE(t->property("pressed").toBool());
        EXPECT_EQ(click.count(), 0) << "the click comes with the release";
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(30, 60));
        EXPECT_FALSE(t->property("pressed").toBool());
        EXPECT_EQ(click.count(), 1);
        EXPECT_EQ(t->isSel(), r.toggles);
        ASSERT_EQ(chk.count(), r.toggles ? 1 : 0);
        if (r.toggles) {
            // The signal carries Qt's check states, 2 for checked and 0 for unchecked.
            EXPECT_EQ(chk.at(0).at(0).toInt(), 2);
            QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(30, 60));
            EXPECT_EQ(chk.last().at(0).toInt(), 0) << "a second press unchecks";
        }
        QTest::mouseClick(t, Qt::RightButton, {}, QPoint(30, 60));
        // Tiles that toggle were clicked a second time above, so they stand at 2 and the others at
        // 1; the right click adds to neither.
        EXPECT_EQ(click.count(), r.toggles ? 2 : 1) << "only the left button clicks";

        t->setUploadSuccess(false);
        // The property starts true for all kinds, and a failed upload turns it false for kind 0
        // alone.
        EXPECT_EQ(t->property("upload").toBool(), !r.uploadLook);
    }
}

TEST(CompareTile, HoverAndCurrentMarks)
{
    ztAttendanceFaceImageWidget t(QByteArray("not a picture"), 0);
    t.show();
    EXPECT_TRUE(t.pictureWidget()->picture().isNull()) << "bytes that do not decode paint nothing";
    // The events are sent by hand, so the result does not depend on where the mouse pointer really
    // is.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(&t, &enter);
    EXPECT_TRUE(t.property("hover").toBool());
    QCoreApplication::sendEvent(&t, &leave);
    EXPECT_FALSE(t.property("hover").toBool());
    t.setSelectRes(true);
    EXPECT_TRUE(t.property("selected").toBool());
    EXPECT_TRUE(t.selectRes());
    t.setSelectRes(false);
    EXPECT_FALSE(t.property("selected").toBool());
}

TEST(CompareStrip, ThePictureComesFromTheFirstKeyPresent)
{
    const QString a = facetest::picture(QColor(250, 0, 0)), b = facetest::picture(QColor(0, 250, 0)),
                  c = facetest::picture(QColor(0, 0, 250));
    // The keys are tried in the order FaceImage, Image1, Image. A key that is there with a null
    // value counts as missing, so the second row falls through to Image1 and the last one to
    // Image.
    struct Row {
        QJsonObject face;
        QString key;
        QColor colour;
    } rows[] = {
        {{{"FaceImage", a}, {"Image1", b}, {"Image", c}}, "FaceImage", QColor(250, 0, 0)},
        {{{"FaceImage", QJsonValue()}, {"Image1", b}}, "Image1", QColor(0, 250, 0)},
        {{{"Image1", b}, {"Image", c}}, "Image1", QColor(0, 250, 0)},
        {{{"Image", c}}, "Image", QColor(0, 0, 250)},
        {{{"FaceImage", QJsonValue()}, {"Image1", QJsonValue()}, {"Image", c}}, "Image", QColor(0, 0, 250)},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ZTComparePicWidget::pictureKey(r.face), r.key);
        ZTComparePicWidget s;
        s.AddPicWidget({r.face}, false);
        ASSERT_EQ(s.tiles().size(), 1);
        const QImage img = s.tiles().first()->pictureWidget()->picture();
        ASSERT_FALSE(img.isNull()) << r.key.toStdString();
        // The pixel in the middle is compared with a tolerance of 12 per channel, which still
        // tells the three pictures apart, since their channels are 250 or 0.
        const QColor got = img.pixelColor(img.width() / 2, img.height() / 2);
        EXPECT_NEAR(got.red(), r.colour.red(), 12);
        EXPECT_NEAR(got.green(), r.colour.green(), 12);
        EXPECT_NEAR(got.blue(), r.colour.blue(), 12);
    }
    ZTComparePicWidget s;
    // One object has no picture key and the other has text that is no picture. Both keep their
    // place in the strip with an empty picture, so the tile count still matches the objects added.
    s.AddPicWidget({QJsonObject{{"Id", 1}}, QJsonObject{{"Id", 2}, {"FaceImage", "@@not base64@@"}}}, false);
    ASSERT_EQ(s.tileCount(), 2) << "objects without a picture still get a tile";
    for (auto* t : s.tiles())
        EXPECT_TRUE(t->pictureWidget()->picture().isNull());
}

TEST(CompareStrip, NumbersCapDeletionAndRenumbering)
{
    ZTComparePicWidget s;
    s.show();
    QSignalSpy sel(&s, &ZTComparePicWidget::picSelReq);
    QSignalSpy fin(&s, &ZTComparePicWidget::addPicFinish);
    s.AddPicWidget(faces(1, 2), false);
    // With false the new tiles go behind the ones already there and the numbers run on; with true,
    // used further down, the strip is emptied first. Each of these two adds ends with one
    // picSelReq(0) and one addPicFinish.
    s.AddPicWidget(faces(3, 3), false);
    EXPECT_EQ(titles(s), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(sel.count(), 2);
    EXPECT_EQ(sel.last().at(0).toInt(), 0);
    EXPECT_EQ(fin.count(), 2);

    QList<QJsonObject> all, same, gone;
    s.getAllPic(all);
    s.getSelPic(same, false);
    EXPECT_EQ(ids(all), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids(same), ids(all));
    s.getSelPic(same, false);
    // The getters do not clear the list they are given: five objects added twice make ten, so a
    // caller who wants a fresh result must pass an empty list.
    EXPECT_EQ(same.size(), 10) << "lists are appended to";

    // With nothing checked there is nothing to delete.
    s.delSelPic(gone);
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_EQ(s.tileCount(), 5);

    s.tiles().at(1)->setChkState(true);
    s.tiles().at(2)->setChkState(true);
    QList<QJsonObject> checked;
    s.getSelPic(checked, true);
    EXPECT_EQ(ids(checked), (QList<int>{2, 3}));
    // The removed objects are handed back in the list. The tiles that stay keep their old numbers
    // until SortPic() is called, so a caller who wants them without gaps has to call it after
    // deleting.
    s.delSelPic(gone);
    EXPECT_EQ(ids(gone), (QList<int>{2, 3}));
    EXPECT_EQ(titles(s), (QStringList{"1", "4", "5"})) << "gaps until renumbered";
    s.SortPic();
    EXPECT_EQ(titles(s), (QStringList{"1", "2", "3"}));
    QList<QJsonObject> rest;
    s.getAllPic(rest);
    EXPECT_EQ(ids(rest), (QList<int>{1, 4, 5}));

    // The cap: 198 tiles, then five more add two, say so and send no picSelReq(0).
    s.AddPicWidget(faces(100, 198), true);
    ASSERT_EQ(s.tileCount(), 198);
    zt_fake::PopupSpy pops;
    sel.clear();
    fin.clear();
    // 198 and 5 would make 203; two fit under the cap of 200 and the other three are dropped.
    // addPicFinish is still sent, so it tells that the add is over, not that all the pictures went
    // in.
    s.AddPicWidget(faces(400, 5), false);
    EXPECT_EQ(s.tileCount(), ZTComparePicWidget::kMaxTiles);
    EXPECT_EQ(fin.count(), 1);
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_TRUE(clienttest::waitFor([&] { return pops.showedText(1419); }, 5000));
    EXPECT_EQ(s.tiles().last()->getTitleText(), QStringLiteral("200"));

    sel.clear();
    // An empty list with true is a way to clear the strip, and it still sends picSelReq(0).
    s.AddPicWidget({}, true);
    EXPECT_EQ(s.tileCount(), 0);
    ASSERT_EQ(sel.count(), 1);
    EXPECT_EQ(sel.at(0).at(0).toInt(), 0);
}

TEST(CompareStrip, OneCurrentTileAndCheckChangesAsCopies)
{
    ZTComparePicWidget s;
    s.resize(600, 300);
    s.show();
    // bSelOnUi in an object sets the tile's first check state; the other two have no such key.
    s.AddPicWidget({face(1), face(2, {{"bSelOnUi", true}}), face(3)}, false);
    const auto t = s.tiles();
    EXPECT_TRUE(t.at(1)->isSel()) << "shown checked as stored";

    QSignalSpy sel(&s, &ZTComparePicWidget::picSelReq);
    QSignalSpy cur(&s, &ZTComparePicWidget::updataCurPicStatus);
    QTest::mouseClick(t.at(0), Qt::LeftButton, {}, QPoint(30, 60));
    EXPECT_TRUE(t.at(0)->selectRes());
    // A click does two things: it toggles the tile's check, which adds up over the clicks, and
    // makes the tile the current one, which takes the mark off the tile before.
    QTest::mouseClick(t.at(2), Qt::LeftButton, {}, QPoint(30, 60));
    int marked = 0;
    for (auto* x : t)
        marked += x->selectRes() ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(t.at(2)->selectRes());
    // Choosing the tile that is already current keeps the mark; it does not toggle.
    s.SetSelPicEffect(t.at(2));
    EXPECT_TRUE(t.at(2)->selectRes());

    // The two clicks checked tiles 1 and 3: each reported with its new state, as a copy.
    ASSERT_EQ(cur.count(), 2);
    EXPECT_EQ(sel.count(), 2);
    EXPECT_EQ(cur.at(0).at(0).toJsonObject().value("Id").toInt(), 1);
    EXPECT_TRUE(cur.at(0).at(0).toJsonObject().value("bSelOnUi").toBool());
    EXPECT_FALSE(s.pictureOf(t.at(0)).contains("bSelOnUi")) << "the stored object keeps its value";

    cur.clear();
    // All three tiles are checked by now, 1 and 3 by the clicks and 2 from its stored key, so
    // unchecking all of them gives three reports.
    s.setAllPicChkStates(false);
    ASSERT_EQ(cur.count(), 3) << "every tile whose state changes reports it";
    for (const auto& args : cur)
        EXPECT_FALSE(args.at(0).toJsonObject().value("bSelOnUi").toBool());
    // The tile is unchecked now, yet its stored object still says true. The present state is in
    // the tile and in the reported copies, not in pictureOf().
    EXPECT_TRUE(s.pictureOf(t.at(1)).value("bSelOnUi").toBool());
}

TEST(CompareStrip, TheUploadMenuOnlyOnARightPressOfATileNotUploaded)
{
    ZTComparePicWidget s;
    s.resize(600, 300);
    s.show();
    // The three cases of the flag: true, false and not there.
    s.AddPicWidget({face(1, {{"bUpload", true}}), face(2, {{"bUpload", false}}), face(3)}, false);
    const auto t = s.tiles();
    EXPECT_TRUE(t.at(0)->property("upload").toBool());
    EXPECT_FALSE(t.at(1)->property("upload").toBool()) << "the failed look";
    EXPECT_TRUE(t.at(2)->property("upload").toBool()) << "no flag keeps the first look";

    QSignalSpy up(&s, &ZTComparePicWidget::uploadPicReq);
    // Press without release, since the menu opens on the press itself.
    QTest::mousePress(t.at(0), Qt::RightButton, {}, QPoint(30, 60));
    EXPECT_FALSE(s.menu()->isVisible()) << "an uploaded tile has no menu";
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton}) {
        QTest::mouseClick(t.at(1), b, {}, QPoint(30, 60));
        EXPECT_FALSE(s.menu()->isVisible());
    }
    QTest::mousePress(t.at(1), Qt::RightButton, {}, QPoint(30, 60));
    EXPECT_TRUE(s.menu()->isVisible());
    s.menu()->hide();
    // The right press decides which tile the action stands for, and hiding the menu does not lose
    // it, so the request carries the object with Id 2.
    s.uploadAction()->trigger();
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0).at(0).toJsonObject().value("Id").toInt(), 2);

    // A tile without the flag can be sent again too, although it has the look of an uploaded one.
    // The new press replaces the tile remembered before, so the request is for Id 3.
    QTest::mousePress(t.at(2), Qt::RightButton, {}, QPoint(30, 60));
    s.menu()->hide();
    s.uploadAction()->trigger();
    ASSERT_EQ(up.count(), 2);
    EXPECT_EQ(up.at(1).at(0).toJsonObject().value("Id").toInt(), 3);
}
