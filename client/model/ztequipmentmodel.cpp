#include "ztequipmentmodel.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devinceinfo.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztequipmenttable.h"
#include "ztshellhost.h"
#include "zttimescale.h"
#include "ztdebuglog.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <json/json.h>

#include <algorithm>

int ZTEquipmentModel::s_nNullDeviceID = 1;

namespace {
constexpr int kColumns = 11;
} // namespace

ZTEquipmentModel::ZTEquipmentModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    m_headers << tr(" ");
    for (int n : {157, 746, 726, 727, 728, 268, 747, 748, 580, 817})
        m_headers << LoadStringFromID(n);
    m_loginTimer = new QTimer(this);
    m_loginTimer->setInterval(kLoginStepMs);
    // A coarse timer may fire 5 % early: more than five logins per 500 ms.
    m_loginTimer->setTimerType(Qt::PreciseTimer);
    connect(m_loginTimer, &QTimer::timeout, this, &ZTEquipmentModel::loginDevice);
    m_onlineTimer = new QTimer(this);
    m_onlineTimer->setSingleShot(true);
    m_onlineTimer->setInterval(int(ZtTimeScale::ms(30000)));
    connect(m_onlineTimer, &QTimer::timeout, this, &ZTEquipmentModel::OnlineOnvifDev);
}

ZTEquipmentModel::~ZTEquipmentModel()
{
    if (m_searchHandle)
        devBase::searchDevStop(&m_searchHandle);
    qDeleteAll(m_found);
    m_found.clear();
    // The devices are the list's.
    const QList<DeviceIteminfo*> devices = m_listParam;
    m_listParam.clear();
    m_shown.clear();
    m_devices.clear();
    qDeleteAll(devices);
    qDeleteAll(m_deletedDevices);
    m_deletedDevices.clear();
}

// --- item model ---------------------------------------------------------------

int ZTEquipmentModel::rowCount(const QModelIndex&) const
{
    return m_shown.size();
}

int ZTEquipmentModel::columnCount(const QModelIndex&) const
{
    return m_headers.size();
}

namespace {

// A maker's device logged in over its HTTP API is named by that protocol,
// HTTP or HTTPS, not by the private protocol it does not speak.
QString protocolText(const DeviceIteminfo& d)
{
    if (d.m_FactoryType == VendorType_ZT && (d.m_IsHttps == 0 || d.m_IsHttps == 1))
        return LoadStringFromID(d.m_IsHttps == 1 ? 10425 : 10424);
    return d.m_AgreementType;
}

} // namespace

QVariant ZTEquipmentModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0)
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    if (role == Qt::DisplayRole) {
        if (row >= m_shown.size())
            return QVariant();
        const DeviceIteminfo* d = m_shown.at(row);
        switch (col) {
        case 1: return row + 1;
        case 2: return d->m_Name;
        case 3: return d->m_Address.isEmpty() ? QString() : d->m_Address;
        case 4: return d->getDeviceType();
        case 5: return protocolText(*d);
        case 7: return int(d->m_Port);
        case 8: return uint(d->m_ChannelNum);
        case 9: return d->m_P2PID.isEmpty() ? QVariant(QString()) : QVariant();
        default: return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (row >= m_listParam.size())
        return QVariant();
    const DeviceIteminfo* d = m_listParam.at(row);
    switch (role) {
    case Qt::CheckStateRole:
        return col == 0 ? QVariant(d->m_CheckState) : QVariant();
    case 257: return d->m_OnlineReported;
    case 258: return d->m_HasP2PID;
    case 259: {
        QJsonObject o;
        o.insert(QStringLiteral("m_nConnStatus"), d->m_LoginStatus);
        o.insert(QStringLiteral("loginlimitcount"), d->m_LoginLimitCount);
        o.insert(QStringLiteral("times"), d->m_LockSeconds);
        return o;
    }
    case 260: return d->m_DevType == 4 ? 0 : d->m_UpgradeState;
    case 261: return int(d->m_FactoryType);
    case 262: return d->m_FirstLogin;
    default: return QVariant();
    }
}

bool ZTEquipmentModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!value.isValid() || !index.isValid() || index.row() < 0 || index.row() >= m_listParam.size())
        return false;
    DeviceIteminfo* d = m_listParam.at(index.row());
    if (role == Qt::CheckStateRole) {
        d->m_CheckState = value.toInt();
        emitHeaderState();
    } else if (role == 257) {
        d->m_OnlineReported = value.toBool();
    } else {
        return false;
    }
    m_devices.insert(quint64(d->m_ID), d);
    return true;
}

