// The login dialog's device page: one device logged in by address or P2P id
// through the device object of device-login mode, an unknown address first
// checked by the P2P server process beside the client; the login is
// remembered (its password only when "remember password" is ticked).
#include "widget_userlogin.h"
#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "httparam.h"
#include "httpobj.h"
#include "psw_vertify_info.h"
#include "widget_changepwd.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztcombobox.h"
#include "ztdevforcmslogin.h"
#include "ztdevforcmslogins.h"
#include "ztdeviceloginkind.h"
#include "ztdoublecheckpross.h"
#include "ztlineedit.h"
#include "zttimescale.h"
#include "ztuser.h"
#include "zt_sdk_wrapper.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QTimer>
#include <QtDebug>

namespace {

QIcon themedIcon(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true));
}

bool editionLoginTypes()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    return s && s->isVanticEdition();
}

// The text of a status that ends or marks a device login; 0: none.
int statusText(int status)
{
    switch (status) {
    case 2: return 984;
    case 3: return 294;
    case 4: return 302;
    case 5: return 305;
    case 6: return 300;
    case 7: return 117;
    case 8: return 134;
    case 9: return 299;
    case 10: return 93;
    case 11: return 126;
    case 13: return 172;
    case 14: return 173;
    case 16: return 1900;
    case 17: return 1905;
    case 18: return 1906;
    default: return 0;
    }
}

} // namespace

QString Widget_UserLogin::p2pServerUrl(const QString& path)
{
    // As the network SDK does: a test may move the server's port.
    bool ok = false;
    const int moved = qEnvironmentVariableIntValue("ZT_P2P_SERVER_PORT", &ok);
    const int port = ok && moved > 0 && moved <= 65535 ? moved : 59528;
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + path;
}

DeviceIteminfo* Widget_UserLogin::ResetLoginDev()
{
    return Model_ServiceLocator::getDevForDevLogin();
}

void Widget_UserLogin::setDeviceInputsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_EdtDeviceIP, m_EdtDevicePort, m_EdtDeviceName, m_EdtDevicePwd})
        w->setEnabled(enabled);
}

void Widget_UserLogin::fillDeviceBox()
{
    if (!m_devLogins)
        return;
    m_EdtDeviceIP->blockSignals(true);
    int start = 0;
    const QList<ZTDevForCMSLogin*>& logins = m_devLogins->devs();
    for (int i = 0; i < logins.size(); ++i) {
        m_EdtDeviceIP->insertItem(logins[i]->IP, logins[i]->ID, true);
        m_EdtDeviceIP->setItemData(i, logins[i]->ID, Qt::UserRole);
        if (logins[i]->LastLogin)
            start = i;
    }
    m_EdtDeviceIP->blockSignals(false);
    m_EdtDeviceIP->setCurrentIndex(-1);
    if (m_EdtDeviceIP->count() > 0) {
        m_EdtDeviceIP->setCurrentIndex(start);
        OnDevComboxIndexChange(start);
    }
}

void Widget_UserLogin::OnDevComboxIndexChange(int row)
{
    if (!m_devLogins || row < 0)
        return;
    ZTDevForCMSLogin* d = m_devLogins->getCurDev(m_EdtDeviceIP->itemData(row, Qt::UserRole).toLongLong());
    if (!d)
        return;
    m_EdtDeviceIP->setEditText(d->IP);
    m_EdtDevicePort->setText(QString::number(d->Port));
    m_EdtDeviceName->setText(d->User);
    if (d->RemeberPwd) {
        m_pChkRemeber->setChecked(true);
        m_EdtDevicePwd->setText(d->Password);
        m_rememberedDevPwd = d->Password;
        m_devPwdEdited = false;
        m_EdtDevicePwd->setEchoMode(QLineEdit::Password);
        m_pDevEyeAction->setIcon(themedIcon("login/Invisible"));
        m_pDevEyeAction->setVisible(false);
    } else {
        m_pChkRemeber->setChecked(false);
        m_EdtDevicePwd->clear();
        m_rememberedDevPwd.clear();
        m_pDevEyeAction->setVisible(true);
    }
}

