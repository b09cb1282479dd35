// The remote search option panel: its masks in both encodings for single
// boxes and All, hidden boxes kept, the All box's three states, the times
// and the stream by the sub-stream setting; and on the road, a search with
// only Motion ticked draws only the motion record.
#include "playback_rig.h"

#include "deviceiteminfo.h"
#include "fake_devlogin_device.h"
#include "sim_devlogin_device.h"
#include "recfile_info.h"
#include "widget_playback.h"
#include "widget_playback_checkbox.h"
#include "widget_playback_option.h"
#include "widget_playback_timectrl.h"
#include "ztcalendar.h"
#include "ztdevparamwrap.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

using Row = Widget_Playback_Option::Row;

namespace {

// Leaves a single box ticked and lets the All box follow it. A negative row ticks nothing, which
// is how the table's -1 entry reaches the empty mask.
void only(Widget_Playback_Option& p, int row)
{
    p.row(Row::All)->setCheckedStatus(0);
    p.CheckAll(false);
    if (row >= 0)
        p.row(row)->setChecked(true);
    // Called after the boxes are set, so the All box's state is worked out from them. It runs with
    // true even when no row was ticked, and the table then expects the All box at 0.
    p.UpdateCheckBox(true);
}

} // namespace

TEST(OptionPanel, MasksOfSingleBoxesInBothEncodings)
{
    Widget_Playback_Option p;
    // A new panel starts with everything ticked. That state gives the full 32-bit mask in both
    // encodings, not the union of the boxes' own bits.
    EXPECT_EQ(p.getRecordType(false), 0xFFFFFFFFull);
    EXPECT_EQ(p.getRecordType(true), 0xFFFFFFFFull);
    const struct {
        int row;
        quint64 oldBits, newBits;
    } table[] = {{Row::Normal, 0x1, 0x1},       {Row::IO, 0x8, 0x4},           {Row::Motion, 0x4, 0x2},
                 {Row::Alarm, 0x2, 0x1402},     {Row::Smart, 0x80, 0x3E8},     {Row::PIR, 0x10000, 0x400},
                 {Row::Manual, 0x40000, 0x40000}, {Row::SD, 0x20000, 0x1000}, {Row::Person, 0x200000, 0x200000},
                 {-1, 0, 0}};
    // One panel serves the whole table, so each pass has to clear what the one before it ticked.
    // only() does that before it ticks its row.
    for (const auto& c : table) {
        only(p, c.row);
        EXPECT_EQ(p.getRecordType(false), c.oldBits) << c.row;
        EXPECT_EQ(p.getRecordType(true), c.newBits) << c.row;
        EXPECT_EQ(p.row(Row::All)->checkedStatus(), c.row >= 0 ? 1 : 0) << c.row;
    }
    // Hidden boxes are never shown, so they cannot be unticked: their bits
    // stay out, and the mask is the shown boxes' ticked types exactly.
    for (int r : {Row::Sensor, Row::Pea, Row::Avd, Row::Osc, Row::InAll})
        EXPECT_TRUE(p.row(r)->isHidden()) << r;
    // Starts from everything ticked and takes one box away, so the All box must drop to its
    // partial state 1 and the mask must change from the full value to the listed bits.
    p.CheckAll(true);
    p.row(Row::Normal)->setChecked(false);
    p.UpdateCheckBox(false);
    EXPECT_EQ(p.row(Row::All)->checkedStatus(), 1);
    quint64 oldRest = 0, newRest = 0;
    // The masks are joined with OR because they overlap in the new encoding: Alarm's 0x1402
    // already holds Motion's 0x2, PIR's 0x400 and SD's 0x1000, so a sum would be wrong. The
    // condition skips Normal and the -1 entry, and needs the other shown rows to be numbered above
    // Normal. The results are 0x27008E for the old encoding and 0x2417EE for the new.
    for (const auto& c : table)
        if (c.row > Row::Normal)
            oldRest |= c.oldBits, newRest |= c.newBits;
    EXPECT_EQ(p.getRecordType(false), oldRest);
    EXPECT_EQ(p.getRecordType(true), newRest);
    EXPECT_EQ(p.getRecordType(false) & 0x1, 0u) << "Normal unticked";
    // A click on the partial All box checks everything; another clears all.
    p.show();
    // click() emits the button's signals as a user's click does, so from here on the panel must
    // update itself, with no UpdateCheckBox call from the test.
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
    // The setting is a static that other tests also use, so the value found here is put back at
    // the end. The checks in between are EXPECT, which do not leave the function early, so the
    // restore is reached even when one fails.
    const bool was = ZTDevParamWrap::s_playbackStreamChoice;
    ZTDevParamWrap::s_playbackStreamChoice = false;
    p.updateStreamRadio();
    EXPECT_TRUE(p.subStream()->isHidden());
    ZTDevParamWrap::s_playbackStreamChoice = true;
    // Changing the setting is followed by this call each time, and the radio's visibility is
    // checked only after it.
    p.updateStreamRadio();
    EXPECT_FALSE(p.subStream()->isHidden());
    p.subStream()->setChecked(true);
    EXPECT_EQ(p.getStreamType(true), QStringLiteral("sub stream"));
    // With false the answer is the main stream even though the sub-stream radio is still checked.
    EXPECT_EQ(p.getStreamType(false), QStringLiteral("main stream"));
    ZTDevParamWrap::s_playbackStreamChoice = was;
}

