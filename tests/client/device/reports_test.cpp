// The capability wrapper's report decoders: binary records laid out byte by
// byte as a device sends them, the named JSON reports, and the expiry of
// alarms that other vendors never end (the clock moved by the test).
#include "ztclock.h"
#include "ztdevparamwrap.h"
#include "zt_devsim/profiles.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = QByteArray;

// Low byte first, the order in which the records hold their numbers: 0x28 at offset 100 becomes
// the bytes 28 00 00 00. The shift binds tighter than the mask, so a byte is picked out before the
// cut to 8 bits.
void put32(Bytes& b, int off, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = char(v >> (8 * i) & 0xFF);
}

// Seven bytes, with the year as a low and a high byte: 2024 is 0x07E8 and is stored as E8 07. The
// caller's buffer must already reach off + 6.
void putTime(Bytes& b, int off, int y, int mo, int d, int h, int mi, int s)
{
    b[off] = char(y & 0xFF);
    b[off + 1] = char(y >> 8);
    b[off + 2] = char(mo);
    b[off + 3] = char(d);
    b[off + 4] = char(h);
    b[off + 5] = char(mi);
    b[off + 6] = char(s);
}

// Every signal of the wrapper that carries a notice, as one line each.
struct Notices : QObject {
    // Filled in the order the signals are emitted, so comparing the whole list checks the order
    // and the absence of further notices as well as the content.
    QStringList lines;
    // The wrapper lives in the same thread, so these slots run inside the emitting call and the
    // lines are complete when inputStrcut returns.
    explicit Notices(ZTDevParamWrap& w)
    {
        connect(&w, &ZTDevParamWrap::updatePreviewAlarmPic, this, [this](quint64 ch, int code, int on, uint64_t t) {
            lines << QStringLiteral("pic %1 %2 %3 %4").arg(ch).arg(code).arg(on).arg(ZTDevParamWrap::getDataTime(t));
        });
        connect(&w, &ZTDevParamWrap::updateChAlaram, this, [this](quint64 ch, int code, int on, uint64_t t) {
            lines << QStringLiteral("alarm %1 %2 %3 %4").arg(ch).arg(code).arg(on).arg(ZTDevParamWrap::getDataTime(t));
        });
        connect(&w, &ZTDevParamWrap::updateChState, this,
                [this](int ch, int kind) { lines << QStringLiteral("state %1 %2").arg(ch).arg(kind); });
        connect(&w, &ZTDevParamWrap::queryDevStatus, this, [this] { lines << QStringLiteral("query"); });
        connect(&w, &ZTDevParamWrap::hddAlaramSig, this, [this](int s) { lines << QStringLiteral("hdd %1").arg(s); });
        // The signal gives the flag first and the channel second; the line turns them round, so
        // "vloss 2 1" means channel 2 has lost its video.
        connect(&w, &ZTDevParamWrap::videoLossReq, this,
                [this](bool lost, int ch) { lines << QStringLiteral("vloss %1 %2").arg(ch).arg(lost); });
        connect(&w, &ZTDevParamWrap::showReason, this, [this](const QString& r) { lines << "reason " + r; });
        // Notes just that the signal came; a test that needs the object must connect to the signal
        // itself.
        connect(&w, &ZTDevParamWrap::httpAlarmInfo, this, [this](QJsonObject) { lines << QStringLiteral("http"); });
    }
};

struct Wrap {
    ZTDevParamWrap w;
    // Declared after w on purpose: members are built in this order and destroyed in reverse, so
    // the wrapper exists while Notices connects to it and is still there when Notices goes.
    Notices n{w};
    // The reply plays the device's login answer. Its channel counts bound what later reports may
    // touch, and GetAlarmChns decides which layout alarm and status records are read in: the long
    // ones with it, the 36-byte ones without it.
    Wrap(int devType, const char* reply, int vendor = 0)
    {
        QJsonObject r = QJsonDocument::fromJson(reply).object();
        w.init(devType, r, vendor, false);
        // Notices is connected before init runs, so whatever init announces is dropped here and a
        // test sees the effects of its own reports.
        n.lines.clear();
    }
};

// The text for putTime(2024, 5, 6, 10, 11, 12): month before day, then the year.
const char* const kTime = "05-06-2024 10:11:12";

} // namespace

