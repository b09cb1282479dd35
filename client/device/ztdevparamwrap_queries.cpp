// The capability questions of the wrapper. Each reads the stored login reply
// (m_LoginRsp), the channel records or the wrapper's flags on every call.
#include "ztdevparamwrap.h"

#include "deviceiteminfo.h"
#include "deviceobjecthost.h"

#include <QJsonValue>

#include <climits>

namespace {

// The first three are values of m_nDevType, kOnvif is a value of m_nVendor. The two number ranges
// overlap, so a comparison has to name the right member.
constexpr int kNvr = 3, kIpc = 4, kDvr6 = 6;
constexpr int kOnvif = 3;

// Numbers as the reply holds them; a missing key or another JSON type is 0
// (a bool counts as 0 or 1, as some firmware writes flags that way).
qint64 intOf(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // The number goes through a 64-bit integer because QJsonValue::toInt returns 0 for a value
    // that does not fit an int, which would lose capability words with bit 31 set.
    if (v.isDouble())
        return v.toVariant().toLongLong();
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return 0;
}

quint32 wordOf(const QJsonObject& o, const char* key)
{
    // Keeps the low 32 bits, so a word written as a negative number has the same bit pattern: -1
    // reads as 0xFFFFFFFF.
    return quint32(intOf(o, key));
}

bool flagOf(const QJsonObject& o, const char* key)
{
    return intOf(o, key) != 0;
}

bool bit(quint64 word, int n)
{
    // The range test comes first because shifting a 64-bit value by a negative count or by 64 and
    // more is undefined. Such a bit number reads as a clear bit.
    return n >= 0 && n < 64 && ((word >> n) & 1u) != 0;
}

// Element i of an array of 32-bit words; 0 when missing.
quint32 arrayWord(const QJsonObject& o, const char* key, int i)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return 0;
    // An index outside the array gives an undefined value, which fails the isDouble test and so
    // reads as 0.
    const QJsonValue e = v.toArray().at(i);
    return e.isDouble() ? quint32(e.toVariant().toLongLong()) : 0;
}

// "DevType" of a private-protocol reply: HighType in the upper, LowType in
// the lower 32 bits.
quint64 devTypeWord(const QJsonObject& o)
{
    // As text the value keeps all 64 bits, while a number held as a double is exact only up to
    // 2^53. Text that is no decimal number gives 0.
    const QJsonValue v = o.value(QLatin1String("DevType"));
    if (v.isString())
        return v.toString().trimmed().toULongLong();
    if (v.isDouble())
        return quint64(v.toVariant().toLongLong());
    return 0;
}

DeviceEditionSwitches edition()
{
    // Without a host the switches have their default-constructed values.
    return DeviceIteminfo::s_host ? DeviceIteminfo::s_host->editionSwitches() : DeviceEditionSwitches();
}

} // namespace

bool ZTDevParamWrap::isSupportDevTalk() const
{
    if (m_bHttpApi)
        return !m_LoginRsp.value(QLatin1String("talkback")).toVariant().toString().isEmpty();
    return intOf(m_LoginRsp, "DualtalkShowTag") != 0;
}

bool ZTDevParamWrap::isSupportChannelTalk(int ch) const
{
    const ChnStatusInfo* r = record(ch);
    if (m_bHttpApi)
        return r && (r->abTalkHalf == 1 || r->abTalkFull == 1);
    if (m_nDevType == kIpc)
        return intOf(m_LoginRsp, "DualtalkShowTag") != 0;
    // Analog channels are numbered from 0 and need talk mode 4. With AnalogChNum 8, TalkMode 4 and
    // AudioNum 4, channels 0 to 3 answer true and 4 to 7 false. Channels from 8 on go by their
    // records.
    if (ch < intOf(m_LoginRsp, "AnalogChNum"))
        return intOf(m_LoginRsp, "TalkMode") == 4 && ch < intOf(m_LoginRsp, "AudioNum");
    return r && (bit(r->abilityBits, 28) || bit(r->abilityBits, 29));
}