TEST(OptionPanel, OnlyMotionTickedSearchesOnlyMotion)
{
    uint64_t base = 0;
    {
        // Built in UTC so that the host's time zone cannot shift the recording's hour, which is
        // compared further down.
        QDateTime t(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC);
        base = uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
    }
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 1;
    cfg.media = zt_devsim::MediaKind::H264;
    // Declared before the rig and so destroyed after it: the simulated device outlives the client
    // side that connects to it.
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    // Two files of 50 frames on one day: type 1 at 08:00 and type 4 at 09:00. Times are in
    // microseconds, and the ull suffix keeps the hour's 3,600,000,000 out of int arithmetic, where
    // it would overflow.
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
    // Up to six searches, each given 20 seconds, stopping at the first that draws something. A
    // failing run can therefore spend two minutes here.
    for (int attempt = 0; attempt < 6 && !drawn; ++attempt) {
        page->searchRecFilesByDay();
        drawn = clienttest::waitFor([&] { return page->timeLine()->getAllRecFilesCount(0) > 0; }, 20000);
    }
    ASSERT_TRUE(drawn);
    const QList<_recfile_info_t>& bars = page->timeLine()->getAllRecFiles(0);
    // ASSERT rather than EXPECT, because the lines below index the first entry, which an empty
    // list does not have.
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0].recordType, 4u);
    EXPECT_EQ(recHour(bars[0].begin), 9);

    // Everything but Normal ticked: the device is asked for the shown
    // types' bits without Normal's (and none of the hidden boxes').
    panel->CheckAll(true);
    panel->row(Row::Normal)->setChecked(false);
    panel->UpdateCheckBox(false);
    const quint64 asked = panel->getRecordType(false);
    EXPECT_EQ(asked & 0x1, 0u);
    page->searchRecFilesByDay();
    // The whole log line has to match, with the bits in lower-case hex and no leading zeros:
    // 0x27008e for this selection. The earlier searches asked for Motion's 0x4 alone, so their
    // entries cannot satisfy the wait.
    const std::string want = "search types ch=0 bits=0x" + QString::number(asked, 16).toStdString();
    auto logged = [&] {
        const auto log = sim->features().search_log();
        return std::find(log.begin(), log.end(), want) != log.end();
    };
    ASSERT_TRUE(clienttest::waitFor(logged, 20000)) << want;
    // The log entry only proves that the request arrived. The timeline is read after the wait
    // dialog has gone, when the search is over.
    ASSERT_TRUE(clienttest::waitFor([&] { return !page->waitDialog(); }, 40000));
    const QList<_recfile_info_t>& rest = page->timeLine()->getAllRecFiles(0);
    ASSERT_EQ(rest.size(), 1) << "the continuous file left out";
    EXPECT_EQ(rest[0].recordType, 4u);
}

namespace {

// Compares entries by their stored codes, not their texts, so the result does not depend on the
// interface language. Order and repeats both count.
QList<int> codes(QComboBox* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemData(i).toInt();
    return out;
}

} // namespace

