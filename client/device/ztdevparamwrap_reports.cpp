// The status and alarm reports of a device: the binary records of the
// private protocol and the named JSON reports, turned into channel records
// and the wrapper's signals.
#include "ztdevparamwrap.h"

#include "zt_report_layouts.h"
#include "ztclock.h"
#include "ztdebuglog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cstring>

using DateTime = uint64_t; // the reports' packed time

bool ZTDevParamWrap::s_bztHttpUpgrade = false;

namespace {

// A fixed-size record of a report: the report's first bytes, the rest zero.
class Record
{
public:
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
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    qint32 i32(int off) const { return qint32(u32(off)); }
    quint16 u16(int off) const
    {
        if (off < 0 || off + 2 > m_bytes.size())
            return 0;
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData() + off);
        return quint16(p[0] | p[1] << 8);
    }
    quint8 u8(int off) const { return off >= 0 && off < m_bytes.size() ? quint8(m_bytes.at(off)) : 0; }
    // Up to the first NUL within the field; a full field has none.
    QString text(int off, int width) const
    {
        const char* p = m_bytes.constData() + off;
        int n = 0;
        while (n < width && p[n])
            ++n;
        return QString::fromUtf8(p, n);
    }
    DateTime dateTime(int off) const
    {
        return DateTime(u16(off)) | DateTime(u8(off + 2)) << 16 | DateTime(u8(off + 3)) << 24
               | DateTime(u8(off + 4)) << 32 | DateTime(u8(off + 5)) << 40 | DateTime(u8(off + 6)) << 48;
    }
    const char* data() const { return m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

bool isAlarmKind(int kind)
{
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
    const QByteArray b = text.toUtf8().left(size - 1);
    std::memset(out, 0, size_t(size));
    std::memcpy(out, b.constData(), size_t(b.size()));
}

const char* const kAlarmTimeFormat = "MM-dd-yyyy HH:mm:ss";

} // namespace

// --- dates ---------------------------------------------------------------------

QDateTime ZTDevParamWrap::unpackDateTime(DateTime t)
{
    return QDateTime(QDate(int(t & 0xFFFF), int(t >> 16 & 0xFF), int(t >> 24 & 0xFF)),
                     QTime(int(t >> 32 & 0xFF), int(t >> 40 & 0xFF), int(t >> 48 & 0xFF)));
}

DateTime ZTDevParamWrap::packDateTime(const QDateTime& t)
{
    if (!t.isValid())
        return 0;
    const QDate d = t.date();
    const QTime h = t.time();
    return DateTime(d.year()) | DateTime(d.month()) << 16 | DateTime(d.day()) << 24 | DateTime(h.hour()) << 32
           | DateTime(h.minute()) << 40 | DateTime(h.second()) << 48;
}

QString ZTDevParamWrap::getDataTime(DateTime t)
{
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
    if (code == 189 && !m_bNormalWireless)
        r->videoLoss = value;
    return true;
}

// --- binary reports ------------------------------------------------------------

bool ZTDevParamWrap::alarmChannelsLayout() const
{
    return (jsonInt(m_LoginRsp, "GetAlarmChns") & 0xFF) != 0;
}

void ZTDevParamWrap::inputStrcut(int kind, const char* data, int len)
{
    qCDebug(ztDebugLog) << "report kind:" << kind << "length:" << len;
    if (isAlarmKind(kind)) {
        const bool full = alarmChannelsLayout();
        alarmReport(kind, QByteArray(Record(data, len, full ? 616 : 36).data(), full ? 616 : 36));
        return;
    }
    QJsonObject o;
    switch (kind) {
    case 113: {
        const Record r(data, len, 528);
        o = {{"times", r.i32(4)}, {"Year", r.u16(8)}, {"Month", r.u8(10)}, {"Day", r.u8(11)},
             {"Hour", r.u8(12)}, {"Minute", r.u8(13)}, {"Second", r.u8(14)}, {"mac", r.text(16, 32)},
             {"serialNumber", r.text(48, 32)}, {"loginlimitcount", r.i32(80)}, {"locktime", r.i32(84)}};
        emit updateLoginForbidIP(o);
        return;
    }
    case 190: {
        const bool full = alarmChannelsLayout();
        devStatReport(QByteArray(Record(data, len, full ? 600 : 32).data(), full ? 600 : 32), full);
        return;
    }
    case 203: {
        const Record r(data, len, 4);
        o = {{"UpgradeProcess", r.u8(0)}, {"UpgradeStatus", r.u8(1)}};
        emit updateUpgradeStatus(o);
        return;
    }
    case 205: case 206: case 212:
        qCDebug(ztDebugLog) << "report dropped:" << kind;
        return;
    case 213: {
        const Record r(data, len, 44);
        o = {{"HddStatus", r.u8(0)}, {"HddSN", r.text(4, 32)}, {"AlarmTime", getDataTime(r.dateTime(36))}};
        emit updateHddStatus(o);
        emit updateHddAlarm(213, r.u8(0), r.dateTime(36));
        return;
    }
    case 252: {
        const Record r(data, len, 16);
        o = {{"code_mode", r.u8(0)}, {"curShowMode", r.u8(1)}, {"curStreamNum", r.u8(2)}};
        emit updateFishEyeIpcStatus(o);
        return;
    }
    case 253: {
        const Record r(data, len, 56);
        o = {{"ChannelMask", qint64(r.u32(4))}, {"curZoomValue", qint64(r.u32(8))}, {"zoomStep", qint64(r.u32(12))},
             {"curFocusValue", qint64(r.u32(16))}, {"focusStep", qint64(r.u32(20))}, {"autoFocusState", r.u8(24)}};
        emit updatePTZIpcStat(o);
        return;
    }
    case 257: {
        const Record r(data, len, 140);
        o = {{"chn", r.i32(4)}, {"pageType", qint64(r.u32(8))}};
        emit GroupParamChanged(o);
        return;
    }
    case 258: {
        const Record r(data, len, 72);
        o = {{"chn", qint64(r.u32(4))}, {"FloodLightMode", r.u8(8)}, {"FloodLightValue", r.u8(9)},
             {"AudioAlarmSwitch", r.u8(10)}, {"FlashLight", r.u8(11)}, {"LineOutVolume", r.u8(12)},
             {"FlashFrequency", r.u8(13)}, {"isDualtalkWorking", r.u8(14)}};
        emit updateFloodLight(o);
        return;
    }
    case 275: {
        const Record r(data, len, 616);
        o = {{"ClientAutoLogoutTime", qint64(r.u32(556))}};
        emit updateClientAutoLogoutTime(o);
        return;
    }
    case 287:
        emit updateJsonAlarmData(const_cast<char*>(data), len);
        return;
    case 610:
        allStatusReport(QByteArray(Record(data, len, 2220).data(), 2220));
        return;
    case 611:
        remoteChannelStatus(data, len);
        return;
    case 615: {
        const Record r(data, len, 1056);
        o = {{"OldVersion", r.text(0, 8)}, {"NewVersion", r.text(8, 8)}, {"model", r.text(16, 16)},
             {"message", r.text(32, 512)}};
        if (s_loginType == 1)
            s_bztHttpUpgrade = true;
        emit httpUgradeInfo(o);
        return;
    }
    case 616: {
        const Record r(data, len, 32);
        o = {{"LastTime", getDataTime(r.dateTime(0))}, {"ChannelNo", r.u8(8)}, {"RecType", r.u8(9)}};
        emit updateDevLastRecord(o);
        return;
    }
    case 65502:
        jsonStatusText(data, len);
        return;
    default:
        return;
    }
}

void ZTDevParamWrap::alarmReport(int kind, const QByteArray& bytes)
{
    const Record r(bytes.constData(), bytes.size(), bytes.size());
    const DateTime time = r.dateTime(8);
    const QString timeText = getDataTime(time);
    if (bytes.size() == 616) {
        const int n = int(qMin<qint64>(jsonInt(m_LoginRsp, "ChannelNum"), m_chnStatus.size()));
        const int code = refineAlarm(kind, r.u32(100));
        for (int ch = 0; ch < n; ++ch) {
            quint32 mask, state;
            int bit;
            if (ch < 32) {
                mask = r.u32(0);
                state = r.u32(4);
                bit = ch;
            } else {
                const int j = (ch - 32) / 32;
                mask = r.u32(28 + 4 * j);
                state = r.u32(60 + 4 * j);
                bit = (ch - 32) % 32;
            }
            if (!(mask >> bit & 1u))
                continue;
            const int on = int(state >> bit & 1u);
            ChnStatusInfo* rec = m_chnStatus.at(ch);
            copyText(rec->lastAlarmTime, int(sizeof rec->lastAlarmTime), timeText);
            fillChAlaramStatus(kind, char(on), ch, 0);
            qCDebug(ztDebugLog) << "channel alarm" << ch << "code:" << code << "on:" << on << timeText;
            emit updatePreviewAlarmPic(quint64(ch), code, on, time);
            emit updateChAlaram(quint64(ch), code, on, time);
        }
        return;
    }
    if (m_chnStatus.isEmpty())
        return;
    const quint32 channel = r.u32(0);
    // A channel the device does not have is a bad report, not the last
    // channel's alarm.
    if (channel >= quint32(m_chnStatus.size())) {
        qWarning() << "alarm report for channel" << channel << "of" << m_chnStatus.size() << "dropped, code:" << kind;
        return;
    }
    const quint32 state = r.u32(4);
    ChnStatusInfo* rec = m_chnStatus.at(int(channel));
    copyText(rec->lastAlarmTime, int(sizeof rec->lastAlarmTime), timeText);
    fillChAlaramStatus(kind, char(state & 0xFF), int(channel), 0);
    const int code = refineAlarm(kind, r.u32(24));
    qCDebug(ztDebugLog) << "channel alarm" << channel << "code:" << code << "state:" << state << timeText;
    emit updateChAlaram(quint64(channel), code, int(state), time);
}

void ZTDevParamWrap::devStatReport(const QByteArray& bytes, bool newLayout)
{
    const Record r(bytes.constData(), bytes.size(), bytes.size());
    const qint32 channel = r.i32(0);
    ChnStatusInfo* rec = record(channel);
    if (!rec)
        return;
    rec->chState = qint8(r.u8(4));
    if (newLayout) {
        const quint8 recording = r.u8(16);
        rec->recordState = qint8(r.u8(19) == 0 && recording != 0 ? 0 : recording);
        rec->statusWord = r.i32(20);
        rec->abilityBits = r.u32(24);
        rec->statusByte = char(r.u8(92));
        rec->abilityBits2 = r.u32(560);
        rec->batteryPowered = char(r.u8(564));
        std::memcpy(rec->extAbility, r.data() + 568, sizeof rec->extAbility);
    } else {
        rec->statusWord = r.i32(16);
        rec->abilityBits = r.u32(20);
        rec->statusByte = char(r.u8(28));
    }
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
    const int count = qMin(m_chnStatus.size(), len / first);
    int off = 0;
    for (int i = 0; i < count; ++i) {
        const qint32 size = Record(data + off, len - off, 4).i32(0);
        if (size <= 0 || off + size > len)
            break;
        const Record r(data + off, size, 228);
        ChnStatusInfo* rec = m_chnStatus.at(i);
        rec->chState = qint8(r.u8(36));
        rec->statusByte = char(r.u8(46));
        rec->statusWord = r.i32(48);
        rec->abilityBits = r.u32(52);
        std::memcpy(rec->remoteInfo, r.data() + 56, sizeof rec->remoteInfo);
        rec->autoConnect = char(r.u8(184));
        rec->batteryPowered = char(r.u8(185));
        rec->abilityBits2 = r.u32(192);
        std::memcpy(rec->extAbility, r.data() + 196, sizeof rec->extAbility);
        off += size;
    }
    emit updateChState(-1, 0);
}

void ZTDevParamWrap::allStatusReport(const QByteArray& bytes)
{
    const Record r(bytes.constData(), bytes.size(), bytes.size());
    if (m_nDevType == 4) {
        if (ChnStatusInfo* rec = record(0)) {
            char v = 0;
            ipcStatusFill(v, r.u32(12), r.u32(8));
            rec->recordState = qint8(v);
            ipcStatusFill(rec->motionAlarm, r.u32(20), r.u32(16));
            ipcStatusFill(rec->ioAlarm, r.u32(28), r.u32(24));
            ipcStatusFill(rec->pirAlarm, r.u32(1412), r.u32(1408));
        }
    } else {
        // Where the access layer reads them: one layout of the record.
        namespace as = ztbackend::allstatus;
        const Record whole(bytes.constData(), bytes.size(), int(as::kSize));
        const auto* rec0 = reinterpret_cast<const uint8_t*>(whole.data());
        for (int n = 0; n < m_chnStatus.size(); ++n) {
            ChnStatusInfo* rec = m_chnStatus.at(n);
            rec->recordState = qint8(as::record_state(rec0, n));
            rec->motionAlarm = char(as::bit(rec0, as::kMotion, n));
            rec->ioAlarm = char(as::bit(rec0, as::kIo, n));
            rec->pirAlarm = char(as::bit(rec0, as::kPir, n));
            rec->smartAlarm = char(as::bit(rec0, as::kSmart, n));
            rec->hddState = char(r.u8(36));
            if (n < 32) {
                const char lost = char(r.u32(32) >> n & 1u);
                const bool changed = lost != rec->videoLoss;
                rec->videoLoss = lost;
                if (m_bFirstAllStatus && changed)
                    emit videoLossReq(lost == 1, n);
            }
        }
    }
    m_bFirstAllStatus = false;
    emit updateChState(-1, 1);
    int worst = r.u8(43);
    for (int disk = 0; disk < 7; ++disk)
        if (r.u8(36 + disk) >= 2) {
            worst = r.u8(36 + disk);
            break;
        }
    emit hddAlaramSig(worst);
}

void ZTDevParamWrap::jsonStatusText(const char* data, int len)
{
    if (!data || len <= 0)
        return;
    const QByteArray text(data, int(qstrnlen(data, uint(len))));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject o = doc.object();
    if (o.value(QLatin1String("result")).toString() != QLatin1String("success")) {
        emit showReason(o.value(QLatin1String("reason")).toString());
        return;
    }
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
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text ? text : ""));
    if (doc.isArray()) {
        const QJsonArray items = doc.array();
        const int n = qMin(items.size(), m_chnStatus.size());
        for (int i = 0; i < n; ++i) {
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
            if (m_nDevType == 4 && (v("io") == 2 || v("motion") == 2 || v("pir") == 2 || v("smart") == 2))
                rec->recordState = 2;

            static const struct {
                int code;
                const char* key;
            } pairs[] = {{187, "pir"},       {191, "motion"},    {192, "io"},       {215, "smart lcd"},
                         {216, "smart sod"}, {218, "smart pid"}, {248, "smart pd"}, {249, "smart fd"},
                         {250, "smart cc"}};
            const QDateTime now = ZtClock::now();
            QMap<int, DevAlarmInfo> active = m_alarmMap.value(i);
            for (const auto& p : pairs) {
                DevAlarmInfo info{p.code, p.code, v(p.key) != 0 ? 1 : 0, now, now};
                applyNotice(i, info, active);
            }
            m_alarmMap.insert(i, active);
        }
    }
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
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text ? text : ""));
    if (!doc.isArray())
        return;
    for (const QJsonValue& item : doc.array()) {
        const QJsonObject e = item.toObject();
        const int channel = int(jsonInt(e, "Channel"));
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
        QMap<int, DevAlarmInfo> kept;
        for (auto it = channel->begin(); it != channel->end(); ++it) {
            const qint64 s = it->reportTime.secsTo(now);
            if (s < 36) {
                kept.insert(it.key(), *it);
                continue;
            }
            DevAlarmInfo ended = *it;
            ended.status = 0;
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
    if (m_nVendor == 0) {
        if (m_alarmTimer)
            m_alarmTimer->stop();
        return;
    }
    if (!m_alarmTimer) {
        m_alarmTimer = new QTimer(this);
        connect(m_alarmTimer, &QTimer::timeout, this, &ZTDevParamWrap::expireAlarms);
    }
    m_alarmTimer->start(1000);
}
