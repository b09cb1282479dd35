#include "ztsetupwidget.h"

#include "ztaiconfirm.h"
#include "ztaisetupcodec.h"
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

// The tab's requests on the device's reply channel (the device routes 28 to
// 49 here): Range, Get and Set of each function in table order from 28,
// then the probe of a copy target's channels (a face detection Get); the
// end of a copy's queue is no request.
enum Step { RangeStep, GetStep, SetStep };
constexpr int kFirstRequest = 28;
constexpr int kChannelProbe = kFirstRequest + 3 * ZtAiFunctions::count(ZtAiFunctions::onSetup);
static_assert(kChannelProbe == 49, "the device routes 28 to 49 to the AI setup tab: seven functions");
constexpr int kCopyEnd = -1;

int requestOf(int function, Step step)
{
    return kFirstRequest + 3 * function + step;
}
int functionOf(int request)
{
    return (request - kFirstRequest) / 3;
}
Step stepOf(int request)
{
    return Step((request - kFirstRequest) % 3);
}

template <class Page>
ztRulePageBase* makePage(QWidget* parent)
{
    return new Page(parent);
}

} // namespace

const std::vector<ZtAiSetupFunction>& ztAiSetupFunctions()
{
    // Each row at the place of its id, the place of its kind among the AI
    // function table's setup functions: buttons, stack pages and requests
    // are numbered by it.
    static const std::vector<ZtAiSetupFunction> rows{
        {ztSetupWidget::FaceDetection, ZtAiFunctionKind::FaceDetection, "m_pBtnFD", "page_FD", "fdWidget",
         &makePage<ztSetupFDWidget>, true, true},
        {ztSetupWidget::PedestrianVehicle, ZtAiFunctionKind::PedestrianVehicle, "m_pBtnPVD", "page_PVD", "pvdWidget",
         &makePage<ztSetupPVDWidget>, true, true},
        {ztSetupWidget::Intrusion, ZtAiFunctionKind::Intrusion, "m_pBtnPID", "page_PID", nullptr,
         &makePage<ztSetupPidWidget>, true, true},
        {ztSetupWidget::LineCrossing, ZtAiFunctionKind::LineCrossing, "m_pBtnLCD", "page_LCD", nullptr,
         &makePage<ztSetupLcdWidget>, true, true},
        {ztSetupWidget::CrossCounting, ZtAiFunctionKind::CrossCounting, "m_pBtnCC", "page_CC", "CCountingWidget",
         &makePage<ztSetupCCountWidget>, true, true},
        {ztSetupWidget::HeatMap, ZtAiFunctionKind::HeatMap, "m_pBtnHeatMap", "page_HeatMap", "heatMapWidget",
         &makePage<ztSetupHMWidget>, true, false},
        {ztSetupWidget::Schedule, ZtAiFunctionKind::Schedule, "m_pBtnSchedule", "page_Schedule", nullptr,
         &makePage<ztSetupScheduleWidget>, false, false},
    };
    return rows;
}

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
    for (const ZtAiSetupFunction& f : ztAiSetupFunctions()) {
        auto* b = new ZTFaceDevBtn(this);
        b->setObjectName(QLatin1String(f.button));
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
    for (const ZtAiSetupFunction& f : ztAiSetupFunctions()) {
        auto* holder = new QWidget(stackedWidget);
        holder->setObjectName(QLatin1String(f.holder));
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        ztRulePageBase* content = f.make(holder);
        if (f.page)
            content->setObjectName(QLatin1String(f.page));
        m_pages << content;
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

ztSetupFDWidget* ztSetupWidget::fdPage() const
{
    return static_cast<ztSetupFDWidget*>(page(FaceDetection));
}
ztSetupPVDWidget* ztSetupWidget::pvdPage() const
{
    return static_cast<ztSetupPVDWidget*>(page(PedestrianVehicle));
}
ztSetupCCountWidget* ztSetupWidget::ccPage() const
{
    return static_cast<ztSetupCCountWidget*>(page(CrossCounting));
}
ztSetupHMWidget* ztSetupWidget::hmPage() const
{
    return static_cast<ztSetupHMWidget*>(page(HeatMap));
}
ztSetupLcdWidget* ztSetupWidget::lcdPage() const
{
    return static_cast<ztSetupLcdWidget*>(page(LineCrossing));
}
ztSetupPidWidget* ztSetupWidget::pidPage() const
{
    return static_cast<ztSetupPidWidget*>(page(Intrusion));
}
ztSetupScheduleWidget* ztSetupWidget::schedulePage() const
{
    return static_cast<ztSetupScheduleWidget*>(page(Schedule));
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
    const uint language = s ? s->languageCurrent.value() : 1u;
    for (const ZtAiSetupFunction& f : ztAiSetupFunctions()) {
        m_functionButtons.at(f.id)->setName(ZtAiFunctions::name(ZtAiFunctions::of(f.kind)));
        m_functionButtons.at(f.id)->hideClose();
        m_functionButtons.at(f.id)->setWordWrap(language == 4 || language == 32);
    }
    m_pBtnCopyDev->setText(LoadStringFromID(756));
    fdPage()->hideWidget();
    stackedWidget->setCurrentIndex(FaceDetection);
    currentFunction = FaceDetection;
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
    for (const ZtAiSetupFunction& row : ztAiSetupFunctions()) {
        const int f = row.id;
        connect(m_functionButtons.at(f), &ZTFaceDevBtn::btnClicked, this, [this, f] { openFunction(f); });
        connect(page(f), &ztRulePageBase::channelChange, this, &ztSetupWidget::channelChangeSlot);
        connect(page(f), &ztRulePageBase::refreshReq, this, [this, f] { openFunction(f); });
        connect(page(f), &ztRulePageBase::saveReq, this, [this, f] { saveFunction(f); });
    }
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
    currentFunction = FaceDetection;
    changeBtnState();
    stopWaitDialog();
    fdPage()->clearData();
    fdPage()->hideWidget();
    stackedWidget->setCurrentIndex(FaceDetection);
}

void ztSetupWidget::updataDevLogin()
{
    fillList();
    if (m_curDev) {
        for (int i = 0; i < m_pListGroup->count(); ++i)
            if (m_pListGroup->item(i)->data(kSetupDeviceIdRole).toULongLong() == quint64(m_curDev->m_ID)) {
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
    page(function)->clearData();
    if (!sendHttpReq(requestOf(function, RangeStep))) {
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
    if (!sendHttpReq(requestOf(function, SetStep))) {
        saving = false;
        return;
    }
    startWaitDialog();
}

void ztSetupWidget::refreshTimeOut()
{
    if (ztRulePageBase* p = page(currentFunction)) {
        p->refreshTimeOut();
        stackedWidget->setCurrentIndex(currentFunction);
    }
    loading = false;
    stopWaitDialog();
    Msg().error(LoadStringFromID(10621).arg(m_curDev ? m_curDev->m_Name : QString()));
}

// ---- requests

bool ztSetupWidget::sendHttpReq(int index)
{
    if (!m_curDev || !m_curDev->m_pHttp)
        return false;
    qCDebug(ztDebugLog) << "AI setup request" << index << "to device" << m_curDev->m_ID;
    if (index < kFirstRequest || index > kChannelProbe)
        return false;
    const ZtAiSetupFunction& f = ztAiSetupFunctions().at(index == kChannelProbe ? FaceDetection : functionOf(index));
    const Step step = index == kChannelProbe ? GetStep : stepOf(index);
    const QString path =
        ZtAiFunctions::path(ZtAiFunctions::of(f.kind), step == RangeStep ? "Range" : step == GetStep ? "Get" : "Set");
    QJsonObject body;
    if (step == SetStep) {
        body = page(f.id)->getJsonObject();
        if (copying)
            filterNotOnlineChannels(body, f.channelConfig ? onlineChannels : allChannels);
    }
    if (body.isEmpty())
        body = QJsonObject{{"version", "1.0"},
                           {"data", f.channelConfig ? QJsonObject{{"page_type", "ChannelConfig"}} : QJsonObject()}};
    m_curDev->m_pHttp->postAPI(path, body, index, 20, -1);
    awaited = index;
    return true;
}

void ztSetupWidget::HttpRespSlot(int index, QJsonObject reply, int status)
{
    qCDebug(ztDebugLog) << "AI setup reply" << index << "status" << status << "result" << reply.value("result").toString();
    // Only the answer awaited, once: a second copy of a save's answer says
    // nothing again, a late one changes nothing.
    if (index < kFirstRequest || index > kChannelProbe || index != awaited)
        return;
    awaited = 0;
    if (status != 0 || reply.isEmpty()) {
        // An HTTP error is the device's refusal, said as such; no answer,
        // or one cut short, may still have been carried out.
        const int http = reply.value(QStringLiteral("htt_status")).toInt();
        const QString unread = http >= 400 ? LoadStringFromID(10555).arg(http) : QString();
        if (loading)
            refreshTimeOut();
        if (saving) {
            saving = false;
            stopWaitDialog();
            Msg().error(http >= 400 ? unread : LoadStringFromID(378));
        }
        if (copying) {
            // A target that does not answer is named; the others go on.
            if (!copyOutcomes.isEmpty() && index == kChannelProbe)
                skipCopyTarget(LoadStringFromID(10317));
            else if (!copyOutcomes.isEmpty() && index >= kFirstRequest && index < kChannelProbe && stepOf(index) == SetStep)
                copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName(functionOf(index)),
                                                                           http >= 400 ? unread : LoadStringFromID(10496));
            else {
                copyDevRes(false, LoadStringFromID(378));
                return;
            }
            getNextHttp();
        }
        return;
    }
    if (index < kFirstRequest || index > kChannelProbe)
        return;
    if (index == kChannelProbe) {
        getOnlineChannels(reply);
        getNextHttp();
        return;
    }
    const int function = functionOf(index);
    const Step step = stepOf(index);
    // "success", and a "Result" code where the device adds one that reads as done.
    const QJsonObject replyData = reply.value("data").toObject();
    const bool success = reply.value("result").toString() == QLatin1String("success") &&
                         (!replyData.contains(QStringLiteral("Result")) || ReplyResult::read(replyData).ok());
    if (step == RangeStep) {
        page(function)->analysisRange(reply);
        if (!sendHttpReq(index + 1)) {
            if (copying)
                copyDevRes(false, LoadStringFromID(378));
            else if (loading)
                refreshTimeOut();
        }
    } else if (step == GetStep) {
        // A refused read holds none of the device's settings: a copy does
        // not write it to the targets, and the page says so.
        const bool refused = ReplyResult::readRefused(reply);
        page(function)->analysisData(reply);
        if (copying) {
            if (refused)
                copySkipped.insert(function);
            getNextHttp();
            return;
        }
        loading = false;
        page(function)->updateInterface(QString());
        stackedWidget->setCurrentIndex(function);
        // A read that worked says nothing.
        stopWaitDialog();
        if (refused)
            Msg().error(LoadStringFromID(1527));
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
    const std::vector<ZtAiSetupFunction>& rows = ztAiSetupFunctions();
    return function >= 0 && function < int(rows.size()) ? ZtAiFunctions::name(ZtAiFunctions::of(rows.at(function).kind))
                                                        : QString();
}

QString ztSetupWidget::refusalOf(int function, const QJsonObject& reply) const
{
    if (ztAiSetupFunctions().at(function).namesConflicts && reply.value("ch_error_code").isArray())
        return ZtAiSetupCodec::analysisRes(reply);
    // Heat map and schedules name no conflicts.
    return ReplyResult::refusalText(reply, LoadStringFromID(1171));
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
    // With no channel online only the schedules go to this target.
    if (onlineChannels.isEmpty())
        while (!requestQueue.isEmpty() && requestQueue.first() >= kFirstRequest && requestQueue.first() < kChannelProbe &&
               ztAiSetupFunctions().at(functionOf(requestQueue.first())).channelConfig) {
            const int skipped = requestQueue.takeFirst();
            if (copying && !copyOutcomes.isEmpty())
                copyOutcomes.last().refused
                    << LoadStringFromID(10320).arg(functionName(functionOf(skipped)), LoadStringFromID(10319));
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
    copySkipped.clear();
    copyTargetNames.clear();
    for (int row : targetRows) {
        copyTargets << ids.at(row);
        copyTargetNames << labels.at(row); // the label: two devices of one name apart
    }
    deviceBeforeCopy = m_curDev;
    setCurrentDevice(source);
    // Read every function of the source (a Range answered asks its Get),
    // then per target: its channels and every function's Set.
    requestQueue.clear();
    for (const ZtAiSetupFunction& f : ztAiSetupFunctions())
        requestQueue << requestOf(f.id, RangeStep);
    for (int i = 0; i < copyTargets.size(); ++i) {
        requestQueue << kChannelProbe;
        for (const ZtAiSetupFunction& f : ztAiSetupFunctions())
            requestQueue << requestOf(f.id, SetStep);
    }
    requestQueue << kCopyEnd;
    getNextHttp();
    if (copying)
        startWaitDialog();
}

void ztSetupWidget::skipCopyTarget(const QString& why)
{
    while (!requestQueue.isEmpty() && requestQueue.first() != kChannelProbe && requestQueue.first() != kCopyEnd) {
        const int skipped = requestQueue.takeFirst();
        if (!copyOutcomes.isEmpty())
            copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName(functionOf(skipped)), why);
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
    if (entry == kCopyEnd) {
        copyDevRes(true, QString());
        return;
    }
    if (entry == kChannelProbe) {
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
    if (!copyOutcomes.isEmpty() && stepOf(entry) == SetStep && copySkipped.contains(functionOf(entry))) {
        copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName(functionOf(entry)), LoadStringFromID(10495));
        getNextHttp();
        return;
    }
    if (sendHttpReq(entry))
        return;
    // A step that cannot go out would never be answered.
    if (copyOutcomes.isEmpty()) {
        copyDevRes(false, LoadStringFromID(378));
        return;
    }
    copyOutcomes.last().refused << LoadStringFromID(10320).arg(functionName(functionOf(entry)), LoadStringFromID(10318));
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
            if (m_pListGroup->item(i)->data(kSetupDeviceIdRole).toULongLong() == quint64(before->m_ID))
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
    if (ztRulePageBase* p = page(currentFunction))
        p->setPixmap(scaled);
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
