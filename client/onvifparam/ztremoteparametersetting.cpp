/*
 * Shows one device's settings on stacked pages and sends changes back. Choosing or refreshing a
 * page sends a small JSON request through the call runner, and applyAnswer turns the reply into a
 * record for that page; saving goes the other way, from the page's record to JSON. Binding a
 * device first asks which functions it offers, and saving the live page and upgrading depend on
 * that answer. While calls wait or run, the runner's busy signal keeps the controls disabled and a
 * waiting dialog open.
 */
#include "ztremoteparametersetting.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "waitingdialog.h"
#include "ztdebuglog.h"
#include "ztdevbase.h"
#include "ztfacedevbtn.h"
#include "ztparamcallrunner.h"
#include "ztremoteparametersettinggeneral.h"
#include "ztremoteparametersettinginfo.h"
#include "ztremoteparametersettinglive.h"
#include "ztremoteparametersettingmaintain.h"
#include "ztremoteparametersettingmotion.h"
#include "ztremoteparametersettingnetwork.h"
#include "ztremoteparametersettingusers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QtDebug>

namespace {
// The values are indices into the page stack, so they must follow the order in which CreateWidget
// adds the pages; PageSystem, the sixth, is 5.
enum Page { PageLive, PageNetWork, PageMotion, PageGeneral, PageUsers, PageSystem };
// Indices into the system page's inner stack, again in the order its pages are added.
enum SubPage { SubMaintain, SubInfo };

// A missing key, or a value that is not text, gives an empty string.
QString textOf(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}
// A missing key gives 0, and so does a number sent as text: 80 reads as 80, but "80" in quotes
// reads as 0.
int intOf(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toInt();
}
} // namespace

