// The capability questions of the wrapper over six kinds of device: a
// recorder, a hybrid DVR with four analog channels, a camera, a fisheye
// camera, a battery camera kit and a camera logged in over the HTTP API. Each
// device is given its login reply (and channel records as its status reports
// would leave them); the answers are the device's documented behaviour,
// written out by hand.
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// These values index kProfileNames and the columns of Row::expect, so a new kind has to be added
// in all three places at the same position. Profiles stays last, as it is the count.
enum { Nvr, Dvr, Ipc, Fisheye, Kit, Http, Profiles };
const char* const kProfileNames[Profiles] = {"NVR", "hybrid DVR", "IPC", "fisheye IPC", "battery kit", "HTTP camera"};

// One bit of a 32-bit word, for n from 0 to 31: b(25) | b(28) is 0x12000000. In the replies the
// result is cast to double, a type QJsonValue takes without ambiguity and which holds every 32-bit
// number exactly.
constexpr quint32 b(int n) { return 1u << n; }

// Builds one device as it would stand after login. init takes the kind, the login reply, the
// vendor and whether the login was over HTTP. What a status report would add is written into the
// channel records afterwards. The kinds used are 3 for the recorder and the battery kit, 6 for the
// DVR and 4 for the cameras.
std::unique_ptr<ZTDevParamWrap> makeProfile(int profile)
{
    auto w = std::make_unique<ZTDevParamWrap>();
    QJsonObject reply;
    switch (profile) {
    case Nvr:
        // Several table answers can be traced to this reply. PageControl2 bit 12 gives
        // isSupportPir, and bit 7 of ControlBit2 gives isContentedControlBit(1,7). Bit 9 in the
        // second element of ControlBitArray is bit 32 + 9 = 41 of the whole array, which (4,41)
        // asks for. PreviewNum 4 gives the main stream limit "1:4".
        reply = QJsonObject{{"ChannelNum", 8}, {"AnalogChNum", 0}, {"AlarmInNum", 4}, {"AudioNum", 0},
                            {"TalkMode", 2}, {"DualtalkShowTag", 1}, {"ControlBit", double(b(25) | b(28))},
                            {"ControlBit2", double(b(1) | b(7))}, {"PageControl2", double(b(12))},
                            {"UserSetRight", double(b(4) | b(9))}, {"RemoteSearchLogFlag", 1}, {"PtzHiddenFlag", 0},
                            {"RemoteFtpUpgradeSupport", 1}, {"ISAdmin", 1}, {"PreviewNum", 4},
                            {"ControlBitArray", QJsonArray{double(b(6) | b(11)), double(b(9)), 0, 0, 0}},
                            {"HighType", double(0x5A540311u)}, {"LowType", double(0x00010000u)}};
        w->init(3, reply, 0, false);
        // Only channel 0 gets abilities. Channel 5 keeps the record init left, so the table can
        // set the two against each other: the talk mode is "1:half duplex" on channel 0 and "2:",
        // the device's own, on channel 5.
        w->m_chnStatus[0]->abilityBits = b(2) | b(10) | b(19) | b(25) | b(26) | b(27) | b(28);
        w->m_chnStatus[0]->autoConnect = 1;
        break;
    case Dvr:
        // Four of the eight channels are analog, so channel 0 is analog and channel 4 is the first
        // digital one. TalkMode 4 reads "analogue audio" for the device and for channel 0. With
        // PreviewNum 0 there is no limit, and the number reported is ChannelNum, "0:8".
        reply = QJsonObject{{"ChannelNum", 8}, {"AnalogChNum", 4}, {"AlarmInNum", 0}, {"AudioNum", 2},
                            {"TalkMode", 4}, {"DualtalkShowTag", 0}, {"ControlBit", 1}, {"ControlBit2", 0},
                            {"PageControl2", 0}, {"UserSetRight", 0}, {"PtzHiddenFlag", 0}, {"PreviewNum", 0},
                            {"HighType", double(0x5A540605u)}, {"LowType", double(0x00140500u)}};
        w->init(6, reply, 0, false);
        // Channel 5 lies among the digital channels 4 to 7. It is the only one with abilities
        // here, so the questions about channel 5 can be answered differently from those about
        // channel 0.
        w->m_chnStatus[5]->abilityBits = b(9) | b(16) | b(28) | b(29);
        w->m_chnStatus[5]->extAbility[1] = 0x20;
        w->m_chnStatus[5]->motionAlarm = 1;
        break;
    case Ipc:
        // PageControl2 bit 6 works the other way round from most flags: it takes the mobile stream
        // away, as ReplyForms shows with 0x40. Bit 27 is the light. PtzHiddenFlag 1 makes this the
        // one profile without PTZ control, and PTZVersion 2 is the number isNewOrOldPTZVersion
        // returns.
        reply = QJsonObject{{"ChannelNum", 1}, {"AnalogChNum", 0}, {"DualtalkShowTag", 1}, {"TalkMode", 1},
                            {"PageControl2", double(b(6) | b(27) | b(28))}, {"FishEye", QJsonObject{{"isFishEye", 0}}},
                            {"PtzHiddenFlag", 1}, {"ControlBit", double(b(2))}, {"HighType", double(0x5A540406u)},
                            {"LowType", double(0x000D0000u)}, {"autoFocus", QJsonObject{{"PTZVersion", 2}}},
                            {"AlarmInNum", 1}, {"PreviewNum", 0}};
        w->init(4, reply, 0, false);
        break;
    case Fisheye:
        // HighType is the same as the plain camera's, so it cannot be what sets the two apart in
        // is5MPIPC; LowType differs. PageControl2 is 0, which leaves the mobile stream available.
        // Bit 28 in element 4 of the array is bit 4 * 32 + 28 = 156 counted over the whole array.
        reply = QJsonObject{{"ChannelNum", 1}, {"AnalogChNum", 0}, {"DualtalkShowTag", 0}, {"TalkMode", 0},
                            {"PageControl2", 0}, {"FishEye", QJsonObject{{"isFishEye", 1}}}, {"PtzHiddenFlag", 0},
                            {"ControlBit", 0}, {"ControlBitArray", QJsonArray{0, 0, 0, 0, double(b(28))}},
                            {"HighType", double(0x5A540406u)}, {"LowType", double(0x00010000u)}, {"AlarmInNum", 0}};
        w->init(4, reply, 0, false);
        break;
    case Kit:
        // The kind is 3, as for the recorder, so the kit has to be told from it by HighType and
        // LowType; EditionSwitches uses the same pair for its battery kits. PtzHiddenFlag is
        // missing, and isSupportPTZCtr answers 1, so a missing flag does not hide the PTZ.
        reply = QJsonObject{{"ChannelNum", 4}, {"AnalogChNum", 0}, {"HighType", double(0x5A540305u)},
                            {"LowType", double(0x03120101u)}, {"PageControl2", double(b(12))}, {"AlarmInNum", 0},
                            {"TalkMode", 0}, {"DualtalkShowTag", 0}, {"ControlBit", 0}};
        w->init(3, reply, 0, false);
        // Marks a single channel as battery powered, which isBatterypowered(0) reads back.
        w->m_chnStatus[0]->batteryPowered = 1;
        w->m_chnStatus[0]->abilityBits = b(25);
        break;
    case Http:
        // An HTTP login has its own key names and uses bools and words where the other replies
        // have numbers and bits. dev_type is 4 << 40 = 4398046511104, sent as decimal text.
        // channel_num 1 becomes the "0:1" of the main stream limit.
        reply = QJsonObject{{"dev_type", QString::number(quint64(4) << 40)}, {"channel_num", 1},
                            {"analog_channel_num", 0}, {"talkback", "TalkFull"}, {"support_face_config", true},
                            {"support_pir_record", true}, {"sound", false}, {"support_backward_play", true},
                            {"support_playback_new_rec_detail", true},
                            {"support_playback_new_rec_file_download", true}, {"support_ie_down_snap", true},
                            {"support_smart_record", true}, {"device_type", "HTTP-CAM"}};
        // The last argument marks the login as HTTP.
        w->init(4, reply, 0, true);
        // Over HTTP a channel's abilities are words from a separate answer, read after init. It
        // describes one channel only: channel 0 is "1:full duplex" through "TalkFull", while
        // channel 5, which has no entry, is "1:half duplex". "Fisheye" likewise makes
        // isSupportFisheye(0) true, though the login reply says nothing of it.
        w->initChnStatus(QJsonDocument::fromJson(R"({"result":"success","data":{"channel_param":{"items":[
            {"connect_status":"Online","ability":["Fisheye","TalkFull","Mainstream","Floodlight","AudioAlarm",
             "Speaker","RedBlueLight"]}]}}})").object());
        break;
    }
    return w;
}

