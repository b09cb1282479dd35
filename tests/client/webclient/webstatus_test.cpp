// The device's status reports as the web client gets them (190 in both
// forms, 610, 611), from byte fixtures to parsed JSON: every field at its
// place, short payloads zero-filled, strides that would read outside the
// payload, and the kinds the client is not given.
#include "ztwebstatus.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<quint8>;

// Writes v with its lowest byte first, whatever the host's byte order: 0x80000001 is stored as 01
// 00 00 80. There is no bounds check, so b must already hold at + 4 bytes.
void put32(Bytes& b, size_t at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = quint8(v >> (8 * i));
}

// Fills seven bytes: the year as a 16-bit value, low byte first (2024 is e8 07), then one byte
// each for month, day, hour, minute and second. The byte after them is left as it was. The reports
// are expected to show this as "2024-01-05-08-09-10".
void putTime(Bytes& b, size_t at)
{
    b[at] = 2024 & 0xff;
    b[at + 1] = 2024 >> 8;
    b[at + 2] = 1;
    b[at + 3] = 5;
    b[at + 4] = 8;
    b[at + 5] = 9;
    b[at + 6] = 10;
}

// Passes exactly b.size() as the payload length, so a test shortens a payload just by shortening
// its vector. A refused kind fails the test through EXPECT_TRUE but does not stop it; the caller
// then goes on with whatever out holds.
Json::Value convert(quint16 kind, const Bytes& b, ztwebstatus::Device d)
{
    Json::Value out;
    EXPECT_TRUE(ztwebstatus::reportToJson(kind, b.data(), uint(b.size()), d, out));
    return out;
}

// Reads expected values written as text. Line breaks inside the raw strings are plain JSON
// whitespace, so long expectations can be wrapped freely.
Json::Value parsed(const char* text)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    Json::Value v;
    r->parse(text, text + std::strlen(text), &v, nullptr);
    return v;
}

