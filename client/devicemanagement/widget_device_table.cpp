#include "widget_device_table.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "qbarcode.h"
#include "resfun.h"
#include "widget_changepwd.h"
#include "widget_confirmbox.h"
#include "widget_device_add.h"
#include "ztappsettings.h"
#include "ztchannelalarmconfigtable.h"
#include "ztchanneldata.h"
#include "ztcheckboxheaderview.h"
#include "ztdevevents.h"
#include "ztequipment.h"
#include "ztequipmentdelegate.h"
#include "ztequipmentmodel.h"
#include "ztfirstpasswordsender.h"
#include "ztfiledialog.h"
#include "ztgroupdata.h"
#include "ztitemdelegate.h"
#include "ztlog.h"
#include "ztremoteparametersetting.h"
#include "ztwebpage.h"
#include "zttreemodel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <thread>

quint32 widget_device_table::s_devSeq = 0;

namespace {
constexpr int kFirstPasswordRefusedText = 10592;
constexpr int kFirstPasswordNoAnswerText = 10593;
constexpr int kFirstPasswordNotStoredText = 10594;
// Sub-types of the database answer 1030 this table handles.
constexpr int kDeleted = 2;
constexpr int kStored = 4;
constexpr int kAlarmStep = 5;
// The device of an open dialog was deleted meanwhile.
constexpr int kMsgDeviceGone = 7900;
// The device list file could not be written; an import is still stored.
constexpr int kMsgExportFailed = 7917;
constexpr int kMsgImportBusy = 7918;
constexpr int kMsgExportUnwritable = 9901;

// Runs the add or modify dialog; the device object it hands on with result
// 1 (null otherwise) and whether the name was changed.
DeviceIteminfo* runDeviceDialog(Widget_Device_Add* content, int title, bool* renamed)
{
    Dialog_Base frame(content, LoadStringFromID(title), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    frame.show();
    frame.activateWindow();
    frame.raise();
    content->setDefaultFouce();
    const int result = frame.exec();
    if (renamed)
        *renamed = content->m_bNameChanged;
    return result == ResultType_Done ? qobject_cast<DeviceIteminfo*>(frame.m_resultObject) : nullptr;
}
} // namespace

widget_device_table::widget_device_table(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_device_table"));
    resize(1000, 347);
    m_pModel = Model_ServiceLocator::getDevicesModel();
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

widget_device_table::~widget_device_table()
{
    closeRemoteWin();
    // A running store still reads the pending entries: they are left to it.
    if (!m_bStoring)
        for (const ztDeviceInfos& e : m_pending) {
            delete e.device;
            delete e.group;
            qDeleteAll(e.channels);
        }
    qDeleteAll(m_waiting);
    delete m_pDelegate;
}

void widget_device_table::CreateWidget()
{
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_pbtnExportDevice = button("m_pbtnExportDevice");
    m_pbtnImportDevice = button("m_pbtnImportDevice");
    m_pbtnAddDevice = button("m_pbtnAddDevice");
    m_pdeleteDevice = button("m_pdeleteDevice");
    m_pTableView = new QTableView(this);
    m_pTableView->setObjectName(QStringLiteral("tableView"));
    m_pHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, this);
    m_pDelegate = new ZTEquipmentDelegate(nullptr);
}

void widget_device_table::CreateConnection()
{
    connect(m_pbtnAddDevice, &QPushButton::clicked, this, &widget_device_table::addDevice);
    connect(m_pdeleteDevice, &QPushButton::clicked, this, &widget_device_table::deleteSelectedInfo);
    connect(m_pbtnExportDevice, &QPushButton::clicked, this, &widget_device_table::exportDevice);
    connect(m_pbtnImportDevice, &QPushButton::clicked, this, &widget_device_table::importDevice);
    connect(m_pDelegate, &ZTEquipmentDelegate::ModifyInfo, this, &widget_device_table::ModifyInfo);
    connect(m_pDelegate, &ZTEquipmentDelegate::RemoteInfo, this, &widget_device_table::RemoteSetting);
    connect(m_pDelegate, &ZTEquipmentDelegate::deleteInfo, this, &widget_device_table::deleteInfo);
    connect(m_pDelegate, &ZTEquipmentDelegate::upgradeDev, this, &widget_device_table::upgradeDevSlot);
    connect(m_pDelegate, &ZTEquipmentDelegate::getP2PID, this, &widget_device_table::getP2PID);
    connect(m_pDelegate, &ZTEquipmentDelegate::SendSetPasswordSig, this, &widget_device_table::SetPasswordRes);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &widget_device_table::sortByColumnRes);
    if (m_pModel) {
        connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, m_pModel, &ZTEquipmentModel::onCheckStateChange);
        connect(m_pModel, &ZTEquipmentModel::checkStateToHeaderView, m_pHeader,
                &ZtCheckBoxHeaderView::setCheckState);
        // Emitted on the request worker's thread.
        connect(m_pModel, &ZTEquipmentModel::CompleteQueryDevInfo, this,
                &widget_device_table::retryDeferredDeletion, Qt::QueuedConnection);
    }
}