// CreateWidget has to come first, because the other steps use the widgets and the runner it makes.
ztRemoteParameterSetting::ztRemoteParameterSetting(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ztRemoteParameterSetting::~ztRemoteParameterSetting()
{
    // The child widgets are destroyed only after this body, by the base class, so the live page
    // can still be told to stop here.
    stopAllPreview();
    WaitingDialog::finish(m_pWaiting);
}

void ztRemoteParameterSetting::CreateWidget()
{
    setObjectName(QStringLiteral("ztRemoteParameterSetting"));
    m_pRunner = new ParamCallRunner(this);
    m_pButtonPanel = new QWidget(this);
    m_pButtonPanel->setObjectName(QStringLiteral("widget"));
    auto tab = [this](QWidget* parent, const char* name) {
        auto* b = new ZTFaceDevBtn(parent);
        b->setObjectName(QLatin1String(name));
        b->hideClose();
        return b;
    };
    m_pBtnLive = tab(m_pButtonPanel, "m_pBtnLive");
    m_pBtnNetWork = tab(m_pButtonPanel, "m_pBtnNetWork");
    m_pBtnMotion = tab(m_pButtonPanel, "m_pBtnMotion");
    m_pBtnGeneral = tab(m_pButtonPanel, "m_pBtnGeneral");
    m_pBtnUsers = tab(m_pButtonPanel, "m_pBtnUsers");
    m_pBtnReboot = tab(m_pButtonPanel, "m_pBtnReboot");
    for (ZTFaceDevBtn* b : {m_pBtnLive, m_pBtnNetWork, m_pBtnReboot})
        b->setMinimumSize(180, 20);
    m_pBtnGeneral->setMinimumSize(150, 20);
    // The hidden tabs keep their pages in the stack all the same; leaving a page out would shift
    // the indices of those behind it.
    m_pBtnMotion->hide();
    m_pBtnGeneral->hide();
    m_pBtnUsers->hide();

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    m_pWidLive = new ztRemoteParameterSettingLive(m_pStack);
    m_pWidLive->setObjectName(QStringLiteral("m_pWidLive"));
    m_pWidNetWork = new ztRemoteParameterSettingNetWork(m_pStack);
    m_pWidNetWork->setObjectName(QStringLiteral("m_pWidNetWork"));
    m_pWidMotion = new ztRemoteParameterSettingMotion(m_pStack);
    m_pWidMotion->setObjectName(QStringLiteral("m_pWidMotion"));
    m_pWidGeneral = new ztRemoteParameterSettingGeneral(m_pStack);
    m_pWidGeneral->setObjectName(QStringLiteral("m_pWidGeneral"));
    m_pWidUsers = new ztRemoteParameterSettingUsers(m_pStack);
    m_pWidUsers->setObjectName(QStringLiteral("m_pWidUsers"));
    m_pSystem = new QWidget(m_pStack);
    m_pSystem->setObjectName(QStringLiteral("System"));
    m_pBtnMaintain = tab(m_pSystem, "m_pBtnMaintain");
    m_pBtnInfo = tab(m_pSystem, "m_pBtnInfo");
    m_pBtnMaintain->setMinimumWidth(120);
    m_pBtnInfo->setMinimumWidth(120);
    m_pSubStack = new QStackedWidget(m_pSystem);
    m_pSubStack->setObjectName(QStringLiteral("stackedWidget_2"));
    m_pWidgetMaintain = new ztRemoteParameterSettingMaintain(m_pSubStack);
    m_pWidgetMaintain->setObjectName(QStringLiteral("m_pWidgetMaintain"));
    m_pWidInfo = new ztRemoteParameterSettingInfo(m_pSubStack);
    m_pWidInfo->setObjectName(QStringLiteral("m_pWidInfo"));
    m_pSubStack->addWidget(m_pWidgetMaintain);
    m_pSubStack->addWidget(m_pWidInfo);
    for (QWidget* page : {static_cast<QWidget*>(m_pWidLive), static_cast<QWidget*>(m_pWidNetWork),
                          static_cast<QWidget*>(m_pWidMotion), static_cast<QWidget*>(m_pWidGeneral),
                          static_cast<QWidget*>(m_pWidUsers), m_pSystem})
        m_pStack->addWidget(page);

    m_pBtnRefresh = new QPushButton(this);
    m_pBtnRefresh->setObjectName(QStringLiteral("m_pBtnRefresh"));
    m_pBtnRefresh->setMinimumWidth(90);
    m_pBtnSaveAll = new QPushButton(this);
    m_pBtnSaveAll->setObjectName(QStringLiteral("m_pBtnSaveAll"));
    m_pBtnSaveAll->hide();
    m_pBtnSave = new QPushButton(this);
    m_pBtnSave->setObjectName(QStringLiteral("m_pBtnSave"));
    m_pBtnSave->setMinimumWidth(90);

    m_pBtnLive->setSelectedEx(true, true);
    for (ZTFaceDevBtn* b : {m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers, m_pBtnReboot})
        b->setSelectedEx(false, true);
    m_pBtnMaintain->setSelectedEx(true, true);
    m_pBtnInfo->setSelectedEx(false, true);
    // Only a starting position: setCurDevice moves the stack to the live or the network page.
    m_pStack->setCurrentIndex(PageSystem);
}

void ztRemoteParameterSetting::CreateConnection()
{
    // Each connection captures its own button, which is how choosePage learns which tab was
    // clicked.
    for (ZTFaceDevBtn* b : {m_pBtnLive, m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers, m_pBtnReboot})
        connect(b, &ZTFaceDevBtn::btnClicked, this, [this, b] { choosePage(b); });
    for (ZTFaceDevBtn* b : {m_pBtnMaintain, m_pBtnInfo})
        connect(b, &ZTFaceDevBtn::btnClicked, this, [this, b] { chooseSubPage(b); });
    connect(m_pWidgetMaintain, &ztRemoteParameterSettingMaintain::restoreSig, this,
            &ztRemoteParameterSetting::RestoreClickedSlot);
    connect(m_pWidgetMaintain, &ztRemoteParameterSettingMaintain::rebootSig, this,
            &ztRemoteParameterSetting::RebootClickedSlot);
    connect(m_pWidgetMaintain, &ztRemoteParameterSettingMaintain::upgradeSig, this,
            &ztRemoteParameterSetting::UpgradeClickedSlot);
    connect(m_pWidgetMaintain, &ztRemoteParameterSettingMaintain::disablebtn, this,
            &ztRemoteParameterSetting::disablebtnSlot);
    connect(m_pBtnSave, &QPushButton::clicked, this, &ztRemoteParameterSetting::onSaveClicked);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &ztRemoteParameterSetting::onRefreshClicked);
    // The controls follow the runner through this signal, so the code that queues a call need not
    // disable anything itself.
    connect(m_pRunner, &ParamCallRunner::busyChanged, this, &ztRemoteParameterSetting::onBusyChanged);
}

