// What the device object makes of its reports beyond the channel records:
// the delayed full status query, the device exceptions for the operator,
// the channels of a new channel count, its parameter query replies and its
// face-session data.
#include "deviceiteminfo.h"
#include "ztjsonparse.h"
#include "ztdebuglog.h"

#include "deviceitem_internal.h"
#include "deviceobjecthost.h"
#include "httpobj.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"
#include "zttimescale.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QTimer>
#include <QElapsedTimer>

// --- the delayed status query -------------------------------------------------

void DeviceIteminfo::queryDevStatusReq()
{
    if (!m_pStatusTimer) {
        m_pStatusTimer = new QTimer(this);
        m_pStatusTimer->setSingleShot(true);
        m_pStatusTimer->setInterval(int(ZtTimeScale::ms(3000)));
        connect(m_pStatusTimer, &QTimer::timeout, this, [this] {
            if (!m_pDev)
                return;
            qCDebug(ztDebugLog) << "timer query";
            ztDevWrap::getDevWrap()->postSimpleMsgToDev(int(m_pDev->vendor()), m_pDev->deviceHandle(), 890, 610,
                                                        this);
        });
    }
    if (m_pStatusTimer->isActive()) {
        qCDebug(ztDebugLog) << "query dev status";
        return;
    }
    m_pStatusTimer->start();
}

// --- device exceptions --------------------------------------------------------

namespace {

int diskStateText(int state)
{
    switch (state) {
    case 0: case 3: return 412;
    case 2: return 103;
    case 4: return 98;
    case 5: return 26;
    default: return 78;
    }
}

} // namespace

void DeviceIteminfo::addHddAlarm(QJsonObject report)
{
    if (!s_host)
        return;
    const QJsonValue status = report.value(QStringLiteral("HddStatus"));
    const int state = status.isDouble() ? status.toInt() : 0;
    const QString detail = QStringLiteral("HddSN: %1 %2")
                               .arg(report.value(QStringLiteral("HddSN")).toString(), s_host->text(diskStateText(state)));
    const QString time = report.value(QStringLiteral("AlarmTime")).toString();
    s_host->deviceException(this, time, QDateTime::fromString(time, QStringLiteral("MM-dd-yyyy HH:mm:ss")), detail);
}

void DeviceIteminfo::HttpAlarmInfo(const char* reportText)
{
    if (!s_host)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = parseDeviceJson(QByteArray(reportText ? reportText : ""), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("error_code")).toString() != QLatin1String("disk_changed"))
        return;
    const QString type = o.value(QStringLiteral("type")).toString();
    QString detail;
    if (type == QLatin1String("offline"))
        detail = s_host->text(1778);
    else if (type == QLatin1String("changed"))
        detail = s_host->text(1779);
    else if (type == QLatin1String("cancel"))
        detail = s_host->text(1780);
    const QDateTime now = QDateTime::currentDateTime();
    s_host->deviceException(this, now.toString(Qt::TextDate), now, detail);
}

void DeviceIteminfo::hddAlarmPopup(int state)
{
    if (state < 2 || !s_host)
        return;
    const QString detail = QStringLiteral("HddSN: %1 %2").arg(m_Name, s_host->text(diskStateText(state)));
    const QDateTime now = QDateTime::currentDateTime();
    s_host->deviceException(this, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), now, detail);
}

// --- a new channel count ------------------------------------------------------

QString DeviceIteminfo::channelDisplayName(int n) const
{
    if (!s_host)
        return QString();
    if (n < m_AnalogNum)
        return QStringLiteral("%1%2").arg(s_host->text(1161)).arg(n + 1);
    return QStringLiteral("%1%2").arg(s_host->text(1162)).arg(n - m_AnalogNum + 1);
}

int DeviceIteminfo::newChannelStream(int channel) const
{
    int stream = s_host && s_host->liveDefaultStream() == 1 ? 1 : 0;
    if (m_pParamWrap && m_pParamWrap->isBatterypowered(quint64(channel)))
        stream = 0;
    if (!s_host)
        return stream;
    const DeviceEditionSwitches edition = s_host->editionSwitches();
    if (!edition.channelKeys)
        return stream;
    if (m_pParamWrap && m_pParamWrap->isSupport4KType())
        stream = 1;
    if (m_pParamWrap && edition.mainStreamModels.contains(m_pParamWrap->m_DeviceNameType))
        stream = 0;
    else if (m_RelayMode == 1)
        stream = 1;
    return stream;
}

