// The capability wrapper's channel table and product flags from login
// replies of both kinds, and the channel information of HTTP-API logins.
#include "ztdevparamwrap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Text that is not a JSON object yields an empty object rather than an error, so a slip in a
// literal below makes the wrapper see a login reply without keys.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Reads every record through the public getter, so comparing with an expected list checks the
// number of records as well as their states; an empty list means there are none.
QList<int> states(const ZTDevParamWrap& w)
{
    QList<int> out;
    for (int i = 0; i < w.channelRecords(); ++i)
        out << w.getChState(i);
    return out;
}

} // namespace

// With device type 0 the two counts decide the start state: 4 of 4 analog gives 2 for each
// channel, 2 of 4 leaves all at 0, the analog ones included.
TEST(ParamWrap, ChannelRecordsFromTheLoginReply)
{
    struct Case {
        const char* name;
        int devType;
        const char* reply;
        // Selects the key names init reads: ChannelNum and AnalogChNum when false, channel_num and
        // analog_channel_num when true.
        bool http;
        QList<int> states;
    } cases[] = {
        {"all-analog DVR online", 0, R"({"ChannelNum":4,"AnalogChNum":4})", false, {2, 2, 2, 2}},
        {"hybrid DVR: nothing reported", 0, R"({"ChannelNum":4,"AnalogChNum":2})", false, {0, 0, 0, 0}},
        {"NVR: nothing reported", 3, R"({"ChannelNum":3,"AnalogChNum":0})", false, {0, 0, 0}},
        {"IPC online", 4, R"({"ChannelNum":1})", false, {2}},
        {"HTTP IPC", 4, R"({"channel_num":1,"analog_channel_num":0})", true, {2}},
        {"private keys ignored over HTTP", 3, R"({"ChannelNum":8})", true, {}},
        {"no reply", 3, "{}", false, {}},
    };
    for (const Case& c : cases) {
        ZTDevParamWrap w;
        QJsonObject r = json(c.reply);
        w.init(c.devType, r, 0, c.http);
        EXPECT_EQ(states(w), c.states) << c.name;
        EXPECT_EQ(w.getChState(-1), -1) << c.name;
        // The record count is the first index past the end; in the rows without records that is
        // index 0. The -1 is also the state of a record whose channel is not connected, so it does
        // not prove a bad index.
        EXPECT_EQ(w.getChState(w.channelRecords()), -1) << c.name;
        EXPECT_EQ(w.getRecordState(w.channelRecords()), -1) << c.name;
    }
}

TEST(ParamWrap, RecordsSurviveALoginWithFewerChannels)
{
    ZTDevParamWrap w;
    QJsonObject r = json(R"({"channel_num":3,"analog_channel_num":0})");
    w.init(3, r, 0, true);
    w.initChnStatus(json(R"({"result":"success","data":{"channel_param":{"items":[
        {"connect_status":"Online"},{"connect_status":"Sleep"},{"connect_status":"Connect"}]}}})"));
    QJsonObject fewer = json(R"({"channel_num":1,"analog_channel_num":0})");
    // The smaller count neither drops records nor resets their states, so channelRecords() can
    // exceed the channel count of the latest login.
    w.init(3, fewer, 0, true);
    EXPECT_EQ(states(w), (QList<int>{2, 6, 3}));
}

TEST(ParamWrap, ChannelInformationOfAnHttpLogin)
{
    ZTDevParamWrap w;
    QJsonObject r = json(R"({"channel_num":6,"analog_channel_num":0})");
    w.init(3, r, 0, true);
    // Attached after init, so the counts below cover only the two initChnStatus calls.
    QSignalSpy spy(&w, &ZTDevParamWrap::updateChState);

    // Not "success": nothing changes, nothing is announced.
    w.initChnStatus(json(R"({"result":"fail","data":{"channel_param":{"items":[{"connect_status":"Online"}]}}})"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(w.getChState(0), 0);

    // Items match channels by position: five items for six records.
    w.initChnStatus(json(R"({"result":"success","data":{"channel_param":{"items":[
        {"connect_status":"Online","alarm_in_num":2,"ability":["xxfisheyeyy","FACEALARM"]},
        {"connect_status":"online","ability":["audioalarm","RedBlueLight"]},
        {"connect_status":"Sleep","ability":["Mainstream,Substream"]},
        {"connect_status":"Connect"},
        {"connect_status":"NotConfigured"}]}}})"));
    ASSERT_EQ(spy.count(), 1);
    // One signal stands for the whole reply; its arguments -1 and 0 are not the index and state of
    // any single item.
    EXPECT_EQ(spy.at(0).at(0).toInt(), -1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 0);
    // Exact words only; the sixth channel has no item and stays unreported.
    EXPECT_EQ(states(w), (QList<int>{2, -1, 6, 3, -1, 0}));
    const ChnStatusInfo* c0 = w.channelStatus(0);
    // The word is found inside a longer text: "xxfisheyeyy" is enough.
    EXPECT_EQ(c0->abFisheye, 1);
    EXPECT_EQ(c0->abFaceAlarm, 1);
    EXPECT_EQ(c0->alarmInNum, 2);
    const ChnStatusInfo* c1 = w.channelStatus(1);
    EXPECT_EQ(c1->abAudioAlarm, 0); // case-sensitive word
    // Each entry of the ability array is searched on its own, so the unmatched first entry does
    // not hide the second.
    EXPECT_EQ(c1->abRedBlueLight, 1);
    // The first word found in a text is the only one it sets.
    EXPECT_EQ(w.channelStatus(2)->abMainstream, 1);
    EXPECT_EQ(w.channelStatus(2)->abSubstream, 0);
}

