// The schedule forms of the remote settings window against the simulator:
// the week editor's drags, headings and day copies reach the device's cells,
// hidden kinds and bits stay, PTZ tasks one per half hour.
#include "cxmllanguage.h"
#include "param_window_util.h"
#include "ztparamforms.h"
#include "ztwebpage.h"
#include "ztweekschedule.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <fstream>
#include <iterator>

namespace {

// Goes through the form's index in the forms list, because the view maps form indexes to
// navigation rows, not page numbers. When two forms share a page the first wins; a page without a
// form gives -1.
int rowOfPage(ZtParamView* v, int page)
{
    for (int i = 0; i < paramform::forms().size(); ++i)
        if (paramform::forms().at(i).page == page)
            return v->rowOfForm(i);
    return -1;
}

// Opens the window on one page and keeps raw pointers into it. These belong to w's widget tree and
// are valid only as long as w. The constructor can use just EXPECT, since a fatal ASSERT needs a
// function returning void, so a failed start is recorded and the test goes on. That is why the
// tests assert the channel count first.
struct ScheduleWindow {
    ztWebPage w{nullptr};
    ZtParamView* v = nullptr;
    QListWidget* nav = nullptr;
    QComboBox* channel = nullptr;
    ScheduleWindow(DeviceIteminfo* d, int page)
    {
        w.resize(1100, 760);
        w.setDev(d);
        w.startPage(0, QString(), QString(), -1);
        w.show();
        v = w.paramView();
        EXPECT_TRUE(settled(v));
        nav = w.findChild<QListWidget*>(QStringLiteral("paramNav"));
        channel = w.findChild<QComboBox*>(QStringLiteral("paramChannel"));
        // The view must have settled before the row is chosen, and again afterwards, so that a
        // test finds the page's editors in place.
        nav->setCurrentRow(rowOfPage(v, page));
        EXPECT_TRUE(settled(v));
    }
    QString message() { return w.findChild<QLabel*>(QStringLiteral("paramMessage"))->text(); }
    // Returns after the view has settled twice, so a caller may read the message and the
    // simulator's store straight away.
    void save()
    {
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("paramSave")), Qt::LeftButton);
        EXPECT_TRUE(settled(v));
        EXPECT_TRUE(settled(v));
    }
    // Looks the editor up by object name on each call and gives null when the page has none with
    // that key. Tests call it again after a channel change instead of keeping the old pointer.
    ZtWeekSchedule* week(const char* key)
    {
        return w.findChild<ZtWeekSchedule*>(QStringLiteral("paramWeek_") + QLatin1String(key));
    }
};

// Both ends are included. A single move event jumps straight to the last cell, so the editor
// itself has to fill the cells between: a drag from 40 to 43 must paint 41 and 42 too. Equal ends
// make a drag of one cell. The layout is settled first because the cell centres are positions in
// the laid out grid.
void dragCells(ZtWeekSchedule* e, int day0, int cell0, int day1, int cell1)
{
    QWidget* g = e->grid();
    settleLayout(g);
    QTest::mousePress(g, Qt::LeftButton, {}, e->cellCentre(day0, cell0));
    QTest::mouseMove(g, e->cellCentre(day1, cell1));
    QTest::mouseRelease(g, Qt::LeftButton, {}, e->cellCentre(day1, cell1));
}

// Reads a record with one byte per half hour: 8 bytes, then seven days of 48 cells, with Sunday as
// day 0. Monday 20:00 is day 1, cell 40, at 8 + 48 + 40 = 96. The last cell is at 343.
uint8_t cell(const std::vector<uint8_t>& r, int day, int k) { return r[8 + size_t(day) * 48 + size_t(k)]; }

} // namespace