// Two layouts are covered. The 616-byte record has a mask of the reported channels at 0, their
// states at 4, the time at 8, and the same two masks for channels from 32 up at 28 and 60. The
// 36-byte record has one channel number at 0, its state at 4 and the time at 8. The long one gives
// a "pic" and an "alarm" line per channel, the short one just "alarm".
TEST(WrapperReports, BinaryAlarmRecords)
{
    struct Case {
        const char* name;
        const char* reply;
        int kind;
        std::function<Bytes()> record;
        QStringList expected;
    } cases[] = {
        {"mask 0x5, state 0x4: channel 0 ends, channel 2 begins", R"({"ChannelNum":4,"AnalogChNum":4,"GetAlarmChns":1})",
         191,
         [] {
             Bytes b(616, 0);
             // 0x5 has bits 0 and 2, so channels 0 and 2 are reported; of these 0x4 has bit 2
             // alone, so 2 is on and 0 is off. Channels 1 and 3 are in neither mask and must stay
             // silent.
             put32(b, 0, 0x5);
             put32(b, 4, 0x4);
             putTime(b, 8, 2024, 5, 6, 10, 11, 12);
             return b;
         },
         {QStringLiteral("pic 0 191 0 ") + kTime, QStringLiteral("alarm 0 191 0 ") + kTime,
          QStringLiteral("pic 2 191 1 ") + kTime, QStringLiteral("alarm 2 191 1 ") + kTime}},
        {"channel 33 from the second mask word", R"({"ChannelNum":40,"AnalogChNum":40,"GetAlarmChns":1})", 192,
         [] {
             // Bit 1 of the extension word stands for channel 32 + 1 = 33; its state comes from
             // the same bit of the word at 60.
             Bytes b(616, 0);
             put32(b, 28, 0x2);
             put32(b, 60, 0x2);
             putTime(b, 8, 2024, 5, 6, 10, 11, 12);
             return b;
         },
         {QStringLiteral("pic 33 192 1 ") + kTime, QStringLiteral("alarm 33 192 1 ") + kTime}},
        {"only the login reply's channels", R"({"ChannelNum":2,"AnalogChNum":2,"GetAlarmChns":1})", 191,
         [] {
             Bytes b(616, 0);
             // Bit 2 is channel 2, but a reply with ChannelNum 2 has channels 0 and 1, so no line
             // may come out.
             put32(b, 0, 0x4);
             put32(b, 4, 0x4);
             return b;
         },
         {}},
        {"intelligent alarm 0x28 is line crossing", R"({"ChannelNum":4,"AnalogChNum":4,"GetAlarmChns":1})", 251,
         [] {
             Bytes b(616, 0);
             put32(b, 0, 0x1);
             put32(b, 4, 0x1);
             // Report 251 has its kind of alarm in this word, and 0x28 turns the announced code
             // into 215.
             put32(b, 100, 0x28);
             putTime(b, 8, 2024, 5, 6, 10, 11, 12);
             return b;
         },
         {QStringLiteral("pic 0 215 1 ") + kTime, QStringLiteral("alarm 0 215 1 ") + kTime}},
        {"short record of channel 1", R"({"ChannelNum":4,"AnalogChNum":4})", 192,
         [] {
             Bytes b(36, 0);
             put32(b, 0, 1);
             put32(b, 4, 1);
             putTime(b, 8, 2024, 5, 6, 10, 11, 12);
             return b;
         },
         {QStringLiteral("alarm 1 192 1 ") + kTime}},
        {"short intelligent alarm 0x1000 stays 251", R"({"ChannelNum":4,"AnalogChNum":4})", 251,
         [] {
             Bytes b(36, 0);
             put32(b, 4, 1);
             // The short record has the kind at 24, not at 100. This value has no code of its own
             // here, so the notice goes out with the report's number, 251. The channel at 0 is
             // left zero.
             put32(b, 24, 0x1000);
             putTime(b, 8, 2024, 5, 6, 10, 11, 12);
             return b;
         },
         {QStringLiteral("alarm 0 251 1 ") + kTime}},
        // A channel the device does not have is dropped, not put on the last one.
        {"short record of channel 40 on 32 records", R"({"ChannelNum":32,"AnalogChNum":32})", 192,
         [] {
             Bytes b(36, 0);
             put32(b, 0, 40);
             put32(b, 4, 1);
             return b;
         },
         {}},
        {"short record of a negative channel", R"({"ChannelNum":4,"AnalogChNum":4})", 189,
         [] {
             Bytes b(36, 0);
             // Read as a signed number this is -1, which must be refused before it can serve as an
             // index.
             put32(b, 0, 0xFFFFFFFFu);
             put32(b, 4, 1);
             return b;
         },
         {}},
        {"a report cut short reads zeros", R"({"ChannelNum":4,"AnalogChNum":4})", 191, [] {
             // The cut after six bytes leaves the channel whole and the low half of the state. As
             // the low byte comes first, the state still reads 1, while the time is gone, reads as
             // zeros and becomes an empty text.
             Bytes b(36, 0);
             put32(b, 0, 3);
             put32(b, 4, 1);
             return b.left(6);
         },
         {QStringLiteral("alarm 3 191 1 ")}},
    };
    for (const Case& c : cases) {
        // A fresh wrapper per case, so no alarm or channel state of an earlier record can change
        // what the next one announces.
        Wrap w(0, c.reply);
        const Bytes b = c.record();
        w.w.inputStrcut(c.kind, b.constData(), b.size());
        EXPECT_EQ(w.n.lines, c.expected) << c.name;
    }
}