void Widget_UserLogin::OnDevicePwdChange(QString text)
{
    if (m_devPwdEdited)
        return;
    m_devPwdEdited = true;
    m_pDevEyeAction->setVisible(true);
    if (m_rememberedDevPwd.isEmpty())
        return;
    // A remembered password is replaced as a whole, never edited.
    m_EdtDevicePwd->setText(text.size() > m_rememberedDevPwd.size() ? text.right(1) : QString());
    m_rememberedDevPwd.clear();
}

void Widget_UserLogin::removeItemRspForDev(qint64 id)
{
    m_EdtDevicePort->clear();
    m_EdtDeviceName->clear();
    m_EdtDevicePwd->clear();
    m_rememberedDevPwd.clear();
    if (m_devLogins)
        m_devLogins->delDev(id);
}

void Widget_UserLogin::startDeviceLogin(DeviceIteminfo* device, const QString& p2pId)
{
    device->CreateConnection();
    connect(device, &DeviceIteminfo::sendConnectStatus, this, &Widget_UserLogin::recvDevConnectStatus,
            Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::devLoginCancel, this, &Widget_UserLogin::OnDevLoginCancel, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::encInitPasswordApi, this, &Widget_UserLogin::encVanticInitPasswordApi,
            Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::SetEncyPwdSuccess, this, &Widget_UserLogin::recvSetEncyPwdSuccess,
            Qt::UniqueConnection);
    device->login(true, true, p2pId);
}

void Widget_UserLogin::SendcgiParam(QString realId)
{
    // An id from an exchange that answered after its check ended starts nothing.
    if (!realId.isEmpty() && !m_pCheckTimer->isActive())
        return;
    ztDoublecheckPross::getInstance().StartPross();
    if (!m_pCheck) {
        m_pCheck = new Httparam(this);
        connect(m_pCheck, &Httparam::HttpCheck, this, &Widget_UserLogin::HttpCheckRes);
    }
    QString address = m_EdtDeviceIP->currentText();
    int port = m_EdtDevicePort->text().toInt();
    if (!realId.isEmpty() && m_realP2PID.isEmpty())
        m_realP2PID = realId;
    QJsonObject body;
    if (!m_realP2PID.isEmpty()) {
        body = {{"ip or id", m_realP2PID}, {"web port", port}, {"p2p type", "tutk"}};
    } else {
        bool isAddress = true;
        int loginType = 0;
        QString unused;
        if (editionLoginTypes())
            ZTDeviceLoginKind::edition(isAddress, loginType, port, unused, address);
        else
            ZTDeviceLoginKind::general(isAddress, loginType, port, unused, address);
        QString kind = QStringLiteral("ip");
        if (loginType == 2) {
            if (address.size() == 12) {
                getRealP2PID(address);
                return;
            }
            kind = QStringLiteral("tutk");
        } else if (loginType == 5) {
            kind = QStringLiteral("ztnorlo");
        } else if (loginType == 18) {
            kind = QStringLiteral("zt");
        }
        body = {{"ip or id", address}, {"web port", port}, {"p2p type", kind}};
    }
    m_devRecord = {address, m_EdtDeviceName->text(), m_EdtDevicePwd->text(), quint16(port)};
    m_pCheck->post_http(p2pServerUrl(QStringLiteral("/Check")), body, &m_devRecord);
}

