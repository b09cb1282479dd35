#include "ztsetupwidget.h"

#include "ztaiconfirm.h"
#include "ztdebuglog.h"
#include "ztreplyresult.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewpicstream.h"
#include "ztalarmcopywidget.h"
#include "ztappsettings.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztfacedevbtn.h"
#include "ztgroupdata.h"
#include "ztsetupfdwidget.h"
#include "ztsetuplcdwidget.h"
#include "ztsetupccountwidget.h"
#include "ztsetuphmwidget.h"
#include "ztsetuppvdwidget.h"
#include "ztpicturegate.h"
#include "ztsetuppidwidget.h"
#include "ztsetupschedulewidget.h"
#include "zttreemodel.h"

#include "ZTPlay.h"
#include "ztwaitbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

ZtPictureGate ztSetupWidget::s_gate{200};

namespace {

constexpr int kSetupDeviceIdRole = Qt::UserRole + 1;


const char* const kSetupPaths[] = {"/API/AI/Setup/FD/",         "/API/AI/Setup/PVD/",     "/API/AI/Setup/PID/",
                                   "/API/AI/Setup/LCD/",        "/API/AI/Setup/CrossCount/", "/API/AI/Setup/HeatMap/",
                                   "/API/Schedules/AI/"};
const char* const kSetupOps[] = {"Range", "Get", "Set"};

} // namespace

ztSetupWidget::ztSetupWidget(QWidget* parent) : QWidget(parent), m_pWaitBox(new ZtWaitBox(this, 0))
{
    setObjectName(QStringLiteral("ztSetupWidget"));
    resize(841, 563);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    m_pListGroup = new QListWidget(this);
    m_pListGroup->setObjectName(QStringLiteral("m_pListGroup"));
    left->addWidget(m_pListGroup);
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    m_pBtnCopyDev = new QPushButton(this);
    m_pBtnCopyDev->setObjectName(QStringLiteral("m_pBtnCopyDev"));
    m_pBtnCopyDev->setMinimumSize(70, 25);
    copyRow->addWidget(m_pBtnCopyDev);
    left->addLayout(copyRow);
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    static const char* const names[] = {"m_pBtnFD", "m_pBtnPVD", "m_pBtnPID", "m_pBtnLCD",
                                        "m_pBtnCC", "m_pBtnHeatMap", "m_pBtnSchedule"};
    for (const char* n : names) {
        auto* b = new ZTFaceDevBtn(this);
        b->setObjectName(QLatin1String(n));
        b->setMinimumSize(75, 25);
        m_functionButtons << b;
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    right->addLayout(buttons);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    stackedWidget = new QStackedWidget;
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    scrollArea->setWidget(stackedWidget);
    static const char* const pages[] = {"page_FD", "page_PVD", "page_PID", "page_LCD",
                                        "page_CC", "page_HeatMap", "page_Schedule"};
    for (int f = 0; f < 7; ++f) {
        auto* holder = new QWidget(stackedWidget);
        holder->setObjectName(QLatin1String(pages[f]));
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        QWidget* content = nullptr;
        if (f == 0) {
            content = m_pFD = new ztSetupFDWidget(holder);
            m_pFD->setObjectName(QStringLiteral("fdWidget"));
        } else if (f == 1) {
            content = m_pPVD = new ztSetupPVDWidget(holder);
            m_pPVD->setObjectName(QStringLiteral("pvdWidget"));
        } else if (f == 2) {
            content = m_pPid = new ztSetupPidWidget(holder);
        } else if (f == 3) {
            content = m_pLcd = new ztSetupLcdWidget(holder);
        } else if (f == 4) {
            content = m_pCC = new ztSetupCCountWidget(holder);
            m_pCC->setObjectName(QStringLiteral("CCountingWidget"));
        } else if (f == 5) {
            content = m_pHM = new ztSetupHMWidget(holder);
            m_pHM->setObjectName(QStringLiteral("heatMapWidget"));
        } else {
            content = m_pSchedule = new ztSetupScheduleWidget(holder);
        }
        box->addWidget(content);
        stackedWidget->addWidget(holder);
    }
    right->addWidget(scrollArea, 1);
    top->addLayout(right, 1);
    init();
    createConnect();
}

ztSetupWidget::~ztSetupWidget()
{
    stopStream();
    disconnect(m_replyConnection);
    disconnect(m_destroyConnection);
    // A modal run still on the stack below would come back to a deleted tab.
    m_pWaitBox->close();
}

DeviceIteminfo* ztSetupWidget::currentDevice() const
{
    return m_curDev;
}

ztSetupRulePage* ztSetupWidget::rulePage(int function) const
{
    return function == 2 ? static_cast<ztSetupRulePage*>(m_pPid)
                         : function == 3 ? static_cast<ztSetupRulePage*>(m_pLcd) : nullptr;
}

QWidget* ztSetupWidget::page(int function) const
{
    if (function == 0)
        return m_pFD;
    if (rulePage(function))
        return rulePage(function);
    switch (function) {
    case 1: return m_pPVD;
    case 4: return m_pCC;
    case 5: return m_pHM;
    case 6: return m_pSchedule;
    default: return nullptr;
    }
}

void ztSetupWidget::init()
{
    setAutoFillBackground(true);
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const QColor back = s && s->editionDarkPanel    ? QColor(119, 119, 119)
                        : s && s->editionUsbControl ? QColor(185, 185, 185)
                                                    : QColor(214, 226, 236);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, back);
    setPalette(pal);
    m_pListGroup->setStyleSheet(QStringLiteral("border:1px solid #9cb7c4;"));
    static const int texts[] = {1158, 1563, 1567, 1566, 1583, 1640, 1641};
    const uint language = s ? s->languageCurrent.value() : 1u;
    for (int f = 0; f < 7; ++f) {
        m_functionButtons.at(f)->setName(LoadStringFromID(texts[f]));
        m_functionButtons.at(f)->hideClose();
        m_functionButtons.at(f)->setWordWrap(language == 4 || language == 32);
    }
    m_pBtnCopyDev->setText(LoadStringFromID(756));
    m_pFD->hideWidget();
    stackedWidget->setCurrentIndex(0);
    currentFunction = 0;
    changeBtnState();
    fillList();
}