// Turns a bool into the text of a table cell, so that yes-or-no answers and answers with numbers
// can share one table.
QString yes(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// One question with its expected answer for each profile.
struct Row {
    const char* query;
    // Takes the device by const reference, because all rows of a profile are asked of the same
    // object and must not change it for the rows that follow.
    std::function<QString(const ZTDevParamWrap&)> ask;
    // A row has to give all six texts. A shorter list compiles and leaves null pointers at its
    // end, which cannot be compared with a std::string.
    const char* expect[Profiles]; // NVR, hybrid DVR, IPC, fisheye IPC, battery kit, HTTP camera
};

// Joins the number and the text of the talk mode, as in "1:half duplex". "2:" is mode 2 with an
// empty text. Channel -1 asks for the device as a whole.
QString talkMode(const ZTDevParamWrap& w, qint64 ch)
{
    // Starts at a value no row expects, so a call that leaves the mode unset shows up as "-9:".
    int mode = -9;
    const QString text = w.getDevTalkMode(mode, ch);
    return QString::number(mode) + QLatin1Char(':') + text;
}

// Joins the yes-or-no answer and the number: "1:4" is a limit of 4 main streams, and "0:8" is no
// limit with 8 reported.
QString mainStreamLimit(const ZTDevParamWrap& w)
{
    // As in talkMode, -9 appears in no expected text and gives away a number that was never set.
    int limit = -9;
    const bool limited = w.isLimitPreviewMainStream(limit);
    return yes(limited) + QLatin1Char(':') + QString::number(limit);
}

} // namespace

