// The urgent alarm pop-up and its list: one pending entry per device and
// kind, the close button discards, closing the list acknowledges only what
// it showed.
#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "dialog_alarm.h"
#include "dialog_base.h"
#include "dialog_titlebar.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Writes the pending entries as device/kind/time in list order, so one comparison covers content
// and position. The time tells a replaced entry from its successor: two reports of NVR and Disk at
// "1" and "2" leave "NVR/Disk/2".
QStringList pending(const Dialog_Alarm& d)
{
    QStringList out;
    for (const EagerAlarm& e : d.entries())
        out << e.device + "/" + e.kind + "/" + e.time;
    return out;
}

} // namespace

TEST(UrgentAlarms, OneEntryPerDeviceAndKindTheLaterAtTheEnd)
{
    // An entry's fields are time, device, kind and text. Device and kind together make the key;
    // time and text do not, so a repeat replaces the earlier entry even when its text differs.
    const struct {
        const char* name;
        QList<EagerAlarm> added;
        QStringList expected;
    } cases[] = {
        {"same device and kind", {{"1", "NVR", "Disk", "a"}, {"2", "NVR", "Disk", "b"}}, {"NVR/Disk/2"}},
        {"same device, two kinds", {{"1", "NVR", "Disk", ""}, {"2", "NVR", "Account", ""}}, {"NVR/Disk/1", "NVR/Account/2"}},
        {"same kind, two devices", {{"1", "NVR", "Disk", ""}, {"2", "DVR", "Disk", ""}}, {"NVR/Disk/1", "DVR/Disk/2"}},
        {"repeat moves to the end", {{"1", "NVR", "Disk", ""}, {"2", "DVR", "Disk", ""}, {"3", "NVR", "Disk", ""}},
         {"DVR/Disk/2", "NVR/Disk/3"}},
        {"names compare by case", {{"1", "NVR", "Disk", ""}, {"2", "nvr", "Disk", ""}}, {"NVR/Disk/1", "nvr/Disk/2"}},
    };
    for (const auto& c : cases) {
        // A dialog of its own for each case, so that no pending entry is carried into the next.
        Dialog_Alarm d(QStringLiteral("t"), nullptr);
        for (const EagerAlarm& e : c.added)
            d.inSertAlarmList(e);
        EXPECT_EQ(pending(d), c.expected) << c.name;
    }
}

TEST(UrgentAlarms, CloseButtonDiscardsAndTheBarIsTheRedStrip)
{
    Dialog_Alarm d(LoadStringFromID(60), nullptr);
    EXPECT_EQ(d.size(), QSize(252, 32));
    EXPECT_EQ(d.title(), LoadStringFromID(60));
    d.show();
    d.inSertAlarmList({"1", "NVR", "Disk", "HddSN: 1"});
    // Clicks the bar's real button, which must both drop the pending entry and hide the window;
    // hiding alone would bring the entry back with the next alarm.
    d.bar()->closeButton()->click();
    EXPECT_TRUE(d.entries().isEmpty());
    EXPECT_TRUE(d.isHidden());
    // The close button has hidden the window, so it is shown again before its picture is taken.
    // The pixel lies four rows below the top edge of a strip 32 high.
    d.show();
    QImage shot = d.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(120, 4)), QColor("#e43333")) << "the red strip";
}

TEST(UrgentAlarms, ListCloseAcknowledgesOnlyWhatItShowed)
{
    Dialog_Alarm d(LoadStringFromID(60), nullptr);
    d.show();
    d.inSertAlarmList({"10:00", "NVR", "Disk", "HddSN: 1 fault"});
    d.inSertAlarmList({"10:01", "DVR", "Disk", "HddSN: 2 fault"});
    QStringList rows;
    QString title;
    // Filled from inside the list's modal loop and checked after it has ended, which is why these
    // variables stand outside the lambda.
    bool sawModal = false;
    // The click on the bar does not return until the list is closed. Whatever reads and closes the
    // list must therefore be queued before the click; the zero timer then fires inside the list's
    // own event loop.
    QTimer::singleShot(0, [&] {
        auto* frame = qobject_cast<Dialog_Base*>(QApplication::activeModalWidget());
        sawModal = frame != nullptr;
        if (!frame)
            return;
        title = frame->getDialogTitle()->title();
        auto* list = qobject_cast<AlarmListDialog*>(frame->getMainWidget());
        if (list)
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                // The five columns are a running number, kind, device, time and text, so the order
                // differs from that of an EagerAlarm's fields.
                QStringList cells;
                for (int c = 0; c < 5; ++c)
                    cells << list->model()->index(r, c).data().toString();
                rows << cells.join('|');
            }
        // Arrives while the list is open: stays for the next time.
        d.inSertAlarmList({"10:02", "CAM", "Account", "changed"});
        // Escape ends the modal loop. Without it the mouse click below would never come back.
        QTest::keyClick(frame, Qt::Key_Escape);
    });
    QTest::mouseClick(d.bar(), Qt::LeftButton, {}, QPoint(60, 16));
    // If no modal frame was found, title and rows are still empty and the checks below would only
    // repeat that failure.
    ASSERT_TRUE(sawModal);
    EXPECT_EQ(title, LoadStringFromID(1)) << "the list window is titled Alarm";
    EXPECT_EQ(rows, (QStringList{"1|Disk|NVR|10:00|HddSN: 1 fault", "2|Disk|DVR|10:01|HddSN: 2 fault"}));
    EXPECT_TRUE(d.isHidden());
    // The two entries that were listed are gone, while the one added with the list open is still
    // pending although the pop-up is hidden. Clearing the whole list on close would lose it
    // unseen.
    EXPECT_EQ(pending(d), QStringList{"CAM/Account/10:02"});
}
