// The on/off switch and the coloured record-type row: a click flips the
// switch and tells, setting it quietly does not; the row's All box goes
// through partial to checked, and setting either box sends nothing.
#include "inprocess_test.h"
#include "widget_playback_checkbox.h"
#include "widget_record_color.h"
#include "ztswitchcontrol.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

TEST(SwitchControl, AClickFlipsAndTellsASetDoesNotUnlessAsked)
{
    ZTSwitchControl s;
    s.resize(40, 20);
    QSignalSpy changed(&s, &ZTSwitchControl::checkedChanged);
    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_TRUE(s.isChecked());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed.takeFirst().at(0).toBool());
    s.setChecked(false, false);
    EXPECT_FALSE(s.isChecked());
    EXPECT_TRUE(changed.isEmpty());
    s.setChecked(true, true);
    EXPECT_EQ(changed.size(), 1);
    s.setChecked(true, true);
    EXPECT_EQ(changed.size(), 1) << "no change, no signal";
    // Without pictures it still paints its state.
    s.setImage(QString(), QString());
    EXPECT_FALSE(s.grab().isNull());
}

TEST(PlaybackCheckBox, OrdinaryAndAllBoxes)
{
    Widget_Playback_CheckBox row;
    row.OnInitDlg(QStringLiteral("Motion"), QColor(255, 255, 0), false);
    EXPECT_EQ(row.text(), QStringLiteral("Motion"));
    EXPECT_EQ(row.m_pColorWidget->background(), QColor(255, 255, 0));
    QSignalSpy checked(&row, &Widget_Playback_CheckBox::checked);
    row.setChecked(true);
    EXPECT_TRUE(row.isChecked());
    EXPECT_TRUE(checked.isEmpty());
    row.box()->click();
    ASSERT_EQ(checked.size(), 1);
    EXPECT_FALSE(checked.takeFirst().at(0).toBool());

    Widget_Playback_CheckBox all;
    all.OnInitDlg(QStringLiteral("All"), QColor(16, 170, 16), true);
    QSignalSpy spy(&all, &Widget_Playback_CheckBox::checkAll);
    all.setCheckedStatus(1);
    EXPECT_FALSE(all.isChecked()) << "partial is not checked";
    all.box()->click();
    EXPECT_EQ(all.checkedStatus(), 2) << "a click on partial checks it";
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy.takeFirst().at(0).toBool());
    all.box()->click();
    EXPECT_EQ(all.checkedStatus(), 0);
    EXPECT_FALSE(spy.takeFirst().at(0).toBool());
    // From unchecked a click passes partial and lands on checked.
    all.box()->click();
    EXPECT_EQ(all.checkedStatus(), 2);
    EXPECT_TRUE(spy.takeFirst().at(0).toBool());
}