// A value as compact JSON with its keys sorted and numbers as numbers
// (jsoncpp tells signed from unsigned numbers apart; the client does not).
std::string canon(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    // The brackets make any value an array document, so a bare null can be compared too: it
    // becomes [null].
    const std::string text = "[" + Json::writeString(b, v) + "]";
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

// The second Device value picks the layout: true for the long form, false for the short one. The
// first value matters in the short form, where of the types tried here only 3 yields data.
TEST(WebStatus, ChannelStateLongAndShortFormsByDeviceType)
{
    Bytes lng(616, 0);
    put32(lng, 0, 3);
    put32(lng, 4, quint32(-2));
    putTime(lng, 8);
    // Together with the 200 written at byte 98, this pins the signedness of single bytes: 0xff
    // here must come out as -1, while 200 must stay 200 and not turn into -56.
    lng[16] = 0xff; // signed: -1
    lng[17] = 2;
    lng[18] = 1;
    lng[19] = 1;
    put32(lng, 20, 7);
    put32(lng, 24, 0x80000001u);
    put32(lng, 92, 9);
    lng[97] = 4;
    lng[98] = 200;
    // One byte feeds two keys: both chnMode and bChnMode are expected to be 1.
    lng[552] = 1;
    put32(lng, 560, 0xfffffffeu);
    lng[564] = 3;
    // Distinct values, 100 to 107, show a swapped or shifted element. The last word ends at byte
    // 600, inside the 616 of the form.
    for (int i = 0; i < 8; ++i)
        put32(lng, 568 + 4 * i, quint32(100 + i));
    const Json::Value a = convert(190, lng, {0, true, 4});
    EXPECT_EQ(canon(a), canon(parsed(R"({"Channel":3,"Status":-2,"AlarmTime":"2024-01-05-08-09-10","RecState":-1,"CurRecType":2,
        "Schedule":1,"RecEnable":1,"ProtocolType":7,"Abilities":2147483649,"IPCDevTypeFlag":9,"InputNum":4,
        "OutputNum":200,"chnMode":1,"bChnMode":1,"AbilitiesEx":4294967294,"u8WirelessIpcType":3,
        "AbilitiesArr":[100,101,102,103,104,105,106,107]})"))) << a.toStyledString();

    // Eight bytes with the long form: the rest reads as zero.
    const Bytes eight(lng.begin(), lng.begin() + 8);
    const Json::Value z = convert(190, eight, {3, true, 4});
    EXPECT_EQ(z["Channel"].asUInt(), 3u);
    EXPECT_EQ(z["Status"].asInt(), -2);
    EXPECT_EQ(z["AlarmTime"].asString(), "0000-00-00-00-00-00");
    for (const char* k : {"RecState", "ProtocolType", "Abilities", "InputNum", "AbilitiesEx"})
        EXPECT_EQ(z[k].asInt64(), 0) << k;
    // The array keeps its eight elements even when none of its bytes arrived; a short payload
    // changes values, not the shape of the result.
    EXPECT_EQ(z["AbilitiesArr"].size(), 8u);

    Bytes sht(36, 0);
    put32(sht, 0, 1);
    put32(sht, 4, 5);
    putTime(sht, 8);
    put32(sht, 16, 2);
    put32(sht, 20, 0xf0);
    sht[28] = 6;
    struct {
        int type;
        const char* data;
    } cases[] = {
        {3, R"({"Data":{"Channel":1,"Status":5,"AlarmTime":"2024-01-05-08-09-10","ProtocolType":2,"Abilities":240,
               "IPCDevTypeFlag":6,"AbilitiesEx":0}})"},
        {6, "null"},
        {0, "null"},
    };
    // The same 36 bytes go in each time, so the device type alone decides between the Data object
    // and a bare null.
    for (const auto& c : cases)
        EXPECT_EQ(canon(convert(190, sht, {c.type, false, 4})), canon(parsed(c.data))) << c.type;
    // A payload longer than the form is cut to it.
    Bytes longer = sht;
    // The added bytes are 0xee rather than zero, so reading beyond the 36 bytes of the form would
    // show up, for instance in AbilitiesEx, which is expected to stay 0.
    longer.resize(700, 0xee);
    EXPECT_EQ(canon(convert(190, longer, {3, false, 4})), canon(parsed(cases[0].data)));
}