QString Widget_UserLogin::exchangeUrl(const QString& id)
{
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const QUrl origin(settings ? settings->p2pExchangeOrigin.value().trimmed() : QString(), QUrl::StrictMode);
    // The id goes to the vendor's service: only over checked HTTPS, to an
    // origin without path, query or credentials.
    if (!origin.isValid() || origin.scheme() != QLatin1String("https") || origin.host().isEmpty() ||
        !origin.userInfo().isEmpty() || !(origin.path().isEmpty() || origin.path() == QLatin1String("/")) ||
        origin.hasQuery() || origin.hasFragment())
        return QString();
    QString base = origin.toString(QUrl::FullyEncoded);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/v1/exchange?uid=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void Widget_UserLogin::getRealP2PID(QString id)
{
    stopGetP2P();
    const QString url = exchangeUrl(id);
    if (url.isEmpty()) {
        // No exchange service is set up: this id kind cannot be checked.
        OncgiTimeOut(false);
        m_pLabDevTips->setText(LoadStringFromID(7701));
        return;
    }
    const QByteArray request =
        QJsonDocument(QJsonObject{{"http_method", "get"}, {"url", url}, {"verify_peer", true}}).toJson(QJsonDocument::Compact);
    http_client_param param{request.constData(), &Widget_UserLogin::NewP2PGetCallBack, this};
    m_pExchange = zt_start_http_client(&param);
    if (!m_pExchange)
        qCDebug(ztDebugLog) << "getRealP2PID" << "the exchange request could not start";
}

void Widget_UserLogin::NewP2PGetCallBack(const char* reply, void* dialog)
{
    auto* self = static_cast<Widget_UserLogin*>(dialog);
    if (!reply || !self)
        return;
    // The reply comes from outside: bounded before it is read.
    constexpr int kMaxReply = 64 * 1024;
    const QByteArray text = QByteArray(reply, int(qstrnlen(reply, kMaxReply + 1)));
    if (text.size() > kMaxReply) {
        qCDebug(ztDebugLog) << "NewP2PGetCallBack" << "reply too long";
        return;
    }
    qCDebug(ztDebugLog).noquote() << "NewP2PGetCallBack" << QString::fromUtf8(text.left(512));
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("http_code")).toInt() == 200 && o.value(QStringLiteral("status")).toString() == QLatin1String("success")) {
        const QJsonDocument body = QJsonDocument::fromJson(o.value(QStringLiteral("http_body")).toString().toUtf8());
        if (body.isObject()) {
            const QString id = body.object().value(QStringLiteral("id")).toVariant().toString();
            static const QRegularExpression kId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
            if (kId.match(id).hasMatch())
                emit self->sendnewRealP2p(id);
            else
                qCDebug(ztDebugLog) << "NewP2PGetCallBack" << "no usable id";
        }
    }
    emit self->sendStopGetP2PID();
}

void Widget_UserLogin::stopGetP2P()
{
    if (void* h = m_pExchange) {
        m_pExchange = nullptr;
        zt_stop_http_client(h);
    }
}

void Widget_UserLogin::setRealP2PID(QString id)
{
    m_realP2PID = id;
    DeviceIteminfo* device = ResetLoginDev();
    if (device && m_pBtnDeviceLogin->text() != LoadStringFromID(973)) {
        device->m_LoginType = 2;
        startDeviceLogin(device, id);
    }
}

void Widget_UserLogin::HttpCheckRes(QString, QJsonObject reply)
{
    if (reply.value(QStringLiteral("htt_status")).toInt() != 200)
        return;
    m_pCheckTimer->stop();
    m_checkTimeouts = 0;
    DeviceloginResponse(reply.value(QStringLiteral("media_port")).toInt(0));
}

void Widget_UserLogin::OnCheckTimerTick()
{
    if (m_checkTimeouts < 3) {
        ++m_checkTimeouts;
        SendcgiParam(QString());
        return;
    }
    m_checkTimeouts = 0;
    OncgiTimeOut(false);
}

void Widget_UserLogin::DeviceloginResponse(int mediaPort)
{
    m_pLockTimer->stop();
    m_progress = 0;
    const QString address = m_EdtDeviceIP->currentText();
    const QString user = m_EdtDeviceName->text();
    const QString password = m_EdtDevicePwd->text();
    const int typedPort = m_EdtDevicePort->text().toInt();
    const int chosen = mediaPort != 0 ? mediaPort : typedPort;
    m_realPort = chosen;
    int remembered = -1;
    int loginPort = chosen;
    if (m_devLogins && m_devLogins->isNewDev(address, typedPort, remembered)) {
        m_knownRemembered = true;
        loginPort = remembered == -1 ? typedPort : remembered;
    } else {
        m_knownRemembered = false;
    }
    setDeviceInputsEnabled(false);
    ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->lastLoginType.key(), true);
    Model_ServiceLocator::zt_nLoginType = 1;
    Model_ServiceLocator::reSetDevLogin();
    Model_ServiceLocator::fillDevParam(address, loginPort, user, password);
    DeviceIteminfo* device = ResetLoginDev();
    if (device) {
        bool isAddress = true;
        int loginType = 0;
        QString unused, id = address;
        int port = loginPort;
        if (!editionLoginTypes()) {
            ZTDeviceLoginKind::general(isAddress, loginType, port, unused, id);
            device->m_LoginType = loginType;
            startDeviceLogin(device, QString());
        } else {
            ZTDeviceLoginKind::edition(isAddress, loginType, port, unused, id);
            device->m_LoginType = loginType;
            if (loginType == 0) {
                startDeviceLogin(device, QString());
            } else {
                if (m_knownRemembered && m_devLogins->m_pCurDev)
                    m_realP2PID = m_devLogins->m_pCurDev->newP2PID;
                if (m_knownRemembered && !m_realP2PID.isEmpty()) {
                    device->m_LoginType = 2;
                    startDeviceLogin(device, m_realP2PID);
                } else if (address.size() == 12 && loginType != 5) {
                    setRealP2PID(m_realP2PID);
                } else {
                    startDeviceLogin(device, QString());
                }
            }
        }
    }
    m_pProgressTimer->start();
    m_pLoginTimeoutTimer->start();
    m_pBtnDeviceLogin->setText(LoadStringFromID(28));
}