// Report 189 has two effects: a notice, and a stored videoLoss that can be read back through
// channelStatus.
TEST(WrapperReports, VideoLossOfAlarmRecordsIsStored)
{
    Wrap w(0, R"({"ChannelNum":4,"AnalogChNum":4})");
    Bytes b(36, 0);
    put32(b, 0, 2);
    put32(b, 4, 1);
    w.w.inputStrcut(189, b.constData(), b.size());
    EXPECT_EQ(w.w.channelStatus(2)->videoLoss, 1);
    // The flag holds back the stored value alone. The second report, with state 0, still sends its
    // notice, which is why two lines are expected at the end.
    w.w.m_bNormalWireless = true;
    put32(b, 4, 0);
    w.w.inputStrcut(189, b.constData(), b.size());
    EXPECT_EQ(w.w.channelStatus(2)->videoLoss, 1); // a mains-powered wireless product keeps it
    EXPECT_EQ(w.n.lines.size(), 2);
}

TEST(WrapperReports, ChannelStatusRecords)
{
    // A channel that comes online asks for the full status before its state goes out.
    Wrap w(3, R"({"ChannelNum":4,"AnalogChNum":0,"GetAlarmChns":1})");
    // The status record has its channel at 0, the state at 4, the recording byte at 16 and the
    // byte that makes it valid at 19. With byte 19 at zero the record state reads 0 even though
    // byte 16 is 1.
    Bytes b(600, 0);
    put32(b, 0, 2);
    b[4] = 2;
    b[16] = 1; // recording, but not valid
    w.w.inputStrcut(190, b.constData(), b.size());
    EXPECT_EQ(w.n.lines, (QStringList{"query", "state 2 0"}));
    EXPECT_EQ(w.w.getChState(2), 2);
    EXPECT_EQ(w.w.getRecordState(2), 0);
    b[19] = 1;
    // The channel is already in state 2, so moving on to 3 sends the state line without another
    // query. Byte 19 is now set, and the recording byte counts.
    b[4] = 3;
    w.n.lines.clear();
    w.w.inputStrcut(190, b.constData(), b.size());
    EXPECT_EQ(w.n.lines, (QStringList{"state 2 0"}));
    EXPECT_EQ(w.w.getRecordState(2), 1);

    // Remote channel status: one record per channel, each with its length.
    Bytes all;
    // Six records for a device of four channels: the last two have no channel to go to. These
    // records hold no channel number, so a record's place in the report decides its channel.
    for (int ch = 0; ch < 6; ++ch) {
        Bytes r(312, 0);
        put32(r, 0, 312);
        // The state is a signed byte: -1 is stored as 0xFF and must come back as -1, not 255.
        r[36] = char(ch % 2 ? -1 : 2);
        all += r;
    }
    w.n.lines.clear();
    w.w.inputStrcut(611, all.constData(), all.size());
    // The whole report gives one notice with channel -1 instead of one per channel.
    EXPECT_EQ(w.n.lines, (QStringList{"state -1 0"}));
    EXPECT_EQ((QList<int>{w.w.getChState(0), w.w.getChState(1), w.w.getChState(2), w.w.getChState(3)}),
              (QList<int>{2, -1, 2, -1}));
    // A record longer than the report left stops the walk.
    Bytes cut(300, 0);
    // The first record says it is 100 bytes long, so the second starts at 100, where a length of
    // 4000 meets 200 remaining bytes. Its state byte at 136 is never taken, and channel 1 keeps
    // the -1 of the report before, since the wrapper is the same.
    put32(cut, 0, 100);
    cut[36] = 3;
    put32(cut, 100, 4000);
    cut[136] = 2;
    w.w.inputStrcut(611, cut.constData(), cut.size());
    EXPECT_EQ(w.w.getChState(0), 3);
    EXPECT_EQ(w.w.getChState(1), -1);
    // Records from offset 0 even when a size word and records after it would
    // also fit the length (four spare bytes at the end): read after a word,
    // each state would come from byte 40 of a record.
    Bytes padded;
    for (int ch = 0; ch < 4; ++ch) {
        Bytes r(312, 0);
        put32(r, 0, 312);
        r[36] = char(ch == 1 ? 6 : 2);
        // Gives the wrong reading its own result: four bytes late, the states would come out as 0,
        // 2, 0, 0 instead of 2, 6, 2, 2.
        r[40] = char(ch == 1 ? 2 : 0);
        padded += r;
    }
    padded += Bytes(4, 0);
    w.w.inputStrcut(611, padded.constData(), padded.size());
    EXPECT_EQ((QList<int>{w.w.getChState(0), w.w.getChState(1), w.w.getChState(2), w.w.getChState(3)}),
              (QList<int>{2, 6, 2, 2}));
}

