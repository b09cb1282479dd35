#include "deviceiteminfo.h"

#include "ztdevbase.h"
#include "ztdevwrap.h"

#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>

DeviceIteminfo::DeviceIteminfo(bool wire, QObject* parent)
    : QObject(parent)
{
    if (wire)
        CreateConnection();
}

DeviceIteminfo::~DeviceIteminfo()
{
    // Replies still queued for this object are dropped.
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
    if (m_pDev)
        devBase::destroyDev(&m_pDev);
}

void DeviceIteminfo::CreateConnection()
{
    // The capability wrapper and the device's timers come with the device
    // object; until then there is nothing to wire.
}

// --- login and logout ---------------------------------------------------------

int DeviceIteminfo::Sortline = 2;

// Index 0 logs in by address, 1 by the maker's P2P id; the other words are
// those of the P2P platforms and customer editions.
QStringList DeviceIteminfo::s_devtype = {
    QStringLiteral("ip"),      QStringLiteral("id"),      QStringLiteral("tutk"),    QStringLiteral("p2p3"),
    QStringLiteral("norlo"),   QStringLiteral("ztnorlo"), QStringLiteral("p2p6"),    QStringLiteral("p2p7"),
    QStringLiteral("p2p8"),    QStringLiteral("p2p9"),    QStringLiteral("p2p10"),   QStringLiteral("p2p11"),
    QStringLiteral("p2p12"),   QStringLiteral("p2p13"),   QStringLiteral("p2p14"),   QStringLiteral("p2p15"),
    QStringLiteral("p2p16"),   QStringLiteral("p2p17"),   QStringLiteral("zt")};
QStringList DeviceIteminfo::s_vendertype = {
    QStringLiteral("default"), QStringLiteral("oem1"), QStringLiteral("oem2"), QStringLiteral("oem3"),
    QStringLiteral("oem4"),    QStringLiteral("oem5"), QStringLiteral("oem6"), QStringLiteral("oem7"),
    QStringLiteral("oem8")};

QByteArray DeviceIteminfo::connectRequest(bool forceHttpCheck, const QString& id) const
{
    QString ipOrId;
    if (m_LoginType != 0) {
        ipOrId = id.isEmpty() ? m_P2PID : id;
    } else {
        static const QRegularExpression dotted(QStringLiteral(
            "^\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b$"));
        if (dotted.match(m_Address).hasMatch()) {
            QStringList parts;
            for (const QString& p : m_Address.split(QLatin1Char('.')))
                parts << QString::number(p.toInt());
            ipOrId = parts.join(QLatin1Char('.'));
        } else {
            ipOrId = m_Address;
        }
    }
    QJsonObject o;
    o.insert(QStringLiteral("oem type"), m_OemType >= 0 && m_OemType < s_vendertype.size()
                                             ? s_vendertype.at(m_OemType) : QStringLiteral("default"));
    o.insert(QStringLiteral("user"), m_User);
    o.insert(QStringLiteral("password"), m_Password);
    o.insert(QStringLiteral("ip or id"), ipOrId);
    o.insert(QStringLiteral("media port"), int(m_Port));
    o.insert(QStringLiteral("p2p type"), m_LoginType >= 0 && m_LoginType < s_devtype.size()
                                             ? s_devtype.at(m_LoginType) : QStringLiteral("ip"));
    o.insert(QStringLiteral("ddns id server addr"), m_DdnsServer);
    o.insert(QStringLiteral("enable_http_check"),
             m_FactoryType == VendorType_ZT && (forceHttpCheck || m_EnableHttpCheck));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

void DeviceIteminfo::login(bool forceHttpCheck, bool queryInfo, const QString& id)
{
    if (m_pDev)
        return;
    m_NeedQueryInfo = queryInfo;
    const QByteArray request = connectRequest(forceHttpCheck, id);
    m_pDev = devBase::createDev(m_FactoryType);
    if (!m_pDev)
        return;
    // The password is in the request: only the route goes to the log.
    qInfo().noquote() << "ddns id server addr:" << m_DdnsServer << "p2p type:"
                      << QJsonDocument::fromJson(request).object().value(QStringLiteral("p2p type")).toString()
                      << "id:" << QJsonDocument::fromJson(request).object().value(QStringLiteral("ip or id")).toString();
    _Connect_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = request.constData();
    m_pDev->startConnect(params);
}

void DeviceIteminfo::logout()
{
    m_IsHttps = 2;
    m_LinkState = 1;
    m_OnlineReported = false;
    emit DevLogout(m_ID, -1);
    if (m_IsVirtualDevice)
        return;
    if (m_pDev)
        devBase::destroyDev(&m_pDev);
}

void DeviceIteminfo::resetP2PNet()
{
    if (m_pDev)
        m_pDev->resetConnect();
}

void DeviceIteminfo::delChannel(qint64 channel, bool& hasStream)
{
    if (!m_pDev)
        return;
    if (hasStream) {
        emit DevLogout(m_ID, channel);
        return;
    }
    m_pDev->delChannel(hasStream);
}

QString DeviceIteminfo::getDeviceType() const
{
    switch (m_DevType) {
    case 0: case 1: case 2: case 6: return QStringLiteral("DVR");
    case 3: return QStringLiteral("NVR");
    case 4: return QStringLiteral("IPC");
    case 7: return QStringLiteral("SWITCH");
    default: return QStringLiteral("Unknown");
    }
}

bool DeviceIteminfo::isOnlineDev() const
{
    return m_nConnStatus == 1 || m_nConnStatus == 13 || m_nConnStatus == 14 || m_nConnStatus == 18;
}

// --- the device list's order --------------------------------------------------

namespace {

// Dotted addresses part by part as numbers (an unreadable part counts as 0);
// -1, 0 or 1.
int compareAddresses(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const qint64 x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal numbers: the texts decide, so that the order stays total.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareText(const QString& a, const QString& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The key comparison of the ascending order (-1 a first, 1 b first, 0 tie).
int compareDevices(const DeviceIteminfo* a, const DeviceIteminfo* b)
{
    switch (DeviceIteminfo::Sortline) {
    case 3: return compareAddresses(a->m_Address, b->m_Address);
    case 4: return compareText(a->m_EquipmentType, b->m_EquipmentType);
    case 5: return compareText(a->m_AgreementType, b->m_AgreementType);
    default: return compareText(a->m_Name, b->m_Name);
    }
}

} // namespace

bool DeviceIteminfo::AscendingtoData(const DeviceIteminfo* a, const DeviceIteminfo* b)
{
    if (Sortline == 6) {
        if (a->m_OnlineReported != b->m_OnlineReported)
            return !a->m_OnlineReported; // offline devices first
        return compareText(a->m_Name, b->m_Name) < 0;
    }
    return compareDevices(a, b) < 0;
}

bool DeviceIteminfo::DescendingtoData(const DeviceIteminfo* a, const DeviceIteminfo* b)
{
    if (Sortline == 6) {
        if (a->m_OnlineReported != b->m_OnlineReported)
            return a->m_OnlineReported; // online devices first
        return compareText(a->m_Name, b->m_Name) > 0;
    }
    return compareDevices(a, b) > 0;
}
