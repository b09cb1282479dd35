// The attendance page's strip of chosen persons: tiles titled by position,
// a record's starting check, the signals of a new set, presses by tile kind,
// removing the checked tiles (titles kept, records appended) against reading
// them (in display order, the list replaced), and its look under the
// application's style sheet.
#include "face_test_support.h"

#include "inprocess_test.h"
#include "ztattendancecomparewidget.h"
#include "ztattendancefaceimagewidget.h"
#include "ztfacepicwidget.h"

#include <QCheckBox>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The number n drives every field: Id is 5000 + n, so numbers() can get n back, and the picture's
// red is 40 * n % 255, which the look test works out again. Person 7 gets Id 5007 and red 280 %
// 255 = 25.
QJsonObject person(int n, QJsonObject extra = QJsonObject())
{
    QJsonObject r{{"Id", double(5000 + n)}, {"Name", QStringLiteral("Person %1").arg(n)}, {"GrpId", 2},
                  {"Image1", facetest::picture(QColor(40 * n % 255, 120, 200))}};
    // The extras go in last, and insert overwrites an existing key, so a caller can replace a
    // default field as well as add one.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// Numbering starts at 1, so in a fresh set person n sits at index n - 1 and its number equals its
// tile's title.
QList<QJsonObject> persons(int count)
{
    QList<QJsonObject> out;
    for (int i = 1; i <= count; ++i)
        out << person(i);
    return out;
}

// Titles are read in the order of tiles(), so comparing the result checks the order of the tiles
// along with their text.
QStringList titles(const ztAttendanceCompareWidget& s)
{
    QStringList out;
    for (auto* t : s.tiles())
        out << t->getTitleText();
    return out;
}

// Undoes the numbering of person() by taking 5000 off the Id, so 5004 reads as 4.
QList<int> numbers(const QList<QJsonObject>& list)
{
    QList<int> out;
    for (const QJsonObject& o : list)
        out << int(o.value("Id").toDouble()) - 5000;
    return out;
}

} // namespace

TEST(AttendanceStrip, ANewSetReplacesTheTilesTitledByPosition)
{
    ztAttendanceCompareWidget s;
    s.resize(500, 300);
    s.show();
    QSignalSpy sel(&s, &ztAttendanceCompareWidget::picSelReq);
    QSignalSpy fin(&s, &ztAttendanceCompareWidget::addPicFinish);
    s.AddPicWidget(persons(3));
    // Persons 7 to 9 differ from their positions, so the titles 1 to 3 can't have come from the
    // records.
    s.AddPicWidget({person(7), person(8, {{"bSelOnUi", true}, {"Remark", "kept"}}), person(9, {{"bSelOnUi", false}})});
    EXPECT_EQ(s.tileCount(), 3) << "the first set is gone";
    EXPECT_EQ(titles(s), (QStringList{"1", "2", "3"}));
    const auto t = s.tiles();
    for (int i = 0; i < t.size(); ++i)
        EXPECT_EQ(t.at(i)->m_nIndex, i);
    EXPECT_EQ(t.at(0)->kind(), 0);
    EXPECT_FALSE(t.at(0)->isSel());
    EXPECT_TRUE(t.at(1)->isSel()) << "bSelOnUi starts it checked";
    EXPECT_FALSE(t.at(2)->isSel());
    EXPECT_FALSE(t.at(1)->pictureWidget()->picture().isNull());
    // Each set: picSelReq(0) then addPicFinish, and nothing for the tile that started checked.
    ASSERT_EQ(sel.count(), 2);
    EXPECT_EQ(sel.at(0).at(0).toInt(), 0);
    EXPECT_EQ(sel.at(1).at(0).toInt(), 0);
    EXPECT_EQ(fin.count(), 2);
    EXPECT_EQ(s.recordOf(t.at(1)), person(8, {{"bSelOnUi", true}, {"Remark", "kept"}})) << "records travel untouched";

    // The tile kind applies to tiles built later.
    s.setType(1);
    // The tile built before setType() keeps kind 0; the list is fetched again after the next set,
    // since t holds the tiles of the replaced one.
    EXPECT_EQ(s.tiles().at(0)->kind(), 0);
    s.AddPicWidget({person(1)});
    EXPECT_EQ(s.tiles().at(0)->kind(), 1);

    sel.clear();
    fin.clear();
    s.AddPicWidget({});
    EXPECT_EQ(s.tileCount(), 0);
    EXPECT_TRUE(s.tiles().isEmpty());
    ASSERT_EQ(sel.count(), 1) << "an empty set still reports";
    EXPECT_EQ(sel.at(0).at(0).toInt(), 0);
    EXPECT_EQ(fin.count(), 1);
}