void widget_device_table::CreateLayout()
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QPushButton* b : {m_pbtnExportDevice, m_pbtnImportDevice, m_pbtnAddDevice, m_pdeleteDevice})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout;
    v->addLayout(buttons);
    v->addWidget(m_pTableView);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addLayout(v, 0, 0);
}

void widget_device_table::SetStyle()
{
    const struct {
        QPushButton* button;
        const char* icon;
    } looks[] = {{m_pbtnExportDevice, "Equipmentmanagement/Export"},
                 {m_pbtnImportDevice, "Equipmentmanagement/Import"},
                 {m_pbtnAddDevice, "Equipmentmanagement/AddDevice"},
                 {m_pdeleteDevice, "Equipmentmanagement/DeleteDevice"}};
    for (const auto& l : looks) {
        l.button->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(l.icon), true)));
        l.button->setObjectName(QStringLiteral("tablebtn"));
    }
    m_pbtnAddDevice->setMinimumWidth(32);
    m_pdeleteDevice->setMinimumWidth(32);

    QTableView* t = m_pTableView;
    t->setHorizontalHeader(m_pHeader);
    t->setModel(m_pModel);
    t->setItemDelegate(m_pDelegate);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setAlternatingRowColors(true);
    t->setShowGrid(false);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(28);
    t->setFocusPolicy(Qt::NoFocus);
    t->setMouseTracking(true);
    m_pHeader->setMouseTracking(true);
    m_pHeader->setStretchLastSection(true);
    t->setSortingEnabled(true);
    m_pHeader->setSortIndicatorShown(true);
    if (m_pModel)
        m_pHeader->setSortIndicator(m_pModel->getCurrentSortColumn(), m_pModel->getCurrentSortOrder());
}

void widget_device_table::translateLanguage()
{
    m_pbtnExportDevice->setToolTip(LoadStringFromID(612));
    m_pbtnImportDevice->setToolTip(LoadStringFromID(611));
    m_pbtnAddDevice->setToolTip(LoadStringFromID(511));
    m_pdeleteDevice->setToolTip(LoadStringFromID(610));
}

QPoint widget_device_table::getCenterPos() const
{
    const QPoint tl = m_pTableView->mapToGlobal(QPoint(0, 0));
    return tl + QPoint(m_pTableView->width() / 2, m_pTableView->height() / 2);
}

void widget_device_table::closeRemoteWin()
{
    if (m_pWebPage) {
        ztWebPage* w = m_pWebPage;
        m_pWebPage = nullptr;
        w->forceClose(); // deletes itself on close
    }
    if (m_pOnvifParam) {
        ztRemoteParameterSetting* w = m_pOnvifParam;
        m_pOnvifParam = nullptr;
        w->close(); // deletes itself on close
    }
}

// --- adding ---------------------------------------------------------------------

