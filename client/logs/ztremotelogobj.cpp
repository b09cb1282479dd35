#include "ztremotelogobj.h"
#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "httpobj.h"
#include "qlogevent.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

QStringList ZTRemoteLogObj::m_OperatrionLs;

namespace {

constexpr int kBlockPage = 160608;
constexpr int kHttpIndex = 107;

// The open asynchronous queries by their id; a chunk whose query is gone is
// dropped. Held while a chunk is posted, so its receiver cannot go meanwhile.
QMutex s_queriesLock;
QHash<quint64, ZTRemoteLogObj*> s_queries;
quint64 s_nextQuery = 0;

// Tags of the parameter-page searches: apart from the page number, which other
// receivers' answers carry, and never 0.
int nextBlockTag()
{
    static int next = 0;
    next = next >= 0x3FFFFFFF ? 1 : next + 1;
    return 0x40000000 + next;
}

class ChunkEvent : public QEvent
{
public:
    ChunkEvent(quint64 id, QByteArray data)
        : QEvent(QEvent::Type(ZTRemoteLogObj::kChunkEvent)), query(id), bytes(std::move(data))
    {
    }
    quint64 query;
    QByteArray bytes;
};

QJsonObject timeObject(const QDateTime& t)
{
    return QJsonObject{{"year", t.date().year()},  {"month", t.date().month()},   {"day", t.date().day()},
                       {"hour", t.time().hour()}, {"minute", t.time().minute()}, {"second", t.time().second()}};
}

QString text(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

ZTRemoteLogObj::ZTRemoteLogObj(QObject* receiver) : QObject(receiver), m_pReceiver(receiver)
{
    m_httpTypes = QStringList{"All", "System", "Operate", "Alarm", "Account", "Record", "Storage", "AI"};
}

ZTRemoteLogObj::~ZTRemoteLogObj()
{
    closeQuery();
    qDeleteAll(m_results);
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
}

void ZTRemoteLogObj::initOpert()
{
    m_OperatrionLs.clear();
    for (int code = 0; code < 128; ++code) {
        int id = 0;
        if (code <= 112)
            id = code + 357;
        else if (code == 113)
            id = 1255;
        else if (code == 114)
            id = 1256;
        else
            id = code + 1327;
        m_OperatrionLs << LoadStringFromID(id);
    }
}

QString ZTRemoteLogObj::getOpert(int code)
{
    if (code < 0 || code > 127)
        return QString();
    if (m_OperatrionLs.size() != 128)
        initOpert();
    return m_OperatrionLs.at(code);
}

QString ZTRemoteLogObj::deviceName() const
{
    return m_pDevice ? m_pDevice->m_Name : QString();
}

void ZTRemoteLogObj::closeQuery()
{
    {
        QMutexLocker lock(&s_queriesLock);
        s_queries.remove(m_queryId);
    }
    if (m_handle && m_pDevice && m_pDevice->facade())
        m_pDevice->facade()->stopAsyncJson(m_handle);
    m_handle = nullptr;
}

bool ZTRemoteLogObj::OnSearchLog(QDateTime start, QDateTime end, int mainType, DeviceIteminfo* device,
                                 int mainTypeIndex)
{
    // An earlier query still open ends here; its late chunks (and a late
    // answer of the parameter page) are dropped.
    closeQuery();
    m_blockTag = 0;
    qDeleteAll(m_results);
    m_results.clear();
    if (m_pDevice)
        disconnect(m_pDevice, &DeviceIteminfo::sendRemoteLog, this, &ZTRemoteLogObj::ParseRomoteObj);
    m_pDevice = device;
    if (!device)
        return false;
    connect(device, &DeviceIteminfo::sendRemoteLog, this, &ZTRemoteLogObj::ParseRomoteObj);
    if (device->m_IsHttps == 2) {
        const bool async = device->m_pParamWrap && device->m_pParamWrap->isSupportJsonQueryRemoteLog();
        return async ? SearchLogByAsyn(start, end, mainType) : SearchLogByBlock(start, end, mainType);
    }
    httpObj* http = device->m_pHttp;
    if (!http)
        return false;
    QJsonObject data{{"start_date", start.date().toString(QStringLiteral("MM/dd/yyyy"))},
                     {"end_date", end.date().toString(QStringLiteral("MM/dd/yyyy"))},
                     {"start_time", start.time().toString(QStringLiteral("hh:mm:ss"))},
                     {"end_time", end.time().toString(QStringLiteral("hh:mm:ss"))},
                     {"main_type", m_httpTypes.value(mainTypeIndex, QStringLiteral("All"))}};
    if (mainTypeIndex < 0 || mainTypeIndex >= m_httpTypes.size())
        data.insert("main_type", QStringLiteral("All"));
    http->postAPI(QStringLiteral("/API/Maintenance/Log/Search"), QJsonObject{{"version", "1.0"}, {"data", data}},
                  kHttpIndex, 20, device->m_IsHttps);
    return true;
}

bool ZTRemoteLogObj::SearchLogByAsyn(QDateTime start, QDateTime end, int mainType)
{
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (!facade)
        return false;
    const QJsonObject request{
        {"msgType", "LOG_getlogInfo"},
        {"data", QJsonObject{{"StartTime", QJsonObject{{"time", timeObject(start)}}},
                             {"EndTime", QJsonObject{{"time", timeObject(end)}}},
                             {"MainType", mainType},
                             {"SubType", 0}}}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Indented);
    quint64 id = 0;
    {
        QMutexLocker lock(&s_queriesLock);
        id = ++s_nextQuery;
        s_queries.insert(id, this);
    }
    m_queryId = id;
    async_query_json_param param{};
    param.json = json.constData();
    param.length = json.size();
    param.callback = &ZTRemoteLogObj::LogDataCallBack;
    param.user = reinterpret_cast<void*>(quintptr(id));
    m_handle = facade->startAsyncQueryJson(&param);
    if (!m_handle) {
        QMutexLocker lock(&s_queriesLock);
        s_queries.remove(id);
    }
    return m_handle != nullptr;
}

void ZTRemoteLogObj::LogDataCallBack(const char* data, int length, void* user)
{
    if (!user || !data || length <= 0)
        return;
    const quint64 id = quint64(reinterpret_cast<quintptr>(user));
    QByteArray bytes(data, length);
    QMutexLocker lock(&s_queriesLock);
    ZTRemoteLogObj* obj = s_queries.value(id, nullptr);
    if (obj)
        QCoreApplication::postEvent(obj, new ChunkEvent(id, std::move(bytes)));
}

bool ZTRemoteLogObj::SearchLogByBlock(QDateTime start, QDateTime end, int mainType)
{
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (!facade)
        return false;
    const QDate sd = start.date(), ed = end.date();
    const QTime st = start.time(), et = end.time();
    const QJsonObject inner{{"year1", sd.year()},   {"month1", sd.month()},   {"day1", sd.day()},
                            {"hour1", st.hour()},   {"minute1", st.minute()}, {"second1", st.second()},
                            {"year2", ed.year()},   {"month2", ed.month()},   {"day2", ed.day()},
                            {"hour2", et.hour()},   {"minute2", et.minute()}, {"second2", et.second()},
                            {"MainType", mainType}, {"SubType", 0}};
    const QString innerText = QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Indented));
    const QJsonObject request{{"data", innerText}, {"type", 900}, {"message", kBlockPage}};
    // Each search's answer comes back under a tag of its own: the answer of
    // an older search (another device's, late) is not this one's.
    m_blockTag = nextBlockTag();
    facade->queryParam(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented)), m_blockTag, this);
    return true;
}