void DeviceIteminfo::updateGroupChannels(int channelCount, int analogCount)
{
    if (!s_host) {
        // No tree to update: the counts are still the device's.
        m_ChannelNum = channelCount;
        m_AnalogNum = analogCount;
        return;
    }
    if (deviceLoginMode()) {
        m_ChannelNum = channelCount;
        m_AnalogNum = analogCount;
        // A new count replaces the channel list; appending would list the
        // channels twice.
        qDeleteAll(m_Channels);
        m_Channels.clear();
        for (int i = 0; i < channelCount; ++i) {
            auto* c = new ztChannelData(this);
            c->m_deviceId = quint64(m_ID);
            c->m_chNo = i;
            c->m_name = channelDisplayName(i);
            c->m_streamType = newChannelStream(i);
            m_Channels << c;
        }
        return;
    }
    m_NewChannels.clear();
    const QMap<quint64, bool> present = s_host->updateChannels(quint64(m_ID), channelCount);
    if (channelCount < m_ChannelNum) {
        m_ChannelNum = channelCount;
        return;
    }
    if (analogCount != m_AnalogNum) {
        m_GroupChannels.clear();
        s_host->getChsForDev(quint64(m_ID), m_GroupChannels, -1);
        m_AnalogNum = analogCount;
        for (ztChannelData* c : m_GroupChannels)
            c->m_name = QStringLiteral("%1_%2").arg(channelDisplayName(int(c->m_chNo)), m_Name);
        if (!m_GroupChannels.isEmpty())
            s_host->modChannels(m_GroupChannels, this);
    }
    m_ChannelNum = channelCount;
    for (int i = 0; i < channelCount; ++i) {
        if (present.value(quint64(i)))
            continue;
        auto* c = new ztChannelData(nullptr);
        c->m_groupId = m_GroupID;
        c->m_deviceId = quint64(m_ID);
        c->m_chNo = i;
        c->m_name = QStringLiteral("%1_%2").arg(channelDisplayName(i), m_Name);
        c->m_streamType = newChannelStream(i);
        m_NewChannels << c;
    }
    if (!m_NewChannels.isEmpty())
        s_host->addChannels(m_NewChannels, this);
}

void DeviceIteminfo::newChannelsStored()
{
    if (!s_host)
        return;
    const QList<ztChannelData*> added = m_NewChannels;
    m_NewChannels.clear();
    s_host->newChannelsStored(this, added);
    bool changed = true;
    queryDevInfo(changed);
    if (!deviceLoginMode()) {
        s_host->updateChStates(this, -1, true, 0);
        s_host->sendDevConnectStatus(m_ID);
        s_host->updateGrpIconStatusForDev(this);
        s_host->openPreviewForChLogin(this);
    } else {
        updateChannelsStates(-1, 0, true);
    }
}

// --- parameter query replies and face-session data ------------------------------

void DeviceIteminfo::onQueryReply(int page, const QByteArray& text)
{
    if (page == kChannelNamesPage) {
        const QJsonDocument names = parseDeviceJson(text);
        // Counted, never printed: the body is the device's.
        qCDebug(ztDebugLog) << "channel names reply:" << names.array().size() << "entries," << text.size() << "bytes";
        // An unreadable reply keeps the names of the last good one.
        if (!names.isArray()) {
            qWarning().noquote() << "device" << m_Name << "sent channel names that cannot be read; the last ones stay";
            return;
        }
        m_ChNameDoc = names;
        if (m_ChNameFromDev)
            updateChNameByDev();
        else
            setChname(m_RenameChannels);
        return;
    }
    const QJsonObject o = parseDeviceJson(text).object();
    if (o.isEmpty())
        return;
    const bool ztP2P = m_LoginType >= 0 && m_LoginType < s_devtype.size()
                       && s_devtype.at(m_LoginType) == QLatin1String("zt");
    const QString id = o.value(ztP2P ? QStringLiteral("iot_id") : QStringLiteral("P2pUID")).toString();
    m_EquipmentType = o.value(QStringLiteral("DeviceType")).toString();
    const int webPort = o.value(QStringLiteral("WebPort")).toInt();
    if (webPort > 0 && webPort <= 0xFFFF)
        m_WebPort = quint16(webPort);
    bool changed = false;
    if (!id.isEmpty() && id != m_P2PID) {
        if (!deviceLoginMode()) {
            isConflict(id, changed);
        } else {
            m_HasP2PID = true;
            m_P2PID = id;
            changed = true;
        }
    }
    if (!m_P2PID.isEmpty())
        m_HasP2PID = true;
    emit updateChannelNumAndDevType(this, changed);
}

void DeviceIteminfo::isConflict(const QString& p2pId, bool& changed)
{
    DeviceIteminfo* other = s_host ? s_host->deviceWithP2PId(p2pId, this) : nullptr;
    if (!other) {
        m_HasP2PID = true;
        m_P2PID = p2pId;
        changed = true;
        return;
    }
    if (m_LoginType != 0)
        logout();
    s_host->alarmPopupEntry(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), m_Name,
                            s_host->text(567), s_host->text(176).arg(other->m_Name));
}

