// The week-schedule pages against the simulator's record store: day
// patterns through each cell form, and the answer saved unchanged.
#include "param_sim.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace {

// One day of a kind as saved, and the cells it must set (written out here,
// not computed by the codec under test).
struct DayCase {
    const char* name;
    // Kept as JSON values and not integers, so that a case can send a negative, a 64-bit or a
    // fractional number just as a page might.
    Json::Value lo, hi;
    // Half hours counted from midnight: 0 is 00:00, 47 is 23:30.
    std::set<int> cells;
};

// The end is left out: cellsFrom(16, 36) gives 16 to 35, which is 08:00 to 18:00. A start at or
// past the end gives the empty set.
std::set<int> cellsFrom(int from, int to)
{
    std::set<int> s;
    for (int k = from; k < to; ++k)
        s.insert(k);
    return s;
}

// Cell k below 32 is bit k of the low key, and cell k from 32 is bit k - 32 of the high key.
// Working hours: 4294901760 is 0xFFFF0000, cells 16 to 31, and 15 adds cells 32 to 35.
std::vector<DayCase> dayCases()
{
    // The last five rows fix how odd numbers are cut down: -1 counts as 32 set bits, 4294967297
    // (2^32 + 1) keeps only bit 0, a high key keeps its lower 16 bits so that 65537 becomes 1, and
    // 1.9 loses its fraction.
    return {
        {"empty", 0, 0, {}},
        {"whole day", Json::UInt(4294967295u), 65535, cellsFrom(0, 48)},
        {"working hours", Json::UInt(4294901760u), 15, cellsFrom(16, 36)},
        {"first half hour", 1, 0, {0}},
        {"last half hour", 0, 32768, {47}},
        {"below the split", Json::UInt(2147483648u), 0, {31}},
        {"above the split", 0, 1, {32}},
        {"negative low key", -1, 0, cellsFrom(0, 32)},
        {"low key above its 32 bits", Json::UInt64(4294967297ull), 0, {0}},
        {"high key above its 16 bits", 0, Json::UInt(4294901760u), {}},
        {"high key with bit 16", 0, 65537, {32}},
        {"fractional high key", 0, 1.9, {32}},
    };
}

// A page's week form: where its cells lie, its kind and its keys.
struct CellForm {
    const char* name;
    // The number given to query and save. It can differ from the record type: pages 522 and 160825
    // both keep their cells in record 520.
    int page;
    uint32_t type;
    // Offset of day 0's first cell in the record, and the width of a cell. The days follow each
    // other without gaps, 48 cells each, so day d, cell k lies at offset + (d * 48 + k) *
    // cellBytes.
    size_t offset, cellBytes;
    // The member that holds the seven days in the answer. In the array form it is used only to
    // read back, since the save names the keys directly.
    const char* kind;
    const char* lo;
    const char* hi;
    // The bit this kind owns in a cell. Other kinds may share the same cell under other bits.
    uint32_t bit;
    // Such a week is edited through element 0 of the answer, checked in the head record and read
    // back through element 2.
    bool head; // the cells are the device-wide struct's
    // Left at 0, the check of the whole cell is skipped and only the kind's own bit is compared.
    uint32_t whole = 0; // a page that writes its cells whole: a set cell's value
    bool arrays = false; // saved as the camera's arrays of day numbers
};

// The camera's save form: each kind as its two keys' arrays of seven days.
Json::Value asDayArrays(const Json::Value& answer, std::initializer_list<const char*> kinds)
{
    // Turns o["Normal"][d]["NormalLo"] into e["NormalLo"][d]. Members outside the listed kinds are
    // not carried over, so a caller must name each kind it wants to keep.
    Json::Value out(Json::arrayValue);
    for (const Json::Value& o : answer) {
        Json::Value e(Json::objectValue);
        for (const char* k : kinds) {
            // The key names are built from the kind, "Pir" giving "PirLo" and "PirHi". A kind
            // whose keys have another prefix, such as "PTZ3" with "PTZLo", cannot go through here.
            const std::string lo = std::string(k) + "Lo", hi = std::string(k) + "Hi";
            // Days are appended in order, which makes the array index the day number.
            for (int d = 0; d < 7; ++d) {
                e[lo].append(o[k][d][lo]);
                e[hi].append(o[k][d][hi]);
            }
        }
        out.append(e);
    }
    return out;
}


// Collects the cells of one day that have the form's bit set. With word cells at 732, day 1, cell
// 2 is read at 732 + (48 + 2) * 4 = 932. The other bits of the cell are ignored, so a test that
// cares about them must look at the bytes itself.
std::set<int> cellsOf(const Bytes& r, const CellForm& f, int day)
{
    std::set<int> s;
    for (int k = 0; k < 48; ++k)
        if ((rd(r, f.offset + (size_t(day) * 48 + size_t(k)) * f.cellBytes, int(f.cellBytes)) >> f.bit) & 1u)
            s.insert(k);
    return s;
}

} // namespace