void ztRemoteParameterSetting::CreateLayout()
{
    auto* column = new QVBoxLayout(m_pButtonPanel);
    for (ZTFaceDevBtn* b : {m_pBtnLive, m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers, m_pBtnReboot})
        column->addWidget(b);
    column->addStretch(1);
    auto* subRow = new QHBoxLayout;
    subRow->addWidget(m_pBtnMaintain);
    subRow->addWidget(m_pBtnInfo);
    subRow->addStretch(1);
    auto* system = new QVBoxLayout(m_pSystem);
    system->addLayout(subRow);
    system->addWidget(m_pSubStack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pBtnRefresh);
    buttons->addWidget(m_pBtnSaveAll);
    buttons->addWidget(m_pBtnSave);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pStack, 1);
    right->addLayout(buttons);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(m_pButtonPanel);
    outer->addLayout(right, 1);
}

void ztRemoteParameterSetting::SetStyle()
{
    m_pButtonPanel->setStyleSheet(QStringLiteral("border: 2px;"));
    // The three buttons share this object name from here on, replacing the ones given in
    // CreateWidget. A style sheet can address them together, but a lookup by the earlier names no
    // longer finds them.
    for (QPushButton* b : {m_pBtnRefresh, m_pBtnSaveAll, m_pBtnSave})
        b->setObjectName(QStringLiteral("tablebtn"));
    setFixedSize(870, 630);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, QColor(214, 226, 236));
    setPalette(p);
    // Inside another widget the palette's window colour is painted only with this set.
    setAutoFillBackground(true);
}

// Sets the texts of the tabs and buttons only. The window title also holds the device's name and
// address, so setCurDevice builds it.
void ztRemoteParameterSetting::translateLanguage()
{
    m_pBtnLive->setName(LoadStringFromID(1651));
    m_pBtnNetWork->setName(LoadStringFromID(1795));
    m_pBtnMotion->setName(LoadStringFromID(146));
    m_pBtnGeneral->setName(LoadStringFromID(100));
    m_pBtnUsers->setName(LoadStringFromID(1796));
    m_pBtnReboot->setName(LoadStringFromID(1798));
    m_pBtnMaintain->setName(LoadStringFromID(1797));
    m_pBtnInfo->setName(LoadStringFromID(1367));
    m_pBtnRefresh->setText(LoadStringFromID(1342));
    m_pBtnSaveAll->setText(LoadStringFromID(1794));
    m_pBtnSave->setText(LoadStringFromID(224));
}

// --- binding -------------------------------------------------------------------

void ztRemoteParameterSetting::setCurDevice(DeviceIteminfo* device)
{
    // A null device is ignored, and the window stays bound to the one it has.
    if (!device)
        return;
    // Without this, a logout of the previous device would drop the calls of the new one, and
    // binding the same device twice would connect its signals twice.
    if (m_pDevice)
        disconnect(m_pDevice, nullptr, this, nullptr);
    m_pDevice = device;
    // A logout or a deleted device ends what the window waits for.
    connect(device, &DeviceIteminfo::DevLogout, this, [this](qint64, qint64) { dropCalls(); });
    connect(device, &QObject::destroyed, this, [this] { dropCalls(); });
    m_pWidLive->setCurDevice(device);
    // Queued ahead of the page's read, and the runner keeps the order, so the supported functions
    // are settled before the first settings arrive.
    getServiceSupport();
    // A device with 0 or 1 channels opens on the live page. From 2 channels on, the live tab is
    // hidden and the window opens on the network page, where saving is off.
    if (device->m_ChannelNum < 2) {
        m_pStack->setCurrentIndex(PageLive);
        m_pBtnLive->show();
        getbaseInfo(QStringLiteral("LiveParam"), 0);
    } else {
        m_pStack->setCurrentIndex(PageNetWork);
        markPage(m_pBtnNetWork);
        setSaveAllowed(false);
        setRefreshAllowed(true);
        stopAllPreview();
        m_pBtnLive->hide();
        getbaseInfo(QStringLiteral("NetworkParam"), 1);
    }
    setWindowTitle(LoadStringFromID(581) + QLatin1Char(' ') + device->m_Name + QStringLiteral("  ") +
                   LoadStringFromID(582) + QLatin1Char(' ') + device->m_Address);
}