void ztSetupWidget::createConnect()
{
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ztSetupWidget::updataDevLogin);
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this,
                static_cast<void (ztSetupWidget::*)(quint64)>(&ztSetupWidget::stopStream));
    }
    if (ztTreeModel* groups = Model_ServiceLocator::getGroupModel())
        connect(groups, &ztTreeModel::UpdataConfig, this, &ztSetupWidget::updataDevLogin);
    connect(m_pListGroup, &QListWidget::itemClicked, this, &ztSetupWidget::OnSingleClicked);
    connect(m_pBtnCopyDev, &QPushButton::clicked, this, &ztSetupWidget::copyDevToDevs);
    for (int f = 0; f < 7; ++f)
        connect(m_functionButtons.at(f), &ZTFaceDevBtn::btnClicked, this, [this, f] { openFunction(f); });
    connect(m_pFD, &ztRulePageBase::channelChange, this, &ztSetupWidget::channelChangeSlot);
    connect(m_pFD, &ztSetupFDWidget::refreshFDReq, this, [this] { openFunction(0); });
    connect(m_pFD, &ztSetupFDWidget::savaFDRrq, this, [this] { saveFunction(0); });
    for (int f : {2, 3}) {
        connect(rulePage(f), &ztRulePageBase::channelChange, this, &ztSetupWidget::channelChangeSlot);
        connect(rulePage(f), &ztSetupRulePage::refreshReq, this, [this, f] { openFunction(f); });
        connect(rulePage(f), &ztSetupRulePage::saveReq, this, [this, f] { saveFunction(f); });
    }
    connect(m_pSchedule, &ztSetupScheduleWidget::refreshScheReq, this, [this] { openFunction(6); });
    connect(m_pSchedule, &ztSetupScheduleWidget::saveScheapReq, this, [this] { saveFunction(6); });
    for (ztRulePageBase* p : QList<ztRulePageBase*>{m_pPVD, m_pCC, m_pHM})
        connect(p, &ztRulePageBase::channelChange, this, &ztSetupWidget::channelChangeSlot);
    connect(m_pPVD, &ztSetupPVDWidget::refreshPVDReq, this, [this] { openFunction(1); });
    connect(m_pPVD, &ztSetupPVDWidget::savePVDReq, this, [this] { saveFunction(1); });
    connect(m_pCC, &ztSetupCCountWidget::refreshCCReq, this, [this] { openFunction(4); });
    connect(m_pCC, &ztSetupCCountWidget::saveCCountReq, this, [this] { saveFunction(4); });
    connect(m_pHM, &ztSetupHMWidget::refreshHMReq, this, [this] { openFunction(5); });
    connect(m_pHM, &ztSetupHMWidget::saveHMapReq, this, [this] { saveFunction(5); });
}