// A recorder's report mixes bit masks with one byte per channel or disk. Channels below 32 and
// those from 32 up have separate places, so the table's record sets bits or bytes on both sides of
// that border.
TEST(WrapperReports, AllStatusReport)
{
    struct Case {
        const char* name;
        // Eight disk bytes, sent at 36 to 43, and the one value the hdd notice must carry. In the
        // first case 3 wins although disk 8 reads 0; in the last the first seven are 0 and disk
        // 8's 4 comes through.
        QList<int> disks;
        int hdd;
    } cases[] = {
        {"worst of the first seven", {0, 1, 3, 2, 0, 0, 0, 0}, 3},
        {"all fine: disk 8's byte", {1, 1, 1, 1, 1, 1, 1, 1}, 1},
        {"only disk 8 fails", {0, 0, 0, 0, 0, 0, 0, 4}, 4},
    };
    for (const Case& c : cases) {
        Wrap w(3, R"({"ChannelNum":40,"AnalogChNum":0})");
        Bytes b(2220, 0);
        for (int i = 0; i < 8; ++i)
            b[36 + i] = char(c.disks.at(i));
        put32(b, 20, 0x2);          // motion channel 1
        put32(b, 32, 0x5);          // video loss channels 0 and 2
        b[300 + 3] = 1;             // channel 3 records
        // Bit 0 of the first extension word, at 384, is channel 32. The other extensions count the
        // same way: the record bytes start at 448, so 449 is channel 33, and bit 2 of the word at
        // 348 is channel 34.
        put32(b, 380 + 4, 0x1);     // motion channel 32
        b[384 + 64 + 1] = 2;        // channel 33 records
        put32(b, 344 + 4, 0x4);     // intelligent alarm channel 34
        w.w.inputStrcut(610, b.constData(), b.size());
        // The video losses come first, then one state notice for the whole report, then the disks.
        // The state's second number is 1 here, where the channel records of reports 190 and 611
        // give 0.
        EXPECT_EQ(w.n.lines, (QStringList{"vloss 0 1", "vloss 2 1", "state -1 1", QStringLiteral("hdd %1").arg(c.hdd)}))
            << c.name;
        EXPECT_EQ(w.w.channelStatus(1)->motionAlarm, 1) << c.name;
        EXPECT_EQ(w.w.channelStatus(32)->motionAlarm, 1) << c.name;
        EXPECT_EQ(w.w.getRecordState(3), 1) << c.name;
        EXPECT_EQ(w.w.getRecordState(33), 2) << c.name;
        EXPECT_EQ(w.w.channelStatus(34)->smartAlarm, 1) << c.name;
        EXPECT_EQ(w.w.channelStatus(0)->hddState, c.disks.at(0)) << c.name;
        // Later reports only store the video loss.
        w.n.lines.clear();
        // From 0x5 to 0x1 the loss on channel 2 ends. No vloss line tells of it, but the stored
        // value must fall to 0.
        put32(b, 32, 0x1);
        w.w.inputStrcut(610, b.constData(), b.size());
        EXPECT_EQ(w.n.lines, (QStringList{"state -1 1", QStringLiteral("hdd %1").arg(c.hdd)})) << c.name;
        EXPECT_EQ(w.w.channelStatus(2)->videoLoss, 0) << c.name;
    }
    // A camera reads switch and value pairs.
    Wrap ipc(4, R"({"ChannelNum":1})");
    Bytes b(2220, 0);
    // With device type 4 the same report number has another layout. Recording is on with value 2,
    // so 2 is stored; motion is off with value 1, so the value is ignored and 0 is stored. For a
    // recorder the word at 20 would be the motion mask.
    put32(b, 8, 1);
    put32(b, 12, 2);
    put32(b, 16, 0);
    put32(b, 20, 1);
    ipc.w.inputStrcut(610, b.constData(), b.size());
    EXPECT_EQ(ipc.w.getRecordState(0), 2);
    EXPECT_EQ(ipc.w.channelStatus(0)->motionAlarm, 0);
}