// Continuations of dropped calls never run, so nothing that must happen may depend on one. A call
// already on its thread still keeps the window busy until it returns.
void ztRemoteParameterSetting::dropCalls()
{
    m_pRunner->drop();
}

bool ztRemoteParameterSetting::isBusy() const
{
    return m_pRunner->busy();
}

// --- the three exchanges ----------------------------------------------------------

void ztRemoteParameterSetting::getServiceSupport(std::function<void(int)> then)
{
    // With no device bound, the continuation runs at once with -1; otherwise it runs when the call
    // ends. Either way the caller needs only this one path for a failure.
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (!facade) {
        if (then)
            then(-1);
        return;
    }
    m_pRunner->run(facade, ParamCallRunner::Services, QByteArray(), kServiceSize,
                   [this, then](int rc, const QByteArray& answer) {
                       QJsonParseError error{};
                       const QJsonDocument doc = rc == 0 ? QJsonDocument::fromJson(answer, &error) : QJsonDocument();
                       // Being valid JSON is not enough: an answer of [] parses without error but
                       // is no object, so it also counts as -1.
                       if (rc == 0 && (error.error != QJsonParseError::NoError || !doc.isObject()))
                           rc = -1; // an answer that cannot be read says nothing of the functions
                       m_servicesRc = rc;
                       // After a failure the two flags keep their former values, so m_servicesRc
                       // has to be 0 before they can be taken as the device's latest answer.
                       if (rc == 0) {
                           const QJsonObject o = doc.object();
                           m_bFirmwareUpgrade = o.value(QStringLiteral("FirmwareUpgrade")).toBool();
                           m_bSupportOSD = o.value(QStringLiteral("SupportOSD")).toBool();
                       }
                       if (then)
                           then(rc);
                   });
}

// True means the read was handed to the runner, and its outcome comes through then. False means no
// device is bound; then is not called in that case, so a caller that must report a failure has to
// test the return value as well.
bool ztRemoteParameterSetting::getbaseInfo(const QString& type, int flag, std::function<void(bool)> then)
{
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (!facade)
        return false;
    // The network page, for example, asks with {"flag":1,"type":"NetworkParam"}.
    const QByteArray request =
        QJsonDocument(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("flag"), flag}})
            .toJson(QJsonDocument::Compact);
    m_pRunner->run(facade, ParamCallRunner::Query, request, kAnswerSize,
                   [this, type, then](int rc, const QByteArray& answer) {
                       // The text id is stored before then runs, so that startUpgrade can show the
                       // same cause on the maintenance page.
                       if (rc != 0) {
                           // A refusal is the device's answer, not its silence.
                           m_lastReadFailure = rc == QT_PARAM_REFUSED ? 10470 : 1799;
                           Msg().error(LoadStringFromID(m_lastReadFailure));
                           if (then)
                               then(false);
                           return;
                       }
                       QJsonParseError error;
                       const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
                       // Unlike a failed call, an unreadable answer brings up no message here; it
                       // is left to then to tell the user.
                       if (error.error != QJsonParseError::NoError) {
                           m_lastReadFailure = 1799;
                           if (then)
                               then(false);
                           return;
                       }
                       // The page is filled before then runs, so a success message never comes
                       // ahead of the new values. An answer without a "data" object still counts
                       // as read and gives empty texts and zeros.
                       applyAnswer(type, doc.object().value(QStringLiteral("data")).toObject());
                       if (then)
                           then(true);
                   });
    return true;
}