void Widget_UserLogin::OnTimeOut()
{
    ++m_progress;
    m_pLabDevTips->setText(LoadStringFromID(47) + QString(QStringLiteral("..")).repeated(m_progress % 5));
}

void Widget_UserLogin::recvDevConnectStatus(int status, bool wasOnline, int loginType)
{
    if (status == 0 || wasOnline || Model_ServiceLocator::zt_nLoginType == 0)
        return;
    setDeviceInputsEnabled(true);
    if (status == 1) {
        m_pProgressTimer->stop();
        m_pLoginTimeoutTimer->stop();
        m_pLockTimer->stop();
        m_pLabDevTips->setText(LoadStringFromID(983));
        const bool remember = m_pChkRemeber->isChecked();
        // The device password is kept only when the operator asked for it.
        const QString password = remember ? m_EdtDevicePwd->text() : QString();
        if (!m_devLogins) {
            emit doneRequest(ResultType_Done, nullptr);
            return;
        }
        const QString address = m_EdtDeviceIP->currentText();
        const int port = m_EdtDevicePort->text().toInt();
        int realPort = 0;
        ZTDevForCMSLogin* known = nullptr;
        if (m_knownRemembered)
            known = m_devLogins->m_pCurDev;
        else if (m_devLogins->isNewDev(address, port, realPort))
            known = m_devLogins->m_pCurDev; // remembered meanwhile (the fields were edited): update it
        if (known) {
            known->User = m_EdtDeviceName->text();
            known->Password = password;
            known->RemeberPwd = remember;
            if (m_devLogins->clearLastLogin()) {
                for (ZTDevForCMSLogin* d : m_devLogins->devs())
                    d->LastLogin = false;
                known->LastLogin = true;
                m_devLogins->modDev(known);
            }
        } else {
            auto* d = new ZTDevForCMSLogin;
            d->IP = address;
            d->Port = port;
            d->realport = m_realPort;
            d->User = m_EdtDeviceName->text();
            d->Password = password;
            d->RemeberPwd = remember;
            if (loginType == 2)
                d->newP2PID = m_realP2PID;
            if (m_devLogins->addDev(d)) {
                if (m_devLogins->clearLastLogin()) {
                    for (ZTDevForCMSLogin* o : m_devLogins->devs())
                        o->LastLogin = false;
                    d->LastLogin = true;
                    m_devLogins->modDev(d);
                }
            } else {
                delete d;
            }
        }
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
    qCDebug(ztDebugLog) << "login s:" << status << "logout";
    DeviceIteminfo* device = ResetLoginDev();
    if (status != 2 && status != 13 && status != 14) {
        m_pProgressTimer->stop();
        m_pLoginTimeoutTimer->stop();
        if (device)
            device->logout();
        m_pBtnDeviceLogin->setText(LoadStringFromID(973));
        ResetRealPort();
    }
    if (status == 12) {
        if (device)
            device->stopDevLockTimedown();
        m_pLockTimer->start();
        OnLockTick();
        return;
    }
    if (!m_pLockTimer->isActive()) {
        const int text = statusText(status);
        m_pLabDevTips->setText(text ? LoadStringFromID(text) : QString());
    }
}

void Widget_UserLogin::OnLockTick()
{
    DeviceIteminfo* device = ResetLoginDev();
    if (!device) {
        m_pLockTimer->stop();
        return;
    }
    m_pLabDevTips->setText(LoadStringFromID(1302).arg(device->m_LoginLimitCount, device->m_LockSeconds));
    const int left = device->m_LockSeconds.toInt();
    if (left != 0)
        device->m_LockSeconds = QString::number(left - 1);
    else
        m_pLockTimer->stop();
}

void Widget_UserLogin::OnLoginTimeOut(bool cancelled)
{
    m_pBtnDeviceLogin->setText(LoadStringFromID(973));
    m_pLoginTimeoutTimer->stop();
    m_pProgressTimer->stop();
    if (DeviceIteminfo* device = ResetLoginDev())
        if (device->facade())
            device->logout();
    setDeviceInputsEnabled(true);
    if (cancelled) {
        m_pLabDevTips->setText(LoadStringFromID(985));
    } else {
        ResetRealPort();
        m_pLabDevTips->setText(LoadStringFromID(129));
    }
}

void Widget_UserLogin::OncgiTimeOut(bool cancelled)
{
    m_pBtnDeviceLogin->setText(LoadStringFromID(973));
    m_pCheckTimer->stop();
    m_pProgressTimer->stop();
    stopGetP2P();
    // A finished or cancelled check leaves the next check all its repeats.
    m_checkTimeouts = 0;
    if (DeviceIteminfo* device = ResetLoginDev())
        if (device->facade())
            device->logout();
    setDeviceInputsEnabled(true);
    m_pLabDevTips->setText(LoadStringFromID(cancelled ? 985 : 129));
}

void Widget_UserLogin::ResetRealPort()
{
    if (m_knownRemembered && m_devLogins)
        m_devLogins->ClearRealPort(m_EdtDeviceIP->currentText(), m_EdtDevicePort->text().toInt());
}

// --- a device that demands a new password ---------------------------------------

void Widget_UserLogin::showChangePage()
{
    m_pStack->setCurrentIndex(2);
    m_LBtnAcountLogin->setEnabled(false);
    m_LBtnDeviceLogin->setEnabled(false);
}

void Widget_UserLogin::backToDevicePage()
{
    m_pStack->setCurrentIndex(1);
    m_LBtnAcountLogin->setEnabled(true);
    m_LBtnDeviceLogin->setEnabled(true);
}

void Widget_UserLogin::OnDevLoginCancel(void* facade)
{
    if (!facade)
        return;
    m_pBtnDeviceLogin->setText(LoadStringFromID(973));
    m_pLoginTimeoutTimer->stop();
    m_pLockTimer->stop();
    m_pProgressTimer->stop();
    setDeviceInputsEnabled(true);
    // A device with an HTTP API keeps no account list on a parameter channel:
    // it takes the new password by its first-password set, encrypted when it
    // asks for that (otherwise such a device would get nothing).
    DeviceIteminfo* device = ResetLoginDev();
    // Only the login device's own facade of now: the signal may come after
    // a logout freed the one that sent it.
    m_facade = device && device->facade() == facade ? DeviceTicket::of(device) : DeviceTicket();
    if (device && device->m_IsHttps != 2) {
        encVanticInitPasswordApi(device->m_PasswordEnc);
        return;
    }
    DeviceHold hold = m_facade.hold();
    if (!hold) {
        deviceGoneForPassword();
        return;
    }
    const QJsonObject request{{"data", ""}, {"type", 1000}, {"message", 505}};
    hold->queryParam(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented)), 505, this);
}

