// The attendance detail table: one person's records of one date from the
// shared attendance table, in the order they arrived, without placeholders;
// channel names from the device's channels; the check protocol with the
// header box; the delegate's check icon and play button.
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "ztattendancedetaildelegate.h"
#include "ztattendancedetailtablemodel.h"
#include "ztattendancetablemodel.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using attendancetest::PinnedClock;

namespace {

// Offsets in the tests count from this Tuesday: addDays(4) is Saturday 8 March, which falls in the
// {6, 7} handed to setInitTime.
const QDate kDetailDay(2025, 3, 4); // a Tuesday

// Times are given as wall clock text on kDetailDay, and endDays moves just the end. "23:50:00" to
// "00:20:00" with endDays 1 runs from 4 March 23:50 to 5 March 00:20, half an hour.
QJsonObject detailSnap(qint64 person, const char* start, const char* end, const char* uuid, int channel = 0,
                       int endDays = 0)
{
    // Reading the text as UTC keeps the seconds the same in any time zone of the test machine, so
    // the expected texts can be written out literally.
    auto secs = [](const QDate& d, const char* t) {
        return QDateTime(d, QTime::fromString(QLatin1String(t), QStringLiteral("hh:mm:ss")), Qt::UTC).toSecsSinceEpoch();
    };
    return QJsonObject{{"MatchedFaceId", person},
                       {"StartTime", secs(kDetailDay, start)},
                       {"EndTime", secs(kDetailDay.addDays(endDays), end)},
                       {"Chn", channel},
                       {"UUId", uuid}};
}

// Joins columns 1 to 3 of a row with bars, as a view would display them. A cell without text
// leaves its place empty, so a row without a channel name begins with "|".
QStringList shownRows(const ZTAttendanceDetailTableModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 1).data().toString() + "|" + m.index(r, 2).data().toString() + "|" +
                   m.index(r, 3).data().toString();
    return out;
}

} // namespace