// For each form the cases are written into an answer, saved, compared with the raw record and then
// queried again. One simulator serves all the forms, so the forms on record 520 work on what the
// earlier ones left there.
TEST(ScheduleRecordPages, DayPatternsThroughEachCellForm)
{
    Sim s;
    // The rows follow the field order of CellForm, and a row that stops early takes 0 and false
    // for the last two. Record 520 appears with both of its tables: byte cells from 348 and word
    // cells from 732, which is 348 + 8 * 48.
    const CellForm forms[] = {
        {"byte cells, all bits rebuilt", 716, 716, 8, 1, "Alarm1", "AlarmLo", "AlarmHi", 0, false},
        {"byte cells, other bits kept", 866, 866, 8, 1, "Alarm", "AlarmLo", "AlarmHi", 2, false},
        {"word cells", 868, 868, 8, 4, "PTZ3", "PTZLo", "PTZHi", 3, false},
        {"whole bytes of the device-wide record", 578, 578, 4, 1, "Event", "EventLo", "EventHi", 0, true},
        {"record byte cells, other bits kept", 520, 520, 348, 1, "Pir", "PirLo", "PirHi", 7, false},
        {"record word cells of the smart schedule", 522, 520, 732, 4, "AI_PD", "AI_PDLow", "AI_PDHi", 2, false},
        {"snapshot cells, rebuilt", 599, 599, 8, 1, "Motion", "MotionLo", "MotionHi", 1, false},
        {"whole bytes of the smart schedule", 585, 585, 8, 1, "Smart", "SmartLo", "SmartHi", 0, false, 0x3F},
        {"whole words of the camera's sound schedule", 160825, 520, 732, 4, "Sound", "SoundLo", "SoundHi", 6, false,
         0x40, true},
    };
    const std::vector<DayCase> cases = dayCases();
    for (const CellForm& f : forms) {
        SCOPED_TRACE(f.name);
        Json::Value a = s.all(f.page);
        // One element for each of the four channels. The code below indexes elements 0 to 2
        // without further checks.
        ASSERT_TRUE(a.isArray() && a.size() == 4) << f.page;
        // Day d of channel 1 carries case d, the next seven cases on the next round.
        for (size_t first = 0; first < cases.size(); first += 7) {
            // Twelve cases need two rounds: the first puts cases 0 to 6 on the seven days, the
            // second cases 7 to 11 and then 0 and 1 again. The answer is copied or converted, so
            // the edits do not touch the queried one.
            Json::Value v = f.arrays ? asDayArrays(a, {"Normal", "Motion", "Alarm", "Pir", "Sound"}) : a;
            for (int d = 0; d < 7; ++d) {
                const DayCase& c = cases[(first + size_t(d)) % cases.size()];
                // In the array form the day is the index inside each key's array and there is no
                // day object to fill, hence the early continue.
                if (f.arrays) {
                    v[1][f.lo][d] = c.lo;
                    v[1][f.hi][d] = c.hi;
                    continue;
                }
                // A reference, so the two assignments land in the answer about to be saved.
                // Device-wide cells are taken from element 0, the others from channel 1.
                Json::Value& day = v[f.head ? 0 : 1][f.kind][d];
                day[f.lo] = c.lo;
                day[f.hi] = c.hi;
            }
            // A failed save would leave the old bytes in place and make the comparisons below
            // meaningless, so the test stops here.
            ASSERT_EQ(s.save(f.page, v), 0);
            const Bytes r = f.head ? s.store().head(f.type) : s.store().record(f.type, 1);
            for (int d = 0; d < 7; ++d) {
                const DayCase& c = cases[(first + size_t(d)) % cases.size()];
                EXPECT_EQ(cellsOf(r, f, d), c.cells) << c.name;
                // cellsOf looks at bit 0 only and would accept a byte of 3, so the range is
                // checked separately.
                if (f.head) {
                    for (int k = 0; k < 48; ++k)
                        EXPECT_LE(r[f.offset + size_t(d) * 48 + size_t(k)], 1) << "a whole byte, 1 or 0";
                }
                // Here no stray bit may survive: a selected cell must equal 0x3F or 0x40, as its
                // row says, and an unselected one must be 0.
                if (f.whole) {
                    for (int k = 0; k < 48; ++k)
                        EXPECT_EQ(rd(r, f.offset + (size_t(d) * 48 + size_t(k)) * f.cellBytes, int(f.cellBytes)),
                                  c.cells.count(k) ? f.whole : 0u)
                            << "the whole cell, " << c.name << " " << k;
                }
            }
            // Read back, each day answers what it stored.
            a = s.all(f.page);
            for (int d = 0; d < 7; ++d) {
                const DayCase& c = cases[(first + size_t(d)) % cases.size()];
                // The expected keys are rebuilt from the cell list and not from the value sent, so
                // odd input must come back normalised: a low key sent as -1 answers 4294967295,
                // and a high key of 65537 answers 1. Cells from 32 up need the 64-bit shift.
                uint64_t m = 0;
                for (int k : c.cells)
                    m |= uint64_t(1) << k;
                // Element 2 was not edited, so finding the new week there shows that the
                // device-wide schedule reaches the other channels' objects. The array page is read
                // in object form too, because only its save uses arrays.
                const Json::Value& day = a[f.head ? 2 : 1][f.kind][d];
                EXPECT_EQ(day[f.lo].asUInt64(), m & 0xFFFFFFFFu) << c.name;
                EXPECT_EQ(day[f.hi].asUInt64(), m >> 32) << c.name;
            }
        }
    }
}

