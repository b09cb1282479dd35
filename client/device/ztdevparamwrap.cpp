/*
 * Keeps what a device reported at login together with the state of its channels. init() turns the
 * login reply, in one of two formats, into product and capability flags and a table with one
 * ChnStatusInfo per channel. initChnStatus() and setChStatus() then write into that table by
 * position, so they change no state until init() has made the records. The state getters go
 * through record(), which checks the range. The playback stream choice is static, so one device's
 * login sets it for all of them.
 */
#include "ztdevparamwrap.h"
#include "ztjsonnumber.h"
#include "ztdebuglog.h"

#include "qt_vendor_type.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

using DateTime = uint64_t; // the reports' packed time

// Shared by all devices; init() only ever turns it on, so a later device without the feature does
// not turn it off.
bool ZTDevParamWrap::s_playbackStreamChoice = false;
int ZTDevParamWrap::s_loginType = 0;

namespace {

qint64 intOf(const QJsonObject& o, const char* key)
{
    return ZTDevParamWrap::jsonInt(o, key);
}

// "dev_type" comes as a decimal text or, from some firmware, as a number.
quint64 devTypeOf(const QJsonObject& o)
{
    // A missing value, or text that is no decimal number, gives 0, which matches no product row.
    const QJsonValue v = o.value(QLatin1String("dev_type"));
    if (v.isString())
        return v.toString().trimmed().toULongLong();
    if (v.isDouble())
        return quint64(v.toVariant().toLongLong()); // exact for 64-bit integers, unlike toDouble
    return 0;
}

// Ties a pair of type words to the member flag it sets. init() stops at the first match, so a
// second row with the same pair would have no effect.
struct Product {
    quint32 high, low;
    bool ZTDevParamWrap::*flag;
    int kind; // 0 wireless, 1 wireless on battery, 2 mains-powered wireless
};

const Product kProducts[] = {
    {0x5A540305u, 0x02120105u, &ZTDevParamWrap::m_bKit02120105, 0},
    {0x5A540305u, 0x02120901u, &ZTDevParamWrap::m_bKit02120901, 0},
    {0x5A540305u, 0x03120101u, &ZTDevParamWrap::m_bKit03120101, 1},
    {0x5A540305u, 0x00120105u, &ZTDevParamWrap::m_bKit00120105, 0},
    {0x5A540305u, 0x02120902u, &ZTDevParamWrap::m_bKit02120902, 0},
    {0x5A540305u, 0x02120900u, &ZTDevParamWrap::m_bKit02120900, 1},
    {0x5A540305u, 0x07220100u, &ZTDevParamWrap::m_bKit07220100, 2},
    {0x5A540305u, 0x07220200u, &ZTDevParamWrap::m_bKit07220200, 2},
    {0x5A54030Au, 0x071E0100u, &ZTDevParamWrap::m_bKit071E0100, 2},
    {0x5A540305u, 0x071C0200u, &ZTDevParamWrap::m_bKit071C0200, 2},
};

} // namespace

qint64 ZTDevParamWrap::jsonInt(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return jsonWhole(v);
}

ZTDevParamWrap::ZTDevParamWrap(QObject* parent)
    : QObject(parent)
{
    // Registers the alias by name, so that queued signal connections can carry a DateTime
    // argument.
    qRegisterMetaType<DateTime>("DateTime");
}

ZTDevParamWrap::~ZTDevParamWrap()
{
    // The table owns its records through raw pointers.
    qDeleteAll(m_chnStatus);
}

// Null for a channel outside the table. Records are allocated one by one, so a returned pointer
// stays good when init() appends more.
ChnStatusInfo* ZTDevParamWrap::record(int channel) const
{
    if (channel < 0 || channel >= m_chnStatus.size())
        return nullptr;
    return m_chnStatus.at(channel);
}

const ChnStatusInfo* ZTDevParamWrap::channelStatus(int channel) const
{
    return record(channel);
}

int ZTDevParamWrap::getChState(int channel) const
{
    // A channel outside the table and a channel whose stored state is -1 give the same answer;
    // channelStatus() tells them apart by returning null for the first.
    const ChnStatusInfo* r = record(channel);
    return r ? r->chState : -1;
}

int ZTDevParamWrap::getRecordState(int channel) const
{
    const ChnStatusInfo* r = record(channel);
    return r ? r->recordState : -1;
}