TEST(CapabilityQueries, GoldenTable)
{
    using W = const ZTDevParamWrap&;
    // The columns follow the profile enum. In isContentedControlBit the first argument picks the
    // word and the second the bit: 1 is ControlBit2 and 4 is ControlBitArray, counted on across
    // its elements. Bit 35 of word 0 and bit 0 of word 5 are answered 0 for each profile, even for
    // the DVR, whose ControlBit has bit 0 set.
    const std::vector<Row> rows = {
        {"isSupportDevTalk", [](W w) { return yes(w.isSupportDevTalk()); }, {"1", "0", "1", "0", "0", "1"}},
        {"isSupportChannelTalk(0)", [](W w) { return yes(w.isSupportChannelTalk(0)); }, {"1", "1", "1", "0", "0", "1"}},
        {"isSupportChannelTalk(5)", [](W w) { return yes(w.isSupportChannelTalk(5)); }, {"0", "1", "1", "0", "0", "0"}},
        {"getDevTalkMode(-1)", [](W w) { return talkMode(w, -1); },
         {"2:", "4:analogue audio", "1:half duplex", "0:old mode", "0:old mode", "0:old mode"}},
        {"getDevTalkMode(0)", [](W w) { return talkMode(w, 0); },
         {"1:half duplex", "4:analogue audio", "1:half duplex", "0:old mode", "0:old mode", "1:full duplex"}},
        {"getDevTalkMode(5)", [](W w) { return talkMode(w, 5); },
         {"2:", "1:half duplex", "1:half duplex", "0:old mode", "0:old mode", "1:half duplex"}},
        {"isSupportFisheye(0)", [](W w) { return yes(w.isSupportFisheye(0)); }, {"1", "0", "0", "1", "0", "1"}},
        {"isSupportFaceAlarm", [](W w) { return yes(w.isSupportFaceAlarm()); }, {"1", "0", "0", "0", "0", "1"}},
        {"isSupportFaceOperator", [](W w) { return yes(w.isSupportFaceOperator()); }, {"0", "0", "0", "0", "0", "1"}},
        {"isSupportMainStream(5)", [](W w) { return yes(w.isSupportMainStream(5)); }, {"1", "1", "1", "1", "1", "1"}},
        {"isSupportSubStream(0)", [](W w) { return yes(w.isSupportSubStream(0)); }, {"1", "1", "1", "1", "1", "1"}},
        {"isSupportMobileStream(0)", [](W w) { return yes(w.isSupportMobileStream(0)); }, {"1", "0", "0", "1", "0", "0"}},
        {"isDigtalChannel(0)", [](W w) { return yes(w.isDigtalChannel(0)); }, {"1", "0", "1", "1", "1", "1"}},
        {"isDigtalChannel(4)", [](W w) { return yes(w.isDigtalChannel(4)); }, {"1", "1", "1", "1", "1", "1"}},
        {"isSupportAutoConnect(0)", [](W w) { return yes(w.isSupportAutoConnect(0)); }, {"1", "1", "1", "1", "0", "1"}},
        {"isSupportAutoConnect(1)", [](W w) { return yes(w.isSupportAutoConnect(1)); }, {"1", "1", "0", "0", "0", "1"}},
        {"isSupportLightSetting(0)", [](W w) { return yes(w.isSupportLightSetting(0)); }, {"1", "0", "1", "0", "0", "1"}},
        {"isSupportSpeakerSetting(0)", [](W w) { return yes(w.isSupportSpeakerSetting(0)); },
         {"1", "0", "1", "0", "0", "1"}},
        {"isSupportHttpUpgrade", [](W w) { return yes(w.isSupportHttpUpgrade()); }, {"1", "0", "0", "0", "0", "0"}},
        {"isSupportFtpUpgrade", [](W w) { return yes(w.isSupportFtpUpgrade()); }, {"1", "0", "0", "0", "0", "0"}},
        {"isSupportPir", [](W w) { return yes(w.isSupportPir()); }, {"1", "0", "0", "0", "1", "1"}},
        {"isLoadImage(0)", [](W w) { return yes(w.isLoadImage(0)); }, {"1", "1", "0", "0", "1", "1"}},
        {"isLoadImage(1)", [](W w) { return yes(w.isLoadImage(1)); }, {"0", "1", "0", "0", "0", "1"}},
        {"LostIoAlarm", [](W w) { return yes(w.LostIoAlarm()); }, {"0", "1", "0", "1", "1", "1"}},
        {"isLimitPreviewMainStream", [](W w) { return mainStreamLimit(w); }, {"1:4", "0:8", "0:1", "0:1", "0:4", "0:1"}},
        {"isContentedControlBit(4,41)", [](W w) { return yes(w.isContentedControlBit(4, 41)); },
         {"1", "0", "0", "0", "0", "0"}},
        {"isContentedControlBit(0,35)", [](W w) { return yes(w.isContentedControlBit(0, 35)); },
         {"0", "0", "0", "0", "0", "0"}},
        {"isContentedControlBit(1,7)", [](W w) { return yes(w.isContentedControlBit(1, 7)); },
         {"1", "0", "0", "0", "0", "0"}},
        {"isContentedControlBit(5,0)", [](W w) { return yes(w.isContentedControlBit(5, 0)); },
         {"0", "0", "0", "0", "0", "0"}},
        {"isSupportIOAlarm", [](W w) { return yes(w.isSupportIOAlarm()); }, {"1", "1", "1", "0", "0", "1"}},
        {"isChSupportIOAlarm(2)", [](W w) { return yes(w.isChSupportIOAlarm(2)); }, {"1", "0", "0", "0", "0", "1"}},
        {"isChSupportIOAlarm(5)", [](W w) { return yes(w.isChSupportIOAlarm(5)); }, {"0", "1", "0", "0", "0", "1"}},
        {"isSupportIntelligent(5)", [](W w) { return yes(w.isSupportIntelligent(5)); }, {"0", "1", "0", "0", "0", "1"}},
        {"isSupportRemoteLogOP", [](W w) { return yes(w.isSupportRemoteLogOP()); }, {"1", "0", "0", "0", "0", "1"}},
        {"isSupportAudio", [](W w) { return yes(w.isSupportAudio()); }, {"1", "0", "0", "0", "0", "0"}},
        {"isSupportJsonQueryRemoteLog", [](W w) { return yes(w.isSupportJsonQueryRemoteLog()); },
         {"0", "0", "0", "0", "0", "1"}},
        {"isSupportIntelAnalysis", [](W w) { return yes(w.isSupportIntelAnalysis()); }, {"0", "0", "0", "0", "0", "1"}},
        {"isSupportDevConfirmPermission", [](W w) { return yes(w.isSupportDevConfirmPermission()); },
         {"1", "0", "0", "0", "0", "1"}},
        {"isSupportPTZCtr", [](W w) { return yes(w.isSupportPTZCtr()); }, {"1", "1", "0", "1", "1", "1"}},
        {"isSupportPTZCtrForCh(0)", [](W w) { return yes(w.isSupportPTZCtrForCh(0)); }, {"1", "0", "0", "1", "0", "1"}},
        {"isSupportRemotePlaybackReverse", [](W w) { return yes(w.isSupportRemotePlaybackReverse()); },
         {"1", "0", "0", "0", "0", "1"}},
        {"isNewRecordSearch", [](W w) { return yes(w.isNewRecordSearch()); }, {"1", "0", "0", "0", "0", "1"}},
        {"isNewRecordDownload", [](W w) { return yes(w.isNewRecordDownload()); }, {"0", "0", "0", "0", "0", "1"}},
        {"isUseHDAndSD", [](W w) { return yes(w.isUseHDAndSD()); }, {"0", "0", "0", "0", "0", "0"}},
        {"isIPCSupportSDCard", [](W w) { return yes(w.isIPCSupportSDCard()); }, {"1", "1", "1", "0", "1", "1"}},
        {"is5MPIPC", [](W w) { return yes(w.is5MPIPC()); }, {"0", "0", "1", "0", "0", "0"}},
        {"isSupportPicPlayBack", [](W w) { return yes(w.isSupportPicPlayBack()); }, {"1", "0", "0", "0", "0", "1"}},
        {"isBatterypowered(0)", [](W w) { return yes(w.isBatterypowered(0)); }, {"0", "0", "0", "0", "1", "0"}},
        {"isSupportSmartSearch", [](W w) { return yes(w.isSupportSmartSearch()); }, {"1", "0", "0", "0", "0", "1"}},
        {"isNewOrOldPTZVersion", [](W w) { return QString::number(w.isNewOrOldPTZVersion()); },
         {"0", "0", "2", "0", "0", "0"}},
        {"isSupportPerson", [](W w) { return yes(w.isSupportPerson()); }, {"0", "0", "0", "0", "0", "1"}},
        {"isSupportRedBlueLight(0)", [](W w) { return yes(w.isSupportRedBlueLight(0)); },
         {"0", "0", "0", "1", "0", "1"}},
        {"isSupportRedBlueLight(5)", [](W w) { return yes(w.isSupportRedBlueLight(5)); },
         {"0", "1", "0", "1", "0", "0"}},
        {"isSupportLoudSpeaker(0)", [](W w) { return yes(w.isSupportLoudSpeaker(0)); }, {"1", "0", "1", "0", "0", "1"}},
        {"getRecFlag(5,191)", [](W w) { return yes(w.getRecFlag(5, 191)); }, {"0", "1", "0", "0", "0", "0"}},
        {"getRecFlag(5,189)", [](W w) { return yes(w.getRecFlag(5, 189)); }, {"0", "0", "0", "0", "0", "0"}},
        {"isWirelessDev", [](W w) { return yes(w.isWirelessDev()); }, {"0", "0", "0", "0", "1", "0"}},
        {"isWirelessBattery", [](W w) { return yes(w.isWirelessBattery()); }, {"0", "0", "0", "0", "1", "0"}},
        {"isIPCDevice", [](W w) { return yes(w.isIPCDevice()); }, {"0", "0", "1", "1", "0", "1"}},
    };
    // The same number picks the profile to build and the column to compare with. EXPECT lets the
    // remaining rows run after a mismatch, and the message names both the device and the question.
    for (int p = 0; p < Profiles; ++p) {
        const std::unique_ptr<ZTDevParamWrap> w = makeProfile(p);
        for (const Row& r : rows)
            EXPECT_EQ(r.ask(*w).toStdString(), r.expect[p]) << kProfileNames[p] << ": " << r.query;
    }
}