// Saving an answer straight back must be harmless apart from the bits a page rebuilds. Each row's
// page number is also its record type, which is why one number serves both the query and the
// store.
TEST(ScheduleRecordPages, TheAnswerSavedUnchangedRewritesOnlyWhatEachPageRebuilds)
{
    Sim s;
    // Page, type, cell offset and bytes, and the cell bits a save clears:
    // e-mail bit 7 (no kind's), PTZ bits above the eight kinds.
    struct Case {
        int page;
        size_t size, cellBytes;
        // With 0 no byte may change at all, because a differing byte could not equal its old
        // value. 0xFFFFFF00 keeps the low eight bits of a word, one for each PTZ kind.
        uint32_t cleared;
    } const cases[] = {{716, 392, 1, 0}, {578, 392, 1, 0x80}, {866, 456, 1, 0}, {868, 1560, 4, 0xFFFFFF00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::vector<Bytes> before;
        for (int ch = 0; ch < 4; ++ch)
            before.push_back(s.store().record(uint32_t(c.page), ch));
        const Bytes head = s.store().head(uint32_t(c.page));
        const Json::Value a = s.all(c.page);
        ASSERT_EQ(s.save(c.page, a), 0);
        // Guards against a test that checks nothing: were the loop below never entered, a page
        // with a clearing mask would otherwise pass unnoticed.
        bool sawCleared = false;
        for (int ch = 0; ch < 4; ++ch) {
            const Bytes after = s.store().record(uint32_t(c.page), ch);
            ASSERT_EQ(after.size(), c.size);
            for (size_t k : diff(before[size_t(ch)], after)) {
                // Only inside the seven days, and only the bits the page clears.
                ASSERT_GE(k, 8u);
                ASSERT_LT(k, 8 + 7 * 48 * c.cellBytes) << "byte " << k;
                // Rounds the byte's offset down to the start of its cell, since the mask applies
                // to a whole cell. With 4-byte cells, byte 14 gives 8 + 6 / 4 * 4 = 12; the
                // integer division has to come first.
                const size_t cell = 8 + (k - 8) / c.cellBytes * c.cellBytes;
                const uint32_t was = rd(before[size_t(ch)], cell, int(c.cellBytes)),
                               now = rd(after, cell, int(c.cellBytes));
                EXPECT_EQ(now, was & ~c.cleared) << "byte " << k;
                sawCleared = true;
            }
        }
        EXPECT_EQ(sawCleared, c.cleared != 0) << "the seeds set bits no kind owns";
        EXPECT_EQ(s.store().head(uint32_t(c.page)), head) << "the device-wide record";
    }
}

// Covers the members of page 578 that share storage: two keys for one bit, and one device-wide
// week repeated in each object. It ends with the FTP page, whose save must leave the record as it
// was.
TEST(ScheduleRecordPages, EmailBitFiveIsPirEventFromTheFirstObjectAndFtpKeepsItsOtherBits)
{
    Sim s;
    Json::Value a = s.all(578);
    ASSERT_EQ(a.size(), 4u);
    for (const Json::Value& o : a)
        EXPECT_EQ(o["Event"], a[0]["Event"]) << "one device-wide schedule in every object";
    // True only if both keys agree on each of the seven days; the first difference ends the
    // search.
    auto sameBitFive = [](const Json::Value& o) {
        for (int d = 0; d < 7; ++d)
            if (o["VESKAlarm2"][d]["AlarmLo"] != o["Pir"][d]["PirLo"] || o["VESKAlarm2"][d]["AlarmHi"] != o["Pir"][d]["PirHi"])
                return false;
        return true;
    };
    EXPECT_TRUE(sameBitFive(a[1])) << "bit 5 under both keys";
    // "Pir" is saved; "VESKAlarm2" is not read. "Event" comes from element 0 only.
    for (int d = 0; d < 7; ++d) {
        // The two names for bit 5 are made to disagree: "Pir" selects cell 0 alone, "VESKAlarm2"
        // nothing. The stored bit then tells which one the save read.
        a[1]["Pir"][d]["PirLo"] = 1;
        a[1]["Pir"][d]["PirHi"] = 0;
        a[1]["VESKAlarm2"][d]["AlarmLo"] = 0;
        a[1]["VESKAlarm2"][d]["AlarmHi"] = 0;
        // The value 2 is bit 1, cell 00:30. Element 2 gets a different week, which must not reach
        // the device.
        a[0]["Event"][d]["EventLo"] = 2;
        a[0]["Event"][d]["EventHi"] = 0;
        a[2]["Event"][d]["EventLo"] = Json::UInt(4294967295u);
    }
    // A member without the kind clears it.
    a[3].removeMember("Motion");
    ASSERT_EQ(s.save(578, a), 0);
    const Bytes r1 = s.store().record(578, 1), r3 = s.store().record(578, 3), head = s.store().head(578);
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 48; ++k) {
            // Bit 5 may remain at 00:00 only. Had "VESKAlarm2" been read, that cell would be 0 as
            // well.
            EXPECT_EQ((r1[8 + size_t(d) * 48 + size_t(k)] >> 5) & 1, k == 0 ? 1 : 0) << d << " " << k;
            EXPECT_EQ(r3[8 + size_t(d) * 48 + size_t(k)] & 1, 0);
            // The head's cells start at byte 4, while those of the channel records start at 8.
            EXPECT_EQ(head[4 + size_t(d) * 48 + size_t(k)], k == 1 ? 1 : 0) << "element 0's events";
        }
    const Json::Value again = s.all(578);
    // The key that was ignored on saving now follows the one that was stored.
    EXPECT_TRUE(sameBitFive(again[1]));
    EXPECT_EQ(again[1]["Pir"][3]["PirLo"].asUInt(), 1u);
    EXPECT_EQ(again[3]["Event"][0]["EventLo"].asUInt(), 2u);
    // FTP: "PageBit" as the device has it, never read back.
    const Bytes ftp = s.store().record(866, 0);
    Json::Value f = s.all(866);
    EXPECT_EQ(f[0]["PageBit"].asInt(), ftp[392]);
    // Sent back as 0 on purpose. The comparison of the whole record below covers byte 392, where
    // the value lies.
    f[0]["PageBit"] = 0;
    ASSERT_EQ(s.save(866, f), 0);
    EXPECT_EQ(s.store().record(866, 0), ftp);
}