TEST(AttendanceStrip, APressChecksByKindAndTheStripPassesTheState)
{
    // Kinds 0, 2 and 5 change their check on a press, while 1 and 4 only report the click.
    struct Row {
        int kind;
        bool toggles;
    } const rows[] = {{0, true}, {1, false}, {2, true}, {4, false}, {5, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        ztAttendanceCompareWidget s;
        s.resize(400, 200);
        // The kind has to be set before the tiles are built, as it does not reach existing ones.
        s.setType(r.kind);
        s.AddPicWidget(persons(2));
        s.show();
        auto* tile = s.tiles().at(0);
        // The spies are attached after AddPicWidget(), whose own picSelReq(0) would otherwise be
        // counted as the result of the press.
        QSignalSpy own(tile, &ztAttendanceFaceImageWidget::sendChkStatus);
        QSignalSpy sel(&s, &ztAttendanceCompareWidget::picSelReq);
        QSignalSpy click(tile, &ztAttendanceFaceImageWidget::LeftbtnClicked);
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(37, 60));
        EXPECT_EQ(click.count(), 1) << "every kind clicks";
        EXPECT_EQ(tile->isSel(), r.toggles);
        if (!r.toggles) {
            EXPECT_EQ(own.count(), 0);
            EXPECT_EQ(sel.count(), 0);
            continue;
        }
        ASSERT_EQ(sel.count(), 1);
        // The states are the values of Qt::CheckState: 2 is checked and 0 unchecked. The tile's
        // own signal and the strip's must carry the same one.
        EXPECT_EQ(own.at(0).at(0).toInt(), 2);
        EXPECT_EQ(sel.at(0).at(0).toInt(), 2);
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(37, 60));
        ASSERT_EQ(sel.count(), 2);
        EXPECT_EQ(sel.at(1).at(0).toInt(), 0) << "a second press unchecks";
        QList<QJsonObject> checked;
        // With true only the checked records are read, with false all of them.
        s.getSelPic(checked, true);
        EXPECT_TRUE(checked.isEmpty());
    }
}

