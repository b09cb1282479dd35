// The AI schedule page, its week grid and the schedule copy dialog: real
// widgets offscreen, real mouse input, replies as the recorder sends them.
#include "cxmllanguage.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "ztsetupcopywidget.h"
#include "ztsetupscheduleframe.h"
#include "ztsetupschedulewidget.h"
#include "ztsetupwidget.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The position in this list is the kind index used all through the tests: it picks the grid row
// within a day, the kind button and the colour. With two kinds only "fd" and "pvd" are in play.
const char* const kKindNames[] = {"fd", "pvd", "pld_lcd", "cc", "cd", "qd"};

// Builds the range reply, which says which channels exist and which kinds they offer. It takes the
// first kinds names of kKindNames, so kinds may be 0 to 6; 0 gives channels with an empty kind
// list.
QJsonObject scheduleRange(const QStringList& keys, int kinds)
{
    QJsonArray names;
    for (int k = 0; k < kinds; ++k)
        names.append(QLatin1String(kKindNames[k]));
    // In the range reply "category" is an object with nested "items", whereas in the Get and Set
    // bodies it is a plain array of kinds.
    const QJsonObject items{{"category", QJsonObject{{"items", QJsonArray{QJsonObject{
                                                                   {"schedule_type", QJsonObject{{"items", names}}}}}}}}};
    QJsonObject channels;
    for (const QString& k : keys)
        channels.insert(k, QJsonObject{{"items", items}});
    return QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", channels}}}}}};
}

// A channel whose kind k is on in the half hours [from, to) of every day.
QJsonObject scheduleChannel(int kinds, int from, int to, int halfHours = 48)
{
    // Only kind 0 ever gets ones; the other kinds get a full week of zeros. So scheduleChannel(2,
    // 16, 20) has "fd" on in half hours 16 to 19, 08:00 to 10:00, and "pvd" off, while from equal
    // to to gives an empty schedule.
    QJsonArray categories;
    for (int k = 0; k < kinds; ++k) {
        QJsonArray week;
        // The day texts D0 to D6 are arbitrary on purpose: the Set body is later compared whole
        // with this object, so they must come back unchanged.
        for (int d = 0; d < 7; ++d) {
            QJsonArray time;
            // halfHours sets the length of each "time" array and may be more or less than the 48
            // the grid holds.
            for (int h = 0; h < halfHours; ++h)
                time.append(k == 0 && h >= from && h < to ? 1 : 0);
            week.append(QJsonObject{{"day", QStringLiteral("D%1").arg(d)}, {"time", time}});
        }
        categories.append(QJsonObject{{"schedule_type", QLatin1String(kKindNames[k])}, {"week", week}});
    }
    return QJsonObject{{"category", categories}};
}

// Here the channels sit directly under "channel_info", without the "items" level of the range
// reply.
QJsonObject scheduleGet(const QJsonObject& channels)
{
    return QJsonObject{{"data", QJsonObject{{"channel_info", channels}}}};
}

// The page lists and looks up its channels by this label, not by the "CH1" key of the JSON.
QString chLabel(int n)
{
    return LoadStringFromID(1573) + QString::number(n);
}

// Reads one cell of the flat week buffer, laid out by day, then kind, then 48 half hours. With 2
// rows, day 1, kind 1, half 20 lies at (1 * 2 + 1) * 48 + 20 = 164. The rows value must be the one
// the buffer was made with.
int weekCell(const unsigned char* w, int rows, int day, int kind, int half)
{
    return w[(size_t(day) * rows + kind) * 48 + half];
}

// The centre of a cell of the grid in widget pixels.
QPoint gridCellAt(const ztSetupScheduleFrame& g, int row, int column)
{
    // The cells start right of the day labels and below a 30 pixel header. The row counts through
    // the whole week, day * kinds + kind; adding 0.5 aims at the middle, so rounding to whole
    // pixels cannot slip into the next cell.
    return QPoint(int(g.labelWidth() + (column + 0.5) * g.cellWidth()), int(30 + (row + 0.5) * g.rowHeight()));
}