void ZTRemoteLogObj::deliver()
{
    QList<ZTLogBaseClass*> rows;
    rows.swap(m_results);
    if (!m_pReceiver) {
        qDeleteAll(rows);
        return;
    }
    QlogEvent ev(QlogEvent::kType, rows, m_pReceiver);
    QCoreApplication::sendEvent(m_pReceiver, &ev);
}

void ZTRemoteLogObj::customEvent(QEvent* event)
{
    if (int(event->type()) == kChunkEvent) {
        auto* chunk = static_cast<ChunkEvent*>(event);
        if (chunk->query != m_queryId || !m_handle)
            return; // a chunk of an ended query
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(chunk->bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return;
        const QJsonObject data = doc.object().value("data").toObject();
        for (const QJsonValue& v : data.value("logInfo").toArray())
            if (ZTLogBaseClass* r = ParseLogJsonObj(v.toObject()))
                m_results.prepend(r);
        if (data.value("SendOver").toInt() == 1) {
            closeQuery();
            deliver();
        }
        return;
    }
    if (event->type() == QEvent::Type(DevEvent_QueryParam)) {
        auto* e = static_cast<QDevDataEvent*>(event);
        if (m_blockTag == 0 || e->GetFirst() != m_blockTag)
            return; // an answer of an ended search
        qDeleteAll(m_results);
        m_results.clear();
        const QJsonObject answer = QJsonDocument::fromJson(QByteArray(e->GetData() ? e->GetData() : "")).object();
        for (const QJsonValue& v : answer.value("logArr").toArray())
            if (ZTLogBaseClass* r = ParseLogJsonObjEx(v.toObject()))
                m_results.prepend(r);
        deliver();
    }
}

void ZTRemoteLogObj::ParseRomoteObj(int, QJsonObject reply, int)
{
    const QJsonObject data = reply.value("data").toObject();
    qCDebug(ztDebugLog) << "device log reply" << reply.value("result").toString() << "entries"
             << data.value("log").toArray().size();
    qDeleteAll(m_results);
    m_results.clear();
    for (const QJsonValue& v : data.value("log").toArray()) {
        const QJsonObject e = v.toObject();
        auto* r = new ZTLogBaseClass;
        r->happenTime = text(e.value("start_date")) + QLatin1Char(' ') + text(e.value("start_time"));
        r->typeText = getAPILogType(text(e.value("main_type")));
        r->deviceName = deviceName();
        r->contentText = text(e.value("sub_type"));
        r->channelName = text(e.value("channel"));
        m_results.prepend(r);
    }
    deliver();
}

ZTLogBaseClass* ZTRemoteLogObj::ParseLogJsonObj(const QJsonObject& entry) const
{
    QString time, content, channel;
    if (entry.value("MainType").toInt(-1) == 7) {
        ParseLogJsonObj4Intelligent(entry.value("SubInfo").toObject(), time, content);
    } else {
        const QJsonObject t = entry.value("time").toObject().value("time").toObject();
        time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.value("year").toInt(), t.value("month").toInt(),
                                 t.value("day").toInt(), t.value("hour").toInt(), t.value("minute").toInt(),
                                 t.value("second").toInt());
        content = getOpert(entry.value("Operation").toInt(-1));
    }
    const QString type = getLogTypeStr(entry, channel, true);
    if (type.isEmpty())
        return nullptr;
    auto* r = new ZTLogBaseClass;
    r->happenTime = time;
    r->contentText = content;
    r->deviceName = deviceName();
    r->typeText = type;
    r->channelName = channel;
    return r;
}