// The flags are checked separately because they do not imply each other: the battery kit is also a
// wireless device, while the mains kit reports only isNormalWireless.
TEST(ParamWrap, ProductFlags)
{
    struct Case {
        const char* name;
        const char* reply;
        bool http;
        bool wireless, battery, mains, faceUnsupported;
        // Rows that leave this out get 0. The last three rows show its effect: the same type words
        // that mean wireless with vendor 0 do not with vendor 3.
        int vendor = 0;
    } cases[] = {
        {"battery kit", R"({"HighType":1515455237,"LowType":51511553})", false, true, true, false, false},
        {"mains kit", R"({"HighType":1515455237,"LowType":119668992})", false, false, false, true, false},
        {"low type range, any high type", R"({"HighType":7,"LowType":50331648})", false, true, false, false, false},
        {"no face", R"({"HighType":1515456256,"LowType":1})", false, false, false, false, true},
        // 0x5A540305_02120900 as text and as a number (beyond a double's 53 bits).
        {"HTTP battery kit, text", R"({"dev_type":"6508830681501665536"})", true, true, true, false, false},
        {"HTTP battery kit, number", R"({"dev_type":6508830681501665536})", true, true, true, false, false},
        {"plain NVR", R"({"HighType":1515455232,"LowType":16777216})", false, false, false, false, false},
        // 0x5A540305_00120105: the maker's wireless kit...
        {"the maker's kit", R"({"HighType":1515455237,"LowType":1179909})", false, true, false, false, false, 0},
        // ...and the fixed words the ONVIF backend gives every multi-channel device.
        {"ONVIF recorder", R"({"HighType":1515455237,"LowType":1179909})", false, false, false, false, false, 3},
        {"ONVIF, low type range", R"({"HighType":7,"LowType":50331648})", false, false, false, false, false, 3},
    };
    for (const Case& c : cases) {
        ZTDevParamWrap w;
        // The numeric dev_type must stay an integer all the way. At this size a double holds only
        // multiples of 1024, so the low word 0x02120900 would turn into 0x02120800.
        QJsonObject r = json(c.reply);
        w.init(3, r, c.vendor, c.http);
        EXPECT_EQ(w.isWirelessDev(), c.wireless) << c.name;
        EXPECT_EQ(w.isWirelessBattery(), c.battery) << c.name;
        EXPECT_EQ(w.isNormalWireless(), c.mains) << c.name;
        EXPECT_EQ(w.m_bFaceUnsupported, c.faceUnsupported) << c.name;
    }
}

// The count must lie within 1 to 16 to enable the alarm inputs: 4 and 16 do, 0 and 17 do not. The
// stream kind choice depends on PageControl instead: absent or 2048 allows it, 1 does not.
TEST(ParamWrap, AlarmInputsAndStreamKindChoice)
{
    struct Case {
        const char* reply;
        bool alarmIn;
        bool substreamType;
    } cases[] = {
        {R"({"AlarmInNum":4})", true, true},
        {R"({"AlarmInNum":0})", false, true},
        {R"({"AlarmInNum":17,"PageControl":2048})", false, true},
        {R"({"AlarmInNum":16,"PageControl":1})", true, false},
    };
    for (const Case& c : cases) {
        // A new wrapper for each row is required: the 0 in the second row would otherwise keep the
        // alarm inputs off for the 16 in the last.
        ZTDevParamWrap w;
        QJsonObject r = json(c.reply);
        w.init(3, r, 0, false);
        EXPECT_EQ(w.m_bAlarmIn, c.alarmIn) << c.reply;
        EXPECT_EQ(w.isSupportSubstreamType(), c.substreamType) << c.reply;
    }
    // A later good count does not bring the alarm inputs back.
    ZTDevParamWrap w;
    QJsonObject zero = json(R"({"AlarmInNum":0})");
    w.init(3, zero, 0, false);
    QJsonObject four = json(R"({"AlarmInNum":4})");
    w.init(3, four, 0, false);
    EXPECT_FALSE(w.m_bAlarmIn);
}

TEST(ParamWrap, ChannelStatusReport)
{
    ZTDevParamWrap w;
    QJsonObject r = json(R"({"ChannelNum":5,"AnalogChNum":0})");
    w.init(3, r, 0, false);
    QSignalSpy spy(&w, &ZTDevParamWrap::updateChState);
    // The online codes translate as 1 to 2, 3 to 6, 4 to 3 and 0 to -1. The sixth entry has no
    // record and is dropped; a report does not add channels.
    w.setChStatus(R"([{"online":1},{"online":3},{"online":4},{"online":0},{"online":1},{"online":1}])");
    EXPECT_EQ(states(w), (QList<int>{2, 6, 3, -1, 2}));
    // Text that is no array changes no record, yet announces the states.
    w.setChStatus("not json");
    EXPECT_EQ(states(w), (QList<int>{2, 6, 3, -1, 2}));
    // One announcement per call, the unreadable one included, unlike initChnStatus, which stays
    // silent on a failed result.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), -1);
    EXPECT_EQ(spy.at(1).at(1).toInt(), 0);
}