TEST(ScheduleForms, AlarmScheduleDragsHeadingsAndCopiesReachTheCellsAndHiddenKindsStay)
{
    Online o;
    // Declared after the simulator and so destroyed before it, which matters because the window
    // works on the raw device pointer that o owns.
    ScheduleWindow win(o.d.get(), 716);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    EXPECT_FALSE(win.nav->isRowHidden(rowOfPage(win.v, 716))) << "the device answers its schedules";
    ZtWeekSchedule* e = win.week("Alarm1");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->kindCount(), 2) << "the alarm and motion schedules only";
    const std::vector<uint8_t> before = o.store().record(716, 0);
    // Alarm on Monday evening, 20:00 to 22:00 (cells 40 to 43): painted.
    e->chooseKind(0);
    // The drag starts on a cell without the alarm and therefore paints. The Friday drag below
    // starts on a cell that has it and therefore clears.
    dragCells(e, 1, 40, 1, 43);
    // Motion all Sunday: the day's heading.
    e->chooseKind(1);
    settleLayout(e->grid());
    QTest::mouseClick(e->grid(), Qt::LeftButton, {}, e->dayHeading(0));
    // Friday's 08:00 cell cleared of the alarm by a drag that starts on it.
    e->chooseKind(0);
    dragCells(e, 5, 16, 5, 16);
    // Monday copied to Saturday.
    auto* from = e->findChild<QComboBox*>(QStringLiteral("paramWeekCopyFrom"));
    auto* to = e->findChild<QComboBox*>(QStringLiteral("paramWeekCopyTo"));
    // The boxes are searched by day number held as item data, so the test doesn't depend on the
    // order of the entries.
    from->setCurrentIndex(from->findData(1));
    to->setCurrentIndex(to->findData(6));
    // The copy comes after Monday evening was painted, so Saturday must receive those cells as
    // well. It carries both kinds, although the alarm is the one chosen.
    QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("paramWeekCopy")), Qt::LeftButton);
    e->grab().save(clienttest::outputDir() + QStringLiteral("/param_alarm_schedule.png"));
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(716, 0);
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 48; ++k) {
            const uint8_t was = cell(before, d, k), now = cell(after, d, k);
            // The expected cell is built from the old one by replaying the edits: kind 0 is bit
            // 0x01 and kind 1 is bit 0x02. Cells that no edit touched must come back unchanged.
            uint8_t want = was;
            if (d == 1 && k >= 40 && k <= 43)
                want |= 0x01;
            if (d == 0)
                want |= 0x02;
            if (d == 5 && k == 16)
                want &= ~0x01;
            // Saturday takes its two low bits from the saved Monday, which this loop has already
            // checked, and its other bits from its own old value. With 0x86 before and Monday at
            // 0x01, the result is 0x84 | 0x01 = 0x85.
            if (d == 6)
                want = uint8_t((was & ~0x03) | (cell(after, 1, k) & 0x03));
            EXPECT_EQ(now, want) << "day " << d << " cell " << k;
            EXPECT_EQ(now & 0xFC, was & 0xFC) << "the kinds not shown stay, day " << d << " cell " << k;
        }
    // The seven days end at 8 + 7 * 48 = 344; everything from there on must be the same byte for
    // byte.
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 344, after.end()), std::vector<uint8_t>(before.begin() + 344, before.end()))
        << "the eighth day block";
    // Reopened, the painted cells are there.
    win.channel->setCurrentIndex(0);
    e = win.week("Alarm1");
    ASSERT_NE(e, nullptr);
    // The editor keeps one 48-bit mask per kind and day, indexed in that order, with bit k for
    // cell k. Shifting by 40 brings cells 40 to 43 into the low four bits.
    EXPECT_EQ((e->week(0)[1] >> 40) & 0xF, 0xFu);
    // All 48 bits set is the whole day. The one must be 64 bits wide before the shift, since a
    // plain int is too narrow for it.
    EXPECT_EQ(e->week(1)[0], (quint64(1) << 48) - 1);
}

TEST(ScheduleForms, PtzTasksOnePerHalfHourWithTheSwitchAndReturnTime)
{
    Online o;
    ScheduleWindow win(o.d.get(), 868);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    ZtWeekSchedule* e = win.week("PTZ1");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->kindCount(), 4);
    // The linear scan painted over the track's 13:00 to 14:00 on Sunday.
    e->chooseKind(0);
    dragCells(e, 0, 26, 0, 27);
    // Bits 26 and 27 are 13:00 and 13:30. Here a cell holds one kind at a time, so painting kind 0
    // must remove kind 1; this is checked in the editor before anything is saved.
    EXPECT_EQ((e->week(1)[0] >> 26) & 3, 0u) << "the track gave way";
    // A column heading: 01:00 on every day becomes the pattern scan.
    e->chooseKind(2);
    settleLayout(e->grid());
    QTest::mouseClick(e->grid(), Qt::LeftButton, {}, e->cellHeading(2));
    auto* back = editor<QSpinBox>(&win.w, "Recovertime");
    ASSERT_NE(back, nullptr);
    back->setValue(720);
    e->grab().save(clienttest::outputDir() + QStringLiteral("/param_ptz_schedule.png"));
    const std::vector<uint8_t> before = o.store().record(868, 0);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(868, 0);
    // These cells are four bytes each, low byte first, again after 8 bytes. Day 0, cell 26 starts
    // at 8 + 26 * 4 = 112. The bytes are widened before shifting so that a high top byte can't run
    // into the sign bit of an int.
    auto word = [](const std::vector<uint8_t>& r, int d, int k) {
        const size_t at = 8 + (size_t(d) * 48 + size_t(k)) * 4;
        return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
    };
    // The whole word is compared, not one bit, so this also proves that the track's bit has gone
    // from the cell.
    EXPECT_EQ(word(after, 0, 26), 0x02u);
    EXPECT_EQ(word(after, 0, 27), 0x02u);
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(word(after, d, 2), 0x08u) << "one task per half hour, the bits no kind owns cleared";
        // Cell 20 wasn't edited, yet the save rewrites it: the low eight bits stay and the upper
        // 24 are cleared.
        EXPECT_EQ(word(after, d, 20), word(before, d, 20) & 0xFF);
    }
    // 720 doesn't fit in one byte, so both halves are tested: 0xD0 and 0x02 give 208 + 512.
    EXPECT_EQ(after[1544] | after[1545] << 8, 720);
}