// Press, move and release are delivered synchronously, so the grid has handled the whole drag on
// return. The move is built by hand so that it carries the held button.
void gridDrag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(w, button, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, button, Qt::NoModifier, to);
}

// Digs out the "time" array of one kind and day. Any missing step yields an empty object or an
// undefined value instead of a crash, so a wrong path shows up as a failed comparison.
QJsonValue setTimeOf(const QJsonObject& body, const QString& ch, int kind, int day)
{
    return body["data"].toObject()["channel_info"].toObject()[ch].toObject()["category"].toArray().at(kind).toObject()["week"]
        .toArray()
        .at(day)
        .toObject()["time"];
}

} // namespace

// Tests the grid without its page, once with 2 and once with 6 kinds, because row height, cell
// index and the accepted kinds all depend on that number.
TEST(AiScheduleGrid, ColoursRowsAndDrags)
{
    modeltest::Registry r;
    for (int rows : {2, 6}) {
        ztSetupScheduleFrame grid;
        grid.resize(800, 500);
        std::vector<unsigned char> week(size_t(7) * rows * 48, 0);
        // Every kind on in half hours 0..3 of every day.
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < rows; ++k)
                for (int h = 0; h < 4; ++h)
                    week[(size_t(d) * rows + k) * 48 + h] = 1;
        bool modified = false;
        grid.setData(week.data(), &modified, rows);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // The rows share the height less 31 pixels: 469 / 14 gives 33 for two kinds and 469 / 42
        // gives 11 for six.
        EXPECT_EQ(int(grid.rowHeight()), (500 - 31) / (7 * rows));
        const QImage img = grid.grab().toImage();
        img.save(QDir::temp().filePath(QStringLiteral("schedule_grid_%1.png").arg(rows)));
        for (int k = 0; k < rows; ++k) {
            // Rows 0 to rows - 1 are the kinds of day 0, and column 1 lies in the half hours that
            // start out on.
            const QPoint p = gridCellAt(grid, k, 1);
            EXPECT_EQ(img.pixelColor(p), ztSetupScheduleFrame::kindColor(k)) << rows << " " << k;
        }
        EXPECT_NE(img.pixelColor(gridCellAt(grid, 0, 10)), ztSetupScheduleFrame::kindColor(0));

        // A drag over every row of columns 2..5 with "pvd" inverts that kind's cells only.
        std::vector<const unsigned char*> changes;
        // Keeps the pointer each signal carries, so the test can count the signals and read the
        // week the grid reports.
        QObject::connect(&grid, &ztSetupScheduleFrame::ChangeSchedule, [&changes](quint8* d) { changes.push_back(d); });
        grid.SetType(QStringLiteral("pvd"));
        gridDrag(&grid, gridCellAt(grid, 0, 2), gridCellAt(grid, 7 * rows - 1, 5));
        // One drag gives one signal, however many cells it crosses.
        ASSERT_EQ(changes.size(), 1);
        EXPECT_TRUE(modified);
        const unsigned char* out = changes.at(0);
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < rows; ++k) {
                // The drag flips each cell rather than painting one value. For "pvd", half 2 was
                // on and goes off, half 4 was off and goes on; half 6 lies outside the columns and
                // stays off. The other kinds keep their values although the drag crossed their
                // rows.
                EXPECT_EQ(weekCell(out, rows, d, k, 2), k == 1 ? 0 : 1) << d << k;
                EXPECT_EQ(weekCell(out, rows, d, k, 4), k == 1 ? 1 : 0) << d << k;
                EXPECT_EQ(weekCell(out, rows, d, k, 6), 0);
            }
        // A second grab shows that the edit is also painted, and that the neighbouring kind in the
        // same column looks as before.
        const QImage after = grid.grab().toImage();
        EXPECT_EQ(after.pixelColor(gridCellAt(grid, 1, 4)), ztSetupScheduleFrame::kindColor(1));
        EXPECT_EQ(after.pixelColor(gridCellAt(grid, 0, 4)), img.pixelColor(gridCellAt(grid, 0, 4)));
        // A kind the device lacks takes no edits; nor does a right drag or one from the labels.
        std::vector<unsigned char> before(out, out + week.size());
        // Two different cases: "cd" is a real kind but has no row in a two-kind grid, so edits
        // stop; "nonsense" is no kind at all, and the choice made before stays.
        grid.SetType(rows == 2 ? QStringLiteral("cd") : QStringLiteral("nonsense"));
        if (rows == 2) {
            gridDrag(&grid, gridCellAt(grid, 0, 10), gridCellAt(grid, 13, 20));
            EXPECT_TRUE(std::equal(before.begin(), before.end(), grid.getDataPointer()));
        }
        gridDrag(&grid, gridCellAt(grid, 1, 10), gridCellAt(grid, 1, 12), Qt::RightButton);
        // x = 2 is inside the label strip. The drag ends on a cell, but where it starts decides.
        gridDrag(&grid, QPoint(2, 100), gridCellAt(grid, 1, 12));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), grid.getDataPointer()));
        // A click toggles one cell of the chosen kind ("nonsense" kept "pvd").
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, gridCellAt(grid, 1, 30));
        // The index is day 0, kind 1, half 30. With two rows "cd" is still chosen and the click
        // does nothing; with six, "pvd" is still chosen and the cell goes on.
        EXPECT_EQ(grid.getDataPointer()[size_t(1) * 48 + 30], rows == 2 ? 0 : 1);
    }
}