// Fills one record so that neighbouring fields hold different values, then converts it for two
// device types. A wrong offset thus shows as a wrong value, and the types may differ only in the
// four version keys.
TEST(WebStatus, AllChannelsStatusWithItsArraysAndTheHybridsVersionKeys)
{
    Bytes r(ztwebstatus::kAllStatusSize, 0);
    putTime(r, 0);
    const struct {
        const char* key;
        size_t at;
    } words[] = {{"RecordEnable", 8}, {"RecordStatus", 12}, {"MotionEnable", 16}, {"MotionStatus", 20},
                 {"IOEnable", 24}, {"IOStatus", 28}, {"VLossStatus", 32}, {"AudioStatus", 336},
                 {"IntelligentChnStatus", 344}, {"IntelligentStatus", 372}, {"CameraCoverSwitch", 376},
                 {"CameraCoverState", 380}, {"PirEnable", 1408}, {"PirStatus", 1412}};
    // Counting up gives each of the 14 words its own value, 0xfffffff0 to 0xfffffffd, without
    // wrapping. The set top bit also shows whether they are read as unsigned.
    quint32 n = 0xfffffff0u;
    for (const auto& w : words)
        put32(r, w.at, n++);
    for (int i = 0; i < 8; ++i)
        r[36 + i] = quint8(i + 1);
    for (int i = 0; i < 32; ++i)
        r[300 + i] = quint8(i);
    r[332] = 1;
    r[335] = 2;
    for (int i = 0; i < 256; ++i)
        r[448 + i] = quint8(i);
    // Both page fields have 128 bytes here, though their JSON arrays have 256 places. The second
    // one counts from 1 to 128, so its last byte is nonzero and a copy that stops early is
    // noticed.
    for (int i = 0; i < 128; ++i) {
        r[768 + i] = 0xff;
        r[1993 + i] = quint8(i + 1);
    }
    // The two tables lie back to back, at 896 and 1152, and run in opposite directions, so mixing
    // them up fails: place 200 of the first is 200, place 0 of the second is 255.
    for (int i = 0; i < 256; ++i) {
        r[896 + i] = quint8(i);
        r[1152 + i] = quint8(255 - i);
    }
    // In these sparse arrays the offset is the start plus four times the index: 348 + 20 is
    // element 5, the last before the word at 372.
    put32(r, 348 + 20, 66);  // IntelligentChnStatusExt[5]
    put32(r, 384 + 28, 77);  // MotionStatusExt[7]
    put32(r, 416, 88);       // IOStatusExt[0]
    put32(r, 704 + 4, 99);   // PIRStatusExt[1]
    put32(r, 736 + 8, 111);  // SmokeStatusExt[2]
    r[1960] = 4;

    for (int type : {6, 3}) {
        SCOPED_TRACE(type);
        const Json::Value v = convert(610, r, {type, false, 4});
        EXPECT_EQ(v["AlarmTime"].asString(), "2024-01-05-08-09-10");
        // Restarts the count so that the checks walk the words table in the order in which it was
        // written.
        n = 0xfffffff0u;
        for (const auto& w : words)
            EXPECT_EQ(v[w.key].asUInt(), n++) << w.key;
        EXPECT_EQ(canon(v["HddStatus"]), canon(parsed("[1,2,3,4,5,6,7,8]")));
        ASSERT_EQ(v["RecordAllStatus"].size(), 32u);
        EXPECT_EQ(v["RecordAllStatus"][31].asInt(), 31);
        EXPECT_EQ(v["FtpNewVersFlag"].asInt(), 1);
        EXPECT_EQ(v["zeroChSwitch"].asInt(), 2);
        EXPECT_EQ(canon(v["IntelligentChnStatusExt"]), canon(parsed("[0,0,0,0,0,66]")));
        EXPECT_EQ(canon(v["MotionStatusExt"]), canon(parsed("[0,0,0,0,0,0,0,77]")));
        EXPECT_EQ(canon(v["IOStatusExt"]), canon(parsed("[88,0,0,0,0,0,0,0]")));
        EXPECT_EQ(canon(v["PIRStatusExt"]), canon(parsed("[0,99,0,0,0,0,0,0]")));
        EXPECT_EQ(canon(v["SmokeStatusExt"]), canon(parsed("[0,0,111,0,0,0,0,0]")));
        // Eight rows of 32: row k, place p is channel 32 + 32k + p.
        const Json::Value& ext = v["RecordAllStatusExt"];
        ASSERT_EQ(ext.size(), 8u);
        for (Json::ArrayIndex k = 0; k < 8; ++k) {
            ASSERT_EQ(ext[k].size(), 32u);
            EXPECT_EQ(ext[k][5].asInt(), int(32 * k + 5));
        }
        for (const char* key : {"PageIntelligentChn", "PageIntelligentChnExt"}) {
            const Json::Value& page = v[key];
            ASSERT_EQ(page.size(), 256u) << key;
            EXPECT_NE(page[127].asInt(), 0) << key;
            // The places past the 128 source bytes must be zero. For the first page the next
            // record bytes are the InputNum table, 0, 1, 2 and so on, so reading on would give a
            // nonzero value from place 129.
            for (Json::ArrayIndex i = 128; i < 256; ++i)
                EXPECT_EQ(page[i].asInt(), 0) << key << " " << i;
        }
        EXPECT_EQ(v["PageIntelligentChn"][0].asInt(), 255);
        ASSERT_EQ(v["InputNum"].size(), 256u);
        ASSERT_EQ(v["OutputNum"].size(), 256u);
        EXPECT_EQ(v["InputNum"][200].asInt(), 200);
        EXPECT_EQ(v["OutputNum"][0].asInt(), 255);
        EXPECT_EQ(v["PlaybackState"].asInt(), 4);
        for (const char* key : {"OldVer", "NewVer", "DevType", "VersFlag"})
            EXPECT_EQ(v.isMember(key), type == 6) << key;
        if (type == 6) {
            EXPECT_EQ(v["OldVer"], Json::Value(true));
            EXPECT_EQ(v["NewVer"], Json::Value(true));
            EXPECT_EQ(v["DevType"], Json::Value(true));
            EXPECT_EQ(v["VersFlag"].asInt(), 1);
        }
    }
    // A short record reads as zero-filled.
    const Json::Value z = convert(610, Bytes(r.begin(), r.begin() + 10), {0, false, 4});
    EXPECT_EQ(z["AlarmTime"].asString(), "2024-01-05-08-09-10");
    // The word was stored as f0 ff ff ff; only f0 ff lies within the ten bytes, and the missing
    // upper half counts as zero.
    EXPECT_EQ(z["RecordEnable"].asUInt(), 0xfff0u); // two of its four bytes
    EXPECT_EQ(z["PlaybackState"].asInt(), 0);
    EXPECT_EQ(z["InputNum"].size(), 256u);
}