void Widget_UserLogin::deviceGoneForPassword()
{
    m_facade = DeviceTicket();
    wipeSecretText(m_pendingDevPwd);
    m_userList.clear();
    backToDevicePage();
    setDeviceInputsEnabled(true);
    m_pBtnDeviceLogin->setText(LoadStringFromID(973));
    m_pLabDevTips->setText(LoadStringFromID(9915));
}

void Widget_UserLogin::customEvent(QEvent* event)
{
    const int type = int(event->type());
    if (type != DevEvent_QueryParam && type != DevEvent_SetParam)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    if (e->GetFirst() != 505)
        return;
    if (e->GetSecond() == DeviceTicket::kGone) {
        deviceGoneForPassword();
        return;
    }
    if (type == DevEvent_QueryParam) {
        if (!ResetLoginDev())
            return;
        m_userList = QJsonDocument::fromJson(QByteArray(e->GetData() ? e->GetData() : "")).array().toVariantList();
        m_pChangePwd->setRulesRequired(false);
        showChangePage();
        return;
    }
    if (e->GetSecond() != 0) {
        qCDebug(ztDebugLog) << "set user pwd error!";
        wipeSecretText(m_pendingDevPwd);
        return;
    }
    backToDevicePage();
    DeviceIteminfo* device = ResetLoginDev();
    if (takePendingPassword(device)) {
        takeNewDevicePassword(device->m_Password);
        if (device->facade())
            device->logout();
    }
}

