// The built-in client's commands that the program carries out itself:
// remote tests, and the routing of the others.
#include "ztwebwindow.h"

#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "ztdevbase.h"
#include "ztmailrelay.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

Json::Value toJsonValue(const QJsonObject& o, bool* ok)
{
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    Json::Value v;
    std::string errors;
    *ok = r->parse(text.constData(), text.constData() + text.size(), &v, &errors);
    return v;
}

} // namespace

void ztWebWindow::remoteTest(QJsonObject message)
{
    if (!m_pDevice || !m_pDevice->isOnlineDev()) {
        m_pConn = nullptr;
        return;
    }
    devBase* facade = m_pDevice->facade();
    if (!facade)
        return;
    if (facade != m_pConn) {
        // A test pending on an earlier connection went with it.
        m_pRemoteTest = nullptr;
        m_pConn = facade;
    }
    const int msgId = message.value(QStringLiteral("msgID")).toInt();
    const int subType = message.value(QStringLiteral("SubType")).toInt();
    switch (msgId) {
    case 36: {
        bool ok = false;
        const Json::Value v = toJsonValue(message, &ok);
        if (!ok)
            return;
        Json::Value answer = OnMsgRemoteUpgrade(v, subType);
        sendMsgToWeb(unsigned(subType), 6, answer, 0);
        return;
    }
    case 41:
        startRemoteTest(subType, message);
        return;
    case 54:
        sendMsgToWeb(unsigned(subType), 54, OnMsgParamBackup(subType), 0);
        return;
    case 109:
    case 125:
    case 139: {
        bool ok = false;
        const QJsonValue data = message.value(QStringLiteral("Data"));
        Json::Value v = toJsonValue(data.isObject() ? data.toObject() : QJsonObject(), &ok);
        if (!ok)
            return;
        if (msgId == 109)
            OnMsgExportExcel(v, subType);
        else if (msgId == 125)
            OnMsgSimpleCmd(v);
        else
            OnMsgImExportParam(v, subType);
        return;
    }
    case 138: {
        bool ok = false;
        const Json::Value v = toJsonValue(message, &ok);
        if (!ok)
            return;
        OnMsgJsonAsync(v["Data"]);
        return;
    }
    default:
        qInfo() << "web command not carried:" << msgId << subType;
        return;
    }
}

void ztWebWindow::stopRemoteTest()
{
    // A facade that went (logout) took its pending tests with it.
    if (m_pRemoteTest && m_pConn && getConn() == m_pConn)
        m_pConn->remoteTestStop(m_pRemoteTest);
    m_pRemoteTest = nullptr;
}

void ztWebWindow::startRemoteTest(int subType, const QJsonObject& message)
{
    // One test at a time: a result of the one before is not passed on.
    stopRemoteTest();
    const QJsonValue data = message.value(QStringLiteral("Data"));
    const QJsonValue test = data.isObject() ? data.toObject().value(QStringLiteral("RemoteTestData")) : QJsonValue();
    bool ok = false;
    Json::Value v = toJsonValue(test.isObject() ? test.toObject() : QJsonObject(), &ok);
    if (!ok)
        return;
    const bool relayed = ztApplyMailRelay(subType, v, ZtMailRelay::read());
    _ZTRemote_Test_ t;
    t.type = unsigned(subType);
    t.json = QString::fromStdString(v.toStyledString());
    t.receiver = this;
    m_pRemoteTest = m_pConn->remoteTestStart(t);
    // Kinds and sizes only: the data carries the device's passwords.
    qCDebug(ztDebugLog) << "web remote test" << subType << "bytes" << t.json.size() << (relayed ? "through the mail relay" : "")
            << (m_pRemoteTest ? "started" : "refused");
}

void ztWebWindow::upgradeWebRsp()
{
    // The device installs the newer firmware it found online; the device
    // object asks it and shows its busy dialog. The client hears nothing.
    if (m_pDevice)
        m_pDevice->upgradeDev(false);
}