// Questions that depend on how the reply spells a value.
TEST(CapabilityQueries, ReplyForms)
{
    struct Case {
        const char* name;
        // Holds only the keys a case is about, so the missing ones are tested along with it. In
        // the bit array cases 512 is bit 9: as the second element it is bit 32 + 9 = 41, while
        // given as a plain number it is not read at all, not even for bit 9. The 64 in the face
        // alarm case is bit 6, which the NVR profile also sets, and there the product type
        // overrules it.
        QJsonObject reply;
        int kind;
        // The private cases use 0 and the ONVIF ones 3. With vendor 1 the light bit 27 of
        // PageControl2 is not heeded, although the plain camera of the golden table has its light
        // through it.
        int vendor;
        // Takes a non-const reference, unlike Row::ask, because the ONVIF cases fill in the
        // ability list before they ask.
        std::function<bool(ZTDevParamWrap&)> ask;
        bool expect;
    } cases[] = {
        {"bit array [0, 512] has bit 41", {{"ControlBitArray", QJsonArray{0, 512}}}, 3, 0,
         [](ZTDevParamWrap& w) { return w.isContentedControlBit(4, 41); }, true},
        {"bit array [0] lacks bit 41", {{"ControlBitArray", QJsonArray{0}}}, 3, 0,
         [](ZTDevParamWrap& w) { return w.isContentedControlBit(4, 41); }, false},
        {"bit array given as a number", {{"ControlBitArray", 512}}, 3, 0,
         [](ZTDevParamWrap& w) { return w.isContentedControlBit(4, 9); }, false},
        {"face alarm of an empty bit array", {{"ControlBitArray", QJsonArray{}}}, 3, 0,
         [](ZTDevParamWrap& w) { return w.isSupportFaceAlarm(); }, false},
        {"face alarm of a face-less product", {{"ControlBitArray", QJsonArray{64}}, {"HighType", double(0x5A540700u)}},
         3, 0, [](ZTDevParamWrap& w) { return w.isSupportFaceAlarm(); }, false},
        {"camera mobile stream, PageControl2 0", {{"PageControl2", 0}}, 4, 0,
         [](ZTDevParamWrap& w) { return w.isSupportMobileStream(0); }, true},
        {"camera mobile stream, PageControl2 0x40", {{"PageControl2", 0x40}}, 4, 0,
         [](ZTDevParamWrap& w) { return w.isSupportMobileStream(0); }, false},
        {"ONVIF flood light, exact word", {}, 4, 3,
         [](ZTDevParamWrap& w) {
             // Set here and not in the reply, so it is in place after init has run. The word is
             // "FloodLight" for ONVIF but "Floodlight" in the HTTP camera's ability list.
             w.m_onvifAbility = QJsonArray{"FloodLight"};
             return w.isSupportLightSetting(0);
         },
         true},
        {"ONVIF flood light, lower case", {}, 4, 3,
         [](ZTDevParamWrap& w) {
             // The comparison is case-sensitive: the same word in small letters does not count.
             w.m_onvifAbility = QJsonArray{"floodlight"};
             return w.isSupportLightSetting(0);
         },
         false},
        {"ONVIF speaker", {}, 4, 3,
         [](ZTDevParamWrap& w) {
             w.m_onvifAbility = QJsonArray{"Speaker"};
             return w.isSupportLoudSpeaker(0);
         },
         true},
        {"ONVIF red-blue light", {}, 4, 3,
         [](ZTDevParamWrap& w) {
             w.m_onvifAbility = QJsonArray{"RedBlueLight"};
             return w.isSupportRedBlueLight(0);
         },
         true},
        {"other vendor's camera has no light", {{"PageControl2", double(b(27))}}, 4, 1,
         [](ZTDevParamWrap& w) { return w.isSupportLightSetting(0); }, false},
        {"a record before any login", {}, 3, 0, [](ZTDevParamWrap& w) {
             // Asks an object on which init was never called, in place of the one the loop
             // prepared.
             ZTDevParamWrap fresh;
             (void)w;
             // Combines three checks in one answer. The expected false means that there is no
             // fisheye, and that the channel state and the record state are both -1.
             return fresh.isSupportFisheye(0) || fresh.getChState(0) != -1 || fresh.getRecordState(0) != -1;
         },
         false},
        {"flags as bools", {{"RemoteSearchLogFlag", true}, {"UserSetRight", double(b(4))}}, 3, 0,
         [](ZTDevParamWrap& w) { return w.isSupportRemoteLogOP(); }, true},
    };
    for (Case& c : cases) {
        // Each case gets a new object, so an ability list set by one cannot reach the next.
        ZTDevParamWrap w;
        w.init(c.kind, c.reply, c.vendor, false);
        EXPECT_EQ(c.ask(w), c.expect) << c.name;
    }
}