QString ZTDevParamWrap::getDevTalkMode(int& mode, qint64 ch) const
{
    if (m_bHttpApi) {
        // With -1 no record is consulted. A real channel gets mode 1 for half and full duplex
        // alike, so only the text tells them apart, and a channel without a record reads as half
        // duplex.
        if (ch == -1) {
            mode = 0;
            return QStringLiteral("old mode");
        }
        mode = 1;
        const ChnStatusInfo* r = record(int(ch));
        return r && r->abTalkFull == 1 ? QStringLiteral("full duplex") : QStringLiteral("half duplex");
    }
    mode = int(intOf(m_LoginRsp, "TalkMode"));
    QString text;
    // Modes 0, 3 and 4 only set a text that the channel test below may replace. In the remaining
    // modes a camera returns from this chain and the channel test is not reached.
    if (mode == 0 || mode == 3) {
        text = QStringLiteral("old mode");
    } else if (mode == 4) {
        text = QStringLiteral("analogue audio");
    } else if (m_nDevType == kIpc) {
        return mode == 1 ? QStringLiteral("half duplex") : QStringLiteral("full duplex");
    }
    // The bounds are checked before the narrowing to int, so a number beyond the int range cannot
    // wrap to an existing channel.
    const ChnStatusInfo* r = ch >= 0 && ch <= INT_MAX ? record(int(ch)) : nullptr;
    // A non-analog channel with ability bit 28 overrides the device's own mode: TalkMode 4 and
    // channel 8 of a device with 8 analog channels give mode 1 and "half duplex". If this does not
    // apply, a recorder in mode 2 keeps the empty text.
    if (ch >= intOf(m_LoginRsp, "AnalogChNum") && r && bit(r->abilityBits, 28)) {
        mode = 1;
        text = QStringLiteral("half duplex");
    }
    return text;
}

bool ZTDevParamWrap::isSupportFisheye(quint64 ch) const
{
    const ChnStatusInfo* r = record(int(ch));
    if (m_bHttpApi)
        return r && r->abFisheye == 1;
    if (m_nDevType == kIpc)
        return intOf(m_LoginRsp.value(QLatin1String("FishEye")).toObject(), "isFishEye") != 0;
    return r && bit(r->abilityBits, 19);
}

bool ZTDevParamWrap::isSupportFaceAlarm() const
{
    // This flag overrules whatever the login reply claims, so it is tested before either form of
    // reply is read.
    if (m_bFaceUnsupported)
        return false;
    if (m_bHttpApi)
        return flagOf(m_LoginRsp, "support_face_config");
    return bit(arrayWord(m_LoginRsp, "ControlBitArray", 0), 6);
}

bool ZTDevParamWrap::isSupportFaceOperator() const
{
    if (m_bFaceUnsupported)
        return false;
    if (m_bHttpApi)
        return flagOf(m_LoginRsp, "support_face_config");
    // The HTTP API has one key for both face questions. Elsewhere this one has bit 7 and
    // isSupportFaceAlarm bit 6, so the two answers can differ.
    return bit(arrayWord(m_LoginRsp, "ControlBitArray", 0), 7);
}

bool ZTDevParamWrap::isSupportMainStream(quint64 ch) const
{
    // Only an HTTP-API device other than a camera states its main stream per channel. In the other
    // cases the answer is true without a look at the channel, even for one without a record.
    if (!m_bHttpApi || m_nDevType == kIpc)
        return true;
    const ChnStatusInfo* r = record(int(ch));
    return r && r->abMainstream == 1;
}

bool ZTDevParamWrap::isSupportSubStream(quint64 ch) const
{
    // An ONVIF camera has one when it has a second profile.
    if (m_nVendor == kOnvif && m_LoginRsp.contains(QStringLiteral("OnvifSubStream")))
        return m_LoginRsp.value(QStringLiteral("OnvifSubStream")).toBool();
    if (!m_bHttpApi || m_nDevType == kIpc)
        return true;
    const ChnStatusInfo* r = record(int(ch));
    return r && r->abSubstream == 1;
}