void Widget_UserLogin::takeNewDevicePassword(const QString& password)
{
    // The next login, and a remembered one, use what the device has now.
    m_EdtDevicePwd->setText(password);
    if (!m_rememberedDevPwd.isEmpty())
        m_rememberedDevPwd = password;
}

void Widget_UserLogin::encVanticInitPasswordApi(int)
{
    // The time-outs of the login do not run on while the operator types.
    m_pProgressTimer->stop();
    m_pLoginTimeoutTimer->stop();
    DeviceIteminfo* device = ResetLoginDev();
    const bool sealed = device && device->m_PasswordEnc != 0;
    m_pChangePwd->setRulesRequired(sealed);
    if (sealed) {
        // This device's rules and key only: nothing of a device before.
        m_pPolicy->reset();
        m_replyCount = 0;
        GetPasswordRuleRes();
        getPublicKey();
        return;
    }
    showChangePage();
}

void Widget_UserLogin::GetPasswordRuleRes()
{
    DeviceIteminfo* device = ResetLoginDev();
    if (!device || !device->m_pHttp)
        return;
    connect(device, &DeviceIteminfo::sendGetPasswordRuleRes, this, &Widget_UserLogin::recvGetPasswordResSlot,
            Qt::UniqueConnection);
    device->m_pHttp->postAPI(QStringLiteral("/API/AccountRules/Get"), QJsonObject{{"version", "1.0"}}, 142, 20, -1);
}

void Widget_UserLogin::getPublicKey()
{
    DeviceIteminfo* device = ResetLoginDev();
    if (!device || !device->m_pHttp)
        return;
    connect(device, &DeviceIteminfo::sendGetPublicKeyRes, this, &Widget_UserLogin::recvGetPublicKeySlot,
            Qt::UniqueConnection);
    const QJsonObject body{{"version", "1.0"},
                           {"data", QJsonObject{{"type", QJsonArray{QStringLiteral("base_x_public")}}}}};
    device->m_pHttp->postAPI(QStringLiteral("/API/Login/TransKey/Get"), body, 143, 20, -1);
}

void Widget_UserLogin::recvGetPasswordResSlot(int index, QJsonObject reply, int error)
{
    if (auto* device = qobject_cast<DeviceIteminfo*>(sender()))
        disconnect(device, &DeviceIteminfo::sendGetPasswordRuleRes, this, &Widget_UserLogin::recvGetPasswordResSlot);
    ++m_replyCount;
    if (error || reply.isEmpty()) {
        // The page still comes: it refuses every password without the rules
        // and says why, instead of the login waiting for nothing.
        qCDebug(ztDebugLog) << "recvGetPasswordResSlot" << "index:" << index << "accept range or set password failed";
    } else {
        m_pPolicy->setPswObj(reply.value("data").toObject().value("password").toObject());
    }
    if (m_replyCount >= 2)
        rdyToInitPwd();
}

void Widget_UserLogin::recvGetPublicKeySlot(int index, QJsonObject reply, int error)
{
    if (auto* device = qobject_cast<DeviceIteminfo*>(sender()))
        disconnect(device, &DeviceIteminfo::sendGetPublicKeyRes, this, &Widget_UserLogin::recvGetPublicKeySlot);
    ++m_replyCount;
    if (error || reply.isEmpty()) {
        qCDebug(ztDebugLog) << "recvGetPublicKeySlot" << "index:" << index << "accept range or set password failed";
    } else {
        const QJsonObject key = reply.value("data").toObject().value("Key_lists").toArray().first().toObject();
        m_pPolicy->setPublicKeyAndSeq(key.value("key").toString().toUtf8(), key.value("seq").toInt());
    }
    if (m_replyCount >= 2)
        rdyToInitPwd();
}