// ---- device list

void ztSetupWidget::fillList()
{
    m_pListGroup->clear();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    ztTreeModel* groups = Model_ServiceLocator::getGroupModel();
    if (devices) {
        for (DeviceIteminfo* d : devices->devices()) {
            if (!d || !d->m_SupportFaceOP || d->m_IsHttps == 2 || d->isIPCDevice() || !d->isOnlineDev())
                continue;
            auto* item = new QListWidgetItem(d->m_Name, m_pListGroup, int(d->m_ID));
            item->setData(kSetupDeviceIdRole, d->m_ID);
            ztGroupData* g = groups ? groups->getGroupByGrpID(d->m_GroupID) : nullptr;
            item->setIcon(g ? g->icon(364) : Model_ServiceLocator::getGrpIconForStatus(0));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setSizeHint(QSize(0, 30));
        }
    }
    m_pBtnCopyDev->setEnabled(m_pListGroup->count() >= 2);
}

void ztSetupWidget::setCurrentDevice(DeviceIteminfo* device)
{
    disconnect(m_replyConnection);
    disconnect(m_destroyConnection);
    m_curDev = device;
    if (device) {
        m_replyConnection =
            connect(device, &DeviceIteminfo::sendHttpObjSigSetupWidget, this, &ztSetupWidget::HttpRespSlot);
        m_destroyConnection = connect(device, &QObject::destroyed, this, &ztSetupWidget::onDeviceDestroyed);
    }
}

void ztSetupWidget::noDeviceLook()
{
    currentFunction = 0;
    changeBtnState();
    stopWaitDialog();
    m_pFD->clearData();
    m_pFD->hideWidget();
    stackedWidget->setCurrentIndex(0);
}

void ztSetupWidget::updataDevLogin()
{
    fillList();
    if (m_curDev) {
        for (int i = 0; i < m_pListGroup->count(); ++i)
            if (m_pListGroup->item(i)->text() == m_curDev->m_Name) {
                m_pListGroup->setCurrentRow(i);
                return;
            }
        channel = -1;
        stopStream();
        setCurrentDevice(nullptr);
    }
    loading = saving = false;
    if (copying)
        copyDevRes(false, LoadStringFromID(378));
    noDeviceLook();
}

void ztSetupWidget::onDeviceDestroyed()
{
    // Nothing will answer what it was asked: the wait box must not stay.
    m_curDev = nullptr;
    disconnect(m_replyConnection);
    disconnect(m_destroyConnection);
    previewHandle = nullptr;
    channel = -1;
    loading = saving = false;
    if (copying && !copyOutcomes.isEmpty()) {
        // A target gone mid-copy is named; the next one goes on.
        skipCopyTarget(LoadStringFromID(10318));
        QMetaObject::invokeMethod(this, &ztSetupWidget::getNextHttp, Qt::QueuedConnection);
        return;
    }
    if (copying) {
        copyDevRes(false, LoadStringFromID(378));
        return;
    }
    noDeviceLook();
    QMetaObject::invokeMethod(this, &ztSetupWidget::updataDevLogin, Qt::QueuedConnection);
}