// Each settings type fills a new record and passes its pointer to the page; this method neither
// keeps nor frees it. A type not listed here changes nothing.
void ztRemoteParameterSetting::applyAnswer(const QString& type, const QJsonObject& d)
{
    if (type == QLatin1String("BaseParam")) {
        auto* r = new DeviceInfo;
        r->DeviceName = textOf(d, "DeviceName");
        r->SoftwareVer = textOf(d, "SoftwareVer");
        r->HardwareVer = textOf(d, "HardwareVer");
        r->SerialNumberEX = textOf(d, "SerialNumberEX");
        r->IpAddr = textOf(d, "IpAddr");
        r->WebPort = intOf(d, "WebPort");
        r->MacAddr = textOf(d, "MacAddr");
        m_pWidInfo->setDeviceInfo(r);
    } else if (type == QLatin1String("LiveParam")) {
        auto* r = new InfoShow;
        r->ChnName = textOf(d, "ChnName");
        r->DateMode = intOf(d, "DateMode");
        r->TimeMode = intOf(d, "TimeMode");
        r->ShowDateTimeFlag = intOf(d, "ShowDateTimeFlag");
        r->ShowChnNameFlag = intOf(d, "ShowChnNameFlag");
        r->DateTimePosX = intOf(d, "DateTimePosX");
        r->DateTimePosY = intOf(d, "DateTimePosY");
        r->ChnNamePosX = intOf(d, "ChnNamePosX");
        r->ChnNamePosY = intOf(d, "ChnNamePosY");
        m_pWidLive->setNameTime(r);
    } else if (type == QLatin1String("NetworkParam")) {
        auto* r = new NetworkInfo;
        r->NetMask = textOf(d, "NetMask");
        r->IPAddr = textOf(d, "IPAddr");
        r->EnableDHCP = intOf(d, "EnableDHCP");
        r->NetworkMode = intOf(d, "NetworkMode");
        r->dns1 = textOf(d, "dns1");
        r->GateWay = textOf(d, "GateWay");
        r->WebPort = intOf(d, "WebPort");
        r->Port = intOf(d, "Port");
        m_pWidNetWork->setNetworkInfo(r);
    } else if (type == QLatin1String("Upgrade")) {
        // The answer to an upgrade request is no setting but the address for the image, and
        // passing it on starts the transfer. An empty address starts nothing.
        const QString url = textOf(d, "url");
        if (!url.isEmpty())
            m_pWidgetMaintain->sendHttp(url);
    } else if (type == QLatin1String("GeneralParam")) {
        auto* r = new SysTemDateAndTime;
        r->TimeZone = textOf(d, "TimeZone");
        // Most date and time fields are eight bits wide, enough for a month of 12 or a minute of
        // 59, while a value of 300 would be kept as 44. The year does not fit and stays an int.
        r->DateTimeType = quint8(intOf(d, "DateTimeType"));
        r->DaylightSavings = quint8(intOf(d, "DaylightSavings"));
        r->SyncTime = qint16(intOf(d, "SyncTime"));
        r->Year = intOf(d, "Year");
        r->Month = quint8(intOf(d, "Month"));
        r->Day = quint8(intOf(d, "Day"));
        r->Hour = quint8(intOf(d, "Hour"));
        r->Minute = quint8(intOf(d, "Minute"));
        r->Second = quint8(intOf(d, "Second"));
        r->HostMode = quint8(intOf(d, "HostMode"));
        r->NTPServer = textOf(d, "NTPServer");
        m_pWidGeneral->setCurSystemInfo(r);
    }
}