// A recorder of 256 channels: the all-status record as the simulator (the
// device's view) lays it out gives each channel its own record state, past
// the first 64 channels too; each alarm mask reaches the channels of its
// words and no further (the word after the intelligent masks is the
// intelligent status, not channels 224 to 255).
TEST(WrapperReports, AllStatusChannelsAsTheDeviceLaysThemOut)
{
    // The channels sit on both sides of the places where the layout changes, such as 31 and 32, 63
    // and 64, and the last one, 255. Neighbours have different types, so a shift by one channel
    // shows.
    struct Record {
        int channel;
        uint8_t type;
    } records[] = {{0, 1}, {31, 2}, {32, 3}, {63, 4}, {64, 5}, {65, 1}, {100, 2}, {200, 3}, {255, 4}};
    std::vector<uint8_t> types(256, 0);
    for (const Record& r : records)
        types[size_t(r.channel)] = r.type;
    const zt_devsim::Bytes sim = zt_devsim::all_status_record(types);
    // One alarm kind: the offset of its word for channels 0 to 31, the offset of its first
    // extension word, and the stored field it must reach. The pointer to member lets one loop
    // check four fields.
    struct Mask {
        const char* name;
        int low, ext;
        char ChnStatusInfo::*field;
        QList<int> channels; // set: in the low word, the extension, its last channel
    } masks[] = {
        {"motion", 20, 384, &ChnStatusInfo::motionAlarm, {3, 40, 255}},
        {"io", 28, 416, &ChnStatusInfo::ioAlarm, {4, 70, 255}},
        {"pir", 1412, 704, &ChnStatusInfo::pirAlarm, {5, 130, 255}},
        {"smart", 344, 348, &ChnStatusInfo::smartAlarm, {6, 160, 223}},
    };
    // A copy of the simulator's record, whose alarm masks are then set by hand below.
    Bytes b(reinterpret_cast<const char*>(sim.data()), int(sim.size()));
    // Channel 40 of the motion mask lies in the first extension word, at 384, as bit 8, which is
    // bit 0 of byte 385. Channel 223 of the smart mask is bit 31 of the word at 348 + 4 * 5 = 368,
    // the last word before the one at 372.
    auto setBit = [&b](int low, int ext, int ch) {
        const int at = ch < 32 ? low : ext + 4 * ((ch - 32) / 32);
        const int bit = ch < 32 ? ch : (ch - 32) % 32;
        b[at + bit / 8] = char(uchar(b[at + bit / 8]) | 1u << (bit % 8));
    };
    for (const Mask& m : masks)
        for (int ch : m.channels)
            setBit(m.low, m.ext, ch);
    // Were the smart mask read one word too far, channels 224 to 255 would all show an alarm.
    put32(b, 372, 0xFFFFFFFFu); // the intelligent status, all set

    Wrap w(3, R"({"ChannelNum":256,"AnalogChNum":0})");
    w.w.inputStrcut(610, b.constData(), b.size());
    // Goes through all 256 channels, not just those set, so a bit or type that lands on a wrong
    // channel fails too.
    for (int ch = 0; ch < 256; ++ch) {
        EXPECT_EQ(w.w.getRecordState(ch), types[size_t(ch)]) << "channel " << ch;
        for (const Mask& m : masks)
            EXPECT_EQ(w.w.channelStatus(ch)->*m.field, m.channels.contains(ch) ? 1 : 0) << m.name << " channel " << ch;
    }
}

TEST(WrapperReports, NoticesAsJson)
{
    Wrap w(3, R"({"ChannelNum":4,"AnalogChNum":0})");
    // The spies keep the signals' arguments, which Notices does not record for these three.
    QSignalSpy lock(&w.w, &ZTDevParamWrap::updateLoginForbidIP);
    QSignalSpy hdd(&w.w, &ZTDevParamWrap::updateHddStatus);
    QSignalSpy hddAlarm(&w.w, &ZTDevParamWrap::updateHddAlarm);
    // The words at 4 and 80 become "times" and "loginlimitcount". The text at 16 is copied without
    // a terminator; the zero fill behind it ends it.
    Bytes l(528, 0);
    put32(l, 4, 30);
    std::memcpy(l.data() + 16, "00:11:22:33:44:55", 17);
    put32(l, 80, 5);
    w.w.inputStrcut(113, l.constData(), l.size());
    ASSERT_EQ(lock.count(), 1);
    const QJsonObject o = lock.at(0).at(0).toJsonObject();
    EXPECT_EQ(o.value("times").toInt(), 30);
    EXPECT_EQ(o.value("loginlimitcount").toInt(), 5);
    EXPECT_EQ(o.value("mac").toString(), "00:11:22:33:44:55");

    Bytes h(44, 0);
    h[0] = 2;
    // The serial fills bytes 4 to 35 and the time follows at 36, so a reader that looked for a
    // zero byte would run on into the year. The decoder must stop at the field's 32 bytes.
    std::memcpy(h.data() + 4, "SN-0123456789ABCDEF0123456789ABC", 32); // a full field: no NUL
    putTime(h, 36, 2024, 5, 6, 10, 11, 12);
    w.w.inputStrcut(213, h.constData(), h.size());
    ASSERT_EQ(hdd.count(), 1);
    EXPECT_EQ(hdd.at(0).at(0).toJsonObject().value("HddSN").toString(), "SN-0123456789ABCDEF0123456789ABC");
    EXPECT_EQ(hdd.at(0).at(0).toJsonObject().value("AlarmTime").toString(), kTime);
    // One report 213 raises both disk signals: the first with the JSON object, the second with the
    // record's first byte, 2, as its second argument.
    ASSERT_EQ(hddAlarm.count(), 1);
    EXPECT_EQ(hddAlarm.at(0).at(1).toInt(), 2);

    // A failed JSON status text shows the device's reason and nothing else.
    const char fail[] = R"({"result":"fail","reason":"busy"})";
    // The length given includes the literal's closing zero byte, which must not keep the JSON from
    // being parsed.
    w.w.inputStrcut(65502, fail, int(sizeof fail));
    EXPECT_EQ(w.n.lines, (QStringList{"reason busy"}));
    w.n.lines.clear();
    const char ok[] = R"({"result":"success","data":{}})";
    w.w.inputStrcut(65502, ok, int(sizeof ok));
    EXPECT_EQ(w.n.lines, (QStringList{"http"}));
}