void Widget_UserLogin::rdyToInitPwd()
{
    m_replyCount = 0;
    m_pChangePwd->setVinfo(m_pPolicy.get());
    showChangePage();
}

void Widget_UserLogin::recieveChangepwd(QString password)
{
    DeviceIteminfo* device = ResetLoginDev();
    if (password.isEmpty()) {
        backToDevicePage();
        if (device && device->facade())
            device->logout();
        return;
    }
    if (!device) {
        deviceGoneForPassword();
        return;
    }
    // The device keeps its old password until it has taken the new one.
    wipeSecretText(m_pendingDevPwd);
    m_pendingDevPwd = secretCopy(password);
    if (device->m_IsHttps == 2) {
        if (m_userList.isEmpty())
            return;
        DeviceHold hold = m_facade.hold();
        if (!hold) {
            deviceGoneForPassword();
            return;
        }
        QJsonObject first = m_userList.first().toJsonObject();
        if (device->m_DevRsp.value(QStringLiteral("c32PasswordFlag")).toInt() == 1) {
            first.insert(QStringLiteral("c32Password"), password);
            // A masked reading says "unchanged"; this one is.
            first.insert(QStringLiteral("bChangedPsw"), 1);
        } else {
            first.insert(QStringLiteral("Password"), password);
            first.insert(QStringLiteral("Password2"), password);
        }
        m_userList[0] = first;
        const QJsonObject request{{"message", 505}, {"type", 2000}, {"data", ""}};
        const QJsonArray list = QJsonArray::fromVariantList(m_userList);
        hold->setParam(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented)),
                            QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)), 505, this);
        return;
    }
    if (device->m_PasswordEnc != 0 || !device->m_pHttp) {
        wipeSecretText(m_pendingDevPwd);
        return;
    }
    const QJsonObject body{{"version", "1.0"},
                           {"data", QJsonObject{{"password", password}, {"confirm_password", password}}}};
    device->m_pHttp->postAPI(QStringLiteral("/API/FirstLogin/Password/Set"), body, 119, 20, -1);
}

void Widget_UserLogin::recvEncryPwdChange(QString password, QString cipher)
{
    DeviceIteminfo* device = ResetLoginDev();
    // The policy's copy of the candidate is wiped by now; so is this one.
    wipeSecretText(m_pendingDevPwd);
    if (!device || !device->m_pHttp)
        return;
    m_pendingDevPwd = secretCopy(password);
    const QJsonObject enc{{"cipher", cipher},
                          {"seq", int(m_pPolicy->seq)},
                          {"peer_key", QString::fromUtf8(m_pPolicy->getMypbk())}};
    const QJsonObject body{{"version", "1.0"}, {"data", QJsonObject{{"base_enc_password", enc}}}};
    device->m_pHttp->postAPI(QStringLiteral("/API/FirstLogin/Password/Set"), body, 119, 20, -1);
}

bool Widget_UserLogin::takePendingPassword(DeviceIteminfo* device)
{
    if (!device || m_pendingDevPwd.isEmpty()) {
        wipeSecretText(m_pendingDevPwd);
        return false;
    }
    device->m_Password = m_pendingDevPwd;
    wipeSecretText(m_pendingDevPwd);
    return true;
}

void Widget_UserLogin::recvSetEncyPwdSuccess(int, QJsonObject reply, int error)
{
    if (error || reply.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        // Refused: the device keeps its old password, and so do we.
        qCDebug(ztDebugLog) << "recvSetEncyPwdSuccess" << "set password failed";
        wipeSecretText(m_pendingDevPwd);
        return;
    }
    backToDevicePage();
    DeviceIteminfo* device = ResetLoginDev();
    if (!takePendingPassword(device))
        return;
    takeNewDevicePassword(device->m_Password);
    device->logout();
    startDeviceLogin(device, QString());
    m_pProgressTimer->start();
    m_pLoginTimeoutTimer->start();
    m_pBtnDeviceLogin->setText(LoadStringFromID(28));
}