bool ZTDevParamWrap::isSupportMobileStream(quint64 ch) const
{
    const ChnStatusInfo* r = record(int(ch));
    if (m_bHttpApi)
        return r && r->abMobilestream == 1;
    // The bit is inverted: set means no mobile stream, so a camera whose reply lacks the word
    // answers true.
    if (m_nDevType == kIpc)
        return !bit(wordOf(m_LoginRsp, "PageControl2"), 6);
    return isDigtalChannel(int(ch)) && r && bit(r->abilityBits, 2);
}

bool ZTDevParamWrap::isDigtalChannel(int ch) const
{
    auto rule = [&](const char* channelsKey, const char* analogKey) {
        const qint64 channels = intOf(m_LoginRsp, channelsKey), analog = intOf(m_LoginRsp, analogKey);
        // Channels from the analog count up are digital. Kinds other than 3 and 4 also need
        // differing counts: a kind 6 device with 16 channels, all analog, answers false even for
        // channel 16, while a kind 3 device with no analog ones answers true for channel 0.
        return (m_nDevType == kNvr || m_nDevType == kIpc || channels != analog) && ch >= analog;
    };
    if (m_bHttpApi && rule("channel_num", "analog_channel_num"))
        return true;
    return rule("ChannelNum", "AnalogChNum");
}

bool ZTDevParamWrap::isSupportAutoConnect(quint64 ch) const
{
    if (m_bHttpApi)
        return true;
    if (!isDigtalChannel(int(ch)))
        return !m_bWireless;
    const ChnStatusInfo* r = record(int(ch));
    if (!r)
        return false;
    // Bit 25 says whether the record's autoConnect byte is meaningful. While it is clear, the
    // channel is answered like an analog one, by the wireless flag alone.
    if (!bit(r->abilityBits, 25))
        return !m_bWireless;
    return r->autoConnect != 0;
}

bool ZTDevParamWrap::isSupportLightSetting(quint64 ch) const
{
    const ChnStatusInfo* r = record(int(ch));
    if (m_bHttpApi)
        return r && r->abFloodlight == 1;
    // The vendor is tested before the device kind, because only vendor 0 is answered from the
    // capability words and ability bits. An ONVIF device has one ability list, so the channel
    // number makes no difference.
    if (m_nVendor == kOnvif)
        return m_onvifAbility.contains(QJsonValue(QStringLiteral("FloodLight")));
    if (m_nVendor != 0)
        return false;
    if (m_nDevType == kIpc)
        return bit(wordOf(m_LoginRsp, "PageControl2"), 27);
    return r && bit(r->abilityBits, 26);
}

bool ZTDevParamWrap::isSupportSpeakerSetting(quint64 ch) const
{
    const ChnStatusInfo* r = record(int(ch));
    if (m_bHttpApi)
        return r && r->abAudioAlarm == 1;
    if (m_nDevType == kIpc)
        return bit(wordOf(m_LoginRsp, "PageControl2"), 28);
    return r && bit(r->abilityBits, 27);
}

bool ZTDevParamWrap::isSupportHttpUpgrade() const
{
    return edition().relayStreamLimit || bit(wordOf(m_LoginRsp, "ControlBit"), 25);
}

bool ZTDevParamWrap::isSupportFtpUpgrade() const
{
    if (m_bHttpApi)
        return false;
    // Both values must be non-zero, so an account without ISAdmin answers false even where the
    // device supports the upgrade.
    return intOf(m_LoginRsp, "RemoteFtpUpgradeSupport") != 0 && intOf(m_LoginRsp, "ISAdmin") != 0;
}

bool ZTDevParamWrap::isSupportPir() const
{
    if (m_bHttpApi)
        return flagOf(m_LoginRsp, "support_pir_record");
    const DeviceEditionSwitches e = edition();
    const quint32 pageControl2 = wordOf(m_LoginRsp, "PageControl2");
    // The flag sits at bit 5 instead of bit 12 in two cases: in an edition with pirAltBit, and in
    // one with relayStreamLimit for kind 3 devices without the 03120101 kit flag. The choice of
    // bit has to stay ahead of the read.
    if (e.pirAltBit || (e.relayStreamLimit && m_nDevType == kNvr && !m_bKit03120101))
        return bit(pageControl2, 5);
    return bit(pageControl2, 12);
}

