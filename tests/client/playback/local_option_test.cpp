// The local playback page's search option panel: the codes each box gives,
// the All box that follows only some boxes, and what is never shown.
#include "inprocess_test.h"
#include "widget_localplayback_option.h"
#include "widget_playback_checkbox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTimeEdit>

using Row = Widget_LocalPlayback_Option::Row;

TEST(LocalOptionPanel, CodesOfTheBoxesAndTheAllBox)
{
    Widget_LocalPlayback_Option p(nullptr);
    EXPECT_EQ(p.getRecordType(), (QList<quint64>{400, 100, 200, 1, 0, 2, 8, 5, 6, 7, 10, 11, 12}));
    EXPECT_EQ(p.getStartTime(), QStringLiteral("00:00:00"));
    EXPECT_EQ(p.getEndTime(), QStringLiteral("23:59:59"));
    EXPECT_EQ(p.getStreamType(true), QStringLiteral("main stream"));
    for (const char* hidden : {"m_pChkAlarmWidget", "m_pCbMainStreamType", "m_pCbSubStreamType", "m_SynchronousLab",
                               "m_pSynchronous"})
        EXPECT_TRUE(p.findChild<QWidget*>(QLatin1String(hidden))->isHidden()) << hidden;

    // One box at a time, clicked as the user does.
    struct Case {
        int row;
        QList<quint64> codes;
        int allState; // the All box after the others are cleared and this one ticked
    } cases[] = {{Row::Normal, {100}, 1}, {Row::Manual, {200}, 1}, {Row::IO, {1}, 1},  {Row::Motion, {0}, 1},
                 {Row::PIR, {2, 8}, 1},   {Row::PID, {5}, 0},      {Row::LCD, {6}, 0}, {Row::SOD, {7}, 1},
                 {Row::PD, {10}, 0},      {Row::FD, {11}, 0},      {Row::CC, {12}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        p.row(Row::All)->box()->click(); // all off
        if (p.row(Row::All)->checkedStatus() != 0)
            p.row(Row::All)->box()->click();
        ASSERT_TRUE(p.getRecordType().isEmpty());
        p.row(c.row)->box()->click();
        EXPECT_EQ(p.getRecordType(), c.codes);
        EXPECT_EQ(p.row(Row::All)->checkedStatus(), c.allState);
        p.row(Row::All)->box()->click(); // back to all
        if (p.row(Row::All)->checkedStatus() != 2)
            p.row(Row::All)->box()->click();
    }
    // The All box follows only Normal, IO, Motion, Manual, PIR and SOD.
    ASSERT_EQ(p.row(Row::All)->checkedStatus(), 2);
    p.row(Row::CC)->box()->click();
    EXPECT_EQ(p.row(Row::All)->checkedStatus(), 2);
    EXPECT_EQ(p.getRecordType().first(), 400u);
    p.row(Row::Motion)->box()->click();
    EXPECT_EQ(p.row(Row::All)->checkedStatus(), 1);
    EXPECT_FALSE(p.getRecordType().contains(400));
}