TEST(ScheduleForms, FtpKindsByPageBitAndEmailDeviceEventsFromAnyChannel)
{
    Online o;
    {
        // Each window has its own block, so the first is gone before the second opens on the same
        // device.
        ScheduleWindow win(o.d.get(), 866);
        ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
        ZtWeekSchedule* e = win.week("Normal");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kindCount(), 5) << "channel 1 offers the normal kind";
        win.channel->setCurrentIndex(1);
        e = win.week("Normal");
        ASSERT_NE(e, nullptr);
        // Kind numbers count the kinds on offer, not the bits. Without the normal kind, number 0
        // on this channel is motion, which is why the check below expects 0x02.
        EXPECT_EQ(e->kindCount(), 4) << "channel 2 does not";
        // Motion on Wednesday night; bits 5 to 7 stay.
        e->chooseKind(0);
        dragCells(e, 3, 44, 3, 47);
        const std::vector<uint8_t> before = o.store().record(866, 1);
        win.save();
        const std::vector<uint8_t> after = o.store().record(866, 1);
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < 48; ++k)
                EXPECT_EQ(cell(after, d, k), (d == 3 && k >= 44) ? (cell(before, d, k) | 0x02) : cell(before, d, k));
    }
    {
        ScheduleWindow win(o.d.get(), 578);
        ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
        // The device-wide events edited while the third channel is shown.
        win.channel->setCurrentIndex(2);
        ZtWeekSchedule* events = win.week("Event");
        ASSERT_NE(events, nullptr);
        settleLayout(events->grid());
        QTest::mouseClick(events->grid(), Qt::LeftButton, {}, events->dayHeading(0));
        // The device-wide events are kept in the head, apart from the channel records. Both are
        // read before the save because it rewrites both.
        const std::vector<uint8_t> head = o.store().head(578), r2 = o.store().record(578, 2);
        win.save();
        EXPECT_EQ(win.message(), LoadStringFromID(6090));
        const std::vector<uint8_t> now = o.store().head(578);
        // In the head the cells start at byte 4, so Sunday fills bytes 4 to 51 and the other days
        // follow from 52.
        for (int k = 0; k < 48; ++k)
            EXPECT_EQ(now[4 + size_t(k)], 1) << k;
        EXPECT_EQ(std::vector<uint8_t>(now.begin() + 52, now.end()), std::vector<uint8_t>(head.begin() + 52, head.end()));
        // Its channel record lost only the bit no kind owns.
        const std::vector<uint8_t> r2now = o.store().record(578, 2);
        // Bytes 8 to 343 are the channel's own cells. No one edited them, but saving clears their
        // top bit: 0x85 would become 0x05.
        for (size_t k = 8; k < 344; ++k)
            EXPECT_EQ(r2now[k], r2[k] & 0x7F) << k;
    }
}