// Only the live and network types carry fields from their page; any other type, such as Reboot or
// Restore, is sent as the bare type and acts as a command. As with getbaseInfo, false means that
// nothing was queued and then will not be called.
bool ztRemoteParameterSetting::savebaseInfo(const QString& type, std::function<void(bool)> then)
{
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (!facade)
        return false;
    QJsonObject o{{QStringLiteral("type"), type}};
    if (type == QLatin1String("LiveParam")) {
        const InfoShow* r = m_pWidLive->getNameTime();
        // Without a record from the page there is nothing to send, and the caller gets the same
        // false as without a device.
        if (!r)
            return false;
        o.insert(QStringLiteral("ChnName"), r->ChnName);
        o.insert(QStringLiteral("DateMode"), r->DateMode);
        o.insert(QStringLiteral("TimeMode"), r->TimeMode);
        o.insert(QStringLiteral("ShowDateTimeFlag"), r->ShowDateTimeFlag);
        o.insert(QStringLiteral("ShowChnNameFlag"), r->ShowChnNameFlag);
        o.insert(QStringLiteral("DateTimePosX"), r->DateTimePosX);
        o.insert(QStringLiteral("DateTimePosY"), r->DateTimePosY);
        o.insert(QStringLiteral("ChnNamePosX"), r->ChnNamePosX);
        o.insert(QStringLiteral("ChnNamePosY"), r->ChnNamePosY);
    } else if (type == QLatin1String("NetworkParam")) {
        const NetworkInfo* r = m_pWidNetWork->getNetworkInfo();
        if (!r)
            return false;
        o.insert(QStringLiteral("NetMask"), r->NetMask);
        o.insert(QStringLiteral("IPAddr"), r->IPAddr);
        o.insert(QStringLiteral("NetworkMode"), r->NetworkMode);
        o.insert(QStringLiteral("dns1"), r->dns1);
        o.insert(QStringLiteral("GateWay"), r->GateWay);
        o.insert(QStringLiteral("WebPort"), r->WebPort);
        o.insert(QStringLiteral("Port"), r->Port);
    }
    // The JSON is complete before the call is queued, so later edits on the page do not change a
    // save that is still waiting. Only the result code counts; the answer's text is ignored.
    m_pRunner->run(facade, ParamCallRunner::Set, QJsonDocument(o).toJson(QJsonDocument::Compact), kAnswerSize,
                   [then](int rc, const QByteArray&) {
                       if (then)
                           then(rc == 0);
                   });
    return true;
}

// --- buttons ----------------------------------------------------------------------

void ztRemoteParameterSetting::onSaveClicked()
{
    const int page = m_pStack->currentIndex();
    // Shared by both ways a save can end: through the continuation, or at once when savebaseInfo
    // returns false.
    auto report = [](bool ok) { Msg().outcome(ok, LoadStringFromID(1281), LoadStringFromID(1171)); };
    if (page == PageLive) {
        // The live page's settings are sent only to a device that has reported support for them.
        if (!m_bSupportOSD) {
            // Without the device's answer nothing is known to be missing.
            Msg().error(LoadStringFromID(m_servicesRc == 0 ? 1825 : 1799));
            return;
        }
        if (!savebaseInfo(QStringLiteral("LiveParam"), [this, report](bool ok) {
                if (ok)
                    m_pWidLive->setNameTime(nullptr);
                report(ok);
            }))
            report(false);
    } else if (page == PageNetWork) {
        if (!savebaseInfo(QStringLiteral("NetworkParam"), report))
            report(false);
    }
}

void ztRemoteParameterSetting::RestoreClickedSlot()
{
    auto report = [](bool ok) { Msg().outcome(ok, LoadStringFromID(1800), LoadStringFromID(1801)); };
    // The false return is reported here because the continuation never runs in that case; both
    // paths together give one message.
    if (!savebaseInfo(QStringLiteral("Restore"), report))
        report(false);
}

void ztRemoteParameterSetting::RebootClickedSlot()
{
    savebaseInfo(QStringLiteral("Reboot"), [this](bool ok) {
        // The countdown starts only once the device has accepted the reboot. While it runs,
        // applyEnabled leaves the maintenance page's enabled state alone.
        if (ok)
            m_pWidgetMaintain->setCountdown();
    });
}

void ztRemoteParameterSetting::UpgradeClickedSlot()
{
    qCDebug(ztDebugLog) << "onvif firmware upgrade offered:" << m_bFirmwareUpgrade << "services" << m_servicesRc;
    // A readable answer is already there, so the device need not be asked a second time.
    if (m_servicesRc == 0) {
        startUpgrade();
        return;
    }
    // The device never said what it offers: it is asked again, and a
    // silence is told as one, not as a missing function.
    getServiceSupport([this](int rc) {
        // This also runs, at once, when no device is bound, so the click still gets a prompt.
        if (rc == 0)
            startUpgrade();
        else
            m_pWidgetMaintain->prompt(rc == QT_PARAM_REFUSED ? 10470 : 1799);
    });
}