namespace {

// One 611 element of the given stride for channel c.
void putChannel(Bytes& b, size_t at, quint32 stride, int c)
{
    put32(b, at, stride);
    const size_t i = at + 8;
    // The furthest field, eight words from i + 188, ends at i + 220. A buffer without that room
    // gets the stride word alone, which itself needs four bytes at at.
    if (b.size() < i + 220)
        return;
    put32(b, i, 0x11223344u + quint32(c)); // low word
    put32(b, i + 4, 0xa0000000u);          // high word
    // Channel 1's name fills all 20 bytes of its field, up to the state byte at i + 28, so reading
    // it must stop by length. "Door" is copied without its end byte and relies on the buffer being
    // zeroed.
    const char* name = c == 1 ? "ABCDEFGHIJKLMNOPQRST" : "Door";
    std::memcpy(&b[i + 8], name, std::strlen(name));
    b[i + 28] = 0xff; // CurChnState -1
    b[i + 36] = 0x80; // AlarmSchedule -128
    b[i + 37] = 0xff; // ChannelNum 255
    b[i + 38] = 2;
    put32(b, i + 40, 5);
    // Abilities carries the channel number, which tells the elements apart after conversion.
    put32(b, i + 44, quint32(c));
    b[i + 176] = 0xfe; // chnMode -2
    b[i + 177] = 0xfe; // 254
    put32(b, i + 184, 9);
    put32(b, i + 188 + 28, 42);
}

} // namespace