QVariant ZTEquipmentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags ZTEquipmentModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ZTEquipmentModel::sort(int column, Qt::SortOrder order)
{
    if (column < 2 || column > 6 || !m_sortEnabled)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    DeviceIteminfo::Sortline = column;
    // The comparators are strict orderings, so std::sort is well defined.
    std::sort(m_listParam.begin(), m_listParam.end(),
              order == Qt::DescendingOrder ? &DeviceIteminfo::DescendingtoData : &DeviceIteminfo::AscendingtoData);
    SetDeviceInfo(0);
}

void ZTEquipmentModel::SetDeviceInfo(int start)
{
    beginResetModel();
    m_shown = start >= 0 && start < m_listParam.size() ? m_listParam.mid(start) : QList<DeviceIteminfo*>();
    endResetModel();
    emitHeaderState();
}

void ZTEquipmentModel::analyseDataChange()
{
    emitHeaderState();
}

void ZTEquipmentModel::emitHeaderState()
{
    int checked = 0;
    for (const DeviceIteminfo* d : m_listParam)
        if (d->m_CheckState == Qt::Checked)
            ++checked;
    const int state = checked == 0 ? 0 : (checked == m_listParam.size() ? 2 : 1);
    emit checkStateToHeaderView(state);
}

void ZTEquipmentModel::onCheckStateChange(int state)
{
    beginResetModel();
    for (DeviceIteminfo* d : m_listParam)
        d->m_CheckState = state;
    endResetModel();
}

void ZTEquipmentModel::UpdateNumAndDevTypeRes(DeviceIteminfo* device, bool save)
{
    SetDeviceInfo(0);
    if (save && device)
        ZTEquipmentTable().modifyDevice(device, nullptr);
}

// --- loading and look-ups -----------------------------------------------------

void ZTEquipmentModel::InitData(QObject* receiver)
{
    ZTEquipmentTable().getDevices(m_listParam, receiver);
}

void ZTEquipmentModel::adopt(DeviceIteminfo* device)
{
    connect(device, &DeviceIteminfo::updateChannelNumAndDevType, this, &ZTEquipmentModel::UpdateNumAndDevTypeRes,
            Qt::UniqueConnection);
}

void ZTEquipmentModel::InitListParam()
{
    for (int i = 0; i < m_listParam.size(); ++i) {
        DeviceIteminfo* old = m_listParam.at(i);
        auto* d = new DeviceIteminfo(true, nullptr);
        copyConfig(old, d);
        delete old;
        adopt(d);
        m_listParam[i] = d;
    }
    m_devices.clear();
    for (DeviceIteminfo* d : m_listParam)
        m_devices.insert(quint64(d->m_ID), d);
    m_names.clear();
    for (DeviceIteminfo* d : m_listParam)
        m_names.insert(d->m_Name, d->m_ID);
}

void ZTEquipmentModel::InitModel()
{
    sort(m_sortColumn, m_sortOrder);
}

DeviceIteminfo* ZTEquipmentModel::getDevItemByGrpID(quint64 groupId) const
{
    for (int i = m_listParam.size() - 1; i >= 0; --i)
        if (m_listParam.at(i)->m_GroupID == groupId)
            return m_listParam.at(i);
    return nullptr;
}

QList<DeviceIteminfo*> ZTEquipmentModel::getSupportFaceOPDev() const
{
    QList<DeviceIteminfo*> out;
    for (DeviceIteminfo* d : m_listParam)
        if (d->m_SupportFaceOP)
            out << d;
    return out;
}

QList<DeviceIteminfo*> ZTEquipmentModel::getSupportRemoteLogOPDev() const
{
    QList<DeviceIteminfo*> out;
    for (DeviceIteminfo* d : m_listParam)
        if (d->m_pParamWrap && d->m_pParamWrap->isSupportRemoteLogOP())
            out << d;
    return out;
}

void ZTEquipmentModel::addDevice(DeviceIteminfo* device)
{
    if (!device)
        return;
    if (device->thread() != thread())
        device->moveToThread(thread());
    adopt(device);
    m_listParam.append(device);
    m_devices.insert(quint64(device->m_ID), device);
    m_names.insert(device->m_Name, device->m_ID);
    if (m_loginTimer->isActive() && !m_loginIds.contains(quint64(device->m_ID)))
        m_loginIds.append(quint64(device->m_ID));
    SetDeviceInfo(0);
}

void ZTEquipmentModel::removeDevice(quint64 id)
{
    DeviceIteminfo* d = m_devices.take(id);
    if (!d)
        return;
    m_listParam.removeAll(d);
    m_probes.remove(d);
    if (m_names.value(d->m_Name) == d->m_ID)
        m_names.remove(d->m_Name);
    disconnect(d, nullptr, this, nullptr);
    SetDeviceInfo(0);
}