// The compact panel's record-type list per device kind and flags.
TEST(CompactOptionPanel, ListsPerDeviceKindAndFlags)
{
    // This local Row hides the file's Row alias inside the test.
    struct Row {
        const char* what;
        int kind;
        bool httpApi, pir, alarmIn, wireless, wirelessKit;
        const char* model;
        QList<int> expected;
    };
    // Reading the rows against each other shows what a flag changes. Without alarm inputs the NVR
    // loses 2 and 4, PIR adds 18, and the HTTP API adds 9 and 21. The wireless kit is cut to 0, 1
    // and 3 although its alarm flag is set.
    const Row rows[] = {
        {"a camera on the private protocol", 4, false, false, true, false, false, "", {0, 1, 2, 3, 4, 20}},
        {"a camera with PIR", 4, false, true, true, false, false, "", {0, 1, 2, 3, 4, 18, 20}},
        {"an HTTP-API camera: analysis and person", 4, true, false, true, false, false, "", {0, 1, 2, 3, 4, 9, 20, 21}},
        {"an NVR without alarm inputs", 0, false, false, false, false, false, "", {0, 1, 3, 20}},
        {"a DVR of kind 6 with alarm inputs", 6, false, false, true, false, false, "", {0, 1, 2, 3, 4, 20}},
        {"a wireless kit", 4, false, false, true, false, true, "", {0, 1, 3}},
        {"a wireless device", 4, false, false, true, true, false, "", {1, 3}},
        {"the first exempt model", 4, false, false, true, false, false, "ZT-IPC-S1", {1, 3, 21}},
        {"the second exempt model, wireless too", 4, false, false, true, true, false, "ZT-IPC-S2", {1, 1, 3, 21}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DeviceIteminfo* d = zt_fake::installDevLoginDevice({false, r.alarmIn, r.pir});
        ZTDevParamWrap* w = d->m_pParamWrap;
        w->m_nDevType = r.kind;
        w->m_bHttpApi = r.httpApi;
        // For an HTTP-API device the PIR flag is also put into the login reply, under its own key.
        if (r.httpApi)
            w->m_LoginRsp.insert(QStringLiteral("support_pir_record"), r.pir);
        w->m_bAlarmIn = r.alarmIn;
        w->m_bWireless = r.wireless;
        w->m_bNormalWireless = r.wirelessKit;
        w->m_DeviceNameType = QString::fromLatin1(r.model);
        // Built only after all the flags are set, since the list is read straight after
        // construction with no refresh call between.
        Widget_Playback_Optionl panel(true);
        EXPECT_EQ(codes(panel.recordList()), r.expected);
        EXPECT_EQ(panel.recordList()->currentIndex(), 0);
    }
}

TEST(CompactOptionPanel, BothEncodingsAndTheMendedEntries)
{
    const struct {
        quint64 code, oldMask, newMask;
    } table[] = {{0, 0xFFFFFFFF, 0xFFFFFFFF}, {1, 0x1, 0x1},           {2, 0x2, 0x1402},    {3, 0x4, 0x2},
                 {4, 0x8, 0x4},               {9, 0x80, 0x80},         {18, 0x10000, 0x400}, {20, 0x20000, 0x1000},
                 {21, 0x200000, 0x200000},    {19, 0x7FFFFFFF, 0},     {22, 0, 0}};
    // Both conversions are called on the class, so no panel or device is needed yet. Code 9 stays
    // 0x80 in both encodings, unlike the pop-up panel's Smart row, which becomes 0x3E8 in the new
    // one, so the two panels' tables are not interchangeable.
    for (const auto& c : table) {
        EXPECT_EQ(Widget_Playback_Optionl::GetRightRecordType(c.code), c.oldMask) << c.code;
        EXPECT_EQ(Widget_Playback_Optionl::GetNewRightRecordType(c.code), c.newMask) << c.code;
    }
    // Installed with alarm inputs because the end of the test selects entry 2. Without that entry
    // findData would return -1 and the selection would be cleared.
    zt_fake::installDevLoginDevice({false, true, false});
    Widget_Playback_Optionl panel(true);
    EXPECT_EQ(panel.getStreamType(true), QStringLiteral("main stream"));
    const bool was = ZTDevParamWrap::s_playbackStreamChoice;
    ZTDevParamWrap::s_playbackStreamChoice = true;
    panel.updateStreamRadio();
    ASSERT_EQ(panel.streamList()->count(), 2);
    panel.streamList()->setCurrentIndex(1);
    EXPECT_EQ(panel.getStreamType(true), QStringLiteral("sub stream"));
    EXPECT_EQ(panel.getStreamType(false), QStringLiteral("main stream"));
    panel.updateStreamRadio();
    EXPECT_EQ(panel.streamList()->count(), 2) << "once two, never more";
    ZTDevParamWrap::s_playbackStreamChoice = was;
    // Selected by code, as an entry's position shifts with the device's flags.
    panel.recordList()->setCurrentIndex(panel.recordList()->findData(2));
    EXPECT_EQ(panel.getRecordType(true), 0x1402u);
    EXPECT_EQ(panel.getRecordType(false), 0x2u);
}

// The simulator's devices of the compact interface: the page embeds the
// compact panel in its side pane with the device's own list; others keep
// the pop-up panel and its button.
TEST(CompactOptionPanel, TheSimulatorsCompactDevicesGetItInTheSidePane)
{
    const struct {
        const char* profile;
        QList<int> expected; // empty: the pop-up panel
    } cases[] = {
        // PIR from the camera's page bits; both report person detection.
        {"login-ui3-camera", {0, 1, 2, 3, 4, 18, 20, 21}},
        // A recorder of its kind keeps the alarm entries without alarm inputs.
        {"login-ui3-recorder", {0, 1, 2, 3, 4, 20, 21}},
        {"login-ipc", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        pbtest::Rig rig;
        zt_fake::SimDevLoginDevice sim(c.profile);
        ASSERT_TRUE(sim.online());
        // Created once the device is online, as the checks below look at the panel without waiting
        // for it to change. Being declared last, the page is also destroyed first, while the
        // device and the rig still exist.
        Widget_Playback page(nullptr);
        page.resize(1400, 860);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The cast gives null when the page holds the pop-up panel, so this one pointer tells the
        // two layouts apart.
        auto* compact = qobject_cast<Widget_Playback_Optionl*>(page.optionPanel());
        QWidget* button = page.optionButton();
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(compact);
            EXPECT_TRUE(qobject_cast<Widget_Playback_Option*>(page.optionPanel()));
            EXPECT_TRUE(button->isVisible());
            // Leaves before the checks below, which dereference the compact panel that this
            // profile does not have.
            continue;
        }
        ASSERT_TRUE(compact);
        EXPECT_TRUE(compact->embedded());
        EXPECT_TRUE(compact->isVisible()) << "in the side pane";
        EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(codes(compact->recordList()), c.expected);
    }
}
