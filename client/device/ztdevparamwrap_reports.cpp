// The status and alarm reports of a device: the binary records of the
// private protocol and the named JSON reports, turned into channel records
// and the wrapper's signals.
#include "ztdevparamwrap.h"
#include "ztjsonparse.h"

#include "zt_report_layouts.h"
#include "ztclock.h"
#include "ztdebuglog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cstring>

using DateTime = uint64_t; // the reports' packed time

// One flag for all wrapper objects of the process: a report 615 to one of them sets it for the
// others too.
bool ZTDevParamWrap::s_bztHttpUpgrade = false;

namespace {

// A fixed-size record of a report: the report's first bytes, the rest zero.
class Record
{
public:
    // A shorter report is padded and a longer one cut: 20 bytes in a 36-byte record leave the last
    // 16 zero. Null data or a length of 0 or less gives an all-zero record. The decoders rely on
    // this to read fixed offsets without looking at the received length.
    Record(const char* data, int len, int size)
        : m_bytes(size, '\0')
    {
        if (data && len > 0)
            std::memcpy(m_bytes.data(), data, size_t(qMin(len, size)));
    }
    // Fields beyond the record read as 0.
    quint32 u32(int off) const
    {
        if (off < 0 || off + 4 > m_bytes.size())
            return 0;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + off);
        // Put together byte by byte, lowest first, so the result depends neither on the host's
        // byte order nor on the alignment of the offset.
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    qint32 i32(int off) const { return qint32(u32(off)); }
    const char* data() const { return m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

bool isAlarmKind(int kind)
{
    // inputStrcut asks this before its switch, so a kind listed here goes to alarmReport and a
    // case for it in the switch would not be reached. 190 and 213 are left out because they have
    // cases of their own.
    switch (kind) {
    case 187: case 189: case 191: case 192: case 207: case 215: case 216: case 218:
    case 248: case 249: case 250: case 251: case 259: case 272: case 861:
        return true;
    default:
        return false;
    }
}

void copyText(char* out, int size, const QString& text)
{
    // One byte is held back for the terminating zero, which the memset then provides.
    const QByteArray b = text.toUtf8().left(size - 1);
    std::memset(out, 0, size_t(size));
    std::memcpy(out, b.constData(), size_t(b.size()));
}

// Serves both to write times and to parse "AlarmTime" in devAlaramProcess. Its texts have 19
// characters and with the terminating zero just fill lastAlarmTime, so a longer format would be
// cut there.
const char* const kAlarmTimeFormat = "MM-dd-yyyy HH:mm:ss";

DateTime packedTime(const uint8_t* at)
{
    // Reads seven bytes. Each is widened before its shift, because shifting an int by 32 or more
    // is undefined. 2024-03-05 14:07:09 becomes 0x0009070E050307E8.
    return DateTime(ztbackend::walker::u16(at)) | DateTime(at[2]) << 16 | DateTime(at[3]) << 24
           | DateTime(at[4]) << 32 | DateTime(at[5]) << 40 | DateTime(at[6]) << 48;
}

// The layouts' values as the signals' JSON: numbers, texts, and times as
// the alarm time text.
struct SignalSink {
    using Value = QJsonValue;
    Value object() { return QJsonObject(); }
    Value array() { return QJsonArray(); }
    void set(Value& o, const char* key, const Value& v)
    {
        // toObject returns a copy, so the changed object has to be stored back into the value;
        // inserting into the copy alone would be lost. append does the same for arrays.
        QJsonObject obj = o.toObject();
        obj.insert(QLatin1String(key), v);
        o = obj;
    }
    void append(Value& a, const Value& v)
    {
        QJsonArray arr = a.toArray();
        arr.append(v);
        a = arr;
    }
    // Widened to 64 bits so that values above 0x7FFFFFFF stay positive in the JSON.
    Value number(uint32_t v) { return qint64(v); }
    Value integer(int64_t v) { return qint64(v); }
    Value text(const char* t, size_t n) { return QString::fromUtf8(t, int(n)); }
    Value time(const uint8_t* at) { return ZTDevParamWrap::getDataTime(packedTime(at)); }
    Value boolean(bool b) { return b; }
    Value null() { return QJsonValue(); }
};

} // namespace

// --- the one decoder -----------------------------------------------------------

QJsonObject ZTDevParamWrap::decodeReport(int kind, const char* data, int len, uint64_t* time) const
{
    const ztbackend::ReportRow* row = ztbackend::device_row(uint16_t(kind), m_nDevType, alarmChannelsLayout());
    // On this return *time is left as it was, so a caller that reads it afterwards must set it
    // first, as inputStrcut does for kind 213.
    if (!row)
        return {};
    // The report is brought to the size the layout expects, so the walk over it cannot run past
    // the end of a short one.
    const Record r(data, len, row->size);
    const auto* p = reinterpret_cast<const uint8_t*>(r.data());
    // The reply's channel count is held to 0 to 256 before the walk gets it; a missing count gives
    // 0.
    const int channels = int(qBound<qint64>(0, jsonInt(m_LoginRsp, "ChannelNum"), 256));
    SignalSink sink;
    const QJsonObject o = ztbackend::walk(sink, row->layout, p, row->size, {channels, m_nDevType}).toObject();
    // "AlarmTime" is preferred, and "LastTime" is looked up only in a layout without it. With
    // neither, or with a field that is no time, the result is 0.
    if (time) {
        const ztbackend::Field* f = nullptr;
        for (const char* key : {"AlarmTime", "LastTime"})
            if (!f)
                f = ztbackend::field_of(row->layout, key);
        *time = f && f->kind == ztbackend::FieldKind::Time ? packedTime(p + f->offset) : 0;
    }
    return o;
}

// --- dates ---------------------------------------------------------------------

QDateTime ZTDevParamWrap::unpackDateTime(DateTime t)
{
    // Nothing is checked here: an impossible date or time gives an invalid QDateTime.
    return QDateTime(QDate(int(t & 0xFFFF), int(t >> 16 & 0xFF), int(t >> 24 & 0xFF)),
                     QTime(int(t >> 32 & 0xFF), int(t >> 40 & 0xFF), int(t >> 48 & 0xFF)));
}

DateTime ZTDevParamWrap::packDateTime(const QDateTime& t)
{
    // Invalid packs to 0, and 0 unpacks to an invalid time again, so a missing time survives the
    // way there and back.
    if (!t.isValid())
        return 0;
    const QDate d = t.date();
    const QTime h = t.time();
    return DateTime(d.year()) | DateTime(d.month()) << 16 | DateTime(d.day()) << 24 | DateTime(h.hour()) << 32
           | DateTime(h.minute()) << 40 | DateTime(h.second()) << 48;
}

QString ZTDevParamWrap::getDataTime(DateTime t)
{
    // An invalid time, such as the zero one of a padded report, gives an empty text.
    return unpackDateTime(t).toString(QLatin1String(kAlarmTimeFormat));
}

int ZTDevParamWrap::refineAlarm(int code, unsigned bits)
{
    if (code != 251)
        return code;
    static const struct {
        unsigned bit;
        int code;
    } order[] = {{0x8, 215}, {0x20, 216}, {0x40, 218}, {0x80, 248}, {0x100, 249}, {0x200, 250}, {0x400, 272},
                 {0x800, 207}};
    // The first match in table order wins, not the highest bit: 0x28 holds both 0x8 and 0x20 and
    // gives 215. Without a listed bit the code stays 251.
    for (const auto& o : order)
        if (bits & o.bit)
            return o.code;
    return code;
}

bool ZTDevParamWrap::fillChAlaramStatus(int code, char value, int channel, unsigned)
{
    ChnStatusInfo* r = record(channel);
    if (!r)
        return false;
    // Only code 189 changes the record. The other codes return true with nothing stored, so true
    // means just that the channel has a record. Devices with m_bNormalWireless keep their former
    // videoLoss value.
    if (code == 189 && !m_bNormalWireless)
        r->videoLoss = value;
    return true;
}

// --- binary reports ------------------------------------------------------------

bool ZTDevParamWrap::alarmChannelsLayout() const
{
    // Only the low byte counts, so a value of 256 would read as no. The answer selects between the
    // 616-byte and the 36-byte form of the alarm and device status reports, and so must come from
    // the current login reply.
    return (jsonInt(m_LoginRsp, "GetAlarmChns") & 0xFF) != 0;
}

void ZTDevParamWrap::inputStrcut(int kind, const char* data, int len)
{
    qCDebug(ztDebugLog) << "report kind:" << kind << "length:" << len;
    if (isAlarmKind(kind)) {
        const bool full = alarmChannelsLayout();
        // The array gets exactly 616 or 36 bytes, because alarmReport tells the two forms apart by
        // size alone. It holds its own copy, as the temporary Record is gone after this statement.
        alarmReport(kind, QByteArray(Record(data, len, full ? 616 : 36).data(), full ? 616 : 36));
        return;
    }
    QJsonObject o;
    switch (kind) {
    case 113:
        emit updateLoginForbidIP(decodeReport(kind, data, len));
        return;
    case 190: {
        const bool full = alarmChannelsLayout();
        devStatReport(QByteArray(Record(data, len, full ? 616 : 36).data(), full ? 616 : 36), full);
        return;
    }
    case 203: {
        // The wire's progress and status under the names the upgrade dialog reads.
        const QJsonObject a = decodeReport(kind, data, len);
        o = {{"UpgradeProcess", a.value(QLatin1String("pos"))}, {"UpgradeStatus", a.value(QLatin1String("status"))}};
        emit updateUpgradeStatus(o);
        return;
    }
    case 205: case 206: case 212:
        qCDebug(ztDebugLog) << "report dropped:" << kind;
        return;
    case 213: {
        uint64_t time = 0;
        o = decodeReport(kind, data, len, &time);
        emit updateHddStatus(o);
        emit updateHddAlarm(213, o.value(QLatin1String("HddStatus")).toInt(), time);
        return;
    }
    case 252:
        emit updateFishEyeIpcStatus(decodeReport(kind, data, len));
        return;
    case 253:
        emit updatePTZIpcStat(decodeReport(kind, data, len));
        return;
    case 257:
        emit GroupParamChanged(decodeReport(kind, data, len));
        return;
    case 258:
        emit updateFloodLight(decodeReport(kind, data, len));
        return;
    case 275:
        emit updateClientAutoLogoutTime(decodeReport(kind, data, len));
        return;
    case 287:
        // The receiver gets the caller's own buffer, with const removed only to fit the signal. A
        // queued connection would deliver the pointer after the buffer may be gone.
        emit updateJsonAlarmData(const_cast<char*>(data), len);
        return;
    case 610:
        allStatusReport(QByteArray(Record(data, len, 2220).data(), 2220));
        return;
    case 611:
        // Passed on raw, since this report is a row of records and its length varies with their
        // number.
        remoteChannelStatus(data, len);
        return;
    case 615:
        o = decodeReport(kind, data, len);
        // Set before the signal, so a directly connected receiver already finds the flag.
        if (s_loginType == 1)
            s_bztHttpUpgrade = true;
        emit httpUgradeInfo(o);
        return;
    case 616:
        emit updateDevLastRecord(decodeReport(kind, data, len));
        return;
    case 65502:
        jsonStatusText(data, len);
        return;
    default:
        return;
    }
}

void ZTDevParamWrap::alarmReport(int kind, const QByteArray& bytes)
{
    namespace ly = ztbackend::layouts;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    const ztbackend::Layout l = size == 616 ? ztbackend::layout(ly::kAlarmRecorder) : ztbackend::layout(ly::kAlarmShort);
    const ztbackend::Field* when = ztbackend::field_of(l, "AlarmTime");
    const DateTime time = when ? packedTime(p + when->offset) : 0;
    const QString timeText = getDataTime(time);
    // The signals carry the refined code, while the record is updated by the plain kind: a report
    // 251 with alarm type 0x20 is announced as 216.
    const int code = refineAlarm(kind, ztbackend::number_of(l, "AlarmType", p, size));
    if (size == 616) {
        // Bounded by the records as well as by the reply's channel count, so the index stays
        // inside the list. A negative count runs the loop zero times.
        const int n = int(qMin<qint64>(jsonInt(m_LoginRsp, "ChannelNum"), m_chnStatus.size()));
        for (int ch = 0; ch < n; ++ch) {
            // A channel that is not marked keeps its state. A marked one with a clear state bit is
            // the end of its alarm and is announced with 0.
            if (!ztbackend::walker::channel_bit(p, ch))
                continue;
            const int on = ztbackend::walker::state_bit(p, ch) ? 1 : 0;
            ChnStatusInfo* rec = m_chnStatus.at(ch);
            copyText(rec->lastAlarmTime, int(sizeof rec->lastAlarmTime), timeText);
            // The record is brought up to date before the signals, so a directly connected
            // receiver that reads it sees the new state.
            fillChAlaramStatus(kind, char(on), ch, 0);
            qCDebug(ztDebugLog) << "channel alarm" << ch << "code:" << code << "on:" << on << timeText;
            emit updatePreviewAlarmPic(quint64(ch), code, on, time);
            emit updateChAlaram(quint64(ch), code, on, time);
        }
        return;
    }
    if (m_chnStatus.isEmpty())
        return;
    // Read as unsigned, so a channel sent as -1 becomes 0xFFFFFFFF and fails the range test below
    // too.
    const quint32 channel = ztbackend::number_of(l, "Channel", p, size);
    // A channel the device does not have is a bad report, not the last
    // channel's alarm.
    if (channel >= quint32(m_chnStatus.size())) {
        qWarning() << "alarm report for channel" << channel << "of" << m_chnStatus.size() << "dropped, code:" << kind;
        return;
    }
    const quint32 state = ztbackend::number_of(l, "Status", p, size);
    ChnStatusInfo* rec = m_chnStatus.at(int(channel));
    copyText(rec->lastAlarmTime, int(sizeof rec->lastAlarmTime), timeText);
    fillChAlaramStatus(kind, char(state & 0xFF), int(channel), 0);
    qCDebug(ztDebugLog) << "channel alarm" << channel << "code:" << code << "state:" << state << timeText;
    // Unlike the 616-byte form, this one sends no updatePreviewAlarmPic, and the state is the
    // whole status word rather than 0 or 1. The record was offered its low byte only.
    emit updateChAlaram(quint64(channel), code, int(state), time);
}

void ZTDevParamWrap::devStatReport(const QByteArray& bytes, bool newLayout)
{
    namespace ly = ztbackend::layouts;
    const ztbackend::Layout l = newLayout ? ztbackend::layout(ly::kDevStatLong) : ztbackend::layout(ly::kDevStatShortData);
    const int size = newLayout ? 616 : 36;
    const Record r(bytes.constData(), bytes.size(), size);
    const auto* p = reinterpret_cast<const uint8_t*>(r.data());
    auto n = [&](const char* key) { return ztbackend::number_of(l, key, p, size_t(size)); };
    const qint32 channel = qint32(n("Channel"));
    ChnStatusInfo* rec = record(channel);
    if (!rec)
        return;
    // The connection state is the status word's first byte.
    rec->chState = qint8(n("Status") & 0xFF);
    rec->statusWord = qint32(n("ProtocolType"));
    rec->abilityBits = n("Abilities");
    rec->statusByte = char(n("IPCDevTypeFlag") & 0xFF);
    // The short form lacks these fields, so the record keeps the values from earlier reports.
    if (newLayout) {
        const quint8 recording = quint8(n("RecState"));
        // A recording state counts only while recording is enabled: state 2 with RecEnable 0 is
        // stored as 0, with RecEnable 1 as 2.
        rec->recordState = qint8(n("RecEnable") == 0 && recording != 0 ? 0 : recording);
        rec->abilityBits2 = n("AbilitiesEx");
        rec->batteryPowered = char(n("u8WirelessIpcType"));
        size_t width = 0;
        if (const uint8_t* ext = ztbackend::bytes_of(l, "AbilitiesArr", p, size_t(size), width))
            std::memcpy(rec->extAbility, ext, qMin(width, sizeof rec->extAbility));
    }
    // Sent on every report with state 2, not just on a change, and ahead of updateChState.
    if (rec->chState == 2)
        emit queryDevStatus();
    emit updateChState(channel, 0);
}

void ZTDevParamWrap::remoteChannelStatus(const char* data, int len)
{
    if (!data || len < 4)
        return;
    // The records start at offset 0, each with its own length first: the
    // first word is the first record's length (and the access layer's stride).
    const qint32 first = Record(data, len, 4).i32(0);
    if (first <= 0)
        return;
    const ztbackend::Layout l = ztbackend::layout(ztbackend::layouts::kRemoteChannel);
    const int recordSize = int(ztbackend::device_row(611, m_nDevType, false)->size);
    // The first record's length serves as the stride for this upper limit: 800 bytes with a first
    // length of 200 allow at most 4 records. Record i belongs to channel i by its position.
    const int count = qMin(m_chnStatus.size(), len / first);
    int off = 0;
    for (int i = 0; i < count; ++i) {
        const qint32 size = Record(data + off, len - off, 4).i32(0);
        // A length of 0 or less would keep the loop at the same place, and one beyond the end
        // would read outside the buffer. Channels filled before that keep their new values, and
        // the signal below is still sent.
        if (size <= 0 || off + size > len)
            break;
        // Cut or padded to the known size, so fields that a shorter record lacks read as 0.
        const Record r(data + off, size, recordSize);
        const auto* p = reinterpret_cast<const uint8_t*>(r.data());
        auto n = [&](const char* key) { return ztbackend::number_of(l, key, p, size_t(recordSize)); };
        auto copy = [&](const char* key, char* out, size_t outSize) {
            size_t width = 0;
            if (const uint8_t* b = ztbackend::bytes_of(l, key, p, size_t(recordSize), width))
                std::memcpy(out, b, qMin(width, outSize));
        };
        ChnStatusInfo* rec = m_chnStatus.at(i);
        rec->chState = qint8(n("CurChnState"));
        rec->statusByte = char(n("IPCDevTypeFlag"));
        rec->statusWord = qint32(n("ProtocolType"));
        rec->abilityBits = n("Abilities");
        copy("chnName_EX", rec->remoteInfo, sizeof rec->remoteInfo);
        // The channel mode byte: whether the recorder reconnects the camera.
        rec->autoConnect = char(n("chnMode"));
        rec->batteryPowered = char(n("u8WirelessIpcType"));
        rec->abilityBits2 = n("AbilitiesEx");
        copy("AbilitiesArr", rec->extAbility, sizeof rec->extAbility);
        off += size;
    }
    emit updateChState(-1, 0);
}

void ZTDevParamWrap::allStatusReport(const QByteArray& bytes)
{
    // Where the access layer reads them: one layout of the record.
    namespace as = ztbackend::allstatus;
    const ztbackend::Layout l = ztbackend::layout(ztbackend::layouts::kAllStatus);
    const Record whole(bytes.constData(), bytes.size(), int(as::kSize));
    const auto* rec0 = reinterpret_cast<const uint8_t*>(whole.data());
    auto n32 = [&](const char* key) { return ztbackend::number_of(l, key, rec0, as::kSize); };
    size_t disks = 0;
    const uint8_t* hdd = ztbackend::bytes_of(l, "HddStatus", rec0, as::kSize, disks);
    if (m_nDevType == 4) {
        if (ChnStatusInfo* rec = record(0)) {
            // recordState is a signed char, a type distinct from char, so it cannot be bound to
            // the char reference and needs this detour.
            char v = 0;
            // A state whose enable word is 0 is stored as 0, whatever its status word says.
            ipcStatusFill(v, n32("RecordStatus"), n32("RecordEnable"));
            rec->recordState = qint8(v);
            ipcStatusFill(rec->motionAlarm, n32("MotionStatus"), n32("MotionEnable"));
            ipcStatusFill(rec->ioAlarm, n32("IOStatus"), n32("IOEnable"));
            ipcStatusFill(rec->pirAlarm, n32("PirStatus"), n32("PirEnable"));
        }
    } else {
        const quint32 lostBits = n32("VLossStatus");
        for (int n = 0; n < m_chnStatus.size(); ++n) {
            ChnStatusInfo* rec = m_chnStatus.at(n);
            rec->recordState = qint8(as::record_state(rec0, n));
            rec->motionAlarm = char(as::bit(rec0, as::kMotion, n));
            rec->ioAlarm = char(as::bit(rec0, as::kIo, n));
            rec->pirAlarm = char(as::bit(rec0, as::kPir, n));
            rec->smartAlarm = char(as::bit(rec0, as::kSmart, n));
            // Every channel gets the state of the first disk; the other disks count only for the
            // signal at the end.
            rec->hddState = char(hdd ? hdd[0] : 0);
            // The loss word has 32 bits, and a larger shift would be undefined, so later channels
            // keep their value. A word of 5 marks channels 0 and 2 as lost.
            if (n < 32) {
                const char lost = char(lostBits >> n & 1u);
                // Compared before the record is overwritten, as the old value is gone afterwards.
                const bool changed = lost != rec->videoLoss;
                rec->videoLoss = lost;
                // Changes are announced only while m_bFirstAllStatus is set. It is cleared below
                // after one report, so later ones update the records without this signal.
                if (m_bFirstAllStatus && changed)
                    emit videoLossReq(lost == 1, n);
            }
        }
    }
    m_bFirstAllStatus = false;
    emit updateChState(-1, 1);
    // The first disk in alarm (2 or more) of the first seven, else the eighth's state.
    int worst = hdd && disks > 0 ? hdd[disks - 1] : 0;
    // The first state of 2 or more wins, not the highest: 0, 2, 3 gives 2. The last disk is left
    // out of the loop because worst already starts with its state.
    for (size_t disk = 0; hdd && disk + 1 < disks; ++disk)
        if (hdd[disk] >= 2) {
            worst = hdd[disk];
            break;
        }
    emit hddAlaramSig(worst);
}

void ZTDevParamWrap::jsonStatusText(const char* data, int len)
{
    if (!data || len <= 0)
        return;
    // Stops at the first zero byte, so padding after the text is not parsed, but goes no further
    // than len when there is no zero.
    const QByteArray text(data, int(qstrnlen(data, uint(len))));
    QJsonParseError error{};
    const QJsonDocument doc = parseDeviceJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject o = doc.object();
    // A missing "result" counts as a failure too. Only the reason is passed on then, and neither
    // of the signals below is sent.
    if (o.value(QLatin1String("result")).toString() != QLatin1String("success")) {
        emit showReason(o.value(QLatin1String("reason")).toString());
        return;
    }
    // A missing "data" reads as an empty object, whose members are undefined. Such a reply skips
    // the upgrade notice but still reaches httpAlarmInfo.
    const QJsonValue update = o.value(QLatin1String("data")).toObject().value(QLatin1String("http_check_update"));
    if (!update.isUndefined() && !update.isNull()) {
        const QJsonObject u = update.toObject();
        QJsonObject info{{"OldVersion", u.value(QLatin1String("firm_version")).toString()},
                         {"NewVersion", u.value(QLatin1String("new_version")).toString()},
                         {"model", u.value(QLatin1String("device_type")).toString()},
                         {"message", QString()}};
        emit httpUgradeInfo(info);
    }
    emit httpAlarmInfo(o);
}

// --- JSON reports --------------------------------------------------------------

void ZTDevParamWrap::applyNotice(int channel, DevAlarmInfo& info, QMap<int, DevAlarmInfo>& active)
{
    // A lasting alarm is announced again with each report, and the insert renews its reportTime,
    // which keeps expireAlarms from ending it. An end counts only for a type that is active, so a
    // repeated end is silent.
    if (info.status) {
        info.status = 1;
        updateAlarm(channel, info);
        active.insert(info.type, info);
    } else if (active.contains(info.type)) {
        updateAlarm(channel, info);
        active.remove(info.type);
    }
}

void ZTDevParamWrap::setAlarmStatus(const char* text)
{
    const QJsonDocument doc = parseDeviceJson(QByteArray(text ? text : ""));
    if (doc.isArray()) {
        const QJsonArray items = doc.array();
        // Element i belongs to channel i by its position, so elements beyond the records are
        // ignored.
        const int n = qMin(items.size(), m_chnStatus.size());
        for (int i = 0; i < n; ++i) {
            // An element that is no object reads as an empty one: all its states become 0 and the
            // channel's active alarms end.
            const QJsonObject e = items.at(i).toObject();
            auto v = [&](const char* key) { return int(jsonInt(e, key)); };
            ChnStatusInfo* rec = m_chnStatus.at(i);
            rec->hddState = char(v("hdd"));
            rec->ioAlarm = char(v("io"));
            rec->motionAlarm = char(v("motion"));
            rec->recordState = qint8(v("record"));
            rec->pirAlarm = char(v("pir"));
            rec->smartLcd = char(v("smart lcd"));
            rec->smartSod = char(v("smart sod"));
            rec->smartPid = char(v("smart pid"));
            rec->smartPd = char(v("smart pd"));
            rec->smartFd = char(v("smart fd"));
            rec->smartCc = char(v("smart cc"));
            rec->smartAlarm = char(v("smart"));
            // On a camera an alarm value of 2 also sets the record state to 2, in place of the
            // "record" value stored above.
            if (m_nDevType == 4 && (v("io") == 2 || v("motion") == 2 || v("pir") == 2 || v("smart") == 2))
                rec->recordState = 2;

            static const struct {
                int code;
                const char* key;
            } pairs[] = {{187, "pir"},       {191, "motion"},    {192, "io"},       {215, "smart lcd"},
                         {216, "smart sod"}, {218, "smart pid"}, {248, "smart pd"}, {249, "smart fd"},
                         {250, "smart cc"}};
            const QDateTime now = ZtClock::now();
            // The notices work on a copy that is stored back after them, so a receiver that calls
            // activeAlarms() during a signal still sees the previous set.
            QMap<int, DevAlarmInfo> active = m_alarmMap.value(i);
            for (const auto& p : pairs) {
                // This report carries no times, so both are the local time of its arrival.
                DevAlarmInfo info{p.code, p.code, v(p.key) != 0 ? 1 : 0, now, now};
                applyNotice(i, info, active);
            }
            m_alarmMap.insert(i, active);
        }
    }
    // Runs also when the text was no array, and then judges by the state stored earlier.
    if (!m_chnStatus.isEmpty() && m_chnStatus.at(0)->hddState == 2)
        emit hddAlarmDevice();
    emit updateChState(-1, 1);
}

void ZTDevParamWrap::devAlaramProcess(const QString& name, const char* text)
{
    static const struct {
        const char* name;
        int code, subType;
    } kinds[] = {{"MsgMotionAlarm", 191, 1}, {"MsgIOAlarm", 192, 2}, {"MsgVLossAlarm", 189, 0},
                 {"MsgVideoHideAlarm", 207, 0}};
    int code = -1, subType = 0;
    for (const auto& k : kinds)
        if (name == QLatin1String(k.name)) {
            code = k.code;
            subType = k.subType;
        }
    if (code < 0)
        return;
    const QJsonDocument doc = parseDeviceJson(QByteArray(text ? text : ""));
    if (!doc.isArray())
        return;
    for (const QJsonValue& item : doc.array()) {
        const QJsonObject e = item.toObject();
        // Here the channel is named in the element, not given by its position; a missing number
        // reads as 0.
        const int channel = int(jsonInt(e, "Channel"));
        // alarmTime is the device's own, reportTime the local time of arrival, by which the expiry
        // counts. A text in another format leaves alarmTime invalid, and the signals then carry
        // time 0.
        DevAlarmInfo info{code, subType, int(jsonInt(e, "Status")) != 0 ? 1 : 0,
                          QDateTime::fromString(e.value(QLatin1String("AlarmTime")).toString(),
                                                QLatin1String(kAlarmTimeFormat)),
                          ZtClock::now()};
        QMap<int, DevAlarmInfo> active = m_alarmMap.value(channel);
        applyNotice(channel, info, active);
        m_alarmMap.insert(channel, active);
    }
}

void ZTDevParamWrap::updateAlarm(int channel, DevAlarmInfo& info)
{
    const DateTime time = packDateTime(info.alarmTime);
    // Sent before the record is looked up, so it also goes out for a channel without one, while
    // updateChAlaram does not.
    emit updatePreviewAlarmPic(quint64(qint64(channel)), info.type, info.status, time);
    ChnStatusInfo* rec = record(channel);
    if (!rec)
        return;
    if (info.type == 189 && !m_bNormalWireless)
        rec->videoLoss = char(info.status);
    emit updateChAlaram(quint64(channel), info.type, info.status, time);
}

void ZTDevParamWrap::expireAlarms()
{
    const QDateTime now = ZtClock::now();
    for (auto channel = m_alarmMap.begin(); channel != m_alarmMap.end(); ++channel) {
        // The survivors are collected in a new map, so nothing is removed from the one being
        // iterated.
        QMap<int, DevAlarmInfo> kept;
        for (auto it = channel->begin(); it != channel->end(); ++it) {
            const qint64 s = it->reportTime.secsTo(now);
            // Measured from the last report, not from the start of the alarm: 35 seconds of
            // silence keep it, 36 end it.
            if (s < 36) {
                kept.insert(it.key(), *it);
                continue;
            }
            DevAlarmInfo ended = *it;
            ended.status = 0;
            // The end is the device's alarm time moved on by the silence, so it stays on the
            // device's clock: an alarm stamped 10:00:00 and last reported 36 seconds ago ends at
            // 10:00:36.
            ended.alarmTime = ended.alarmTime.addSecs(s);
            qCDebug(ztDebugLog) << "alarm expired, channel" << channel.key() << "code:" << ended.type
                     << "end:" << ended.alarmTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            updateAlarm(channel.key(), ended);
        }
        *channel = kept;
    }
}

void ZTDevParamWrap::startAlarmSweep()
{
    // The timer is only stopped, so a later login with another vendor can start the same one
    // again.
    if (m_nVendor == 0) {
        if (m_alarmTimer)
            m_alarmTimer->stop();
        return;
    }
    // Created and connected once; connecting at each start would run expireAlarms several times
    // per tick.
    if (!m_alarmTimer) {
        m_alarmTimer = new QTimer(this);
        connect(m_alarmTimer, &QTimer::timeout, this, &ZTDevParamWrap::expireAlarms);
    }
    // With a tick each second, an alarm ends about 36 to 37 seconds after its last report.
    // Starting a running timer just restarts its interval.
    m_alarmTimer->start(1000);
}