void ztSetupWidget::OnSingleClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    if (m_curDev) {
        channel = -1;
        stopStream();
    }
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    setCurrentDevice(devices ? devices->getDevItemByID(item->data(kSetupDeviceIdRole).toULongLong()) : nullptr);
    copying = loading = saving = false;
    btnFDetectionClicked();
}

// ---- functions

void ztSetupWidget::changeBtnState()
{
    for (ZTFaceDevBtn* b : m_functionButtons)
        b->setSelectedEx(false, false);
    if (currentFunction >= 0 && currentFunction < m_functionButtons.size())
        m_functionButtons.at(currentFunction)->setSelectedEx(true, false);
}

void ztSetupWidget::openFunction(int function)
{
    if (!m_curDev)
        return;
    loading = true;
    currentFunction = function;
    changeBtnState();
    if (function == 0)
        m_pFD->clearData();
    else if (rulePage(function))
        rulePage(function)->clearData();
    else if (function <= 5)
        static_cast<ztRulePageBase*>(page(function))->clearData();
    if (!sendHttpReq(28 + 3 * function)) {
        // Nothing went out, so nothing would close a wait box.
        loading = false;
        return;
    }
    startWaitDialog();
}

void ztSetupWidget::saveFunction(int function)
{
    if (!m_curDev)
        return;
    saving = true;
    if (!sendHttpReq(30 + 3 * function)) {
        saving = false;
        return;
    }
    startWaitDialog();
}

void ztSetupWidget::parseRange(int function, const QJsonObject& reply)
{
    if (function == 0)
        m_pFD->analysisFDRange(reply);
    else if (rulePage(function))
        rulePage(function)->analysisRange(reply);
    else if (function == 6)
        m_pSchedule->analysisScheRange(reply);
    else if (function == 1)
        m_pPVD->analysisPVDRange(reply);
    else if (function == 4)
        m_pCC->analysisCCRange(reply);
    else if (function == 5)
        m_pHM->analysisHMRange(reply);
}

void ztSetupWidget::parseData(int function, const QJsonObject& reply)
{
    if (function == 0)
        m_pFD->analysisFDData(reply);
    else if (rulePage(function))
        rulePage(function)->analysisValue(reply);
    else if (function == 6)
        m_pSchedule->analysisScheData(reply);
    else if (function == 1)
        m_pPVD->analysisPVDData(reply);
    else if (function == 4)
        m_pCC->analysisCCData(reply);
    else if (function == 5)
        m_pHM->analysisHMData(reply);
}

void ztSetupWidget::showPage(int function)
{
    if (function == 0)
        m_pFD->updateFDInterface(QString());
    else if (rulePage(function))
        rulePage(function)->updateInterface(QString());
    else if (function == 6)
        m_pSchedule->updateScheInterface();
    else if (function == 1)
        m_pPVD->updatePVDInterface(QString());
    else if (function == 4)
        m_pCC->updateCCInterface(QString());
    else if (function == 5)
        m_pHM->updateHMInterface(QString());
}

QJsonObject ztSetupWidget::setBody(int function) const
{
    if (rulePage(function))
        return rulePage(function)->getHttpObject();
    if (function == 6)
        return m_pSchedule->getJsonObject();
    switch (function) {
    case 0: return m_pFD->getJsonObject();
    case 1: return m_pPVD->getJsonObject();
    case 4: return m_pCC->getJsonObject();
    case 5: return m_pHM->getJsonObject();
    default: return QJsonObject();
    }
}