void widget_device_table::addDeviceItem(DeviceIteminfo* device)
{
    if (!device)
        return;
    auto* group = new ztGroupData;
    group->m_name = device->m_Name;
    group->m_parentId = 1;
    const quint32 key = s_devSeq++;
    device->m_AddKey = key;
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const int stream = settings ? settings->liveDefaultStream.value() : 1;
    QList<ztChannelData*> channels;
    for (int i = 1; i <= device->m_ChannelNum; ++i) {
        auto* c = new ztChannelData;
        const QString label = i <= device->m_AnalogNum ? LoadStringFromID(1161) + QString::number(i)
                                                         : LoadStringFromID(1162) + QString::number(i - device->m_AnalogNum);
        c->m_name = QStringLiteral("%1_%2").arg(label, device->m_Name);
        c->m_deviceName = device->m_Name;
        c->m_chNo = i - 1;
        c->m_streamType = stream == 1 ? 1 : 0;
        channels << c;
    }
    m_pending.insert(key, ztDeviceInfos{device, group, channels});
}

void widget_device_table::storePending()
{
    if (m_pending.isEmpty())
        return;
    m_bStoring = true;
    m_nStoring = m_pending.size();
    m_stored.clear();
    ZTEquipmentTable().addDevices(m_pending, this);
}

void widget_device_table::addDevice()
{
    DeviceIteminfo* device = runDeviceDialog(new Widget_Device_Add(nullptr, nullptr), 511, nullptr);
    if (!device)
        return;
    if (m_bStoring) {
        m_waiting << device;
        return;
    }
    addDeviceItem(device);
    storePending();
}

void widget_device_table::addOnlineDevice(QList<ZTEquipment*> found, QPoint point)
{
    if (found.isEmpty())
        return;
    QList<DeviceIteminfo*> devices;
    for (ZTEquipment* e : found) {
        if (m_pModel) {
            const QString name = m_pModel->getNewDevName(e->m_DevName, e->m_DevName);
            if (name != e->m_DevName)
                e->m_DevName = name;
        }
        auto* d = new DeviceIteminfo(true, nullptr);
        d->m_User = e->m_User;
        d->m_Password = e->m_Password;
        d->m_Address = e->m_Address;
        d->m_P2PID = e->m_P2PID;
        d->m_FactoryType = VendorType(e->m_Vendor);
        d->m_Name = e->m_DevName;
        d->m_ChannelNum = int(e->m_ChannelNum);
        d->m_AnalogNum = int(e->m_AnalogNum);
        d->m_MediaPort = e->m_MediaPort;
        d->m_WebPort = e->m_WebPort;
        const int protocol = e->m_Vendor == 1 ? 585 : e->m_Vendor == 2 ? 586 : e->m_Vendor == 3 ? 587 : 584;
        d->m_AgreementType = LoadStringFromID(protocol);
        if (!e->m_bHttpAnswered) {
            d->m_Port = e->m_MediaPort;
            d->m_EnableHttpCheck = false;
        } else {
            d->m_Port = e->m_WebPort;
        }
        d->m_LoginType = 0;
        d->m_HasP2PID = !d->m_P2PID.isEmpty();
        devices << d;
    }
    if (m_bStoring) {
        m_waiting << devices;
        m_bWaitingBusy = true;
    } else {
        for (DeviceIteminfo* d : devices)
            addDeviceItem(d);
        storePending();
    }
    if (m_pModel)
        m_pModel->InitVerifyStringList();
    emit StartWaitForDialgRequest(point.x(), point.y());
}