bool ZTDevParamWrap::isLoadImage(quint64 ch) const
{
    if (m_bHttpApi)
        return true;
    const quint32 high = wordOf(m_LoginRsp, "HighType"), low = wordOf(m_LoginRsp, "LowType");
    if (bit(wordOf(m_LoginRsp, "ControlBit"), 0))
        return true;
    // This model counts only in an edition with relayStreamLimit, the next one in every edition.
    if (edition().relayStreamLimit && high == 0x5A540305u && low == 0x03120101u)
        return true;
    if (high == 0x5A540305u && low == 0x02120901u)
        return true;
    const ChnStatusInfo* r = record(int(ch));
    return isDigtalChannel(int(ch)) && r && bit(r->abilityBits, 25);
}

bool ZTDevParamWrap::LostIoAlarm() const
{
    // A reply without the key reads as 0 and so answers true as well.
    return intOf(m_LoginRsp, "AlarmInNum") == 0;
}

bool ZTDevParamWrap::isLimitPreviewMainStream(int& limit) const
{
    const qint64 preview = intOf(m_LoginRsp, "PreviewNum");
    const qint64 channels = intOf(m_LoginRsp, m_bHttpApi ? "channel_num" : "ChannelNum");
    // Two models are held to 8 streams whatever PreviewNum says. The halves are compared
    // separately: a DevType of 0x5A54060900140500 splits into high 0x5A540609 and low 0x00140500.
    if (edition().relayStreamLimit && !m_bHttpApi) {
        const quint64 t = devTypeWord(m_LoginRsp);
        const quint32 high = quint32(t >> 32), low = quint32(t);
        if ((high == 0x5A540609u && low == 0x00140500u) || (high == 0x5A540306u && low == 0x000E0301u)) {
            limit = 8;
            return true;
        }
    }
    // The limit is filled in both cases, so the caller must look at the result to tell them apart:
    // PreviewNum 0 with 16 channels gives a limit of 16 and false.
    limit = int(preview ? preview : channels);
    return preview != 0;
}

bool ZTDevParamWrap::isContentedControlBit(quint64 word, quint64 bitNumber) const
{
    static const char* const words[] = {"ControlBit", "ControlBit2", "PageControl", "PageControl2"};
    if (word < 4) {
        if (bitNumber >= 32)
            return false;
        return bit(wordOf(m_LoginRsp, words[word]), int(bitNumber));
    }
    if (word != 4)
        return false;
    const QJsonValue v = m_LoginRsp.value(QLatin1String("ControlBitArray"));
    if (!v.isArray())
        return false;
    const QJsonArray a = v.toArray();
    // The array is one long row of bits, 32 to an element: bit 41 is bit 9 of element 1. The size
    // test is done in 64 bits before the index becomes an int, so a huge bit number cannot wrap
    // into the array.
    const quint64 element = bitNumber / 32;
    if (element >= quint64(a.size()))
        return false;
    return bit(quint32(a.at(int(element)).toVariant().toLongLong()), int(bitNumber % 32));
}

bool ZTDevParamWrap::isEditionOneStreamModel() const
{
    const QString model = edition().noStreamChoiceModel;
    // An edition that names no model must match nothing. Without the isEmpty test a device whose
    // name is not set would compare equal to it.
    return m_bHttpApi && !model.isEmpty() && m_DeviceNameType == model;
}

bool ZTDevParamWrap::isSupportIOAlarm() const
{
    if (m_bHttpApi)
        return !isEditionOneStreamModel();
    if (intOf(m_LoginRsp, "AlarmInNum") != 0)
        return true;
    // Alarm inputs on the device settle the question above; otherwise one IP channel with ability
    // bit 9 is enough. The start is raised to 0 because a negative count would index before the
    // list.
    for (int ch = int(qMax<qint64>(0, intOf(m_LoginRsp, "AnalogChNum"))); ch < m_chnStatus.size(); ++ch)
        if (bit(m_chnStatus.at(ch)->abilityBits, 9))
            return true;
    return false;
}