// Channel 2 is saved with a foreign bit in one word, channel 3 with an object that has no week at
// all. Together they show what a PTZ save rebuilds and what it leaves alone.
TEST(ScheduleRecordPages, PtzWordsKeepOnlyTheKindsAndTheSwitchAndReturnTime)
{
    Sim s;
    Bytes r = s.store().record(868, 2);
    // Bits 2 and 8 (260): "PTZ2" only, and 4 after a save.
    r[8] = 4;
    // The words are little-endian, so bytes 4 and 1 make 4 + 256 = 260 in the first cell of day 0.
    r[9] = 1;
    s.store().set_record(868, 2, r);
    Json::Value a = s.all(868);
    EXPECT_EQ(a[2]["PTZ2"][0]["PTZLo"].asUInt() & 1u, 1u);
    EXPECT_EQ(a[2]["PTZ0"][0]["PTZLo"].asUInt() & 1u, 0u);
    a[2]["Recovertime"] = 720;
    a[2]["CruiseSwhich"] = 1;
    // Only the switch and the time: the whole week of that record is cleared.
    Json::Value bare(Json::objectValue);
    bare["Recovertime"] = 30;
    bare["CruiseSwhich"] = 0;
    a[3] = bare;
    // Taken before the save, for the comparison of the eighth block at the end.
    const Bytes r3before = s.store().record(868, 3);
    ASSERT_EQ(s.save(868, a), 0);
    const Bytes r2 = s.store().record(868, 2), r3 = s.store().record(868, 3);
    // 260 & 0xFF is 4: bit 8 belongs to none of the eight kinds and is dropped, bit 2 survives
    // through "PTZ2".
    EXPECT_EQ(rd(r2, 8, 4), 4u);
    EXPECT_EQ(rd(r2, 1544, 4), 720u);
    EXPECT_EQ(r2[1548], 1);
    // Seven days of 48 words take 1344 bytes, so they end at 8 + 1344 = 1352. The eighth block
    // runs on to 1544, where the return time begins.
    for (size_t k = 8; k < 1352; ++k)
        ASSERT_EQ(r3[k], 0) << k;
    EXPECT_EQ(rd(r3, 1544, 4), 30u);
    // The eighth day block stays as the device sent it.
    EXPECT_EQ(Bytes(r3.begin() + 1352, r3.begin() + 1544), Bytes(r3before.begin() + 1352, r3before.begin() + 1544));
}