void ztRemoteParameterSetting::startUpgrade()
{
    if (!m_bFirmwareUpgrade) {
        m_pWidgetMaintain->prompt(1825);
        return;
    }
    // Reset first, so that the prompt cannot show the cause of an earlier failed read. getbaseInfo
    // sets it again before it calls back with false.
    m_lastReadFailure = 0;
    if (!getbaseInfo(QStringLiteral("Upgrade"), 0, [this](bool ok) {
            // Success needs no step here: by then applyAnswer has already passed the address to
            // the maintenance page.
            if (!ok)
                m_pWidgetMaintain->prompt(m_lastReadFailure ? m_lastReadFailure : 1799);
        }))
        m_pWidgetMaintain->prompt(1799);
}

void ztRemoteParameterSetting::onRefreshClicked()
{
    const int page = m_pStack->currentIndex();
    // Only success is announced here, since getbaseInfo shows its own message for a failed call.
    auto done = [](bool ok) {
        if (ok)
            Msg().success(LoadStringFromID(212));
    };
    if (page == PageLive)
        getbaseInfo(QStringLiteral("LiveParam"), 0, done);
    else if (page == PageNetWork)
        getbaseInfo(QStringLiteral("NetworkParam"), 1, done);
    else if (page == PageSystem && m_pSubStack->currentIndex() == SubInfo)
        getbaseInfo(QStringLiteral("BaseParam"), 0, done);
}

// Moves only the visible mark; the stack is switched separately.
void ztRemoteParameterSetting::markPage(ZTFaceDevBtn* button)
{
    for (ZTFaceDevBtn* b : {m_pBtnLive, m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers, m_pBtnReboot})
        b->setSelectedEx(b == button, false);
}

void ztRemoteParameterSetting::choosePage(ZTFaceDevBtn* button)
{
    // The last case takes m_pBtnReboot, the only connected tab not tested by name.
    const int page = button == m_pBtnLive      ? PageLive
                     : button == m_pBtnNetWork ? PageNetWork
                     : button == m_pBtnMotion  ? PageMotion
                     : button == m_pBtnGeneral ? PageGeneral
                     : button == m_pBtnUsers   ? PageUsers
                                               : PageSystem;
    // A click on the open page's tab does not read the settings again; the refresh button is there
    // for that.
    if (m_pStack->currentIndex() == page)
        return;
    m_pStack->setCurrentIndex(page);
    markPage(button);
    switch (page) {
    case PageLive:
        setSaveAllowed(true);
        setRefreshAllowed(true);
        m_pWidLive->setCurDevice(m_pDevice);
        getbaseInfo(QStringLiteral("LiveParam"), 0);
        break;
    case PageNetWork:
        // The page shows settings the window never writes back.
        setSaveAllowed(false);
        setRefreshAllowed(true);
        stopAllPreview();
        getbaseInfo(QStringLiteral("NetworkParam"), 1);
        break;
    case PageMotion:
        break;
    case PageGeneral:
        setSaveAllowed(true);
        setRefreshAllowed(true);
        stopAllPreview();
        getbaseInfo(QStringLiteral("GeneralParam"), 1);
        break;
    case PageUsers:
        setSaveAllowed(true);
        setRefreshAllowed(false);
        break;
    case PageSystem:
        // The system page opens on its maintenance part each time, even if the info part was open
        // last. A later click on the info tab is then a real change in chooseSubPage and reads the
        // device's data afresh.
        m_pSubStack->setCurrentIndex(SubMaintain);
        m_pBtnMaintain->setSelectedEx(true, false);
        m_pBtnInfo->setSelectedEx(false, false);
        setSaveAllowed(false);
        setRefreshAllowed(false);
        if (m_pDevice)
            m_pWidgetMaintain->setCurDevice(m_pDevice);
        break;
    }
}