void ztSetupWidget::refreshTimeOut()
{
    if (currentFunction == 0)
        m_pFD->refreshTimeOut();
    else if (rulePage(currentFunction))
        rulePage(currentFunction)->refreshTimeOut();
    else if (currentFunction == 6)
        m_pSchedule->refreshTimeOut();
    else if (currentFunction == 1)
        m_pPVD->refreshTimeOut();
    else if (currentFunction == 4)
        m_pCC->refreshTimeOut();
    else if (currentFunction == 5)
        m_pHM->refreshTimeOut();
    if (currentFunction >= 0 && currentFunction <= 6)
        stackedWidget->setCurrentIndex(currentFunction);
    loading = false;
    stopWaitDialog();
    Msg().error(LoadStringFromID(211));
}

// ---- requests

bool ztSetupWidget::sendHttpReq(int index)
{
    if (!m_curDev || !m_curDev->m_pHttp)
        return false;
    qCDebug(ztDebugLog) << "AI setup request" << index << "to device" << m_curDev->m_ID;
    if (index < 28 || index > 49)
        return false;
    QString path;
    QJsonObject body;
    if (index == 49) {
        path = QStringLiteral("/API/AI/Setup/FD/Get");
    } else {
        const int function = (index - 28) / 3;
        const int op = (index - 28) % 3;
        path = QLatin1String(kSetupPaths[function]) + QLatin1String(kSetupOps[op]);
        if (op == 2) {
            body = setBody(function);
            if (copying)
                filterNotOnlineChannels(body, function == 6 ? allChannels : onlineChannels);
        }
    }
    if (body.isEmpty()) {
        const bool schedule = index == 46 || index == 47;
        body = QJsonObject{{"version", "1.0"},
                           {"data", schedule ? QJsonObject() : QJsonObject{{"page_type", "ChannelConfig"}}}};
    }
    m_curDev->m_pHttp->postAPI(path, body, index, 20, -1);
    return true;
}

void ztSetupWidget::HttpRespSlot(int index, QJsonObject reply, int status)
{
    qCDebug(ztDebugLog) << "AI setup reply" << index << "status" << status << "result" << reply.value("result").toString();
    if (status != 0 || reply.isEmpty()) {
        if (loading)
            refreshTimeOut();
        if (saving) {
            saving = false;
            stopWaitDialog();
            Msg().error(LoadStringFromID(378));
        }
        if (copying) {
            // A target that does not answer is named; the others go on.
            if (!copyOutcomes.isEmpty() && index == 49)
                skipCopyTarget(LoadStringFromID(10317));
            else if (!copyOutcomes.isEmpty() && index >= 28 && index < 49 && (index - 28) % 3 == 2)
                copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName((index - 28) / 3), LoadStringFromID(10317));
            else {
                copyDevRes(false, LoadStringFromID(378));
                return;
            }
            getNextHttp();
        }
        return;
    }
    if (index < 28 || index > 49)
        return;
    if (index == 49) {
        getOnlineChannels(reply);
        getNextHttp();
        return;
    }
    const int function = (index - 28) / 3;
    const int op = (index - 28) % 3;
    // "success", and a "Result" code where the device adds one that reads as done.
    const QJsonObject replyData = reply.value("data").toObject();
    const bool success = reply.value("result").toString() == QLatin1String("success") &&
                         (!replyData.contains(QStringLiteral("Result")) || ReplyResult::read(replyData).ok());
    if (op == 0) {
        parseRange(function, reply);
        if (!sendHttpReq(index + 1)) {
            if (copying)
                copyDevRes(false, LoadStringFromID(378));
            else if (loading)
                refreshTimeOut();
        }
    } else if (op == 1) {
        parseData(function, reply);
        if (copying) {
            getNextHttp();
            return;
        }
        loading = false;
        showPage(function);
        stackedWidget->setCurrentIndex(function);
        // A read that worked says nothing.
        stopWaitDialog();
    } else if (copying) {
        // Each function of each target is written or named with its reason;
        // a refusal does not end the copy.
        if (!copyOutcomes.isEmpty()) {
            if (success)
                copyOutcomes.last().written << functionName(function);
            else
                copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName(function), refusalOf(function, reply));
        }
        getNextHttp();
    } else {
        saving = false;
        stopWaitDialog();
        if (success)
            Msg().success(LoadStringFromID(225));
        else
            Msg().error(refusalOf(function, reply));
    }
}