// Channels below the alarm-input count have it, the other analog channels
// not, an IP channel as its camera's ability bit says.
bool ZTDevParamWrap::channelAbility(int ch, int abilityBit) const
{
    if (m_bHttpApi)
        return true;
    // The order of the two tests decides the answer: with 4 alarm inputs and 8 analog channels,
    // channels 0 to 3 answer true, 4 to 7 false, and those from 8 on by their record.
    if (ch < intOf(m_LoginRsp, "AlarmInNum"))
        return true;
    if (ch < intOf(m_LoginRsp, "AnalogChNum"))
        return false;
    const ChnStatusInfo* r = record(ch);
    return r && bit(r->abilityBits, abilityBit);
}

bool ZTDevParamWrap::isChSupportIOAlarm(int ch) const
{
    return channelAbility(ch, 9);
}

bool ZTDevParamWrap::isSupportIntelligent(int ch) const
{
    return channelAbility(ch, 16);
}

bool ZTDevParamWrap::isSupportRemoteLogOP() const
{
    if (m_bHttpApi)
        return true;
    return flagOf(m_LoginRsp, "RemoteSearchLogFlag") && bit(wordOf(m_LoginRsp, "UserSetRight"), 4);
}

bool ZTDevParamWrap::isSupportAudio() const
{
    if (m_bHttpApi)
        return flagOf(m_LoginRsp, "sound");
    return bit(wordOf(m_LoginRsp, "UserSetRight"), 9);
}

bool ZTDevParamWrap::isSupportJsonQueryRemoteLog() const
{
    return m_bHttpApi || isContentedControlBit(4, 23);
}

bool ZTDevParamWrap::isSupportIntelAnalysis() const
{
    return m_bHttpApi || isContentedControlBit(3, 3);
}

bool ZTDevParamWrap::isSupportDevConfirmPermission() const
{
    return m_bHttpApi || isContentedControlBit(4, 41);
}

bool ZTDevParamWrap::isSupportPTZCtr() const
{
    // The flag is inverted, so a reply without it answers true.
    return m_bHttpApi || !flagOf(m_LoginRsp, "PtzHiddenFlag");
}

bool ZTDevParamWrap::isSupportPTZCtrForCh(quint64 ch) const
{
    if (m_nDevType == kIpc)
        return !flagOf(m_LoginRsp, "PtzHiddenFlag");
    const ChnStatusInfo* r = record(int(ch));
    return r && bit(r->abilityBits, 10);
}

bool ZTDevParamWrap::isSupportRemotePlaybackReverse() const
{
    if (m_bHttpApi)
        return flagOf(m_LoginRsp, "support_backward_play");
    return m_nDevType != kIpc && isContentedControlBit(1, 1);
}

bool ZTDevParamWrap::isNewRecordSearch() const
{
    return m_bHttpApi ? flagOf(m_LoginRsp, "support_playback_new_rec_detail") : isContentedControlBit(1, 7);
}

bool ZTDevParamWrap::isNewRecordDownload() const
{
    return m_bHttpApi ? flagOf(m_LoginRsp, "support_playback_new_rec_file_download") : isContentedControlBit(1, 8);
}

bool ZTDevParamWrap::isUseHDAndSD() const
{
    if (m_nDevType != kDvr6 || !edition().relayStreamLimit)
        return false;
    const quint32 high = wordOf(m_LoginRsp, "HighType");
    const quint32 low = m_bHttpApi ? quint32(m_nDevType) : wordOf(m_LoginRsp, "LowType");
    // These pairs are the exceptions. A kind 6 device in an edition with relayStreamLimit answers
    // true unless both halves of its type match one row.
    static const struct {
        quint32 high, low;
    } plain[] = {{0x5A540609u, 0x00140700u}, {0x5A540609u, 0x00110900u}, {0x5A540609u, 0x00140500u},
                 {0x5A540605u, 0x00140500u}, {0x5A540605u, 0x00120900u}, {0x5A540605u, 0x00110700u}};
    for (const auto& p : plain)
        if (p.high == high && p.low == low)
            return false;
    return true;
}