// The steps build on each other: later blocks rely on the edits and copies made by earlier ones,
// so their order matters.
TEST(AiSchedulePage, EditsChannelsAndSetBody)
{
    modeltest::Registry r;
    ztSetupScheduleWidget page;
    page.resize(1100, 650);
    // The order used throughout is range, then data, then updateInterface, which brings the result
    // to the widgets.
    page.analysisRange(scheduleRange({"CH1", "CH2", "CH10"}, 2));
    page.analysisData(scheduleGet({{"CH1", scheduleChannel(2, 16, 20)},
                                       {"CH2", scheduleChannel(2, 0, 0)},
                                       {"CH10", scheduleChannel(2, 0, 0)},
                                       {"CH3", QJsonObject{{"reason", "offline"}}}}));
    page.updateInterface(QString());
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    QStringList listed;
    for (int i = 0; i < page.m_CombSchechannel->count(); ++i)
        listed << page.m_CombSchechannel->itemText(i);
    // QJsonObject keeps its keys sorted as text, CH1, CH10, CH2, so this order shows that the page
    // sorts by number. CH3 is absent from the range and carries only a reason, so it is not
    // listed.
    EXPECT_EQ(listed, (QStringList{chLabel(1), chLabel(2), chLabel(10)}));
    // isHidden tells whether the button itself was hidden, regardless of its parents.
    EXPECT_FALSE(page.m_kindButtons[0]->isHidden());
    EXPECT_FALSE(page.m_kindButtons[1]->isHidden());
    EXPECT_TRUE(page.m_kindButtons[2]->isHidden());

    // Edit channel 1 (kind "pvd", Monday 10:00), switch to channel 2 and edit it, back.
    page.m_kindButtons[1]->click();
    ztSetupScheduleFrame* grid = page.m_ScheduleFram;
    // Row 1 * 2 + 1 = 3 is Monday's "pvd" row, and column 20 is 10:00.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, gridCellAt(*grid, 1 * 2 + 1, 20));
    page.m_CombSchechannel->setCurrentText(chLabel(2));
    // Qt emits textActivated only for a choice made by the user, so after setCurrentText the test
    // has to send it itself.
    emit page.m_CombSchechannel->textActivated(chLabel(2));
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, gridCellAt(*grid, 0 * 2 + 1, 0));
    page.m_CombSchechannel->setCurrentText(chLabel(1));
    emit page.m_CombSchechannel->textActivated(chLabel(1));
    // The edit survived the trip to channel 2 and back, so each channel keeps its own week while
    // another is shown.
    EXPECT_EQ(weekCell(grid->getDataPointer(), 2, 1, 1, 20), 1);
    // The body covers the edits of both channels, not just the one on screen.
    const QJsonObject body = page.getJsonObject();
    EXPECT_EQ(setTimeOf(body, "CH1", 1, 1).toArray().at(20), QJsonValue(1));
    EXPECT_EQ(setTimeOf(body, "CH1", 0, 1).toArray().at(16), QJsonValue(1));
    EXPECT_EQ(setTimeOf(body, "CH2", 1, 0).toArray().at(0), QJsonValue(1));
    EXPECT_FALSE(body["data"].toObject()["channel_info"].toObject().contains("CH3"));
    // The Set mirrors the Get with integers and the Get's texts.
    QJsonObject want = scheduleChannel(2, 16, 20);
    {
        // Qt's JSON types are values: at() and toObject() return copies. Each level has to be
        // taken out, changed and put back, or the new 1 at Monday half 20 would never reach want.
        QJsonArray cats = want["category"].toArray();
        QJsonObject pvd = cats.at(1).toObject();
        QJsonArray week = pvd["week"].toArray();
        QJsonObject mon = week.at(1).toObject();
        QJsonArray t = mon["time"].toArray();
        t[20] = 1;
        mon["time"] = t;
        week[1] = mon;
        pvd["week"] = week;
        cats[1] = pvd;
        want["category"] = cats;
    }
    EXPECT_EQ(body["data"].toObject()["channel_info"].toObject()["CH1"].toObject(), want);
    EXPECT_EQ(body["version"].toString(), QStringLiteral("1.0"));

    // Copy Monday and Wednesday of channel 1 to channels 2 and 10 (and to itself).
    page.copyChannelConfig(chLabel(1), {chLabel(1), chLabel(2), chLabel(10)}, {LoadStringFromID(1326), LoadStringFromID(1328)});
    const unsigned char* w1 = page.week(chLabel(1));
    const unsigned char* w2 = page.week(chLabel(2));
    const unsigned char* w10 = page.week(chLabel(10));
    ASSERT_TRUE(w1 && w2 && w10);
    // Days 1 and 3 match the texts 1326 and 1328 passed above, as day d has the text 1325 + d.
    for (int d : {1, 3})
        for (int k = 0; k < 2; ++k)
            for (int h = 0; h < 48; ++h) {
                EXPECT_EQ(weekCell(w2, 2, d, k, h), weekCell(w1, 2, d, k, h));
                EXPECT_EQ(weekCell(w10, 2, d, k, h), weekCell(w1, 2, d, k, h));
            }
    EXPECT_EQ(weekCell(w2, 2, 0, 1, 0), 1); // Sunday of channel 2 kept
    EXPECT_EQ(weekCell(w10, 2, 2, 0, 16), 0); // Tuesday of channel 10 not copied
    // Channel 1 was among its own targets and still has its edit.
    EXPECT_EQ(weekCell(w1, 2, 1, 1, 20), 1);

    // The copy button's dialog: Tuesday of channel 1 to channel 2 through the real boxes;
    // Cancel changes nothing.
    const std::vector<unsigned char> before2(page.week(chLabel(2)), page.week(chLabel(2)) + 7 * 2 * 48);
    for (bool save : {false, true}) {
        // The timer has to be set before the click: it fires in the event loop that runs while the
        // dialog is open, and the click returns only after the dialog is closed.
        QTimer::singleShot(0, [save] {
            ztSetupCopyWidget* dlg = nullptr;
            // findChild looks only below a widget, so the dialog's content is searched for inside
            // each visible top-level window.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!dlg && w->isVisible())
                    dlg = w->findChild<ztSetupCopyWidget*>();
            ASSERT_NE(dlg, nullptr);
            dlg->m_Combchannel->setCurrentText(chLabel(1));
            // The day comes first, because the channel boxes are locked until a day is ticked, and
            // ticking a day clears them.
            dlg->m_dayBoxes[2]->click();
            dlg->m_channelBoxes[1]->click(); // channel 2
            (save ? dlg->m_BtnSave : dlg->m_BtnCancel)->click();
        });
        page.m_BtnSchecopy->click();
        if (!save) {
            EXPECT_TRUE(std::equal(before2.begin(), before2.end(), page.week(chLabel(2))));
        }
    }
    for (int h = 0; h < 48; ++h)
        EXPECT_EQ(weekCell(page.week(chLabel(2)), 2, 2, 0, h), weekCell(page.week(chLabel(1)), 2, 2, 0, h));
    // Half 16 was off before and is on after, so the equality above is not just two empty Tuesdays
    // matching.
    EXPECT_EQ(weekCell(before2.data(), 2, 2, 0, 16), 0);
    EXPECT_EQ(weekCell(page.week(chLabel(2)), 2, 2, 0, 16), 1);
    EXPECT_EQ(weekCell(page.week(chLabel(2)), 2, 1, 0, 16), 1); // Monday as copied before

    // Refresh replaces unsaved edits with the device's.
    page.analysisRange(scheduleRange({"CH1", "CH2", "CH10"}, 2));
    // This reply holds channel 1 only. Its Monday edit at half 20 is gone, and channel 2, though
    // still in the range, has no week any more, hence the null pointer.
    page.analysisData(scheduleGet({{"CH1", scheduleChannel(2, 16, 20)}}));
    page.updateInterface(QString());
    EXPECT_EQ(weekCell(page.week(chLabel(1)), 2, 1, 1, 20), 0);
    EXPECT_EQ(page.week(chLabel(2)), nullptr);

    // Channels but no kinds: the hint.
    page.analysisRange(scheduleRange({"CH1"}, 0));
    page.updateInterface(QString());
    EXPECT_EQ(page.m_LabScheResHint->text(), LoadStringFromID(1147));
    EXPECT_TRUE(page.m_ScheduleFram->isHidden());
}