// Can run again on the same object: existing records keep their contents, and new ones are
// appended only when the channel count has grown. The table never shrinks here.
void ZTDevParamWrap::init(int devType, QJsonObject& loginRsp, int vendor, bool httpApi)
{
    m_bHttpApi = httpApi;
    m_bFirstAllStatus = true;
    m_nDevType = devType;
    m_LoginRsp = loginRsp;
    m_nVendor = vendor;

    m_nUiType = int(intOf(m_LoginRsp, "UiType"));
    m_DeviceNameType = m_LoginRsp.value(QLatin1String("ProductName")).toString();
    if (httpApi)
        m_DeviceNameType = m_LoginRsp.value(QLatin1String("device_type")).toString();

    quint32 high = 0, low = 0;
    qint64 channels = 0, analog = 0;
    if (httpApi) {
        const quint64 t = devTypeOf(m_LoginRsp);
        // One 64-bit number carries both words: 0x5A54030502120105 splits into high 0x5A540305 and
        // low 0x02120105, the first product row. The other format sends the two words separately.
        high = quint32(t >> 32);
        low = quint32(t);
        channels = intOf(m_LoginRsp, "channel_num");
        analog = intOf(m_LoginRsp, "analog_channel_num");
    } else {
        channels = intOf(m_LoginRsp, "ChannelNum");
        analog = intOf(m_LoginRsp, "AnalogChNum");
        high = quint32(intOf(m_LoginRsp, "HighType"));
        low = quint32(intOf(m_LoginRsp, "LowType"));
    }
    qCDebug(ztDebugLog) << "init" << m_DeviceNameType << "channels:" << channels << "analog:" << analog;

    m_bFaceUnsupported = high == 0x5A540700u;

    // Product flags are only ever set here, never cleared. The product rows
    // are the maker's: an ONVIF device's type words are fixed ones its
    // backend gives every multi-channel device, and name no product.
    const bool makersProduct = vendor != int(VendorType_ONVIF);
    // Stays -1 when no row matches, or when the vendor is ONVIF and the table is not searched.
    int matchedKind = -1;
    for (const Product& p : kProducts) {
        if (!makersProduct)
            break;
        if (p.high == high && p.low == low) {
            this->*p.flag = true;
            matchedKind = p.kind;
            break;
        }
    }
    // Kinds 0 and 1 count whatever their low word, as 0x00120105 lies below the range. A low word
    // without a row counts by range alone: 0x02120999 is inside it, while 0x07220100 is above it
    // and leads to m_bNormalWireless instead.
    if (makersProduct && (matchedKind == 0 || matchedKind == 1 || (low >= 0x02000000u && low <= 0x05FFFFFFu) ||
                          m_bKit00120105))
        m_bWireless = true;
    // Tests the stored flags rather than matchedKind, so a match from an earlier init() still
    // counts.
    if (m_bKit07220100 || m_bKit07220200 || m_bKit071E0100 || m_bKit071C0200)
        m_bNormalWireless = true;
    if (m_bKit02120900 || m_bKit03120101)
        m_bWirelessBattery = true;

    const qint64 alarmIn = intOf(m_LoginRsp, "AlarmInNum");
    // This only clears the flag: a count from 1 to 16 leaves it as it was.
    if (alarmIn < 1 || alarmIn > 16)
        m_bAlarmIn = false;

    // A count beyond any real device is a corrupt reply: keep the table small.
    const int count = int(qBound<qint64>(0, channels, 1024));
    // Compares the counts as reported, before the limit of 1024. With 16 channels and 16 analog
    // ones every record starts in state 2; with 8 analog ones the states are left alone. The zero
    // test keeps a reply without analog channels from matching.
    const bool allAnalog = analog != 0 && analog == channels;
    for (int i = 0; i < count; ++i) {
        if (i >= m_chnStatus.size()) {
            auto* r = new ChnStatusInfo;
            // Starts the ability flags and both states at 0 until a status reply arrives.
            // ChnStatusInfo must stay plain data for this to be valid.
            std::memset(r, 0, sizeof *r);
            m_chnStatus.append(r);
        }
        if (allAnalog || devType == 4)
            m_chnStatus.at(i)->chState = 2;
    }

    // Reset on each run, then withdrawn only by the cases below; a vendor other than 0 outside the
    // HTTP API keeps it true.
    m_bSupportSubstreamType = true;
    if (httpApi) {
        s_playbackStreamChoice = true;
        // The edition's model plays back one stream only.
        if (isEditionOneStreamModel())
            m_bSupportSubstreamType = false;
    } else if (vendor == 0) {
        // Without PageControl the default stands. With it, bit 0x800 decides: 0x801 keeps the
        // support, 0x7FF removes it.
        if (m_LoginRsp.contains(QLatin1String("PageControl"))) {
            m_bSupportSubstreamType = (intOf(m_LoginRsp, "PageControl") & 0x800) != 0;
            if (m_bSupportSubstreamType)
                s_playbackStreamChoice = true;
        }
        // Turns the choice on whatever PageControl said.
        if (s_loginType == 0)
            s_playbackStreamChoice = true;
    }
    startAlarmSweep();
}