TEST(ScheduleForms, RecordScheduleWithSeveralKindsPaintedSavedAndShownAgain)
{
    Online o;
    ScheduleWindow win(o.d.get(), 520);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    win.channel->setCurrentIndex(1);
    ZtWeekSchedule* e = win.week("Normal");
    ASSERT_NE(e, nullptr);
    // The five kinds are spread over two grids in the record. Kind 2 is bit 0x04 of a byte cell
    // and kind 4 is bit 0x01 of a word cell, so the two drags below cover both.
    ASSERT_EQ(e->kindCount(), 5);
    // Alarm recording on Tuesday 12:00 to 14:00, the intelligent kind on Thursday's first hour.
    e->chooseKind(2);
    dragCells(e, 2, 24, 2, 27);
    e->chooseKind(4);
    dragCells(e, 4, 0, 4, 1);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_record_schedule.png"));
    const QImage shot = e->grid()->grab().toImage();
    // Tuesday 12:00 shows the alarm's colour beside the normal recording's.
    const QColor at = shot.pixelColor(e->cellCentre(2, 25));
    // Adds up how far red, green and blue are from 235 each. A pixel of (235, 120, 60) gives 0 +
    // 115 + 175 = 290 and passes, while a light grey close to 235 fails.
    EXPECT_GT(qAbs(at.red() - 235) + qAbs(at.green() - 235) + qAbs(at.blue() - 235), 60) << "painted";
    const std::vector<uint8_t> before = o.store().record(520, 1);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(520, 1);
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 48; ++k) {
            // The byte grid starts at 348 and the word grid at 732. Tuesday 12:00 is byte 348 + 96
            // + 24 = 468; Thursday's first word is at 732 + 192 * 4 = 1500. Of each word just the
            // low byte is compared.
            const size_t b = 348 + size_t(d) * 48 + size_t(k), w = 732 + (size_t(d) * 48 + size_t(k)) * 4;
            EXPECT_EQ(after[b], (d == 2 && k >= 24 && k <= 27) ? (before[b] | 0x04) : before[b]) << d << " " << k;
            EXPECT_EQ(after[w], (d == 4 && k <= 1) ? (before[w] | 0x01) : before[w]) << d << " " << k;
        }
    // The dump holds the painted cells, and the window shows them again.
    std::ifstream dump(o.store().dump_file(520, 1), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> dumped((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dumped, after);
    // Leaves the channel and comes back, because setting a combo box to the index it already has
    // signals no change.
    win.channel->setCurrentIndex(0);
    win.channel->setCurrentIndex(1);
    e = win.week("Normal");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ((e->week(2)[2] >> 24) & 0xF, 0xFu);
    EXPECT_EQ(e->week(4)[4] & 3, 3u);
}

TEST(ScheduleForms, SmartSchedulePaintedCellsAreStoredWhole)
{
    Online o;
    ScheduleWindow win(o.d.get(), 585);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    ZtWeekSchedule* e = win.week("Smart");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->kindCount(), 1);
    // No kind is chosen first, as this editor has a single one.
    dragCells(e, 3, 10, 3, 11);
    const std::vector<uint8_t> before = o.store().record(585, 0);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(585, 0);
    // The one kind stands for six bits that are written together, so the cell must equal 0x3F
    // exactly. Cell 12, just past the drag, must keep its old value.
    EXPECT_EQ(cell(after, 3, 10), 0x3F);
    EXPECT_EQ(cell(after, 3, 11), 0x3F);
    EXPECT_EQ(cell(after, 3, 12), cell(before, 3, 12));
}