// The edition switches, read through the registry's device host from the
// application settings.
TEST(CapabilityQueries, EditionSwitches)
{
    // Has to stay alive for the whole test, since the switches reach the device records through
    // it.
    modeltest::Registry registry;
    ASSERT_TRUE(registry.ok());
    // The settings object is shared by the whole process, which is why the switches are put back
    // at the end.
    ZTAppSettings* s = ZTAppSettings::instance();
    struct Case {
        const char* name;
        // Both switches change which PageControl2 bit isSupportPir reads. With pirAltBit a camera
        // answers to bit 5 and no longer to bit 12. With relayLimit a recorder answers to bit 5,
        // but a battery kit still to bit 12.
        bool relayLimit, pirAltBit;
        // Compared with the reply's device_type: the model named here loses its alarm inputs and
        // its playback stream choice, and other models keep theirs. An empty name stands for no
        // model and does not match a device_type that is empty too.
        const char* noChoiceModel;
        int kind;
        bool http;
        // DevType packs both types into one number, HighType in the upper 32 bits and LowType in
        // the lower. The result, 0x5A54060900140500, is above 2^53, where a double no longer holds
        // every integer exactly, so it is given as decimal text.
        QJsonObject reply;
        std::function<QString(const ZTDevParamWrap&)> ask;
        // Some cases come in pairs that differ in a single switch. The listed recorder has
        // PreviewNum 2 both times and answers "1:8" with relayLimit and "1:2" without it.
        const char* expect;
    } cases[] = {
        {"HTTP upgrade for every device", true, false, "", 3, false, {}, [](const ZTDevParamWrap& w) {
             // The reply is empty, so the yes can come only from the switch; the next case asks
             // the same device with the switch off.
             return yes(w.isSupportHttpUpgrade()); }, "1"},
        {"HTTP upgrade without the switch", false, false, "", 3, false, {}, [](const ZTDevParamWrap& w) {
             return yes(w.isSupportHttpUpgrade()); }, "0"},
        {"eight main streams of a listed recorder", true, false, "", 3, false,
         {{"DevType", QString::number(quint64(0x5A540609u) << 32 | 0x00140500u)}, {"PreviewNum", 2}},
         [](const ZTDevParamWrap& w) { return mainStreamLimit(w); }, "1:8"},
        {"the listed recorder without the switch", false, false, "", 3, false,
         {{"DevType", QString::number(quint64(0x5A540609u) << 32 | 0x00140500u)}, {"PreviewNum", 2}},
         [](const ZTDevParamWrap& w) { return mainStreamLimit(w); }, "1:2"},
        {"HD and SD on a DVR", true, false, "", 6, false,
         {{"HighType", double(0x5A540605u)}, {"LowType", double(0x00990000u)}},
         [](const ZTDevParamWrap& w) { return yes(w.isUseHDAndSD()); }, "1"},
        {"HD and SD not on a listed DVR", true, false, "", 6, false,
         {{"HighType", double(0x5A540605u)}, {"LowType", double(0x00140500u)}},
         [](const ZTDevParamWrap& w) { return yes(w.isUseHDAndSD()); }, "0"},
        {"HD and SD not on an NVR", true, false, "", 3, false, {{"HighType", double(0x5A540605u)}},
         [](const ZTDevParamWrap& w) { return yes(w.isUseHDAndSD()); }, "0"},
        {"HD and SD of an HTTP DVR use the kind as LowType", true, false, "", 6, true,
         {{"HighType", double(0x5A540605u)}}, [](const ZTDevParamWrap& w) { return yes(w.isUseHDAndSD()); }, "1"},
        {"PIR by the alternative bit", false, true, "", 4, false, {{"PageControl2", double(b(5))}},
         [](const ZTDevParamWrap& w) { return yes(w.isSupportPir()); }, "1"},
        {"PIR bit 12 ignored with the alternative bit", false, true, "", 4, false, {{"PageControl2", double(b(12))}},
         [](const ZTDevParamWrap& w) { return yes(w.isSupportPir()); }, "0"},
        {"relay edition NVR: PIR bit 5", true, false, "", 3, false, {{"PageControl2", double(b(5))}},
         [](const ZTDevParamWrap& w) { return yes(w.isSupportPir()); }, "1"},
        {"relay edition battery kit: PIR bit 12", true, false, "", 3, false,
         {{"PageControl2", double(b(12))}, {"HighType", double(0x5A540305u)}, {"LowType", double(0x03120101u)}},
         [](const ZTDevParamWrap& w) { return yes(w.isSupportPir()); }, "1"},
        {"relay edition battery kit loads images", true, false, "", 3, false,
         {{"HighType", double(0x5A540305u)}, {"LowType", double(0x03120101u)}},
         [](const ZTDevParamWrap& w) { return yes(w.isLoadImage(0)); }, "1"},
        {"alarm inputs withdrawn from the edition's model", false, false, "SIM-X", 4, true,
         {{"device_type", "SIM-X"}}, [](const ZTDevParamWrap& w) { return yes(w.isSupportIOAlarm()); }, "0"},
        {"alarm inputs of another model", false, false, "SIM-X", 4, true, {{"device_type", "SIM-Y"}},
         [](const ZTDevParamWrap& w) { return yes(w.isSupportIOAlarm()); }, "1"},
        {"playback stream choice withdrawn from the edition's model", false, false, "SIM-X", 3, true,
         {{"device_type", "SIM-X"}}, [](const ZTDevParamWrap& w) { return yes(w.isSupportSubstreamType()); }, "0"},
        {"playback stream choice of another model", false, false, "SIM-X", 3, true, {{"device_type", "SIM-Y"}},
         [](const ZTDevParamWrap& w) { return yes(w.isSupportSubstreamType()); }, "1"},
        {"playback stream choice without an edition model", false, false, "", 3, true, {{"device_type", ""}},
         [](const ZTDevParamWrap& w) { return yes(w.isSupportSubstreamType()); }, "1"},
    };
    for (Case& c : cases) {
        // Both switches are written for each case, false as well as true, so nothing carries over
        // from the case before.
        s->editionRelayStreamLimit = c.relayLimit;
        s->editionPirAltBit = c.pirAltBit;
        // This one is a stored setting and is written under its key; an empty text is stored like
        // any other.
        ZTAppSettingItemBase::settings()->setValue(s->noStreamChoiceModel.key(), QString::fromLatin1(c.noChoiceModel));
        ZTDevParamWrap w;
        // Comes after the switches, so they are in force both while the reply is read and when the
        // question is asked.
        w.init(c.kind, c.reply, 0, c.http);
        EXPECT_EQ(c.ask(w).toStdString(), c.expect) << c.name;
    }
    // Later tests in the same process would otherwise run with the switches of the last case. The
    // loop uses EXPECT only, so a failed case does not skip this.
    s->editionRelayStreamLimit = false;
    s->editionPirAltBit = false;
    // Removing the key brings the setting's default back, which storing an empty text would not
    // guarantee.
    ZTAppSettingItemBase::settings()->remove(s->noStreamChoiceModel.key());
}