QString ztSetupWidget::functionName(int function)
{
    static const int texts[] = {1158, 1563, 1567, 1566, 1583, 1640, 1641};
    return function >= 0 && function < 7 ? LoadStringFromID(texts[function]) : QString();
}

QString ztSetupWidget::refusalOf(int function, const QJsonObject& reply) const
{
    if (function <= 4 && reply.value("ch_error_code").isArray())
        return analysisRes(reply);
    // Heat map and schedules name no conflicts: the device's own words or
    // code, where it gives them.
    const QString reason = reply.value("reason").toString();
    if (!reason.isEmpty())
        return reason;
    const ReplyResult r = ReplyResult::readReply(reply);
    if (r.kind == ReplyResult::Refused)
        return LoadStringFromID(1171) + QStringLiteral(" (%1)").arg(r.code);
    return LoadStringFromID(1171);
}

QString ztSetupWidget::analysisRes(const QJsonObject& reply)
{
    const QJsonArray a = reply.value("ch_error_code").toArray();
    if (a.isEmpty())
        return LoadStringFromID(1171);
    const QJsonObject o = a.at(0).toObject();
    if (o.isEmpty())
        return LoadStringFromID(1171);
    QStringList names;
    for (const QJsonValue& v : o.value("mutual_array").toArray()) {
        const QString w = v.toString();
        if (w == QLatin1String("PD&VD"))
            names << LoadStringFromID(1563);
        else if (w == QLatin1String("PID"))
            names << LoadStringFromID(1567);
        else if (w == QLatin1String("LCD"))
            names << LoadStringFromID(1566);
        else if (w == QLatin1String("CC"))
            names << LoadStringFromID(1583);
        else
            names << w;
    }
    return LoadStringFromID(1645) + names.join(QLatin1Char(','));
}

void ztSetupWidget::getOnlineChannels(const QJsonObject& reply)
{
    onlineChannels.clear();
    allChannels.clear();
    const QJsonObject c = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (!it.value().toObject().contains(QLatin1String("reason")))
            onlineChannels << it.key();
        allChannels << it.key();
    }
    if (onlineChannels.isEmpty())
        for (int i = 0; i < 6 && !requestQueue.isEmpty(); ++i) {
            const int skipped = requestQueue.takeFirst();
            if (copying && !copyOutcomes.isEmpty())
                copyOutcomes.last().refused
                    << LoadStringFromID(10320).arg(functionName((skipped - 28) / 3), LoadStringFromID(10319));
        }
}

void ztSetupWidget::filterNotOnlineChannels(QJsonObject& body, const QList<QString>& keys)
{
    QJsonObject data = body.value("data").toObject();
    QJsonObject info = data.value("channel_info").toObject();
    for (const QString& k : info.keys())
        if (!keys.contains(k))
            info.remove(k);
    data.insert("channel_info", info);
    body.insert("data", data);
}

// ---- copy to devices