namespace {

// A kind painted on one day of channel 0 through a page of the window.
struct Paint {
    int page;
    const char* week; // the editor's key
    // Position among the kinds the editor offers, which differs by page and device; it isn't a bit
    // number.
    int kind;
    // Half-hour cells, both ends included.
    int day, from, to;
};
// A bit of channel 0's record schedule at the cells a step painted.
struct Bit {
    bool word; // a word cell, else a byte cell
    uint32_t mask;
    int day, from, to;
    // True if the mask must be present in each of the cells, false if it must be gone from them.
    bool set;
};

// Reads either grid of the record schedule; a byte cell is widened so that one mask check serves
// both.
uint32_t cellOf520(const std::vector<uint8_t>& r, bool word, int day, int k)
{
    if (!word)
        return r[348 + size_t(day) * 48 + size_t(k)];
    const size_t at = 732 + (size_t(day) * 48 + size_t(k)) * 4;
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

} // namespace

TEST(ScheduleForms, RecordScheduleSavesThroughItsThreePagesKeepWhatTheOthersChanged)
{
    // Steps run in order in one window, and the first one's page is also the page it opens on. The
    // bits are checked after the last save. In the first case both steps use mask 0x02 on the same
    // cells, but page 522 sets it in the words and page 520 in the bytes, so neither may wipe out
    // the other.
    struct Case {
        const char* name;
        bool camera;
        std::vector<Paint> steps;
        std::vector<Bit> want;
    } const cases[] = {
        {"recorder: face detection, then motion recording",
         false,
         {{522, "Intelligent", 1, 3, 20, 23}, {520, "Normal", 1, 3, 20, 23}},
         {{true, 0x02, 3, 20, 23, true}, {false, 0x02, 3, 20, 23, true}}},
        {"recorder: intelligent recording, then person detection",
         false,
         {{520, "Normal", 4, 4, 0, 1}, {522, "Intelligent", 2, 4, 0, 1}},
         {{true, 0x01, 4, 0, 1, true}, {true, 0x04, 4, 0, 1, true}}},
        {"camera: sound recording, then smart recording",
         true,
         {{160825, "Normal", 4, 1, 44, 45}, {522, "Intelligent", 0, 1, 44, 45}},
         {{true, 0x40, 1, 44, 45, true}, {true, 0x01, 1, 44, 45, true}}},
        // The camera form writes its word cells whole: the smart mark goes.
        {"camera: smart recording, then normal recording",
         true,
         {{522, "Intelligent", 0, 2, 10, 11}, {160825, "Normal", 0, 2, 10, 11}},
         {{true, 0x01, 2, 10, 11, false}, {false, 0x01, 2, 10, 11, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh simulator for each case keeps earlier saves out of the next one. The vector
        // types are spelled out because a bare braced list can't be an operand of the conditional
        // operator.
        Online o(0, c.camera ? std::vector<std::pair<size_t, uint8_t>>{{5, 4}} : std::vector<std::pair<size_t, uint8_t>>{});
        ScheduleWindow win(o.d.get(), c.steps.front().page);
        // The two record forms exclude each other: a recorder shows page 520, a camera page
        // 160825.
        EXPECT_EQ(win.nav->isRowHidden(rowOfPage(win.v, 520)), c.camera) << "the recorders' form";
        EXPECT_EQ(win.nav->isRowHidden(rowOfPage(win.v, 160825)), !c.camera) << "the cameras' form";
        for (const Paint& p : c.steps) {
            SCOPED_TRACE(p.page);
            win.nav->setCurrentRow(rowOfPage(win.v, p.page));
            ASSERT_TRUE(settled(win.v));
            ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
            ZtWeekSchedule* e = win.week(p.week);
            // A fatal failure here leaves the whole test, so the remaining cases don't run; the
            // traces name the case and page that stopped it.
            ASSERT_NE(e, nullptr);
            if (p.page == 522)
                EXPECT_EQ(e->kindCount(), c.camera ? 1 : 4) << "a camera keeps no AI schedule here";
            e->chooseKind(p.kind);
            dragCells(e, p.day, p.from, p.day, p.to);
            // Each step is saved before the next page is opened, so the later save meets a record
            // that the earlier one has already changed.
            win.save();
            EXPECT_EQ(win.message(), LoadStringFromID(6090));
        }
        // All three pages write to record 520, whichever of them made the edit.
        const std::vector<uint8_t> r = o.store().record(520, 0);
        for (const Bit& b : c.want)
            for (int k = b.from; k <= b.to; ++k)
                EXPECT_EQ((cellOf520(r, b.word, b.day, k) & b.mask) != 0, b.set)
                    << (b.word ? "word" : "byte") << " cell " << k << " mask " << b.mask;
    }
}

TEST(ScheduleForms, SnapshotSettingsOfferTheChosenStreamsResolutionsAndKeepAFullWidthName)
{
    Online o;
    ScheduleWindow win(o.d.get(), 598);
    ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
    auto* stream = editor<QComboBox>(&win.w, "StreamType");
    auto* res = editor<QComboBox>(&win.w, "AlarmCapEncIndex");
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(res, nullptr);
    auto items = [](QComboBox* c) {
        QStringList s;
        for (int i = 0; i < c->count(); ++i)
            s << c->itemText(i);
        return s;
    };
    EXPECT_EQ(items(res), (QStringList{"3840x2160", "1920x1080", "1280x720"}));
    EXPECT_EQ(res->currentData().toInt(), 1);
    stream->setCurrentIndex(stream->findData(1));
    EXPECT_EQ(items(res), (QStringList{"704x576", "640x360", "352x288"})) << "the sub stream's";
    EXPECT_EQ(res->currentData().toInt(), 1) << "the same entry of the other stream";
    auto* interval = editor<QComboBox>(&win.w, "NormalCapInterv");
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->count(), 7);
    EXPECT_EQ(interval->itemText(6), LoadStringFromID(6241));
    // The name at the field's full width; FTP snapshots on.
    auto* name = editor<QLineEdit>(&win.w, "FileName");
    ASSERT_NE(name, nullptr);
    // 11 characters padded with x to 64, the full field. The three letters added next make 67, and
    // the editor or the save has to drop them.
    const QString full = QStringLiteral("front-gate-").leftJustified(64, QLatin1Char('x'));
    name->setText(full + QStringLiteral("cut"));
    auto* ftp = editor<QCheckBox>(&win.w, "FTPCapEnable");
    ASSERT_NE(ftp, nullptr);
    ftp->setChecked(true);
    win.w.grab().save(clienttest::outputDir() + QStringLiteral("/param_snapshot_settings.png"));
    const std::vector<uint8_t> before = o.store().record(598, 0);
    win.save();
    EXPECT_EQ(win.message(), LoadStringFromID(6090));
    const std::vector<uint8_t> after = o.store().record(598, 0);
    // Bytes 88 to 151 are the name. At this length it fills the field and leaves no room for a
    // terminating zero, so reading it back must stop at the field's width.
    EXPECT_EQ(std::string(after.begin() + 88, after.begin() + 152), full.toStdString());
    EXPECT_EQ(after[10], 1) << "the sub stream";
    EXPECT_EQ(after[155], 1);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 156, after.end()), std::vector<uint8_t>(before.begin() + 156, before.end()));
    // Looked up again after the save instead of using the earlier pointer.
    name = editor<QLineEdit>(&win.w, "FileName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), full) << "read back whole";
    // The fourth channel hides the stream choice.
    win.channel->setCurrentIndex(3);
    EXPECT_EQ(editor<QComboBox>(&win.w, "StreamType"), nullptr);
}

TEST(ScheduleForms, SnapshotScheduleKindsByPageBitAndTheAnalysisOverviewIsReadOnly)
{
    Online o;
    {
        ScheduleWindow win(o.d.get(), 599);
        ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
        ZtWeekSchedule* e = win.week("Normal");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kindCount(), 5) << "channel 1 offers timed snapshots";
        win.channel->setCurrentIndex(1);
        e = win.week("Normal");
        ASSERT_NE(e, nullptr);
        // With four kinds on offer, PIR is the last, number 3, and is stored as bit 0x80.
        ASSERT_EQ(e->kindCount(), 4) << "channel 2 does not";
        // PIR on Wednesday 16:00 to 17:00.
        e->chooseKind(3);
        dragCells(e, 3, 32, 3, 33);
        const std::vector<uint8_t> before = o.store().record(599, 1);
        win.save();
        EXPECT_EQ(win.message(), LoadStringFromID(6090));
        const std::vector<uint8_t> after = o.store().record(599, 1);
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < 48; ++k) {
                // Saving keeps the low four bits and the top one and clears bits 4 to 6 in every
                // cell, edited or not. An old 0x5B becomes 0x0B, or 0x8B where PIR was painted.
                const uint8_t was = cell(before, d, k) & 0x8F;
                EXPECT_EQ(cell(after, d, k), (d == 3 && (k == 32 || k == 33)) ? (was | 0x80) : was) << d << " " << k;
            }
        EXPECT_EQ(after[392], before[392]) << "PageBit";
    }
    {
        ScheduleWindow win(o.d.get(), 708);
        ASSERT_EQ(win.channel->count(), 4) << win.message().toStdString();
        EXPECT_FALSE(win.w.findChild<QPushButton*>(QStringLiteral("paramSave"))->isVisible());
        // Channel 1: perimeter intrusion, line crossing and face detection; cloud video.
        for (int b = 0; b < 6; ++b) {
            // The object name ends in the bit's value, not its number: the box for bit 4 is
            // param_FunSwitchDisplay_16.
            auto* box = win.w.findChild<QCheckBox*>(QStringLiteral("param_FunSwitchDisplay_%1").arg(1 << b));
            ASSERT_NE(box, nullptr) << b;
            // 0x13 is binary 010011, so the boxes for bits 0, 1 and 4 are ticked and those for 2,
            // 3 and 5 are not.
            EXPECT_EQ(box->isChecked(), ((0x13 >> b) & 1) != 0) << b;
            EXPECT_FALSE(box->isEnabled());
        }
        auto* cloud = editor<QCheckBox>(&win.w, "CloudVideoIsUsed");
        ASSERT_NE(cloud, nullptr);
        EXPECT_TRUE(cloud->isChecked());
        EXPECT_FALSE(cloud->isEnabled());
    }
}