// The third Device value is the channel count and sets the array's size. The stride places the
// elements; those that cannot be reached within the payload still appear, filled with zeros.
TEST(WebStatus, ChannelInformationByStrideNeverReadsOutsideThePayload)
{
    // Two channels of 312 bytes each.
    Bytes two(624, 0);
    putChannel(two, 0, 312, 0);
    putChannel(two, 312, 312, 1);
    const Json::Value v = convert(611, two, {0, false, 2});
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(canon(v[0]), canon(parsed(R"({"DevTypeL":287454020,"DevTypeH":2684354560,"CurChnName":"Door","CurChnState":-1,
        "RecState":0,"CurRecType":0,"MDState":0,"IOState":0,"VLossState":0,"HddState":0,"MDSchedule":0,
        "AlarmSchedule":-128,"ChannelNum":255,"IPCDevTypeFlag":2,"ProtocolType":5,"Abilities":0,"chnMode":-2,
        "chnName_EX":"","u8WirelessIpcType":254,"AbilitiesEx":9,"AbilitiesArr":[0,0,0,0,0,0,0,42]})")))
        << v[0].toStyledString();
    EXPECT_EQ(v[1]["CurChnName"].asString(), "ABCDEFGHIJKLMNOPQRST"); // 20 bytes, no end byte
    EXPECT_EQ(v[1]["Abilities"].asUInt(), 1u);

    // A wider stride than the slot: only the slot's 312 bytes of each.
    Bytes wide(2 * 400, 0);
    putChannel(wide, 0, 400, 0);
    putChannel(wide, 400, 400, 1);
    const Json::Value w = convert(611, wide, {0, false, 2});
    EXPECT_EQ(w[1]["Abilities"].asUInt(), 1u);
    EXPECT_EQ(w[1]["CurChnName"].asString(), "ABCDEFGHIJKLMNOPQRST");

    // Looks at fields from the start, middle and end of an element. A partly received element
    // counts as filled, since its DevTypeL is nonzero. Abilities would not do as a sign: it is 0
    // for channel 0 anyway.
    const auto zeroFilled = [](const Json::Value& e) {
        return e["DevTypeL"].asUInt() == 0 && e["CurChnName"].asString().empty() && e["ChannelNum"].asInt() == 0
               && e["AbilitiesArr"][7].asUInt() == 0;
    };
    struct {
        const char* name;
        // The huge stride is paired with three channels because 2 * 0x7fffffff does not fit a
        // signed 32-bit value; wrapped, it would be -2, an offset before the payload.
        qint32 stride;
        size_t length; // of the payload, from the two-channel fixture's bytes
        int channels;
        int filled;    // leading elements with their fields
    } cases[] = {
        {"a stride of zero", 0, 624, 2, 0},
        {"a negative stride", -312, 624, 2, 0},
        {"a huge stride", 0x7fffffff, 624, 3, 1},
        {"the second element cut short", 312, 400, 2, 2},
        {"a payload shorter than its first word", 312, 3, 2, 0},
        {"more channels than elements", 312, 624, 5, 2},
        {"no channels", 312, 624, 0, 0},
        {"a negative channel count", 312, 624, -4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b(two.begin(), two.begin() + std::min(c.length, two.size()));
        // Only the first element's stride is replaced; the second keeps its 312. The three-byte
        // payload has no room for the word and is passed as it is.
        if (b.size() >= 4)
            put32(b, 0, quint32(c.stride));
        const Json::Value a = convert(611, b, {0, false, c.channels});
        ASSERT_TRUE(a.isArray());
        ASSERT_EQ(int(a.size()), std::max(c.channels, 0));
        // Filled elements must come first: with five channels and two elements, 0 and 1 have their
        // fields and 2 to 4 are zero.
        for (int i = 0; i < int(a.size()); ++i)
            EXPECT_EQ(zeroFilled(a[i]), i >= c.filled) << i;
    }
    // The second element cut short: the part that arrived is read.
    Bytes cut(two.begin(), two.begin() + 312 + 8 + 12);
    // Of the second element 20 bytes remain: 8 before its fields, 8 for the two DevType words and
    // 4 of the name, hence "ABCD". ChannelNum lies beyond the cut and reads 0.
    const Json::Value p = convert(611, cut, {0, false, 2});
    EXPECT_EQ(p[1]["DevTypeL"].asUInt(), 0x11223345u);
    EXPECT_EQ(p[1]["CurChnName"].asString(), "ABCD");
    EXPECT_EQ(p[1]["ChannelNum"].asInt(), 0);
}

// The kinds tried include the direct neighbours of 190, 610 and 611, so a range check in place of
// exact matches would fail.
TEST(WebStatus, OtherKindsAreNotGiven)
{
    const Bytes b(700, 1);
    for (quint16 kind : {0, 189, 191, 609, 612, 65500}) {
        Json::Value out = Json::Value("untouched");
        EXPECT_FALSE(ztwebstatus::reportToJson(kind, b.data(), uint(b.size()), {3, true, 4}, out)) << kind;
    }
    // No payload at all reads as zeros.
    Json::Value none;
    ASSERT_TRUE(ztwebstatus::reportToJson(190, nullptr, 0, {0, true, 1}, none));
    EXPECT_EQ(none["AlarmTime"].asString(), "0000-00-00-00-00-00");
    // Reuses the value that holds the 190 object, so the result must replace it: one element for
    // one channel, even with no payload.
    ASSERT_TRUE(ztwebstatus::reportToJson(611, nullptr, 0, {0, false, 1}, none));
    EXPECT_EQ(none.size(), 1u);
}