// --- logins -------------------------------------------------------------------

void ZTEquipmentModel::LoginAllDevice()
{
    if (m_listParam.size() > kLoginAtOnce) {
        if (!m_loginTimer->isActive()) {
            m_loginIds = m_devices.keys();
            m_DevCount = 0;
        }
        m_loginTimer->start();
        return;
    }
    for (DeviceIteminfo* d : m_listParam)
        if (!d->facade()) {
            emit loginCalled(d->m_ID);
            d->login(false, true, QString());
        }
}

void ZTEquipmentModel::loginImported(const QList<DeviceIteminfo*>& devices)
{
    if (devices.size() > kLoginAtOnce) {
        if (!m_loginTimer->isActive()) {
            m_loginIds = m_devices.keys();
            m_DevCount = 0;
        }
        for (DeviceIteminfo* d : devices)
            if (!m_loginIds.contains(quint64(d->m_ID)))
                m_loginIds.append(quint64(d->m_ID));
        m_loginTimer->start();
        return;
    }
    for (DeviceIteminfo* d : devices)
        if (!d->facade()) {
            emit loginCalled(d->m_ID);
            d->login(false, true, QString());
        }
}

bool ZTEquipmentModel::isOnlineTimerRunning() const
{
    return m_onlineTimer->isActive();
}

bool ZTEquipmentModel::isLoginRunning() const
{
    return m_loginTimer->isActive();
}

void ZTEquipmentModel::loginDevice()
{
    // The run walks the ids it took when it began (imports append to them),
    // so a device added or deleted meanwhile shifts no other device.
    qCDebug(ztDebugLog) << "loginDevice devices:" << m_loginIds.size();
    for (int step = 0; step < kLoginsPerStep; ++step) {
        if (m_DevCount >= m_loginIds.size()) {
            m_loginTimer->stop();
            m_DevCount = 0;
            m_loginIds.clear();
            return;
        }
        DeviceIteminfo* d = m_devices.value(m_loginIds.at(m_DevCount), nullptr);
        if (d) {
            qCDebug(ztDebugLog) << "loginDevice" << d->m_Address << m_DevCount;
            if (!d->facade()) {
                emit loginCalled(d->m_ID);
                d->login(false, true, QString());
            }
        }
        ++m_DevCount;
    }
}

void ZTEquipmentModel::LogoutAllDevice()
{
    for (DeviceIteminfo* d : m_listParam)
        if (d->facade())
            d->logout();
}

void ZTEquipmentModel::resetP2PNet()
{
    for (DeviceIteminfo* d : m_devices)
        if (d->isP2pLogin())
            d->resetP2PNet();
}

// --- the ONVIF online check ---------------------------------------------------

void ZTEquipmentModel::OpenOnvifSearchTime()
{
    if (m_bArmed || m_onlineTimer->isActive())
        return;
    m_bArmed = true;
    qDeleteAll(m_found);
    m_found.clear();
    m_onlineTimer->start();
}

void ZTEquipmentModel::OnlineOnvifDev()
{
    if (!m_bProbesPending) {
        qDeleteAll(m_found);
        m_found.clear();
        searchOnlineDev();
        return;
    }
    beginResetModel();
    for (auto it = m_probes.begin(); it != m_probes.end(); ++it) {
        if (it.value()->state() == QAbstractSocket::ConnectedState)
            continue;
        DeviceIteminfo* d = it.key();
        d->logout();
        d->m_OnlineReported = false;
        d->m_LoginStatus = 2;
        d->login(true, true, QString());
    }
    endResetModel();
    m_bProbesPending = false;
    m_onlineTimer->start();
}

void ZTEquipmentModel::searchOnlineDev()
{
    if (ZTShellHost* host = ZTShellHost::instance()) {
        switch (host->onlineSearchGate()) {
        case ZTShellHost::OnlineSearch::Skip:
            return;
        case ZTShellHost::OnlineSearch::Postpone:
            m_onlineTimer->start();
            return;
        case ZTShellHost::OnlineSearch::Run:
            break;
        }
    }
    m_bSearchFinished = false;
    if (m_searchHandle)
        devBase::searchDevStop(&m_searchHandle);
    if (m_oemTypes.isEmpty())
        m_oemTypes = DeviceIteminfo::s_vendertype;
    const QString word = m_oemIndex >= 0 && m_oemIndex < m_oemTypes.size() ? m_oemTypes.at(m_oemIndex)
                                                                          : QStringLiteral("default");
    QJsonObject request;
    request.insert(QStringLiteral("oem type"), word);
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Search_Params_ params;
    params.vendor = VendorType_ONVIF;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    m_searchHandle = devBase::searchDev(&params);
}