TEST(AttendanceDetailTable, RowsOfOneDateInArrivalOrderWithoutPlaceholders)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::DeviceSpec spec;
    spec.id = 81;
    spec.name = "Gate";
    DeviceIteminfo* d = devices.addDevice(spec);
    // The expected names are read from the device's own channels instead of being spelled out.
    // Channels 0 and 1 exist; the record on channel 3 has no counterpart here.
    const QString front = Model_ServiceLocator::getChName(devices.addChannel(8100, d, 0));
    const QString back = Model_ServiceLocator::getChName(devices.addChannel(8101, d, 1));
    // Without these two checks, empty or equal names would let rows with swapped channels pass the
    // comparison below.
    ASSERT_FALSE(front.isEmpty());
    ASSERT_NE(front, back);
    // The clock stands at Friday 7 March, 09:00, so of the four header dates 3, 4 and 5 March are
    // past and 8 March is still to come.
    PinnedClock clock(QDateTime(kDetailDay.addDays(3), QTime(9, 0)));
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    table->clearAttendances();
    table->setPersonInfo({QJsonObject{{"Id", 5}, {"GrpId", 2}, {"Name", "Ann"}},
                          QJsonObject{{"Id", 6}, {"GrpId", 2}, {"Name", "Bob"}}},
                         {{2, QJsonObject{{"Name", "Staff"}}}});
    table->updateHeaderData({kDetailDay.addDays(-1), kDetailDay, kDetailDay.addDays(1), kDetailDay.addDays(4)});
    table->setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
    // 18:00 first, then 09:00, one record of no length at midnight, one past midnight.
    table->setInfo(QJsonArray{detailSnap(5, "18:00:00", "18:05:00", "a", 1), detailSnap(5, "09:00:00", "09:01:00", "b"),
                              detailSnap(5, "00:00:00", "00:00:00", "c"), detailSnap(5, "23:50:00", "00:20:00", "d", 3, 1)});
    // Marks Bob as absent, which puts placeholders into the shared table. They must not turn into
    // detail rows further down.
    table->setFailInfo({6});

    ZTAttendanceDetailTableModel& m = *Model_ServiceLocator::getAttendanceDetailModel();
    EXPECT_EQ(m.headerList, (QStringList{LoadStringFromID(107), LoadStringFromID(808), LoadStringFromID(798),
                                         LoadStringFromID(799), LoadStringFromID(927)}));
    // The detail model takes its rows from the shared table, so that table has to be filled first.
    // The device passed here supplies the channel names.
    m.setInfo(5, kDetailDay, d);
    EXPECT_EQ(shownRows(m), (QStringList{back + "|2025-03-04 18:00:00|2025-03-04 18:05:00",
                                         front + "|2025-03-04 09:00:00|2025-03-04 09:01:00",
                                         "|2025-03-04 23:50:00|2025-03-04 00:20:00"}))
        << "arrival order; no row at midnight; an unknown channel has no name; the end on the shown date";
    // Row 0 is the 18:00 record, the first to arrive, and not the earliest of the day.
    EXPECT_EQ(m.rowObject(0)->snapId.toString(), "a");
    EXPECT_EQ(m.index(0, 0).flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    EXPECT_EQ(m.index(0, 2).flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(m.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Bob's absence placeholders and a rest day's give no rows; nobody gives none.
    m.setInfo(6, kDetailDay, d);
    EXPECT_EQ(m.rowCount(), 0);
    m.setInfo(6, kDetailDay.addDays(4), d);
    EXPECT_EQ(m.rowCount(), 0);
    // Id 99 was not among the persons given to setPersonInfo; asking for it must empty the table
    // instead of keeping the rows shown before.
    m.setInfo(99, kDetailDay, d);
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(AttendanceDetailTable, ChecksFollowTheRowsAndTheHeaderBox)
{
    modeltest::Registry r;
    PinnedClock clock(QDateTime(kDetailDay.addDays(3), QTime(9, 0)));
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    table->clearAttendances();
    table->setPersonInfo({QJsonObject{{"Id", 5}, {"GrpId", 2}, {"Name", "Ann"}}}, {{2, QJsonObject{{"Name", "S"}}}});
    table->updateHeaderData({kDetailDay});
    QJsonArray page;
    // Makes 08:00, 09:00 and 10:00 records, each half an hour long. The hour is padded because
    // "hh" expects two digits, and the temporary byte arrays live until append returns, so the raw
    // pointers stay valid.
    for (int i = 0; i < 3; ++i)
        page.append(detailSnap(5, QString("%1:00:00").arg(8 + i, 2, 10, QChar('0')).toLatin1().constData(),
                               QString("%1:30:00").arg(8 + i, 2, 10, QChar('0')).toLatin1().constData(),
                               QString("s%1").arg(i).toLatin1().constData()));
    table->setInfo(page);
    ZTAttendanceDetailTableModel& m = *Model_ServiceLocator::getAttendanceDetailModel();
    m.setInfo(5, kDetailDay, nullptr);
    ASSERT_EQ(m.rowCount(), 3);
    // Created after setInfo, so the spy holds just the signals caused by the checks below. The
    // last helper needs at least one recorded signal.
    QSignalSpy states(&m, &ZTAttendanceDetailTableModel::checkStateToHeaderView);
    auto last = [&] { return states.last().first().toInt(); };
    EXPECT_FALSE(m.index(0, 0).data(ZTAttendanceDetailTableModel::CheckRole).isValid());
    // The value 2 is Qt::Checked. With one of three rows checked the header is told 1, partially
    // checked; it gets 2 once all rows are checked and 0 when none is.
    m.setData(m.index(0, 0), 2, ZTAttendanceDetailTableModel::CheckRole);
    EXPECT_EQ(last(), 1);
    m.setData(m.index(0, 0), 2, ZTAttendanceDetailTableModel::CheckRole);
    EXPECT_EQ(m.getChkLs(), QList<int>{0}) << "checked twice, listed once";
    m.setData(m.index(1, 0), 2, ZTAttendanceDetailTableModel::CheckRole);
    m.setData(m.index(2, 0), 2, ZTAttendanceDetailTableModel::CheckRole);
    EXPECT_EQ(last(), 2);
    // The row object keeps 1 for a checked row although 2 was set, so its field is a flag and not
    // a Qt::CheckState.
    EXPECT_EQ(m.rowObject(2)->checked, 1);
    m.setData(m.index(1, 0), 0, ZTAttendanceDetailTableModel::CheckRole);
    EXPECT_EQ(last(), 1);
    EXPECT_EQ(m.getChkLs(), (QList<int>{0, 2}));
    // The opposite direction: a click in the header box arrives here, where 2 checks every row and
    // 0 clears them.
    m.headerViewStateToTable(2);
    EXPECT_EQ(m.getChkLs(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(m.index(1, 0).data(ZTAttendanceDetailTableModel::CheckRole).toBool());
    m.headerViewStateToTable(0);
    EXPECT_TRUE(m.getChkLs().isEmpty());
    m.updateHeaderView();
    EXPECT_EQ(last(), 0);
    // Another date starts without checks of the rows shown before.
    m.setData(m.index(0, 0), 2, ZTAttendanceDetailTableModel::CheckRole);
    // No record lies on 5 March, so a check list left over from before would name row 0 of an
    // empty table.
    m.setInfo(5, kDetailDay.addDays(1), nullptr);
    EXPECT_TRUE(m.getChkLs().isEmpty());

    // The delegate: a press on the icon toggles, elsewhere in the cell nothing;
    // a release on the play button plays its row.
    m.setInfo(5, kDetailDay, nullptr);
    QTableView view;
    view.setModel(&m);
    auto* delegate = new ZTAttendanceDetailDelegate(&view);
    view.setItemDelegate(delegate);
    // Fixed sizes keep five columns of 120 and three rows of 36 inside the 700 by 200 view, so
    // each click below hits a visible cell.
    view.horizontalHeader()->setDefaultSectionSize(120);
    view.verticalHeader()->setDefaultSectionSize(36);
    view.resize(700, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Just the cell's rectangle is filled in, taken from the view, so that getCheckBoxRect yields
    // the icon's place in viewport coordinates.
    const QStyleOptionViewItem option = [&] {
        QStyleOptionViewItem o;
        o.rect = view.visualRect(m.index(1, 0));
        return o;
    }();
    const QPoint icon = delegate->getCheckBoxRect(option).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, icon);
    EXPECT_EQ(m.getChkLs(), QList<int>{1});
    // This point lies inside the same cell, near its right edge and away from the icon, so the
    // check must stay as it was.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(m.index(1, 0)).topRight() + QPoint(-3, 3));
    EXPECT_EQ(m.getChkLs(), QList<int>{1});
    const QImage shot = view.viewport()->grab().toImage();
    shot.save(clienttest::outputDir() + "/attendance_detail_rows.png");
    QSignalSpy play(delegate, &ZTAttendanceDetailDelegate::playVideo);
    const QPoint button = view.visualRect(m.index(2, 4)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(play.count(), 1);
    EXPECT_EQ(play.first().first().toInt(), 2);
    // The release 30 pixels to the right is still in the 120 wide cell but off the button, so the
    // count stays at 1.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, button + QPoint(30, 0));
    EXPECT_EQ(play.count(), 1);
}