void ztSetupWidget::copyDevToDevs()
{
    QListWidgetItem* current = m_pListGroup->currentItem();
    if (!current && m_pListGroup->count() > 0)
        current = m_pListGroup->item(0);
    const QString defaultSource = current ? current->text() : QString();
    if (defaultSource.isEmpty() || m_pListGroup->count() < 2)
        return;
    // The list holds the AI devices that can take the copy. The choice comes
    // back by label: two devices of one name get their id beside it, so each
    // label stands for one device id.
    QStringList names;
    QList<quint64> ids;
    for (int i = 0; i < m_pListGroup->count(); ++i) {
        names << m_pListGroup->item(i)->text();
        ids << m_pListGroup->item(i)->data(kSetupDeviceIdRole).toULongLong();
    }
    QStringList labels;
    for (int i = 0; i < names.size(); ++i)
        labels << (names.count(names.at(i)) > 1 ? QStringLiteral("%1 (%2)").arg(names.at(i)).arg(ids.at(i)) : names.at(i));
    const int currentRow = current ? m_pListGroup->row(current) : 0;
    int sourceRow = -1;
    QList<int> targetRows;
    {
        auto* chooser = new ztAlarmCopyWidget;
        chooser->setItems(labels, labels.value(currentRow), LoadStringFromID(1440));
        Dialog_Base frame(chooser, LoadStringFromID(1577), this, true, 0);
        connect(chooser, &ztAlarmCopyWidget::copyRequest, this, [&](QString source, QStringList targets) {
            sourceRow = labels.indexOf(source);
            for (const QString& t : targets)
                if (labels.indexOf(t) >= 0 && labels.indexOf(t) != sourceRow)
                    targetRows << labels.indexOf(t);
            std::sort(targetRows.begin(), targetRows.end());
        });
        frame.exec();
    }
    if (sourceRow < 0 || sourceRow >= ids.size() || targetRows.isEmpty())
        return;
    if (!confirmIrreversible(LoadStringFromID(10309)))
        return;
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* source = devices ? devices->getDevItemByID(ids.at(sourceRow)) : nullptr;
    if (!source)
        return;
    copying = true;
    copyTargets.clear();
    copyOutcomes.clear();
    copyTargetNames.clear();
    for (int row : targetRows) {
        copyTargets << ids.at(row);
        copyTargetNames << names.at(row);
    }
    deviceBeforeCopy = m_curDev;
    setCurrentDevice(source);
    requestQueue = {28, 31, 34, 37, 40, 43, 46};
    for (int i = 0; i < copyTargets.size(); ++i)
        requestQueue << 49 << 30 << 33 << 36 << 39 << 42 << 45 << 48;
    requestQueue << -1;
    getNextHttp();
    if (copying)
        startWaitDialog();
}

void ztSetupWidget::skipCopyTarget(const QString& why)
{
    while (!requestQueue.isEmpty() && requestQueue.first() != 49 && requestQueue.first() != -1) {
        const int skipped = requestQueue.takeFirst();
        if (!copyOutcomes.isEmpty())
            copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName((skipped - 28) / 3), why);
    }
}