ZTLogBaseClass* ZTRemoteLogObj::ParseLogJsonObjEx(const QJsonObject& entry) const
{
    QString channel;
    const QString type = getLogTypeStr(entry, channel, false);
    if (type.isEmpty())
        return nullptr;
    auto* r = new ZTLogBaseClass;
    r->happenTime = text(entry.value("time"));
    r->contentText = getOpert(entry.value("Operation").toInt(-1));
    r->deviceName = deviceName();
    r->typeText = type;
    r->channelName = channel;
    return r;
}

void ZTRemoteLogObj::ParseLogJsonObj4Intelligent(const QJsonObject& subInfo, QString& time, QString& content)
{
    const QJsonObject info = subInfo.value("IntelligentInfo").toObject();
    const QJsonObject s = info.value("StartTime").toObject();
    const QJsonObject e = info.value("EndTime").toObject();
    time = QString::asprintf("[%04d-%02d-%02d] %02d:%02d:%02d-%02d:%02d:%02d", s.value("year").toInt() + 2000,
                             s.value("month").toInt(), s.value("day").toInt(), s.value("hour").toInt(),
                             s.value("minute").toInt(), s.value("second").toInt(), e.value("hour").toInt(),
                             e.value("minute").toInt(), e.value("second").toInt());
    switch (subInfo.value("IntelligentType").toInt(-1)) {
    case 0:
        if (info.value("bStranger").toInt() != 0)
            content = LoadStringFromID(1009);
        else if (info.contains("GroupName"))
            content = QStringLiteral("%1 [%2]").arg(text(info.value("FaceName")), text(info.value("GroupName")));
        else
            content = text(info.value("FaceName"));
        break;
    case 1: content = LoadStringFromID(info.value("type").toInt() == 1 ? 1006 : 1007); break;
    default: content.clear(); break;
    }
}

QString ZTRemoteLogObj::getLogTypeStr(const QJsonObject& entry, QString& channel, bool fromSubInfo)
{
    switch (entry.value("MainType").toInt(-1)) {
    case 0: return LoadStringFromID(474);
    case 1: return LoadStringFromID(475);
    case 3: return LoadStringFromID(476);
    case 4: return LoadStringFromID(477);
    case 5: return LoadStringFromID(478);
    case 6: return LoadStringFromID(479);
    case 2: {
        const QJsonObject holder = entry.value(fromSubInfo ? "SubInfo" : "LogInfo").toObject();
        channel = QStringLiteral("CH%1").arg(holder.value("ChnID").toInt() + 1);
        return LoadStringFromID(472);
    }
    case 7: return getLogTypeStr4Intelligent(entry.value("SubInfo").toObject(), channel);
    default: return QString();
    }
}

QString ZTRemoteLogObj::getLogTypeStr4Intelligent(const QJsonObject& subInfo, QString& channel)
{
    channel = QStringLiteral("CH%1").arg(subInfo.value("ChnID").toInt() + 1);
    switch (subInfo.value("IntelligentType").toInt(-1)) {
    case 0: return LoadStringFromID(1008);
    case 1: return LoadStringFromID(1005);
    default: return QString();
    }
}

QString ZTRemoteLogObj::getAPILogType(const QString& name)
{
    static const QHash<QString, int> kTypes = {{"System", 474}, {"Operate", 475}, {"Alarm", 472}, {"Account", 476},
                                               {"Record", 477}, {"Storage", 478}, {"AI", 479}};
    const int id = kTypes.value(name, 0);
    return id ? LoadStringFromID(id) : QString();
}