void ZTEquipmentModel::customEvent(QEvent* event)
{
    if (event->type() != QEvent::Type(DevEvent_SearchDevice))
        return;
    auto* e = dynamic_cast<QDevDataEvent*>(event);
    if (!e)
        return;
    const QByteArray text = e->GetData() ? QByteArray(e->GetData()) : QByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject() || doc.object().isEmpty()) {
        m_bSearchFinished = true;
        emit sendTimeout();
        finishOnvifSearchDev();
        return;
    }
    const QJsonObject o = doc.object();
    auto* r = new DevinceInfo;
    r->m_MediaPort = quint16(o.value(QStringLiteral("media port")).toInt());
    r->m_WebPort = quint16(o.value(QStringLiteral("web port")).toInt());
    r->m_ChannelNum = o.value(QStringLiteral("channel number")).toInt();
    r->m_AnalogNum = o.value(QStringLiteral("analogy channel number")).toInt();
    r->m_Address = o.value(QStringLiteral("ip")).toString();
    r->m_P2PID = o.value(QStringLiteral("p2p id")).toString();
    r->m_Dns1 = o.value(QStringLiteral("dns1")).toString();
    r->m_Dns2 = o.value(QStringLiteral("dns2")).toString();
    r->m_MacAddr = o.value(QStringLiteral("mac addr")).toString();
    r->m_DevName = o.value(QStringLiteral("device name")).toString();
    r->m_DevVersion = o.value(QStringLiteral("device version")).toString();
    r->m_Gateway = o.value(QStringLiteral("gateway")).toString();
    r->m_Netmask = o.value(QStringLiteral("netmask")).toString();
    r->m_NetMode = o.value(QStringLiteral("network mode")).toString();
    r->m_DevType = quint64(o.value(QStringLiteral("device type ull")).toDouble());
    r->m_Vendor = 3;
    // The 64-bit type does not survive a double: read it again exactly.
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (reader->parse(text.constData(), text.constData() + text.size(), &root, &errors) && root.isObject()) {
        const Json::Value& v = root["device type ull"];
        if (v.isUInt64())
            r->m_DevType = v.asUInt64();
    }
    if (createDevInfolist(r))
        m_found.append(r);
    else
        delete r;
}

bool ZTEquipmentModel::createDevInfolist(DevinceInfo* record)
{
    static const QRegularExpression p2p(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!(p2p.match(record->m_P2PID).hasMatch() && record->m_P2PID.size() > 7))
        record->m_P2PID.clear();
    if (record->m_DevName.isEmpty())
        record->m_DevName = LoadStringFromID(606).replace(QStringLiteral("%1"), QString::number(s_nNullDeviceID++));
    for (const DevinceInfo* f : m_found) {
        if (f->m_Address == record->m_Address &&
            (f->m_MediaPort == record->m_MediaPort || f->m_MacAddr == record->m_MacAddr))
            return false;
        if (!record->m_P2PID.isEmpty() && record->m_P2PID == f->m_P2PID)
            return false;
    }
    return true;
}

void ZTEquipmentModel::finishOnvifSearchDev()
{
    for (QTcpSocket* s : m_probes) {
        s->abort();
        delete s;
    }
    m_probes.clear();
    m_lastProbe = nullptr;
    for (DeviceIteminfo* d : m_listParam) {
        if (d->m_FactoryType != VendorType_ONVIF)
            continue;
        bool found = false;
        for (const DevinceInfo* f : m_found)
            if (f->m_Address == d->m_Address && f->m_MediaPort == d->m_Port)
                found = true;
        if (found) {
            if (!d->m_OnlineReported)
                d->login(true, true, QString());
            continue;
        }
        bool hasStream = false;
        d->delChannel(-1, hasStream);
        if (d->m_OnlineReported && !hasStream) {
            auto* s = new QTcpSocket(this);
            m_lastProbe = s;
            s->connectToHost(d->m_Address, d->m_Port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
            m_probes.insert(d, s);
        }
    }
    if (!m_probes.isEmpty())
        m_bProbesPending = true;
    qDeleteAll(m_found);
    m_found.clear();
    m_onlineTimer->start();
}

void ZTEquipmentModel::stopOnvifSearch()
{
    if (m_bArmed && !m_bSearchFinished) {
        devBase::searchDevStop(&m_searchHandle);
        m_bSearchFinished = true;
    }
}

void ZTEquipmentModel::startOnvifSearch()
{
    if (m_bArmed)
        OnlineOnvifDev();
}