QString ztSetupWidget::copyReport(bool* complete) const
{
    *complete = true;
    QStringList lines;
    for (const CopyOutcome& o : copyOutcomes) {
        QString line = LoadStringFromID(10314).arg(
            o.name, o.written.isEmpty() ? LoadStringFromID(10316) : o.written.join(QStringLiteral(", ")));
        if (!o.refused.isEmpty()) {
            *complete = false;
            line += QStringLiteral("; ") + LoadStringFromID(10315).arg(o.refused.join(QStringLiteral(", ")));
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void ztSetupWidget::getNextHttp()
{
    if (requestQueue.isEmpty()) {
        copyDevRes(false, LoadStringFromID(378));
        return;
    }
    const int entry = requestQueue.takeFirst();
    if (entry == -1) {
        copyDevRes(true, QString());
        return;
    }
    if (entry == 49) {
        const quint64 id = copyTargets.isEmpty() ? 0 : copyTargets.takeFirst();
        const QString name = copyTargetNames.isEmpty() ? QString::number(id) : copyTargetNames.takeFirst();
        ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
        DeviceIteminfo* target = devices ? devices->getDevItemByID(id) : nullptr;
        copyOutcomes.append(CopyOutcome{name, {}, {}});
        setCurrentDevice(target);
        if (!target || !sendHttpReq(entry)) {
            skipCopyTarget(LoadStringFromID(10318));
            getNextHttp();
        }
        return;
    }
    if (sendHttpReq(entry))
        return;
    // A step that cannot go out would never be answered.
    if (copyOutcomes.isEmpty()) {
        copyDevRes(false, LoadStringFromID(378));
        return;
    }
    copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName((entry - 28) / 3), LoadStringFromID(10318));
    skipCopyTarget(LoadStringFromID(10318));
    getNextHttp();
}

void ztSetupWidget::copyDevRes(bool ok, const QString& text)
{
    copying = false;
    loading = saving = false;
    requestQueue.clear();
    stopWaitDialog();
    setCurrentDevice(nullptr);
    if (DeviceIteminfo* before = deviceBeforeCopy) {
        deviceBeforeCopy = nullptr;
        QListWidgetItem* row = nullptr;
        for (int i = 0; i < m_pListGroup->count() && !row; ++i)
            if (m_pListGroup->item(i)->text() == before->m_Name)
                row = m_pListGroup->item(i);
        if (row) {
            m_pListGroup->setCurrentItem(row);
            // After this handler: the reload opens a wait box of its own.
            QMetaObject::invokeMethod(
                this, [this, id = before->m_ID] {
                    for (int i = 0; i < m_pListGroup->count(); ++i)
                        if (m_pListGroup->item(i)->data(kSetupDeviceIdRole).toULongLong() == quint64(id)) {
                            OnSingleClicked(m_pListGroup->item(i));
                            return;
                        }
                },
                Qt::QueuedConnection);
        } else {
            noDeviceLook();
        }
    } else {
        deviceBeforeCopy = nullptr;
    }
    bool complete = true;
    const QString report = copyReport(&complete);
    copyOutcomes.clear();
    if (!ok)
        Msg().error(LoadStringFromID(1565) + text + (report.isEmpty() ? QString() : QStringLiteral("\n") + report));
    else if (complete)
        Msg().success(LoadStringFromID(1564) + QStringLiteral("\n") + report);
    else
        Msg().error(LoadStringFromID(10321) + QStringLiteral("\n") + report);
}

// ---- wait box

void ztSetupWidget::startWaitDialog()
{
    m_pWaitBox->openCentred(this, mapToGlobal(QPoint(width() / 2, height() / 2)));
}

void ztSetupWidget::stopWaitDialog()
{
    m_pWaitBox->close();
}

// ---- snapshot stream

void ztSetupWidget::startStream(int ch)
{
    if (previewHandle)
        stopStream();
    previewHandle = s_gate.open(m_curDev, ch, this, &ztSetupWidget::pictureCb, previewFacade);
}

void ztSetupWidget::stopStream()
{
    ZtPictureGate::close(m_curDev, previewHandle, previewFacade);
}

void ztSetupWidget::stopStream(quint64 deviceId)
{
    if (m_curDev && quint64(m_curDev->m_ID) == deviceId)
        stopStream();
}

void ztSetupWidget::pictureCb(const PICTURE_RENDER_INFO* info, void* user)
{
    s_gate.pass(info, user);
}

bool ztSetupWidget::event(QEvent* e)
{
    if (e->type() == QEvent::Type(DevEvent_RenderPicture)) {
        auto* pic = static_cast<QPicDataEvent*>(e);
        // Pictures still queued from a stream that was stopped are dropped.
        if (previewHandle)
            setPixmap(pic->GetData(), pic->GetLen());
        return true;
    }
    return QWidget::event(e);
}

void ztSetupWidget::setPixmap(const char* data, int length)
{
    const QImage image = PreviewPicStream::decode(reinterpret_cast<const unsigned char*>(data), length);
    if (image.isNull())
        return;
    const QPixmap scaled =
        QPixmap::fromImage(image).scaled(320, 240, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (currentFunction == 0)
        m_pFD->setPixmap(scaled);
    else if (rulePage(currentFunction))
        rulePage(currentFunction)->setPixmap(scaled);
    else if (currentFunction == 1 || currentFunction == 4 || currentFunction == 5)
        static_cast<ztRulePageBase*>(page(currentFunction))->setPixmap(scaled);
}

void ztSetupWidget::channelChangeSlot(const QString& text)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d+")).match(text);
    if (!m.hasMatch())
        return;
    const int n = m.captured(0).toInt();
    if (n - 1 != channel && m_curDev) {
        channel = n - 1;
        startStream(n - 1);
    }
}