// What the grid has no room for must not be lost on Save: the page shows 2 kinds, 7 days and 48
// half hours, but sends back the shape it received.
TEST(AiSchedulePage, SurplusAndShortRepliesComeBackAsReceived)
{
    modeltest::Registry r;
    // Three categories, an eighth day and 50 half hours, for two kinds offered.
    QJsonObject surplus = scheduleChannel(3, 0, 50, 50);
    {
        QJsonArray cats = surplus["category"].toArray();
        QJsonObject first = cats.at(0).toObject();
        QJsonArray week = first["week"].toArray();
        // The extra day goes into the first kind only and has just three entries, so days of one
        // reply differ in length too.
        week.append(QJsonObject{{"day", "Hol."}, {"time", QJsonArray{1, 1, 0}}});
        first["week"] = week;
        cats[0] = first;
        surplus["category"] = cats;
    }
    ztSetupScheduleWidget page;
    page.analysisRange(scheduleRange({"CH1", "CH2"}, 2));
    page.analysisData(scheduleGet({{"CH1", surplus}, {"CH2", scheduleChannel(2, 0, 24, 24)}}));
    page.updateInterface(QString());
    const QJsonObject ch = page.getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
    // Nothing was edited, so the whole channel must come back equal, including the third kind, the
    // eighth day and half hours 48 and 49.
    EXPECT_EQ(ch, surplus);
    const QJsonObject body = page.getJsonObject();
    // The short channel goes back with its 24 entries, not padded to 48.
    EXPECT_EQ(setTimeOf(body, "CH2", 0, 3).toArray().size(), 24);
    EXPECT_EQ(setTimeOf(body, "CH2", 0, 3).toArray().at(23), QJsonValue(1));
    // In memory the week still has 48 cells per row; those the reply did not fill read as off.
    EXPECT_EQ(weekCell(page.week(chLabel(2)), 2, 3, 0, 30), 0);
}