void ZTDevParamWrap::initChnStatus(QJsonObject chnInfo)
{
    // Any other result leaves the table as it is and sends no signal.
    if (chnInfo.value(QLatin1String("result")).toString() != QLatin1String("success"))
        return;
    const QJsonArray items = chnInfo.value(QLatin1String("data")).toObject()
                                 .value(QLatin1String("channel_param")).toObject()
                                 .value(QLatin1String("items")).toArray();
    struct Word {
        const char* word;
        char ChnStatusInfo::*flag;
        Qt::CaseSensitivity cs;
    };
    // An ability text sets at most one flag, that of the first word it contains, so order matters
    // if a new word overlaps another. The last three must match in case. Flags are only set here,
    // so an ability absent from a later reply keeps its flag.
    static const Word words[] = {
        {"Fisheye", &ChnStatusInfo::abFisheye, Qt::CaseInsensitive},
        {"FaceAlarm", &ChnStatusInfo::abFaceAlarm, Qt::CaseInsensitive},
        {"Mainstream", &ChnStatusInfo::abMainstream, Qt::CaseInsensitive},
        {"Substream", &ChnStatusInfo::abSubstream, Qt::CaseInsensitive},
        {"Mobilestream", &ChnStatusInfo::abMobilestream, Qt::CaseInsensitive},
        {"Floodlight", &ChnStatusInfo::abFloodlight, Qt::CaseInsensitive},
        {"Speaker", &ChnStatusInfo::abSpeaker, Qt::CaseInsensitive},
        {"TalkHalf", &ChnStatusInfo::abTalkHalf, Qt::CaseInsensitive},
        {"TalkFull", &ChnStatusInfo::abTalkFull, Qt::CaseInsensitive},
        {"AudioAlarm", &ChnStatusInfo::abAudioAlarm, Qt::CaseSensitive},
        {"RedBlueLight", &ChnStatusInfo::abRedBlueLight, Qt::CaseSensitive},
        {"NotAutoReconnect", &ChnStatusInfo::abNotAutoReconnect, Qt::CaseSensitive},
    };
    // Items pair with records by index: with 8 items and 4 records, the last 4 items are ignored.
    // Records beyond the reply keep their old state.
    const int n = qMin(items.size(), m_chnStatus.size());
    for (int i = 0; i < n; ++i) {
        const QJsonObject item = items.at(i).toObject();
        ChnStatusInfo* r = m_chnStatus.at(i);
        const QString state = item.value(QLatin1String("connect_status")).toString();
        // These codes must agree with those in setChStatus(), since both write the same field.
        if (state == QLatin1String("Online"))
            r->chState = 2;
        else if (state == QLatin1String("Sleep"))
            r->chState = 6;
        else if (state == QLatin1String("Connect"))
            r->chState = 3;
        else
            r->chState = -1;
        r->alarmInNum = char(item.value(QLatin1String("alarm_in_num")).toInt());
        for (const QJsonValue& a : item.value(QLatin1String("ability")).toArray()) {
            const QString text = a.toString();
            for (const Word& w : words) {
                if (text.contains(QLatin1String(w.word), w.cs)) {
                    r->*w.flag = 1;
                    break;
                }
            }
        }
    }
    // Sent once, after the whole loop, so a directly connected slot reads no half-updated table.
    emit updateChState(-1, 0);
}

// Null, unparsable or non-array text changes no record, yet the signal is still sent, unlike a
// failed reply in initChnStatus().
void ZTDevParamWrap::setChStatus(const char* text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text ? text : ""));
    if (doc.isArray()) {
        const QJsonArray items = doc.array();
        const int n = qMin(items.size(), m_chnStatus.size());
        for (int i = 0; i < n; ++i) {
            // The device's numbers become the table's own codes: online 3 is stored as 6, just as
            // "Sleep" is. A missing or non-numeric value reads as 0 and is stored as -1.
            switch (items.at(i).toObject().value(QLatin1String("online")).toInt()) {
            case 1: m_chnStatus.at(i)->chState = 2; break;
            case 3: m_chnStatus.at(i)->chState = 6; break;
            case 4: m_chnStatus.at(i)->chState = 3; break;
            default: m_chnStatus.at(i)->chState = -1; break;
            }
        }
    }
    emit updateChState(-1, 0);
}