// Two simulated devices are alive at the same time, so a smart flag remembered from one and
// written to the other would show up in byte 136.
TEST(ScheduleRecordPages, RecordScheduleKeepsTheBitsOfOtherPagesAndItsSmartFlagIsTheDevicesOwn)
{
    Sim smart;
    std::vector<Bytes> before;
    for (int ch = 0; ch < 4; ++ch)
        before.push_back(smart.store().record(520, ch));
    Json::Value a = smart.all(520);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_TRUE(a[0].isMember("SmartNormalHour")) << "the first channel offers the smart schedule";
    EXPECT_FALSE(a[1].isMember("SmartNormalHour"));
    // 0xFF000000 read as a signed 32-bit number is -16777216.
    EXPECT_EQ(a[0]["SubMotionHour"][0]["item"].asInt(), int32_t(0xFF000000u)) << "masks as signed numbers";
    // Saved unchanged: only the smart flag, now 1 in every record (the query met one).
    ASSERT_EQ(smart.save(520, a), 0);
    for (int ch = 0; ch < 4; ++ch) {
        const Bytes after = smart.store().record(520, ch);
        // Channel 0 had the flag before the save, so its record must not change at all. In the
        // other three, byte 136 is the only difference.
        const std::vector<size_t> want = ch == 0 ? std::vector<size_t>{} : std::vector<size_t>{136};
        EXPECT_EQ(diff(before[size_t(ch)], after), want) << ch;
        EXPECT_EQ(after[136], 1);
    }
    // Motion alone changed: the normal, alarm, PIR and smart marks of every cell stay.
    a = smart.all(520);
    for (int d = 0; d < 7; ++d) {
        a[2]["Motion"][d]["MotionLo"] = 0;
        a[2]["Motion"][d]["MotionHi"] = 0;
    }
    // Copied after the first save, so byte 136 already holds 1 and stays out of the difference
    // below.
    const Bytes r2 = smart.store().record(520, 2);
    ASSERT_EQ(smart.save(520, a), 0);
    const Bytes r2now = smart.store().record(520, 2);
    for (size_t k : diff(r2, r2now)) {
        ASSERT_GE(k, 348u);
        ASSERT_LT(k, 348u + 7 * 48) << "only byte cells of the seven days";
        // Motion is bit 1 in this record. Any other bit that changes makes the byte differ from
        // the expected one.
        EXPECT_EQ(r2now[k], r2[k] & ~0x02) << k;
    }
    // A plain device queried after the smart one gets no smart flag written.
    Sim plain;
    // The flag has to go from all four records before the query, as one record that has it is
    // enough to make the save write it everywhere.
    for (int ch = 0; ch < 4; ++ch) {
        Bytes r = plain.store().record(520, ch);
        r[136] = 0;
        plain.store().set_record(520, ch, r);
    }
    const Json::Value p = plain.all(520);
    ASSERT_EQ(plain.save(520, p), 0);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(plain.store().record(520, ch)[136], 0) << ch;
    // And the smart device, saved after the plain one's query, keeps its own flag.
    ASSERT_EQ(smart.save(520, smart.all(520)), 0);
    EXPECT_EQ(smart.store().record(520, 3)[136], 1);
}

// Reading and writing are not symmetric here: a cell counts as selected by bit 0 alone, yet a
// selected cell is stored as 0x3F. An unchanged save can therefore alter bytes without altering
// the schedule.
TEST(ScheduleRecordPages, SmartScheduleCellsAreWrittenWholeAndReadByBitZero)
{
    Sim s;
    const Bytes before = s.store().record(585, 1);
    Json::Value a = s.all(585);
    ASSERT_EQ(a.size(), 4u);
    // Sunday's last cell has bit 0 alone: selected; an evening cell 0x3F: selected.
    EXPECT_EQ(a[1]["Smart"][0]["SmartHi"].asUInt() >> 15, 1u);
    ASSERT_EQ(s.save(585, a), 0);
    const Bytes after = s.store().record(585, 1);
    for (size_t k : diff(before, after)) {
        ASSERT_GE(k, 8u);
        ASSERT_LT(k, 8u + 7 * 48);
        // A cell that was 0 stays 0 and never appears in the difference, so the bytes met here
        // must have gone to 0x3F.
        EXPECT_EQ(after[k], before[k] ? 0x3F : 0) << k;
    }
    EXPECT_EQ(after[8 + 47], 0x3F) << "the lone bit 0 written whole";
    // Monday 00:00 selected: 0x3F, and the next query reads it.
    a[1]["Smart"][1]["SmartLo"] = 1;
    ASSERT_EQ(s.save(585, a), 0);
    // 8 + 48 is the first cell of day 1, right after the 48 cells of Sunday.
    EXPECT_EQ(s.store().record(585, 1)[8 + 48], 0x3F);
    EXPECT_EQ(s.all(585)[1]["Smart"][1]["SmartLo"].asUInt() & 1u, 1u);
    EXPECT_EQ(Bytes(after.begin() + 344, after.end()), Bytes(before.begin() + 344, before.end())) << "the eighth row";
}