// Drives the dialog's boxes alone, without a page. Box i stands for channel i + 1, and channel 1
// starts as the source.
TEST(AiScheduleCopyDialog, SelectAllRulesAndChannelLock)
{
    modeltest::Registry r;
    ztSetupCopyWidget dlg;
    QStringList days;
    for (int d = 0; d < 7; ++d)
        days << LoadStringFromID(1325 + d);
    dlg.setDayItems(days);
    dlg.setChannelItems({chLabel(1), chLabel(2), chLabel(3), chLabel(4), chLabel(5)}, chLabel(1), LoadStringFromID(808));
    dlg.show();
    // Channels locked until a day is ticked.
    for (QCheckBox* b : dlg.m_channelBoxes)
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(dlg.m_BoxChannelAll->isEnabled());
    dlg.m_dayBoxes[1]->click();
    EXPECT_FALSE(dlg.m_channelBoxes[0]->isEnabled()); // the source
    EXPECT_TRUE(dlg.m_channelBoxes[1]->isEnabled());

    // One user action and the state expected after it. The steps run in order on the same dialog,
    // each starting from what the last one left.
    struct Step {
        const char* what;
        std::function<void()> act;
        QList<bool> ticks; // channels 2..5
        bool all;
    };
    // The "all" box follows the channel boxes as well as driving them: ticking the last of the
    // four sets it, and unticking one clears it. The locked source box does not count towards
    // complete.
    const std::vector<Step> steps = {
        {"tick all", [&] { dlg.m_BoxChannelAll->click(); }, {true, true, true, true}, true},
        {"untick all when complete", [&] { dlg.m_BoxChannelAll->click(); }, {false, false, false, false}, false},
        {"tick the four one by one", [&] { for (int i = 1; i < 5; ++i) dlg.m_channelBoxes[i]->click(); },
         {true, true, true, true}, true},
        {"untick one", [&] { dlg.m_channelBoxes[2]->click(); }, {true, false, true, true}, false},
        {"another day clears the channels", [&] { dlg.m_dayBoxes[3]->click(); }, {false, false, false, false}, false},
    };
    for (const Step& s : steps) {
        s.act();
        // ticks[0] belongs to box 1, since box 0 is the source.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dlg.m_channelBoxes[i + 1]->isChecked(), s.ticks[i]) << s.what << " " << i;
        EXPECT_EQ(dlg.m_BoxChannelAll->isChecked(), s.all) << s.what;
    }
    // Days: select all, then one unticked leaves the others.
    dlg.m_BoxDayAll->click();
    for (QCheckBox* b : dlg.m_dayBoxes)
        EXPECT_TRUE(b->isChecked());
    dlg.m_dayBoxes[0]->click();
    EXPECT_FALSE(dlg.m_BoxDayAll->isChecked());
    EXPECT_TRUE(dlg.m_dayBoxes[1]->isChecked());
    // Another source: its box locked, the old one free, ticks cleared.
    dlg.m_channelBoxes[2]->click();
    // Here setCurrentText alone is enough to change the source, unlike the page's channel box,
    // which needs textActivated. Box 2, ticked just before, is channel 3 and so becomes the locked
    // one.
    dlg.m_Combchannel->setCurrentText(chLabel(3));
    EXPECT_FALSE(dlg.m_channelBoxes[2]->isEnabled());
    EXPECT_FALSE(dlg.m_channelBoxes[2]->isChecked());
    EXPECT_TRUE(dlg.m_channelBoxes[0]->isEnabled());

    // Save sends the choice; the source is never a target.
    QSignalSpy req(&dlg, &ztSetupCopyWidget::copyRequest);
    QSignalSpy done(&dlg, &ztSetupCopyWidget::doneRequest);
    // Days 1 to 6 are still ticked from above, so the channel boxes are open and "all" can tick
    // the four that are not the source.
    dlg.m_BoxChannelAll->click();
    dlg.m_BtnSave->click();
    ASSERT_EQ(req.size(), 1);
    EXPECT_EQ(req.at(0).at(0).toString(), chLabel(3));
    EXPECT_EQ(req.at(0).at(1).toStringList(), (QStringList{chLabel(1), chLabel(2), chLabel(4), chLabel(5)}));
    // Save emits the copy request and also reports Confirm, while Cancel below reports its result
    // only.
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Confirm);
    // Cancel sends nothing.
    dlg.m_BtnCancel->click();
    // The count is still the one request from Save; the second entry of done belongs to Cancel.
    EXPECT_EQ(req.size(), 1);
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultType_Cancel);
}