void widget_device_table::onStored()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const bool loginNow = m_nStoring <= ZTEquipmentModel::kLoginAtOnce;
    QStringList failed;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        ztDeviceInfos& e = it.value();
        if (e.device && e.group && e.device->m_ID != 0 && e.group->m_id != 0) {
            if (tree)
                tree->insertDeviceNodes(e.group, e.channels);
            if (m_pModel)
                m_pModel->addDeviceInfo(e.device, loginNow);
            m_stored << e.device;
            continue;
        }
        // Not stored: nothing of it stays, and the operator is told which.
        if (e.device)
            failed << e.device->m_Name;
        delete e.device;
        delete e.group;
        qDeleteAll(e.channels);
        e = ztDeviceInfos();
    }
    if (!failed.isEmpty())
        Msg().error(LoadStringFromID(5400).arg(failed.join(QStringLiteral(", "))));
    // The new channels' alarm linkage rows, then the step's answer.
    QList<quint64> channelIds;
    for (const ztDeviceInfos& e : qAsConst(m_pending))
        if (e.device)
            channelIds << ZTChannelAlarmConfigTable::idsOf(e.channels);
    QPointer<widget_device_table> self(this);
    ZTChannelAlarmConfigTable::postDefaultRows(channelIds, [self] {
        if (self)
            QCoreApplication::postEvent(self, new QDataBaseEvent(DevEvent_DeviceTable, kAlarmStep, true, self));
    });
}

void widget_device_table::onAlarmStepDone()
{
    emit StopWaitForDialgRequest();
    if (m_nStoring > ZTEquipmentModel::kLoginAtOnce && m_pModel)
        m_pModel->loginImported(m_stored);
    m_pending.clear();
    m_stored.clear();
    m_bStoring = false;
    m_nStoring = 0;
    if (m_waiting.isEmpty())
        return;
    const QList<DeviceIteminfo*> next = m_waiting;
    const bool busy = m_bWaitingBusy;
    m_waiting.clear();
    m_bWaitingBusy = false;
    for (DeviceIteminfo* d : next)
        addDeviceItem(d);
    storePending();
    if (busy)
        emit StartWaitForDialgRequest(getCenterPos().x(), getCenterPos().y());
}

void widget_device_table::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_DeviceTable)
        return;
    auto* e = static_cast<QDataBaseEvent*>(event);
    switch (e->GetCode()) {
    case kStored:
        onStored();
        break;
    case kAlarmStep:
        onAlarmStepDone();
        break;
    case kDeleted:
        if (m_pModel && !m_pModel->pendingDevice() && m_pModel->isNoExistExecuTaskDev())
            emit StopWaitForDialgRequest();
        break;
    default:
        break;
    }
}

// --- modifying ---------------------------------------------------------------------

void widget_device_table::ModifyInfo(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    DeviceIteminfo* device = m_pModel->getDeviceByRow(row);
    const quint64 id = quint64(device->m_ID);
    device->stopDevLockTimedown();
    bool renamed = false;
    DeviceIteminfo* edited = runDeviceDialog(new Widget_Device_Add(device, nullptr), 613, &renamed);
    // The rows may have been re-sorted or the device deleted while the dialog
    // was open: the edit goes to the device of that id, wherever it is now.
    device = m_pModel->getDevItemByID(id);
    const int now = device ? m_pModel->m_listParam.indexOf(device) : -1;
    if (now < 0) {
        delete edited;
        if (edited)
            Msg().error(LoadStringFromID(kMsgDeviceGone));
        return;
    }
    if (edited) {
        m_pModel->ModifyDeviceInfo(now, edited);
        delete edited;
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        if (ztGroupData* g = tree ? tree->getGroupByGrpID(device->m_GroupID) : nullptr) {
            g->m_name = device->m_Name;
            if (renamed)
                tree->modGroup(g);
        }
        emit UpdataChannelTable(QModelIndex());
    }
    if (!device->m_LockSeconds.isEmpty() && device->m_LoginStatus == DevLogin_ForbiddenIp)
        device->startDevLockTimedown();
    else
        device->stopDevLockTimedown();
}

// --- deleting ----------------------------------------------------------------------