bool ZTDevParamWrap::isIPCSupportSDCard() const
{
    // Only a camera logged in without the HTTP API can answer false; for it the bit decides.
    if (m_bHttpApi || m_nDevType != kIpc)
        return true;
    return isContentedControlBit(0, 2);
}

bool ZTDevParamWrap::is5MPIPC() const
{
    return !m_bHttpApi && m_nDevType == kIpc && wordOf(m_LoginRsp, "HighType") == 0x5A540406u
           && wordOf(m_LoginRsp, "LowType") == 0x000D0000u;
}

bool ZTDevParamWrap::isSupportPicPlayBack() const
{
    if (m_bHttpApi)
        return flagOf(m_LoginRsp, "support_ie_down_snap");
    return bit(arrayWord(m_LoginRsp, "ControlBitArray", 0), 11);
}

bool ZTDevParamWrap::isBatterypowered(quint64 ch) const
{
    if (m_bHttpApi)
        return false;
    const ChnStatusInfo* r = record(int(ch));
    return r && r->batteryPowered == 1;
}

bool ZTDevParamWrap::isSupportSmartSearch() const
{
    return m_bHttpApi ? flagOf(m_LoginRsp, "support_smart_record") : bit(wordOf(m_LoginRsp, "ControlBit"), 28);
}

int ZTDevParamWrap::isNewOrOldPTZVersion() const
{
    if (m_bHttpApi)
        return 0;
    // A missing "autoFocus" object turns into an empty one, so the version is then 0, the same
    // answer as for an HTTP-API login.
    return int(intOf(m_LoginRsp.value(QLatin1String("autoFocus")).toObject(), "PTZVersion"));
}

bool ZTDevParamWrap::isSupportPerson() const
{
    // Bit 139 is bit 11 of element 4, so a device with a shorter array answers false.
    return m_bHttpApi || isContentedControlBit(4, 139);
}

bool ZTDevParamWrap::isSupportRedBlueLight(quint64 ch) const
{
    const ChnStatusInfo* r = record(int(ch));
    // Only a yes ends the question here. An HTTP-API login without the ability goes on to the
    // tests below.
    if (m_bHttpApi && r && r->abRedBlueLight == 1)
        return true;
    if (m_nDevType == kIpc) {
        if (m_nVendor == kOnvif)
            return m_onvifAbility.contains(QJsonValue(QStringLiteral("RedBlueLight")));
        if (m_nVendor == 0)
            return bit(arrayWord(m_LoginRsp, "ControlBitArray", 4), 28);
        return false;
    }
    return r && bit(quint8(r->extAbility[1]), 5);
}

bool ZTDevParamWrap::isSupportLoudSpeaker(quint64 ch) const
{
    const ChnStatusInfo* r = record(int(ch));
    if (m_bHttpApi && r && r->abSpeaker == 1)
        return true;
    if (m_nVendor == kOnvif)
        return m_onvifAbility.contains(QJsonValue(QStringLiteral("Speaker")));
    if (m_nVendor != 0)
        return false;
    // Above 0x0FFFFFFF means that at least one of bits 28 to 31 is set; bit 27 alone, 0x08000000,
    // is not enough.
    if (m_nDevType == kIpc)
        return wordOf(m_LoginRsp, "PageControl2") > 0x0FFFFFFFu;
    return r && bit(r->abilityBits, 27);
}

bool ZTDevParamWrap::getRecFlag(int ch, int code) const
{
    const ChnStatusInfo* r = record(ch);
    if (!r)
        return false;
    // The flags are compared with 1, not with non-zero. The JSON alarm reports can also store a 2,
    // and that answers false here.
    switch (code) {
    case 187: return r->pirAlarm == 1;
    case 191: return r->motionAlarm == 1;
    case 192: return r->ioAlarm == 1;
    case 194: return r->smartAlarm == 1;
    case 213: return r->hddState == 1;
    default: return false;
    }
}