// Through the tab: the recorder's working-hours week, a drag, Save, stored.
TEST(AiSetupTab, ScheduleThroughTheTab)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice a{devices, 71, QStringLiteral("AI NVR A")};
    zt_fake::PopupSpy popups;
    ASSERT_TRUE(a.ok);
    // Declared after the simulated device and the popup spy, so the tab is destroyed before them.
    ztSetupWidget tab;
    tab.resize(1400, 900);
    tab.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab));
    const QList<QListWidgetItem*> items = tab.m_pListGroup->findItems("AI NVR A", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    tab.OnSingleClicked(items.at(0));
    tab.btnScheduleClicked();
    // The reply has already been handled when the click handler returns, so the test needs no wait
    // loop here or after Save and Refresh.
    EXPECT_FALSE(tab.waiting());
    ztSetupScheduleWidget* page = tab.schedulePage();
    EXPECT_EQ(tab.stackedWidget->currentWidget()->findChild<ztSetupScheduleWidget*>(), page);
    // The simulated recorder offers all six kinds, so Monday's "cc" row is 1 * 6 + 3 = 9.
    EXPECT_EQ(page->rowsPerDay(), 6);
    for (QRadioButton* b : page->m_kindButtons)
        EXPECT_FALSE(b->isHidden());
    ASSERT_NE(page->week(chLabel(1)), nullptr);
    EXPECT_EQ(weekCell(page->week(chLabel(1)), 6, 1, 3, 16), 1); // Monday 08:00, cross counting
    // The same half hour is off on Sunday, so the week really differs by day.
    EXPECT_EQ(weekCell(page->week(chLabel(1)), 6, 0, 3, 16), 0);
    // Sunday 00:00-02:00 of face detection switched on by a drag.
    ztSetupScheduleFrame* grid = page->m_ScheduleFram;
    // No kind button is clicked first, so this also relies on the first kind being chosen at the
    // start. The drag flips cells, so these four go on because they were off.
    gridDrag(grid, gridCellAt(*grid, 0, 0), gridCellAt(*grid, 0, 3));
    // Emptied so that the text found below can only come from this Save.
    popups.clear();
    page->m_BtnSchesave->click();
    EXPECT_FALSE(tab.waiting());
    EXPECT_TRUE(popups.showedText(225));
    // Read from the simulator and not from the page, which proves that the edit reached the
    // device.
    const QJsonObject stored =
        QJsonDocument::fromJson(QByteArray::fromStdString(a.sim->face_api().ai_setup().stored("Schedules", 1))).object();
    const QJsonArray sunday = stored["category"].toArray().at(0).toObject()["week"].toArray().at(0).toObject()["time"].toArray();
    ASSERT_EQ(sunday.size(), 48);
    // Half hours 0 to 3 are the dragged ones; the rest of Sunday must have stayed off.
    for (int h = 0; h < 48; ++h)
        EXPECT_EQ(sunday.at(h).toInt(), h < 4 ? 1 : 0) << h;
    EXPECT_EQ(stored["category"].toArray().at(0).toObject()["week"].toArray().at(0).toObject()["day"].toString(),
              QStringLiteral("Sun."));

    // A Get with surplus entries runs clean and returns them; a short one comes back short.
    a.sim->face_api().ai_setup().set_schedule_shape(1);
    // The refresh fetches the new shape into the page, and the Save then writes it back without an
    // edit in between.
    page->m_BtnScherefresh->click();
    EXPECT_FALSE(tab.waiting());
    page->m_BtnSchesave->click();
    const QJsonObject more =
        QJsonDocument::fromJson(QByteArray::fromStdString(a.sim->face_api().ai_setup().stored("Schedules", 1))).object();
    // Seven kinds and eight days are one more each than the grid can show, yet both are stored
    // again.
    EXPECT_EQ(more["category"].toArray().size(), 7);
    EXPECT_EQ(more["category"].toArray().at(0).toObject()["week"].toArray().size(), 8);
    a.sim->face_api().ai_setup().set_schedule_shape(0);
}
