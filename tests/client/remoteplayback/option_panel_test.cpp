// The remote search option panel: its masks in both encodings for single
// boxes and All, hidden boxes kept, the All box's three states, the times
// and the stream by the sub-stream setting; and on the road, a search with
// only Motion ticked draws only the motion record.
#include "playback_rig.h"

#include "recfile_info.h"
#include "widget_playback.h"
#include "widget_playback_checkbox.h"
#include "widget_playback_option.h"
#include "widget_playback_timectrl.h"
#include "ztcalendar.h"
#include "ztdevparamwrap.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <memory>

using Row = Widget_Playback_Option::Row;

namespace {

void only(Widget_Playback_Option& p, int row)
{
    p.row(Row::All)->setCheckedStatus(0);
    p.CheckAll(false);
    if (row >= 0)
        p.row(row)->setChecked(true);
    p.UpdateCheckBox(true);
}

} // namespace

TEST(OptionPanel, MasksOfSingleBoxesInBothEncodings)
{
    Widget_Playback_Option p;
    EXPECT_EQ(p.getRecordType(false), 0xFFFFFFFFull);
    EXPECT_EQ(p.getRecordType(true), 0xFFFFFFFFull);
    const struct {
        int row;
        quint64 oldBits, newBits;
    } table[] = {{Row::Normal, 0x1, 0x1},       {Row::IO, 0x8, 0x4},           {Row::Motion, 0x4, 0x2},
                 {Row::Alarm, 0x2, 0x1402},     {Row::Smart, 0x80, 0x3E8},     {Row::PIR, 0x10000, 0x400},
                 {Row::Manual, 0x40000, 0x40000}, {Row::SD, 0x20000, 0x1000}, {Row::Person, 0x200000, 0x200000},
                 {-1, 0, 0}};
    for (const auto& c : table) {
        only(p, c.row);
        EXPECT_EQ(p.getRecordType(false), c.oldBits) << c.row;
        EXPECT_EQ(p.getRecordType(true), c.newBits) << c.row;
        EXPECT_EQ(p.row(Row::All)->checkedStatus(), c.row >= 0 ? 1 : 0) << c.row;
    }
    // Hidden boxes are never shown but stay checked with the rest.
    for (int r : {Row::Sensor, Row::Pea, Row::Avd, Row::Osc, Row::InAll})
        EXPECT_TRUE(p.row(r)->isHidden()) << r;
    p.CheckAll(true);
    p.row(Row::Normal)->setChecked(false);
    p.UpdateCheckBox(false);
    EXPECT_EQ(p.row(Row::All)->checkedStatus(), 1);
    const quint64 rest = p.getRecordType(false);
    EXPECT_EQ(rest & 0x1, 0u);
    EXPECT_EQ(rest & (0x100 | 0x10 | 0x20 | 0x40 | 0x1927270), quint64(0x100 | 0x10 | 0x20 | 0x40 | 0x1927270));
    // A click on the partial All box checks everything; another clears all.
    p.show();
    QCheckBox* all = p.row(Row::All)->box();
    all->click();
    EXPECT_EQ(p.row(Row::All)->checkedStatus(), 2);
    EXPECT_EQ(p.getRecordType(false), 0xFFFFFFFFull);
    all->click();
    EXPECT_EQ(p.getRecordType(false), 0u);
    EXPECT_EQ(p.getRecordType(true), 0u);
    // A single box clicked moves the All box.
    p.row(Row::Motion)->box()->click();
    EXPECT_EQ(p.row(Row::All)->checkedStatus(), 1);
    EXPECT_EQ(p.getRecordType(false), 0x4u);
}

TEST(OptionPanel, TimesAndTheStreamBySetting)
{
    Widget_Playback_Option p;
    EXPECT_EQ(p.getStartTime(), QStringLiteral("00:00:00"));
    EXPECT_EQ(p.getEndTime(), QStringLiteral("23:59:59"));
    p.beginEdit()->setTime(QTime(8, 30));
    EXPECT_EQ(p.getStartTime(), QStringLiteral("08:30:00"));
    EXPECT_TRUE(p.subStream()->isHidden());
    const bool was = ZTDevParamWrap::s_playbackStreamChoice;
    ZTDevParamWrap::s_playbackStreamChoice = false;
    p.updateStreamRadio();
    EXPECT_TRUE(p.subStream()->isHidden());
    ZTDevParamWrap::s_playbackStreamChoice = true;
    p.updateStreamRadio();
    EXPECT_FALSE(p.subStream()->isHidden());
    p.subStream()->setChecked(true);
    EXPECT_EQ(p.getStreamType(true), QStringLiteral("sub stream"));
    EXPECT_EQ(p.getStreamType(false), QStringLiteral("main stream"));
    ZTDevParamWrap::s_playbackStreamChoice = was;
}

TEST(OptionPanel, OnlyMotionTickedSearchesOnlyMotion)
{
    uint64_t base = 0;
    {
        QDateTime t(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC);
        base = uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
    }
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 1;
    cfg.media = zt_devsim::MediaKind::H264;
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    sim->recordings().make_segments(0, {{base, 50, 1}, {base + 3600ull * 1000000, 50, 4}});
    pbtest::Rig rig;
    pbtest::Recorder r = rig.recorder(1, 1, sim->port());
    ASSERT_TRUE(rig.online(r.device));
    Widget_Playback* page = rig.page();
    auto* panel = qobject_cast<Widget_Playback_Option*>(page->optionPanel());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(rig.check(r.channels[0], true));
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    only(*panel, Row::Motion);
    bool drawn = false;
    for (int attempt = 0; attempt < 4 && !drawn; ++attempt) {
        page->searchRecFilesByDay();
        drawn = clienttest::waitFor([&] { return page->timeLine()->getAllRecFilesCount(0) > 0; }, 8000);
    }
    ASSERT_TRUE(drawn);
    const QList<_recfile_info_t>& bars = page->timeLine()->getAllRecFiles(0);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0].recordType, 4u);
    EXPECT_EQ(recHour(bars[0].begin), 9);
}