TEST(AttendanceStrip, RemovingCheckedTilesKeepsTheOthersTitlesAndOrder)
{
    ztAttendanceCompareWidget s;
    s.resize(600, 300);
    s.show();
    s.AddPicWidget(persons(5));
    auto t = s.tiles();
    // Indexes 1 and 3 hold persons 2 and 4.
    t.at(1)->setChkState(true);
    t.at(3)->setChkState(true);

    // Person 99 is a marker that belongs to no tile: it must vanish when the list is replaced here
    // and stay in front when delSelPic() appends to a list below.
    QList<QJsonObject> got{person(99)};
    s.getSelPic(got, true);
    EXPECT_EQ(numbers(got), (QList<int>{2, 4})) << "reading replaces the list";
    s.getSelPic(got, false);
    EXPECT_EQ(numbers(got), (QList<int>{1, 2, 3, 4, 5}));

    QList<QJsonObject> removed{person(99)};
    s.delSelPic(removed);
    ASSERT_EQ(removed.size(), 3) << "removing appends";
    EXPECT_EQ(numbers(removed).first(), 99);
    // The marker is skipped and the rest sorted, so the test does not depend on the order in which
    // the checked tiles are removed.
    QList<int> gone = numbers(removed).mid(1);
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (QList<int>{2, 4}));
    EXPECT_EQ(s.tileCount(), 3);
    EXPECT_EQ(titles(s), (QStringList{"1", "3", "5"}));
    s.getSelPic(got, false);
    EXPECT_EQ(numbers(got), (QList<int>{1, 3, 5}));
    s.getSelPic(got, true);
    EXPECT_TRUE(got.isEmpty());

    // Nothing checked: nothing goes.
    removed.clear();
    s.delSelPic(removed);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(s.tileCount(), 3);

    // All three remaining tiles are unchecked here, so checking them all gives three reports; the
    // count then runs on, and a repeated call must leave it at 3.
    QSignalSpy sel(&s, &ztAttendanceCompareWidget::picSelReq);
    s.setAllPicChkStates(true);
    EXPECT_EQ(sel.count(), 3) << "each tile that changes reports";
    s.getSelPic(got, true);
    EXPECT_EQ(numbers(got), (QList<int>{1, 3, 5}));
    s.setAllPicChkStates(true);
    EXPECT_EQ(sel.count(), 3) << "no change, no report";
    s.setAllPicChkStates(false);
    s.getSelPic(got, true);
    EXPECT_TRUE(got.isEmpty());

    s.delAllPic();
    EXPECT_EQ(s.tileCount(), 0);
    EXPECT_TRUE(s.tiles().isEmpty());
    s.getSelPic(got, false);
    EXPECT_TRUE(got.isEmpty());
}

TEST(AttendanceStrip, LooksUnderTheApplicationStyleSheet)
{
    // Declared before the strip, so it is destroyed after it and lasts through the grab.
    facetest::AppSheet sheet;
    ASSERT_TRUE(sheet.ok);
    ztAttendanceCompareWidget s;
    s.resize(400, 140);
    s.AddPicWidget({person(1), person(2, {{"bSelOnUi", true}}), person(3)});
    s.show();
    // Positions are read from the laid-out tiles below, so the strip must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    const auto t = s.tiles();
    t.at(1)->setSelectRes(true);
    QCoreApplication::processEvents();
    // Widget coordinates are used as image pixels from here on, which holds at a device pixel
    // ratio of 1.
    const QImage shot = s.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/attendance_strip.png"));

    // Each channel may be off by at most 7. The two border colours are 159 apart in red, so one
    // can't pass for the other.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
    };
    const QRect last = t.at(2)->geometry();
    // The probe lies 20 pixels right of the last tile, so the three tiles must end by x 379 in the
    // 400-pixel strip.
    EXPECT_TRUE(near(shot.pixelColor(last.right() + 20, last.center().y()), QColor("#f5f7f8"))) << "the strip's ground";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect g = t.at(i)->geometry();
        const QColor border = shot.pixelColor(g.left(), g.center().y());
        // Only the middle tile, which started checked and was given setSelectRes(true), has the
        // green border.
        EXPECT_TRUE(near(border, i == 1 ? QColor("#00b450") : QColor("#9fc3d6"))) << border.name().toStdString();
        // The person's picture, in its own colour, under the title row.
        const QRect pic(t.at(i)->pictureWidget()->mapTo(&s, QPoint(0, 0)), t.at(i)->pictureWidget()->size());
        // Repeats the colour formula of person() with n = i + 1, giving reds of 40, 80 and 120, so
        // a picture on the wrong tile fails.
        EXPECT_TRUE(near(shot.pixelColor(pic.center()), QColor(40 * (i + 1) % 255, 120, 200)))
            << shot.pixelColor(pic.center()).name().toStdString();
        const QPoint title = t.at(i)->titleFrame()->mapTo(&s, QPoint(3, 3));
        EXPECT_TRUE(near(shot.pixelColor(title), QColor("#d5e6ef"))) << shot.pixelColor(title).name().toStdString();
    }
    EXPECT_TRUE(t.at(1)->checkBox()->isChecked());
}
