// The alarm panel over the alarm table: the filter row, the column widths,
// the row clicks (picture, missing file, backslashes, player) and the event
// table.
#include "alarm_test_util.h"

#include "alarm_widget.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "popup_spy.h"
#include "sstoolbutton.h"
#include "widget_statusbar.h"
#include "ztappsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using alarmtest::AlarmTest;
using alarmtest::report;
using alarmtest::rows;

namespace {

// File-wide so that the free function recordPlay can reach it. It keeps its content from one test
// to the next, so a test that reads it clears it first.
QStringList s_played;
void recordPlay(const QString& file)
{
    s_played << file;
}

} // namespace

TEST_F(AlarmTest, PanelFilterBoxesSetTheShownTypes)
{
    alarm_widget panel;
    Widget_StatusBottom* f = panel.filterRow();
    // The cases below uncheck one box at a time, which tells something only if all six start out
    // checked.
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(f->box(i)->isChecked()) << i;
    // Box position unchecked -> the types the table then shows.
    const struct {
        // Against the full list, box 1 takes away type 0, box 2 types 2 and 9, box 3 type 8, box 4
        // type 1, box 5 type 4 and box 6 type 16. QList compares in order, so the sequence of the
        // types counts as well as their presence.
        int box;
        QList<int> shown;
    } cases[] = {
        {1, {2, 9, 1, 8, 4, 16, 3, 13, 14, 15}},
        {2, {0, 1, 8, 4, 16, 3, 13, 14, 15}},
        {3, {0, 2, 9, 1, 4, 16, 3, 13, 14, 15}},
        {4, {0, 2, 9, 8, 4, 16, 3, 13, 14, 15}},
        {5, {0, 2, 9, 1, 8, 16, 3, 13, 14, 15}},
        {6, {0, 2, 9, 1, 8, 4, 3, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        // Read afresh for each case because only the growth matters: the panel may have reset its
        // widths any number of times before.
        const int resets = panel.columnWidthResets();
        f->box(c.box)->setChecked(false);
        EXPECT_EQ(table->showAlarmTypes(), c.shown) << c.box;
        EXPECT_GT(panel.columnWidthResets(), resets);
        // Checked again so that the next case starts from six checked boxes and loses just its own
        // types.
        f->box(c.box)->setChecked(true);
    }
    for (int i = 1; i <= 6; ++i)
        f->box(i)->setChecked(false);
    // What is left with all boxes off are the four types that no box governs; they close each list
    // in the cases above too.
    EXPECT_EQ(table->showAlarmTypes(), (QList<int>{3, 13, 14, 15}));
    // Account login, no restricted edition: person detection hidden but checked.
    EXPECT_TRUE(f->box(6)->isHidden());
    // isHidden() asks for a hide of the widget itself, so it gives an answer although the panel
    // has never been shown; isVisible() would be false for all the boxes here.
    EXPECT_FALSE(f->box(2)->isHidden());
    EXPECT_FALSE(f->box(4)->isHidden());
    EXPECT_FALSE(f->box(5)->isHidden());
    panel.SetHidePirAlarm();
    panel.SetHideIoAlarm();
    EXPECT_TRUE(panel.pirAlarmFilter()->isHidden());
    EXPECT_TRUE(panel.ioAlarmFilter()->isHidden());
}

TEST_F(AlarmTest, PanelShowsTheTableRowsWithTheirWidths)
{
    alarm_widget panel;
    panel.resize(1200, 230);
    panel.show();
    add(nvr, report(0, 0, 1, 1));
    add(nvr, report(1, 1, 1, 2));
    EXPECT_EQ(panel.alarmTable()->model()->rowCount(), 2);
    const int widths[] = {130, 260, 130, 130, 130};
    // The panel sets its widths in answer to this signal of the table, so the test emits it by
    // hand. Column 0 is left out of the loop because it may be wider than its 130.
    emit table->SetTableColumnWidth();
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(panel.alarmTable()->columnWidth(c), widths[c]) << c;
    // The time column is at least its width and holds a time on one line.
    const QString time = panel.alarmTable()->model()->index(0, 0).data().toString();
    EXPECT_GE(panel.alarmTable()->columnWidth(0), 130);
    // At a width of 130 the text may take 121 pixels at most, as 130 - 8 = 122 must stay larger.
    // With word wrap off, a longer time would be cut instead of running onto a second line.
    EXPECT_LT(panel.alarmTable()->fontMetrics().horizontalAdvance(time), panel.alarmTable()->columnWidth(0) - 8);
    EXPECT_FALSE(panel.alarmTable()->wordWrap());
    EXPECT_EQ(panel.alarmTable()->model()->index(0, 1).data().toString(), "NVR-31 Yard");
    EXPECT_EQ(panel.currentIndex(), 0);
}

// A sort chosen by a header click lasts: a snapshot or recording result
// rewrites its row where it stands, a new alarm takes its place in the
// order, and a filter change rebuilds in the same order; the header's mark
// is the order shown.
TEST_F(AlarmTest, TheHeadersSortLastsThroughResultsNewAlarmsAndFilters)
{
    alarm_widget panel;
    panel.resize(1200, 230);
    panel.show();
    // The click further down is aimed by the header's own geometry, which can be relied on once
    // the window is on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    add(nvr, report(0, 0, 1, 1));
    add(nvr, report(0, 1, 1, 2));
    add(nvr, report(1, 0, 1, 3));
    auto times = [] {
        QStringList out;
        // The time is the first field of a row and its last two digits are the seconds, so
        // "2026-05-06 10:11:03|..." becomes "03". The reports here differ in the fourth argument,
        // the second, which makes these digits the order of the rows.
        for (const QString& r : rows())
            out << r.section('|', 0, 0).right(2);
        return out;
    };
    ASSERT_EQ(times(), (QStringList{"03", "02", "01"})) << "newest first";
    QHeaderView* header = panel.alarmTable()->horizontalHeader();
    // The time column's header, clicked: oldest first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
    // Both asserts stop the test, since each later check compares with this ascending order and
    // would mean nothing without it.
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    ASSERT_EQ(times(), (QStringList{"01", "02", "03"}));

    QStandardItemModel* m = table->model();
    // In ascending order the newest of three alarms stands in row 2. The checks on index(2, ...)
    // below hold only if neither result moves that row.
    alarm_modelitem* newest = alarm_tablemodel::itemOfRow(m, 2);
    ASSERT_TRUE(newest);
    newest->RecUpdataTab(QStringLiteral("/pictures/alarm.jpg"));
    EXPECT_EQ(times(), (QStringList{"01", "02", "03"})) << "a snapshot result";
    EXPECT_EQ(m->index(2, 4).data().toString(), QStringLiteral("alarm.jpg"));
    newest->SetUpdataReordStatus(QStringLiteral("/records/alarm.mp4"), true);
    EXPECT_EQ(times(), (QStringList{"01", "02", "03"})) << "a record result";
    EXPECT_EQ(m->index(2, 5).data().toString(), QStringLiteral("alarm.mp4"));

    // Second 04 belongs at the bottom in ascending order. Inserting at the top, as fits newest
    // first, would give 04, 01, 02, 03.
    add(nvr, report(1, 1, 1, 4));
    EXPECT_EQ(times(), (QStringList{"01", "02", "03", "04"})) << "a new alarm";
    // Box 5 governs type 4 and the table holds types 0 and 1 only, so the same four rows must come
    // back after both changes, in the order the header shows.
    panel.filterRow()->box(5)->setChecked(false);
    panel.filterRow()->box(5)->setChecked(true);
    EXPECT_EQ(times(), (QStringList{"01", "02", "03", "04"})) << "a filter change";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
}

TEST_F(AlarmTest, PanelRowClicksOpenPictureOrPlayer)
{
    alarm_widget panel;
    // A static hook shared by all panels, which hands the path of a recording to recordPlay
    // instead of a player. It is set back to null at the end so that later tests do not run into
    // it.
    alarm_widget::s_openVideo = &recordPlay;
    s_played.clear();
    add(nvr, report(0, 0, 1, 1));
    QStandardItemModel* m = table->model();
    alarm_modelitem* item = alarm_tablemodel::itemOfRow(m, 0);
    ASSERT_TRUE(item);
    zt_fake::PopupSpy spy;

    // No snapshot path, no recording: nothing.
    panel.clicked(m->index(0, 4));
    panel.clicked(m->index(0, 5));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(s_played.isEmpty());

    // A missing file: message 32 with the path.
    item->capturePath = QStringLiteral("/no/such/alarm.jpg");
    panel.clicked(m->index(0, 4));
    EXPECT_EQ(spy.lastText(), LoadStringFromID(32).arg("/no/such/alarm.jpg"));

    // A path with backslashes opens once they are slashes.
    QTemporaryDir dir;
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = dir.path() + "/snap.jpg";
    ASSERT_TRUE(img.save(file));
    item->capturePath = QString(file).replace('/', '\\');
    // The message about the missing file is still recorded, and the count of 0 below is to speak
    // for the next click alone.
    spy.clear();
    panel.clicked(m->index(0, 4));
    EXPECT_EQ(spy.count(), 0);
    // The click hands back no viewer, so the test looks for it among the top-level windows: a
    // visible dialog that holds a label with the viewer's object name.
    Dialog_Base* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog_Base*>(w))
            if (d->isVisible() && d->findChild<QLabel*>("showPictureLabel"))
                shown = d;
    ASSERT_TRUE(shown);
    // The picture viewer shows it stretched to its area.
    const QPixmap shownPicture = shown->findChild<QLabel*>("showPictureLabel")->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(shownPicture.isNull());
    // The saved picture is 64 by 48, so a size of 800 by 600 shows that it was scaled up by 12.5
    // rather than shown as it is.
    EXPECT_EQ(shownPicture.size(), QSize(800, 600));
    shown->close();

    // The recording plays in the local player; other columns do nothing.
    item->recordPath = QStringLiteral("/rec/alarm.mp4");
    panel.clicked(m->index(0, 5));
    panel.clicked(m->index(0, 2));
    // One entry after two clicks: column 5 played its path, and column 2 added nothing.
    EXPECT_EQ(s_played, QStringList{"/rec/alarm.mp4"});
    alarm_widget::s_openVideo = nullptr;
}

TEST(AlarmEvents, EventsAreNewestFirstAndHeadersComeWithRefresh)
{
    Model_Events* e = Model_Events::getETModel();
    // The event model is reached through a static getter and may hold rows of earlier tests, so
    // the count is compared with the one found at the start.
    const int before = e->model()->rowCount();
    e->addEvent(QStringLiteral("first"));
    e->addEvent(QStringLiteral("second"));
    EXPECT_EQ(e->model()->rowCount(), before + 2);
    EXPECT_EQ(e->model()->index(0, 1).data().toString(), "second");
    // refresh() sets the header texts and must leave the rows alone, hence the second look at the
    // top row.
    e->refresh();
    EXPECT_EQ(e->model()->index(0, 1).data().toString(), "second");
    EXPECT_EQ(e->model()->headerData(0, Qt::Horizontal).toString(), LoadStringFromID(52));
    EXPECT_EQ(e->model()->headerData(1, Qt::Horizontal).toString(), LoadStringFromID(48));
}

TEST_F(AlarmTest, StatusBarSwitchesSettingsAndSmartSearchRefusals)
{
    ZtSettingsStore* s = ZTAppSettingItemBase::settings();
    // The keys are asked of the settings items themselves, so the test writes the very entries
    // that belong to these two switches.
    const QString soundKey = ZTAppSettings::instance()->alarmSound.key();
    const QString popupKey = ZTAppSettings::instance()->alarmPopup.key();
    s->setValue(soundKey, true);
    s->setValue(popupKey, true);
    DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor();
    ASSERT_TRUE(d);
    {
        // The login type is 1 only while the bar is being built. It goes back to 0 at once, and
        // the checks that follow show that the bar keeps the state it took on in its constructor.
        Model_ServiceLocator::zt_nLoginType = 1;
        Widget_StatusBar bar(false, true);
        Model_ServiceLocator::zt_nLoginType = 0;
        EXPECT_FALSE(bar.soundOn()) << "device login starts off whatever the settings say";
        EXPECT_FALSE(d->alarmSoundSwitchRaw());
        EXPECT_FALSE(d->alarmPopupSwitch());
        bar.soundButton()->click();
        // The stored value was true before this click from off to on, so the check shows that a
        // device login with its sound off has not left false in the settings.
        EXPECT_TRUE(s->value(soundKey).toBool());
    }
    // Built under login type 0, the bar takes both switches from the settings, still true, and
    // passes the pop-up switch on to the distributor.
    Widget_StatusBar bar(false, true);
    EXPECT_TRUE(bar.soundOn());
    EXPECT_TRUE(d->alarmPopupSwitch());
    // The pop-up and collapse buttons show their state's picture.
    bar.resize(800, 30);
    bar.popupButton()->show();
    bar.show();
    EXPECT_EQ(bar.popupButton()->property("zt_picture").toString(), QStringLiteral("Alarm/AlarmPopupOn"));
    EXPECT_EQ(bar.hideButton()->property("zt_picture").toString(), QStringLiteral("Alarm/AlarmOpen"));
    // Taken before the clicks, to be compared afterwards. The zt_picture property only names a
    // picture; the grabbed image shows that a different one is really painted.
    const QImage popupOn = bar.popupButton()->grab().toImage(), collapsed = bar.hideButton()->grab().toImage();
    bar.popupButton()->click();
    EXPECT_FALSE(s->value(popupKey).toBool());
    EXPECT_EQ(bar.popupButton()->property("zt_picture").toString(), QStringLiteral("Alarm/AlarmPopupOff"));
    EXPECT_NE(bar.popupButton()->grab().toImage(), popupOn) << "another picture";
    bar.hideButton()->click();
    EXPECT_EQ(bar.hideButton()->property("zt_picture").toString(), QStringLiteral("Alarm/AlarmClose"));
    EXPECT_NE(bar.hideButton()->grab().toImage(), collapsed);
    bar.hideButton()->click();
    EXPECT_EQ(bar.hideButton()->property("zt_picture").toString(), QStringLiteral("Alarm/AlarmOpen"));

    // Made after the clicks on the hide button, so that the counts start at zero. Those two clicks
    // also left the panel collapsed, the state the next check needs.
    QSignalSpy hide(&bar, &Widget_StatusBar::HideClicked);
    QSignalSpy alarm(&bar, &Widget_StatusBar::AlarmClicked);
    QSignalSpy max(&bar, &Widget_StatusBar::MaxClicked);
    bar.alarmButton()->click();
    ASSERT_EQ(hide.size(), 1);
    EXPECT_FALSE(hide.at(0).at(0).toBool()) << "the Alarm button opens the collapsed panel";
    EXPECT_EQ(alarm.size(), 1);
    // As a page tab the Alarm button only selects the alarm page.
    bar.m_bMaximised = true;
    bar.alarmButton()->click();
    EXPECT_EQ(hide.size(), 1);
    EXPECT_EQ(alarm.size(), 2);
    bar.m_bMaximised = false;

    zt_fake::PopupSpy spy;
    // While this is on, the three buttons answer with message 1379 and emit nothing: three
    // pop-ups, and the signal counts stay at 1, 2 and 0.
    bar.smartPalyBackResp(true);
    for (SSToolButton* b : {bar.alarmButton(), bar.maxButton(), bar.hideButton()})
        b->click();
    EXPECT_EQ(spy.count(), 3);
    EXPECT_TRUE(spy.showedText(1379));
    EXPECT_EQ(hide.size(), 1);
    EXPECT_EQ(alarm.size(), 2);
    EXPECT_EQ(max.size(), 0);
    const bool sound = bar.soundOn();
    bar.soundButton()->click(); // sound still works
    EXPECT_NE(bar.soundOn(), sound);
    bar.smartPalyBackResp(false);
    // The settings and the distributor outlive this test, so the two keys are removed and both
    // switches turned off for the tests that follow.
    s->remove(soundKey);
    s->remove(popupKey);
    d->alarmSoundControl(false);
    d->alarmPopupControl(false);
}