namespace {

// Reads the record from the file the store dumps, not from its memory. The file is opened as
// binary so that no byte is translated; one that cannot be opened gives an empty result.
Bytes dumped(zt_devsim::ParamRecords& store, uint32_t type, int channel)
{
    std::ifstream f(store.dump_file(type, channel), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

} // namespace

// The expected record is computed byte by byte from the one held before the save, then compared
// with the dump. A change anywhere in the record is therefore noticed, not only one in the cells.
TEST(ScheduleRecordPages, NewPagesSavedUnchangedRewriteOnlyWhatTheirSavesRebuild)
{
    // What each save may change in a byte of the record; everything else of
    // the dump must be identical.
    struct Case {
        const char* name;
        const char* profile;
        int page;
        uint32_t type;
        // Takes an offset and the old byte and returns the byte the save must leave there.
        // Returning the old byte unchanged means the save may not touch it.
        std::function<uint8_t(size_t at, uint8_t was)> expect;
    } const cases[] = {
        {"snapshot schedule: bits 4 to 6 of the seven days cleared", "nvr", 599, 599,
         [](size_t at, uint8_t was) { return at >= 8 && at < 8 + 7 * 48 ? uint8_t(was & 0x8F) : was; }},
        {"snapshot settings", "nvr", 598, 598, [](size_t, uint8_t was) { return was; }},
        {"smart and AI schedule of a recorder", "nvr", 522, 520, [](size_t, uint8_t was) { return was; }},
        {"smart and AI schedule of a hybrid recorder", "dvr6", 522, 520, [](size_t, uint8_t was) { return was; }},
        {"smart schedule of a camera", "ipc", 522, 520, [](size_t, uint8_t was) { return was; }},
        {"camera record schedule: byte cells of its kinds, word cells of sound", "ipc", 160825, 520,
         [](size_t at, uint8_t was) {
             // 0x87 keeps bits 0, 1, 2 and 7, which are normal, motion, alarm and PIR; bits 3 to 6
             // are cleared. The seven days end at 348 + 336 = 684, and the eighth row falls
             // through unchanged.
             if (at >= 348 && at < 348 + 7 * 48)
                 return uint8_t(was & 0x87);
             // Of each little-endian word only the lowest byte can keep anything, and there only
             // bit 6, the sound mark. The three upper bytes become 0.
             if (at >= 732 && at < 732 + 7 * 48 * 4)
                 return uint8_t((at - 732) % 4 == 0 ? was & 0x40 : 0);
             return was;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator for each row, so that one page's save does not change what the next one
        // starts from.
        Sim s(4, 4, 0, c.profile);
        std::vector<Bytes> want, before;
        for (int ch = 0; ch < 4; ++ch) {
            Bytes r = s.store().record(c.type, ch);
            before.push_back(r);
            for (size_t k = 0; k < r.size(); ++k)
                r[k] = c.expect(k, r[k]);
            want.push_back(r);
        }
        Json::Value a = s.all(c.page);
        ASSERT_EQ(a.size(), 4u);
        if (c.page == 160825)
            a = asDayArrays(a, {"Normal", "Motion", "Alarm", "Pir", "Sound"});
        ASSERT_EQ(s.save(c.page, a), 0);
        bool rewrote = false;
        for (int ch = 0; ch < 4; ++ch) {
            const Bytes now = dumped(s.store(), c.type, ch);
            EXPECT_EQ(diff(now, want[size_t(ch)]), std::vector<size_t>{}) << "channel " << ch;
            rewrote = rewrote || !diff(now, before[size_t(ch)]).empty();
        }
        // Only these two pages may alter the record, and they must do so, or their masks would
        // have been tried on seeds without the bits in question.
        EXPECT_EQ(rewrote, c.page == 599 || c.page == 160825) << "the seeds set bits the save rebuilds";
    }
}

// Channel 2 is saved with a mix of ordinary, fractional, missing and empty keys. The test then
// checks Monday's byte cells, all the sound words and both eighth rows.
TEST(ScheduleRecordPages, CameraScheduleRebuildsItsCellsAndSoundIsTheWholeWord)
{
    Sim s(4, 4, 0, "ipc");
    const Bytes before = s.store().record(520, 2);
    Json::Value a = asDayArrays(s.all(160825), {"Normal", "Motion", "Alarm", "Pir", "Sound"});
    // Monday: normal 08:00 to 18:00 as a fractional high key, PIR at 23:30; no sound anywhere.
    a[2]["NormalLo"][1] = Json::UInt(4294901760u);
    // Cut to 15, this gives cells 32 to 35. With cells 16 to 31 from the low key, the day runs
    // from 08:00 to 18:00.
    a[2]["NormalHi"][1] = 15.9;
    a[2]["PirLo"][1] = 0;
    a[2]["PirHi"][1] = 32768;
    a[2].removeMember("SoundLo");
    a[2].removeMember("SoundHi");
    a[2].removeMember("MotionLo"); // a kind left out reads as not selected
    a[2]["MotionHi"] = Json::Value(Json::arrayValue);
    ASSERT_EQ(s.save(160825, a), 0);
    const Bytes after = s.store().record(520, 2);
    for (int k = 0; k < 48; ++k) {
        // Normal is bit 0, PIR bit 7, and the alarm bit 2 is kept because its keys were sent back
        // as queried. Motion, bit 1, must be gone, since one of its keys is missing and the other
        // is empty.
        const uint8_t want = uint8_t((k >= 16 && k < 36 ? 0x01 : 0) | (k == 47 ? 0x80 : 0) |
                                     (before[348 + 48 + size_t(k)] & 0x04));
        EXPECT_EQ(after[348 + 48 + size_t(k)], want) << "Monday " << k;
    }
    for (size_t k = 732; k < 732 + 7 * 48 * 4; ++k)
        ASSERT_EQ(after[k], 0) << "word byte " << k;
    // The seven days of words end at 732 + 7 * 192 = 2076. Nothing from there to the end of the
    // record may change.
    EXPECT_EQ(Bytes(after.begin() + 732 + 7 * 192, after.end()), Bytes(before.begin() + 732 + 7 * 192, before.end()))
        << "the eighth row of words";
    EXPECT_EQ(Bytes(after.begin() + 348 + 7 * 48, after.begin() + 732), Bytes(before.begin() + 348 + 7 * 48, before.begin() + 732))
        << "the eighth row of bytes";
    // The next query reads the sound schedule as the whole word 0x40.
    a = asDayArrays(s.all(160825), {"Normal", "Motion", "Alarm", "Pir", "Sound"});
    a[2]["SoundLo"][0] = 1;
    ASSERT_EQ(s.save(160825, a), 0);
    EXPECT_EQ(rd(s.store().record(520, 2), 732, 4), 0x40u);
    EXPECT_EQ(s.all(160825)[2]["Sound"][0]["SoundLo"].asUInt(), 1u);
    EXPECT_EQ(s.all(520)[2]["Intelligent"][0]["IntelligentLo"].asUInt(), 0u) << "the smart bit went with the word";
}

// Where smart recording is stored depends on the device: bit 3 of the byte cells or bit 0 of the
// word cells. Each row checks first which place the query reads, then which one the save writes.
TEST(ScheduleRecordPages, SmartAndAiScheduleBitsByDeviceKindAndUiType)
{
    // The seeds: Tuesday's byte cells 20 to 23 carry bit 3, weekday word cells
    // 18 to 29 bit 0, every day's word cells 10 and 11 bits 1 to 3.
    struct Case {
        const char* profile;
        int uiType; // -1: the profile's own
        // The first flag puts smart recording into the byte cells, the second says whether the AI
        // kinds in bits 1 to 3 of the words are read and written at all.
        bool smartInBytes, ai;
    } const cases[] = {{"nvr", -1, false, true},
                       {"ipc", -1, false, false},
                       {"dvr6", -1, true, true},
                       {"dvr6-ui50", -1, false, true},
                       {"dvr6", 52, false, true},
                       {"dvr6", 51, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.uiType));
        Sim s(4, 4, 0, c.profile, c.uiType);
        Json::Value a = s.all(522);
        ASSERT_EQ(a.size(), 4u);
        // Tuesday is day 2. Byte cells 20 to 23 read as 0x00F00000 and word cells 18 to 29 as
        // 0x3FFC0000, so the number alone shows which table was used.
        EXPECT_EQ(a[1]["Intelligent"][2]["IntelligentLow"].asUInt(), c.smartInBytes ? 0x00F00000u : 0x3FFC0000u);
        EXPECT_EQ(a[1]["Intelligent"][2]["IntelligentHi"].asUInt(), 0u);
        // Cells 10 and 11 make 0xC00. Without AI the answer must be 0 although the seeded words
        // carry the bits.
        for (const char* k : {"AI_FD", "AI_PD", "aiIntelligent"})
            EXPECT_EQ(a[1][k][0][std::string(k) + "Low"].asUInt(), c.ai ? 0xC00u : 0u) << k;
        // Smart recording at 00:00 only, face detection at 23:30 only; "IntelligentHi" 65536 sets no cell.
        const Bytes before = s.store().record(520, 1);
        for (int d = 0; d < 7; ++d) {
            a[1]["Intelligent"][d]["IntelligentLow"] = 1;
            a[1]["Intelligent"][d]["IntelligentHi"] = 65536;
            a[1]["AI_FD"][d]["AI_FDLow"] = 0;
            a[1]["AI_FD"][d]["AI_FDHi"] = 32768;
        }
        a[1].removeMember("aiIntelligent"); // cleared where the device has it
        ASSERT_EQ(s.save(522, a), 0);
        const Bytes after = s.store().record(520, 1);
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < 48; ++k) {
                // The same half hour in both tables: day 1, cell 2 is byte 348 + 50 = 398 and the
                // word at 732 + 200 = 932.
                const size_t b = 348 + size_t(d) * 48 + size_t(k), w = 732 + (size_t(d) * 48 + size_t(k)) * 4;
                // Both start from the old values, so each bit not rebuilt below is expected to
                // survive.
                uint8_t wantB = before[b];
                uint32_t wantW = rd(before, w, 4);
                if (c.smartInBytes)
                    wantB = uint8_t((wantB & ~0x08) | (k == 0 ? 0x08 : 0));
                else
                    wantW = (wantW & ~1u) | (k == 0 ? 1u : 0u);
                // 0x0A covers bits 1 and 3, face detection and "aiIntelligent". Bit 2 is "AI_PD",
                // which was sent back as queried and so must stay.
                if (c.ai)
                    wantW = (wantW & ~0x0Au) | (k == 47 ? 0x02u : 0u);
                ASSERT_EQ(after[b], wantB) << d << " " << k;
                ASSERT_EQ(rd(after, w, 4), wantW) << d << " " << k;
            }
        EXPECT_EQ(diff(Bytes(before.begin(), before.begin() + 348), Bytes(after.begin(), after.begin() + 348)),
                  std::vector<size_t>{});
    }
}

// The save treats its members in two ways: bytes 8 to 12 are written even when their member is
// missing and then become 0, the rest only when a value is present.
TEST(ScheduleRecordPages, SnapshotSettingsWrittenAlwaysOrOnlyWhenPresent)
{
    Sim s;
    Json::Value a = s.all(598);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0]["FileName"].asString(), "yard-1.jpg");
    EXPECT_EQ(a[1]["SubResolutionWidth"], zttest::parse("[704,640,352]"));
    EXPECT_EQ(a[1]["MainResolutionHeight"], zttest::parse("[2160,1080,720]"));
    EXPECT_EQ(a[3]["HideStreamType"].asInt(), 1);
    EXPECT_EQ(a[1]["EmailCapInterv"].asUInt(), 120u);
    const Bytes before = s.store().record(598, 0), before1 = s.store().record(598, 1);
    // Channel 1: every member missing. Channel 2: the name at full width and more; a hidden
    // stream choice and resolutions sent back changed are not read.
    Json::Value e(Json::objectValue);
    a[0] = e;
    // Longer than the name's field of 64 bytes, 88 to 151, so the save has to cut it there.
    const std::string seventy(70, 'n');
    a[1]["FileName"] = seventy;
    a[1]["HideStreamType"] = 0;
    a[1]["MainResolutionWidth"] = zttest::parse("[1,2,3]");
    a[1]["FTPCapInterv"] = Json::Value();
    ASSERT_EQ(s.save(598, a), 0);
    const Bytes r0 = s.store().record(598, 0), r1 = s.store().record(598, 1);
    for (size_t at : {8, 9, 10, 11, 12})
        EXPECT_EQ(r0[at], 0) << "written always, byte " << at;
    for (size_t at = 13; at < 344; ++at)
        ASSERT_EQ(r0[at], before[at]) << "written only when present, byte " << at;
    EXPECT_EQ(std::string(r1.begin() + 88, r1.begin() + 152), std::string(64, 'n')) << "no terminator";
    // The first byte behind the name: the six extra characters must not run into it.
    EXPECT_EQ(r1[152], before1[152]);
    EXPECT_EQ(Bytes(r1.begin() + 13, r1.begin() + 88), Bytes(before1.begin() + 13, before1.begin() + 88));
    EXPECT_EQ(rd(r1, 164, 4), rd(before1, 164, 4)) << "null leaves the interval";
    // With no terminator in the field, the query has to stop at the field's width by itself.
    EXPECT_EQ(s.all(598)[1]["FileName"].asString(), std::string(64, 'n')) << "read back whole";
    // An empty name clears the field.
    a = s.all(598);
    // Unlike a missing name, which leaves the field alone, an empty one overwrites all 64 bytes
    // with zeros.
    a[2]["FileName"] = "";
    ASSERT_EQ(s.save(598, a), 0);
    const Bytes r2 = s.store().record(598, 2);
    EXPECT_EQ(Bytes(r2.begin() + 88, r2.begin() + 152), Bytes(64, 0));
}

// Both queries must answer the same text, and a save must not reach the device.
TEST(ScheduleRecordPages, AnalysisOverviewIsReadOnlyAndAlwaysTheCurrentValues)
{
    Sim s;
    std::string current, defaults;
    ASSERT_EQ(s.query(708, 1000, current), 0);
    ASSERT_EQ(s.query(708, 1200, defaults), 0);
    EXPECT_EQ(current, defaults) << "no factory defaults";
    const Json::Value a = zttest::parse(current);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0]["FunSwitchDisplay"].asUInt(), 0x13u);
    EXPECT_EQ(a[2]["FunSwitchDisplay"].asUInt(), 0x24u);
    EXPECT_EQ(a[0]["CloudVideoIsUsed"].asInt(), 1);
    EXPECT_EQ(a[1]["CloudPictureIsUsed"].asInt(), 1);
    EXPECT_EQ(a[3]["FtpPictureIsUsed"].asInt(), 1);
    EXPECT_EQ(a[1]["RecordDisplay"].asUInt(), 1u);
    // The count of sets is compared and not the result of save, so the test does not depend on
    // what a refused save returns.
    const size_t sets = s.sets();
    s.save(708, a);
    EXPECT_EQ(s.sets(), sets) << "nothing is sent";
}