TEST(WrapperReports, AlarmStatusAnnouncesActiveAlarmsAndEndsOnce)
{
    Wrap w(4, R"({"ChannelNum":1})");
    // Sends one channel's status and returns the lines it caused. The first four words of a line
    // are kept, which cuts the time off the alarm lines, as this JSON carries none to compare
    // with; "state -1 1" has three words and stays whole.
    auto report = [&](int motion, int pir) {
        w.n.lines.clear();
        const QByteArray t = QStringLiteral(R"([{"motion":%1,"pir":%2,"io":0,"record":0}])").arg(motion).arg(pir).toUtf8();
        w.w.setAlarmStatus(t.constData());
        QStringList alarms;
        for (const QString& l : w.n.lines)
            alarms << l.section(' ', 0, 3);
        return alarms;
    };
    // The notice says on = 1 although the device sent 2; the stored motionAlarm keeps the 2. The
    // record state reads 2 as well, with "record" 0 in the JSON.
    EXPECT_EQ(report(2, 0), (QStringList{"pic 0 191 1", "alarm 0 191 1", "state -1 1"}));
    EXPECT_EQ(w.w.channelStatus(0)->motionAlarm, 2);
    EXPECT_EQ(w.w.getRecordState(0), 2);
    // Alarms that are on are announced before those that have just ended, so 187 comes ahead of
    // the end of 191. Sending the same status again repeats the start but not the end.
    EXPECT_EQ(report(0, 1), (QStringList{"pic 0 187 1", "alarm 0 187 1", "pic 0 191 0", "alarm 0 191 0", "state -1 1"}));
    EXPECT_EQ(report(0, 1), (QStringList{"pic 0 187 1", "alarm 0 187 1", "state -1 1"}));
    EXPECT_EQ(report(0, 0), (QStringList{"pic 0 187 0", "alarm 0 187 0", "state -1 1"}));
    EXPECT_EQ(report(0, 0), (QStringList{"state -1 1"}));
    // Not an array: only the state.
    w.n.lines.clear();
    w.w.setAlarmStatus("{");
    EXPECT_EQ(w.n.lines, (QStringList{"state -1 1"}));
}

TEST(WrapperReports, NamedAlarmsOfOtherVendorsEndBySweep)
{
    QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0));
    // The lambda refers to the local variable, so changing now moves the wrapper's time without
    // waiting.
    ZtClock::setClock([&] { return now; });
    // Vendor 3 selects the handling of alarms that have to be ended here. The alarm below is on
    // channel 3 though ChannelNum is 2, and it is still announced and kept among the active ones.
    Wrap w(4, R"({"ChannelNum":2})", 3);
    const QByteArray v = QByteArray(R"([{"Channel":3,"Status":1,"AlarmTime":")") + kTime + "\"}]";
    w.w.devAlaramProcess("MsgVLossAlarm", v.constData());
    EXPECT_EQ(w.n.lines, (QStringList{QStringLiteral("pic 3 189 1 ") + kTime}));
    EXPECT_TRUE(w.w.activeAlarms().value(3).contains(189));
    // For this name neither a notice nor a second line appears; the count stays at the one from
    // the video loss.
    w.w.devAlaramProcess("MsgPirAlarm", v.constData());
    EXPECT_EQ(w.n.lines.size(), 1);

    w.n.lines.clear();
    const QByteArray m = QByteArray(R"([{"Channel":1,"Status":1,"AlarmTime":")") + kTime + "\"}]";
    w.w.devAlaramProcess("MsgMotionAlarm", m.constData());
    EXPECT_EQ(w.n.lines, (QStringList{QStringLiteral("pic 1 191 1 ") + kTime, QStringLiteral("alarm 1 191 1 ") + kTime}));
    // The sweep runs once a second; the clock decides.
    w.n.lines.clear();
    // 35 seconds after the start the alarms still stand; one second more and they are over.
    now = now.addSecs(35);
    w.w.expireAlarms();
    EXPECT_TRUE(w.n.lines.isEmpty());
    now = now.addSecs(1);
    // No direct call this time: wait runs the event loop so that the wrapper's own timer does the
    // sweep. All of its lines are there afterwards, as the sweep finishes before the loop returns.
    QSignalSpy ended(&w.w, &ZTDevParamWrap::updateChAlaram);
    ASSERT_TRUE(ended.wait(5000));
    // The end time is the alarm's own time plus the 36 seconds passed, 10:11:12 to 10:11:48, and
    // not the test clock's 10:00:36. Channel 1 ends before channel 3 although it began later.
    EXPECT_EQ(w.n.lines, (QStringList{"pic 1 191 0 05-06-2024 10:11:48", "alarm 1 191 0 05-06-2024 10:11:48",
                                      "pic 3 189 0 05-06-2024 10:11:48"}));
    EXPECT_TRUE(w.w.activeAlarms().value(1).isEmpty());
    // Takes back the lambda before the variable it refers to goes out of scope.
    ZtClock::setClock({});
}