void ztRemoteParameterSetting::chooseSubPage(ZTFaceDevBtn* button)
{
    const int sub = button == m_pBtnInfo ? SubInfo : SubMaintain;
    if (m_pSubStack->currentIndex() == sub)
        return;
    m_pSubStack->setCurrentIndex(sub);
    m_pBtnMaintain->setSelectedEx(sub == SubMaintain, false);
    m_pBtnInfo->setSelectedEx(sub == SubInfo, false);
    stopAllPreview();
    // The info part is read each time it opens. The maintenance part has no settings to read, so
    // refreshing is switched off with it.
    if (sub == SubInfo) {
        setRefreshAllowed(true);
        getbaseInfo(QStringLiteral("BaseParam"), 0);
    } else {
        setRefreshAllowed(false);
    }
}

void ztRemoteParameterSetting::stopAllPreview()
{
    if (m_pWidLive)
        m_pWidLive->stopStream();
}

void ztRemoteParameterSetting::disablebtnSlot(bool disable)
{
    // Kept as a flag rather than applied to the tabs directly: otherwise the end of any call would
    // enable them again while the maintenance page still wants them off.
    m_bButtonsDisabled = disable;
    applyEnabled();
}

// --- enabled states ----------------------------------------------------------------

void ztRemoteParameterSetting::setSaveAllowed(bool allowed)
{
    // Stores what the page permits, not the button's state. applyEnabled combines it with the busy
    // state, so a value set during a call takes effect when the call ends.
    m_bSaveAllowed = allowed;
    applyEnabled();
}

void ztRemoteParameterSetting::setRefreshAllowed(bool allowed)
{
    m_bRefreshAllowed = allowed;
    applyEnabled();
}

// The one place that sets these enabled states, worked out anew from the stored flags and the
// runner. Any code that changes one of the flags has to call it afterwards.
void ztRemoteParameterSetting::applyEnabled()
{
    const bool busy = m_pRunner->busy();
    // The maintenance page's flag blocks only the tabs. With that flag set and no call running,
    // the tabs stay off, while the save and refresh buttons still follow their own permissions.
    const bool pages = !busy && !m_bButtonsDisabled;
    for (ZTFaceDevBtn* b :
         {m_pBtnReboot, m_pBtnLive, m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers, m_pBtnMaintain, m_pBtnInfo})
        b->setEnabled(pages);
    m_pBtnSave->setEnabled(m_bSaveAllowed && !busy);
    m_pBtnRefresh->setEnabled(m_bRefreshAllowed && !busy);
    // During a countdown the page's own state must stand, so the end of a call does not touch it.
    if (!m_pWidgetMaintain->countingDown())
        m_pWidgetMaintain->setEnabled(!busy);
}

void ztRemoteParameterSetting::onBusyChanged(bool busy)
{
    applyEnabled();
    if (busy) {
        // The runner can report busy twice in a row when a continuation queues another call; this
        // test keeps it to one dialog.
        if (!m_pWaiting) {
            m_pWaiting = new WaitingDialog(this, 1);
            m_pWaiting->setObjectName(QStringLiteral("paramBusy"));
            m_pWaiting->Start();
            // The window's middle in screen coordinates, less half the dialog's size: with the
            // middle at x 500, a dialog 200 wide starts at 400.
            const QPoint c = mapToGlobal(rect().center());
            m_pWaiting->move(c.x() - m_pWaiting->width() / 2, c.y() - m_pWaiting->height() / 2);
            // Binding a device already queues calls, possibly before the window is shown, and the
            // dialog must not appear on its own then.
            if (isVisible())
                m_pWaiting->show();
        }
        return;
    }
    WaitingDialog::finish(m_pWaiting);
    // Sent last, so a listener finds the controls already enabled according to the idle state.
    emit callsDone();
}

void ztRemoteParameterSetting::closeEvent(QCloseEvent* event)
{
    emit onvifParamClose();
    // With the continuations dropped, no late answer fills a page or brings up a message after the
    // window has closed.
    dropCalls();
    QWidget::closeEvent(event);
}