void DeviceIteminfo::onFaceSession(QDevDataEvent* event)
{
    // An answer past the HTTP reader's cap is not read here either: the
    // face hub fails the request it answers, as it does over HTTP.
    if (event->GetLen() > httpObj::kMaxReplyBytes) {
        if (m_pFaceObj)
            QCoreApplication::sendEvent(m_pFaceObj, event);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = parseDeviceJson(QByteArray(event->GetData() ? event->GetData() : ""), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // An answer that is no JSON ("500 ..."): the face hub fails the
        // request it answers, if one waits.
        if (m_pFaceObj)
            QCoreApplication::sendEvent(m_pFaceObj, event);
        return;
    }
    const QJsonObject o = doc.object();
    const QJsonObject data = o.value(QStringLiteral("data")).toObject();
    const bool hasType = o.contains(QStringLiteral("msgType"));
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("fail"))
        emit AttendanceSearchFail();
    if (hasType && o.value(QStringLiteral("msgType")).toString() == QLatin1String("getFtpUpgradeInfo")) {
        stopWaitForDialg();
        emit FtpUpgradeData(o);
        return;
    }
    if (msgId == QLatin1String(kFaceGroupsMsgId))
        faceGroupsAnswered();
    if (hasType && msgId.contains(QLatin1String("VMS")) && m_pFaceObj) {
        QObject* hub = msgId.contains(QLatin1String("Alarm")) && s_host ? s_host->sharedFaceHub() : m_pFaceObj;
        if (hub)
            QCoreApplication::sendEvent(hub, event);
        return;
    }
    if (!o.contains(QStringLiteral("status"))) {
        if (hasType && msgId.contains(QLatin1String("PicPlayBack"))) {
            qCDebug(ztDebugLog) << "PicPlayBack";
            if (QObject* pictures = s_host ? s_host->picOperateObj() : nullptr)
                QCoreApplication::sendEvent(pictures, event);
        } else if (hasType) {
            emit faceWebParam(event);
        }
        return;
    }
    // The session dropped: the answers of what it carried are lost (a
    // reopened session answers only what is sent on it). The hub fails each
    // request still waiting on it, so its page says so now, not at its own
    // time-out.
    if (!hasType && o.value(QStringLiteral("status")).toString() == QLatin1String("fail") && m_pFaceObj)
        QCoreApplication::sendEvent(m_pFaceObj, event);
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("success") && m_pParamWrap
        && m_pParamWrap->isSupportFaceAlarm() && s_host)
        askFaceGroups();
    emit faceLinkStatus(o);
    m_FaceLinkStatus = o;
}

void DeviceIteminfo::askFaceGroups()
{
    if (!s_host)
        return;
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    if (m_groupAskPending && m_groupAskedAtMs >= 0) {
        // The last ask is still unanswered: not again before its pause.
        const qint64 due = m_groupAskedAtMs + ZtTimeScale::ms(m_groupAskPauseMs);
        if (now < due) {
            if (!m_groupAskRetry) {
                m_groupAskRetry = new QTimer(this);
                m_groupAskRetry->setSingleShot(true);
                connect(m_groupAskRetry, &QTimer::timeout, this, &DeviceIteminfo::askFaceGroups);
            }
            if (!m_groupAskRetry->isActive())
                m_groupAskRetry->start(int(due - now));
            return;
        }
        ++m_groupAskFailures;
        m_groupAskPauseMs = qMin<qint64>(m_groupAskPauseMs > 0 ? 2 * m_groupAskPauseMs : 1000, 300000);
        if (m_groupAskFailures >= 2 && !m_groupFailureSaid) {
            m_groupFailureSaid = true;
            s_host->showMessage(s_host->text(10501).arg(m_Name), DeviceObjectHost::MessageKind::Error);
        }
    }
    if (m_groupAskRetry)
        m_groupAskRetry->stop();
    // Only an ask that can go out (a direct HTTP connection, or the face
    // session) waits for its answer.
    m_groupAskPending = (m_IsHttps != 2 && m_pHttp) || m_pFaceParamSession;
    m_groupAskedAtMs = now;
    s_host->getFaceGroupInfo(this, QString::fromLatin1(kFaceGroupsMsgId), kFaceGroupsIndex);
}

void DeviceIteminfo::faceGroupsAnswered()
{
    m_groupAskPending = false;
    m_groupAskFailures = 0;
    m_groupAskPauseMs = 0;
    m_groupFailureSaid = false;
    if (m_groupAskRetry)
        m_groupAskRetry->stop();
}