// Every report the wrapper turns into a signal's JSON, through the layouts'
// one decoder: bytes where the device puts them, the JSON the signal carries.
TEST(WrapperReports, NamedReportsThroughTheOneDecoder)
{
    // One number in the record: its offset, its size in bytes, and the value, written low byte
    // first.
    struct Put {
        int at, width;
        quint32 value;
    };
    struct Case {
        int kind, size;
        QList<Put> bytes;
        const char* text; // at its offset, if any
        int textAt;
        // The full object expected. It is compared as parsed JSON, so the order of keys does not
        // matter but a missing or extra key fails. Values with the top bit set must read unsigned:
        // 0xFFFFFFFE is 4294967294, not -2.
        const char* json;
    } cases[] = {
        {203, 4, {{0, 1, 57}, {1, 1, 2}}, nullptr, 0, R"({"UpgradeProcess":57,"UpgradeStatus":2})"},
        {252, 16, {{0, 1, 1}, {1, 1, 3}, {2, 1, 2}}, nullptr, 0, R"({"code_mode":1,"curShowMode":3,"curStreamNum":2})"},
        {253, 56, {{4, 4, 0x80000001u}, {8, 4, 300}, {12, 4, 7}, {16, 4, 4000}, {20, 4, 9}, {24, 1, 1}}, nullptr, 0,
         R"({"ChannelMask":2147483649,"curZoomValue":300,"zoomStep":7,"curFocusValue":4000,"focusStep":9,)"
         R"("autoFocusState":1})"},
        {257, 140, {{4, 4, 3}, {8, 4, 0xFFFFFFFEu}}, nullptr, 0, R"({"chn":3,"pageType":4294967294})"},
        {258, 72, {{4, 4, 1}, {8, 1, 2}, {9, 1, 80}, {10, 1, 1}, {11, 1, 1}, {12, 1, 9}, {13, 1, 3}, {14, 1, 1}},
         nullptr, 0,
         R"({"chn":1,"FloodLightMode":2,"FloodLightValue":80,"AudioAlarmSwitch":1,"FlashLight":1,"LineOutVolume":9,)"
         R"("FlashFrequency":3,"isDualtalkWorking":1})"},
        // A short light report: what it lacks reads as zero.
        {258, 10, {{4, 4, 2}, {8, 1, 1}, {9, 1, 5}}, nullptr, 0,
         R"({"chn":2,"FloodLightMode":1,"FloodLightValue":5,"AudioAlarmSwitch":0,"FlashLight":0,"LineOutVolume":0,)"
         R"("FlashFrequency":0,"isDualtalkWorking":0})"},
        {275, 616, {{556, 4, 900}}, nullptr, 0, R"({"ClientAutoLogoutTime":900})"},
        {615, 1056, {}, "V1.2.3", 8, R"({"OldVersion":"","NewVersion":"V1.2.3","model":"","message":"",)"
                                     R"("OldVersionEX":"","NewVersionEX":""})"},
        {616, 32, {{0, 2, 2024}, {2, 1, 5}, {3, 1, 6}, {4, 1, 10}, {5, 1, 11}, {6, 1, 12}, {8, 1, 3}, {9, 1, 2}}, nullptr,
         0, R"({"LastTime":"05-06-2024 10:11:12","ChannelNo":3,"RecType":2})"},
    };
    Wrap w(3, R"({"ChannelNum":4,"AnalogChNum":0})");
    QList<QPair<int, QJsonObject>> got;
    // Makes a slot that files the object under the report number its signal belongs to, so a
    // report that leaves through another report's signal is caught by the check of first.
    auto take = [&](int kind) { return [&got, kind](QJsonObject o) { got << qMakePair(kind, o); }; };
    QObject::connect(&w.w, &ZTDevParamWrap::updateUpgradeStatus, take(203));
    QObject::connect(&w.w, &ZTDevParamWrap::updateFishEyeIpcStatus, take(252));
    QObject::connect(&w.w, &ZTDevParamWrap::updatePTZIpcStat, take(253));
    QObject::connect(&w.w, &ZTDevParamWrap::GroupParamChanged, take(257));
    QObject::connect(&w.w, &ZTDevParamWrap::updateFloodLight, take(258));
    QObject::connect(&w.w, &ZTDevParamWrap::updateClientAutoLogoutTime, take(275));
    // This signal passes its object by reference, so it gets its own slot, which stores a copy.
    QObject::connect(&w.w, &ZTDevParamWrap::httpUgradeInfo, [&got](QJsonObject& o) { got << qMakePair(615, o); });
    QObject::connect(&w.w, &ZTDevParamWrap::updateDevLastRecord, take(616));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Bytes b(c.size, 0);
        for (const Put& p : c.bytes)
            for (int i = 0; i < p.width; ++i)
                b[p.at + i] = char(p.value >> (8 * i) & 0xFF);
        if (c.text)
            std::memcpy(b.data() + c.textAt, c.text, std::strlen(c.text));
        got.clear();
        w.w.inputStrcut(c.kind, b.constData(), b.size());
        // Exactly one of the connected signals may answer a report; the checks below read
        // got.at(0) and rely on it.
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.at(0).first, c.kind);
        EXPECT_EQ(got.at(0).second, QJsonDocument::fromJson(c.json).object())
            << QJsonDocument(got.at(0).second).toJson(QJsonDocument::Compact).toStdString();
    }
}