TEST(CapabilityQueries, FactoryPasswordOfTheEdition)
{
    modeltest::Registry registry;
    ASSERT_TRUE(registry.ok());
    ZTAppSettings* s = ZTAppSettings::instance();
    struct Case {
        // The first switch makes the stored factory password count as the default one, and either
        // of the other two makes an empty password count. With all three off, neither does.
        bool factoryEdition, emptyEdition, emptyEdition2;
        // A stored password replaces the built-in one and is not added to it: with another one
        // stored, the built-in password no longer counts as the default.
        const char* stored; // the setting; null: its default
        // The password given to the device. One that differs from the factory password in its last
        // digit is not the default, and neither is an empty one in the factory edition.
        const char* password;
        bool isDefault;
    } cases[] = {
        {true, false, false, nullptr, "58316274", true},
        {true, false, false, nullptr, "58316275", false},
        {true, false, false, nullptr, "", false},
        {false, false, false, nullptr, "58316274", false},
        {true, false, false, "Other-Factory-1", "Other-Factory-1", true},
        {true, false, false, "Other-Factory-1", "58316274", false},
        {false, true, false, nullptr, "", true},
        {false, false, true, nullptr, "", true},
        {false, true, false, nullptr, "58316274", false},
        {false, false, false, nullptr, "", false},
    };
    // One item serves all cases, because the loop writes its password anew each time.
    DeviceIteminfo d(false, nullptr);
    for (const Case& c : cases) {
        // The three switches are written in each pass, so no case depends on the order of the
        // table.
        s->m_bFactoryPasswordEdition = c.factoryEdition;
        s->m_bEmptyPasswordEdition = c.emptyEdition;
        s->m_bEmptyPasswordEdition2 = c.emptyEdition2;
        // A null has to remove the key and not just skip the write, or the password stored by an
        // earlier case would still hold in the cases after it.
        if (c.stored)
            ZTAppSettingItemBase::settings()->setValue(s->factoryPassword.key(), QString::fromLatin1(c.stored));
        else
            ZTAppSettingItemBase::settings()->remove(s->factoryPassword.key());
        d.m_Password = QString::fromLatin1(c.password);
        // Several cases share a password, so the message adds the three switches to tell them
        // apart.
        EXPECT_EQ(d.IsDefaultPwd(), c.isDefault) << c.password << " " << c.factoryEdition << c.emptyEdition
                                                 << c.emptyEdition2;
    }
    // Puts the shared settings back for the tests that follow, the switches here and the stored
    // password below.
    s->m_bFactoryPasswordEdition = s->m_bEmptyPasswordEdition = s->m_bEmptyPasswordEdition2 = false;
    ZTAppSettingItemBase::settings()->remove(s->factoryPassword.key());
}