int widget_device_table::confirm(const QString& text)
{
    auto* box = new Widget_ConfirmBox(text, nullptr, false, QString());
    Dialog_Base frame(box, LoadStringFromID(610), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    return frame.exec();
}

void widget_device_table::deleteInfo(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    DeviceIteminfo* device = m_pModel->getDeviceByRow(row);
    bool open = false;
    device->delChannel(-1, open);
    const int question = open ? 614 : (device->m_bFaceOpOpen ? 615 : 616);
    if (confirm(LoadStringFromID(question)) != ResultType_Confirm)
        return;
    // The row may have moved while the question was open.
    const int now = m_pModel->m_listParam.indexOf(device);
    if (now < 0)
        return;
    if (open)
        emit device->DevLogout(device->m_ID, -1);
    m_pModel->deleteDeviceInfo(now, this, nullptr);
    m_pModel->SetDeviceInfo(0);
    const QPoint c = getCenterPos();
    emit StartWaitForDialgRequest(c.x(), c.y());
}

void widget_device_table::deleteSelectedInfo()
{
    if (!m_pModel || m_pModel->rowCount() == 0 || m_pHeader->checkState() == 0)
        return;
    const bool playing = m_pModel->hasDevPlaying();
    const int question = playing ? 602 : (m_pModel->hasDevOpenFaceIDOP() ? 619 : 616);
    if (confirm(LoadStringFromID(question)) != ResultType_Confirm)
        return;
    if (playing)
        for (DeviceIteminfo* d : m_pModel->playingDevices())
            emit d->DevLogout(d->m_ID, -1);
    m_pModel->deletepartInfo(this);
    m_pModel->SetDeviceInfo(0);
    const QPoint c = getCenterPos();
    emit StartWaitForDialgRequest(c.x(), c.y());
}

void widget_device_table::retryDeferredDeletion()
{
    if (!m_pModel)
        return;
    if (DeviceIteminfo* pending = m_pModel->pendingDevice()) {
        m_pModel->deleteDeviceInfo(0, this, pending);
    } else if (!m_pModel->isNoExistExecuTaskDev()) {
        m_pModel->deletepartInfo(this);
    } else {
        return;
    }
    m_pModel->SetDeviceInfo(0);
}

// --- other row buttons -----------------------------------------------------------

void widget_device_table::RemoteSetting(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    DeviceIteminfo* device = m_pModel->getDeviceByRow(row);
    ZTLog::instance()->SetDeviceParameter(device);
    // One remote settings window at a time, whichever device it shows.
    QWidget* open = m_pWebPage ? static_cast<QWidget*>(m_pWebPage) : static_cast<QWidget*>(m_pOnvifParam);
    if (open) {
        open->activateWindow();
        open->showNormal();
        open->raise();
        return;
    }
    if (!device)
        return;
    if (device->m_FactoryType == VendorType_ONVIF) {
        m_pOnvifParam = new ztRemoteParameterSetting(nullptr);
        connect(m_pOnvifParam, &ztRemoteParameterSetting::onvifParamClose, this, [this] { m_pOnvifParam = nullptr; });
        m_pOnvifParam->setAttribute(Qt::WA_DeleteOnClose);
        m_pOnvifParam->setCurDevice(device);
        m_pOnvifParam->show();
        return;
    }
    if (device->m_FactoryType != VendorType_ZT)
        return;
    // The web window decides by the device's web connection kind: its own
    // page over the HTTP API, else the built-in client.
    m_pWebPage = new ztWebPage(nullptr, true);
    connect(m_pWebPage, &ztWebPage::webPageClose, this, [this] { m_pWebPage = nullptr; });
    m_pWebPage->setDev(device);
    ZTAppSettings* s = ZTAppSettings::instance();
    m_pWebPage->startPage(0, s ? s->companyName() : QString(), s ? s->currentLanguageCode() : QString(), -1);
    m_pWebPage->setAttribute(Qt::WA_DeleteOnClose);
    m_pWebPage->show();
    device->queryChName(true);
}

void widget_device_table::upgradeDevSlot(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    DeviceIteminfo* device = m_pModel->getDeviceByRow(row);
    // A firmware the background check found is offered at once; otherwise ask.
    if (device && !device->ishasUpgrade())
        device->upgradeDev(false);
}

void widget_device_table::SetPasswordRes(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    QPointer<DeviceIteminfo> device = m_pModel->getDeviceByRow(row);
    if (!device || !device->m_FirstLogin)
        return;
    auto* content = new widget_ChangePwd(nullptr);
    // Outlives the dialog: the device's answer comes later.
    auto* sender = new ztFirstPasswordSender(device, content, this);
    QString password, cipher;
    connect(content, &widget_ChangePwd::changePwd, this, [&](const QString& p) { password = p; });
    connect(content, &widget_ChangePwd::encryChangePwd, this, [&](const QString& p, const QString& c) {
        password = p;
        cipher = c;
    });
    sender->prepare();
    Dialog_Base frame(content, QString(), nullptr, true, 0);
    frame.activateWindow();
    frame.raise();
    const bool accepted = frame.exec() == ResultType_Done && !password.isEmpty();
    const bool sent = accepted && sender->send(password, cipher);
    wipeSecretText(password);
    wipeSecretText(cipher);
    if (!sent) {
        if (accepted)
            Msg().error(LoadStringFromID(kFirstPasswordNoAnswerText));
        sender->deleteLater();
        return;
    }
    connect(sender, &ztFirstPasswordSender::answered, this, [this, device, sender](bool ok, const QString& code) {
        sender->deleteLater();
        if (!ok) {
            Msg().error(code.isEmpty() ? LoadStringFromID(kFirstPasswordNoAnswerText)
                                       : LoadStringFromID(kFirstPasswordRefusedText).arg(code));
            return;
        }
        // The device holds the new password now: so does its row.
        if (device && m_pModel && m_pModel->modifyDeviceSubFun(device) != 0)
            Msg().error(LoadStringFromID(kFirstPasswordNotStoredText));
    });
}

void widget_device_table::getP2PID(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    auto* content = new Widget_QBarcode(nullptr);
    content->InitWindows(m_pModel->getDeviceByRow(row)->m_P2PID);
    Dialog_Base frame(content, LoadStringFromID(620), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    frame.exec();
}

void widget_device_table::sortByColumnRes(int column)
{
    if (!m_pModel)
        return;
    if (column >= 2 && column <= 6) {
        m_pModel->setSortEnabled(true);
        m_pModel->sort(column, m_pHeader->sortIndicatorOrder());
        return;
    }
    m_pModel->setSortEnabled(false);
    m_pHeader->setSortIndicator(m_pModel->getCurrentSortColumn(), m_pModel->getCurrentSortOrder());
}

void widget_device_table::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int c = m_pModel ? m_pModel->columnCount() : 0;
    if (c < 3)
        return;
    const int w = m_pTableView->width();
    m_pTableView->setColumnWidth(0, 20);
    m_pTableView->setColumnWidth(1, 30);
    m_pTableView->setColumnWidth(2, 100);
    const int rest = (w - 150) / (c - 2);
    for (int i = 3; i < c; ++i)
        m_pTableView->setColumnWidth(i, rest);
}

void widget_device_table::leaveEvent(QEvent* event)
{
    if (m_pDelegate->restoreCursor())
        m_pTableView->viewport()->update();
    QWidget::leaveEvent(event);
}

// --- export and import of the device list ---------------------------------------

void widget_device_table::exportDevice()
{
    QFileDialog dialog(this, QString(), QString(), QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(tr("xml(*.xml)"));
    auto* delegate = new ZtItemDelegate;
    delegate->setParent(&dialog);
    dialog.setItemDelegate(delegate);
    dialog.setViewMode(QFileDialog::Detail);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportTo(dialog.selectedFiles().constFirst());
}

void widget_device_table::exportGroup(QMap<quint64, ztGroupData*>& groups, QMap<quint64, ztChannelData*>& channels) const
{
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        groups = tree->groups();
        channels = tree->channels();
    }
}

bool widget_device_table::exportTo(const QString& chosen)
{
    const QString path = DeviceListFile::exportPath(chosen);
    QMap<quint64, ztGroupData*> groups;
    QMap<quint64, ztChannelData*> channels;
    exportGroup(groups, channels);
    const QByteArray xml =
        DeviceListFile::toXml(m_pModel ? m_pModel->m_listParam : QList<DeviceIteminfo*>(), groups, channels);
    QString why = xml.isEmpty() ? LoadStringFromID(kMsgExportUnwritable) : QString();
    if (xml.isEmpty() || !DeviceListFile::write(path, xml, &why)) {
        qWarning() << "device list export failed:" << why;
        Msg().error(LoadStringFromID(kMsgExportFailed).arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    Msg().Popup(QDir::toNativeSeparators(path), 3, true, false, 3000, true);
    return true;
}

void widget_device_table::importDevice()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree && tree->importRunning()) {
        Msg().warning(LoadStringFromID(kMsgImportBusy));
        return;
    }
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_nameFilter = QStringLiteral("*.xml");
    dialog.showDialog();
    if (!dialog.m_selectedFile.isEmpty())
        importFile(dialog.m_selectedFile);
}

bool widget_device_table::importFile(const QString& path)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pModel)
        return false;
    // The tree holds one import at a time, from the store to the list.
    if (tree->importRunning()) {
        Msg().warning(LoadStringFromID(kMsgImportBusy));
        return false;
    }
    if (m_bImportReading) {
        Msg().warning(LoadStringFromID(kMsgImportBusy));
        return false;
    }
    // Up to 16 MiB of outside XML: read and checked on a thread of its own
    // behind the busy indicator, the event loop running meanwhile.
    struct Reading {
        DeviceListFile file;
        QString detail;
        int refused = DeviceListFile::Accepted;
        bool done = false; // set on this thread
    };
    auto reading = std::make_shared<Reading>();
    QPointer<widget_device_table> self(this);
    QEventLoop loop;
    m_bImportReading = true;
    std::thread reader([reading, path, self, &loop] {
        reading->refused = DeviceListFile::read(path, reading->file, &reading->detail);
        QMetaObject::invokeMethod(
            qApp,
            [reading, self, &loop] {
                reading->done = true;
                if (self)
                    emit self->StopWaitForDialgRequest();
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    const QPoint c = getCenterPos();
    emit StartWaitForDialgRequest(c.x(), c.y());
    // No indicator took the wait (or it was closed early): wait here.
    if (!reading->done)
        loop.exec();
    reader.join();
    if (!self)
        return false;
    m_bImportReading = false;
    const int refused = reading->refused;
    const QString detail = reading->detail;
    const DeviceListFile& file = reading->file;
    tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pModel)
        return false;
    if (refused != DeviceListFile::Accepted) {
        qWarning() << "device list import refused:" << refused;
        Msg().error(LoadStringFromID(refused).arg(detail));
        return false;
    }
    if (!file.hasChildren)
        return true;
    analysis_xmlimportdev(file);
    return true;
}

void widget_device_table::analysis_xmlimportdev(const DeviceListFile& file)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pModel)
        return;
    QStringList groupNames;
    for (const ztGroupData* g : tree->groups())
        if (g)
            groupNames << g->m_name;
    DeviceListImport plan;
    plan.plan(file, m_pModel->m_listParam, groupNames);
    qInfo() << "import dev:" << plan.devices.size() << "import group:" << plan.groups.size()
            << "import chs:" << plan.channels.size();
    // Left by an import that never started (no database): nobody uses them.
    qDeleteAll(tree->m_importGroups);
    qDeleteAll(tree->m_importDevices);
    qDeleteAll(tree->m_importChannels);
    tree->clearImportData();
    tree->m_importGroups = plan.groups;
    tree->m_importDevices = plan.devices;
    tree->m_importChannels = plan.channels;
    plan.groups.clear();
    plan.devices.clear();
    plan.channels.clear();
    tree->importDev();
}