// The channel records of the status reports take every field the wrapper
// keeps from where the device lays it out, through the same layouts.
TEST(WrapperReports, ChannelRecordFieldsThroughTheOneDecoder)
{
    // Consecutive values make neighbouring bytes differ, so a block copied from one byte off does
    // not compare equal.
    auto fill = [](Bytes& b, int at, int n, char first) {
        for (int i = 0; i < n; ++i)
            b[at + i] = char(first + i);
    };
    // The new device status record (alarm channels on).
    Wrap w(3, R"({"ChannelNum":4,"AnalogChNum":0,"GetAlarmChns":1})");
    Bytes b(600, 0);
    put32(b, 0, 1);
    b[4] = 3;
    b[16] = 1;
    b[19] = 1;
    // The four bytes of this word and of the next differ from one another, so a wrong offset or
    // byte order changes the result.
    put32(b, 20, 0x11223344);
    put32(b, 24, 0x55667788);
    put32(b, 92, 0x07);
    put32(b, 560, 0x99AABBCC);
    b[564] = 1;
    // Bytes 568 to 599, up to the very end of the 600-byte record; the last byte must still be
    // taken.
    fill(b, 568, 32, 'a');
    w.w.inputStrcut(190, b.constData(), b.size());
    const ChnStatusInfo* r = w.w.channelStatus(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->chState, 3);
    EXPECT_EQ(r->recordState, 1);
    EXPECT_EQ(quint32(r->statusWord), 0x11223344u);
    EXPECT_EQ(r->abilityBits, 0x55667788u);
    EXPECT_EQ(r->statusByte, 7);
    EXPECT_EQ(r->abilityBits2, 0x99AABBCCu);
    EXPECT_EQ(r->batteryPowered, 1);
    EXPECT_EQ(QByteArray(r->extAbility, 32), b.mid(568, 32));

    // The old record (alarm channels off): 36 bytes, other places.
    Wrap old(3, R"({"ChannelNum":4,"AnalogChNum":0})");
    // Here the status word is at 16, where the new record has its recording byte; the ability bits
    // are at 20 and the status byte at 28. Reading one layout as the other would fill these fields
    // with wrong values.
    Bytes o(36, 0);
    put32(o, 0, 2);
    o[4] = 2;
    put32(o, 16, 0x01020304);
    put32(o, 20, 0x0A0B0C0D);
    o[28] = 5;
    old.w.inputStrcut(190, o.constData(), o.size());
    r = old.w.channelStatus(2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->chState, 2);
    EXPECT_EQ(r->statusWord, 0x01020304);
    EXPECT_EQ(r->abilityBits, 0x0A0B0C0Du);
    EXPECT_EQ(r->statusByte, 5);

    // A remote channel record of a recorder.
    Bytes rc(312, 0);
    // No channel number is stored in this record; being the first in the report, it belongs to
    // channel 0. It goes to the first wrapper, whose channel 1 was filled above.
    put32(rc, 0, 312);
    rc[36] = 2;
    rc[46] = 4;
    put32(rc, 48, 0x31323334);
    put32(rc, 52, 0x41424344);
    // Fills 56 to 183, right up to the two flags at 184 and 185, so a copy that is too long or too
    // short meets other bytes.
    fill(rc, 56, 128, 'A');
    rc[184] = 1;
    rc[185] = 1;
    put32(rc, 192, 0x51525354);
    fill(rc, 196, 32, '0');
    w.w.inputStrcut(611, rc.constData(), rc.size());
    r = w.w.channelStatus(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->chState, 2);
    EXPECT_EQ(r->statusByte, 4);
    EXPECT_EQ(r->statusWord, 0x31323334);
    EXPECT_EQ(r->abilityBits, 0x41424344u);
    EXPECT_EQ(QByteArray(r->remoteInfo, 128), rc.mid(56, 128));
    EXPECT_EQ(r->autoConnect, 1);
    EXPECT_EQ(r->batteryPowered, 1);
    EXPECT_EQ(r->abilityBits2, 0x51525354u);
    EXPECT_EQ(QByteArray(r->extAbility, 32), rc.mid(196, 32));
}
