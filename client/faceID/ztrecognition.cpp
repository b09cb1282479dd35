#include "ztrecognition.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztequipmentmodel.h"
#include "ztfaceconfigbackupdatabasedialog.h"
#include "ztfaceconfigdatabasedelegate.h"
#include "ztfaceconfigdatabasemodel.h"
#include "ztlibraryfacepage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QListWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kDbQueryMsgId[] = "Recognition_QConfig_VMS";
constexpr int kRecognitionDeviceRole = Qt::UserRole + 1;

} // namespace

ztRecognition::ztRecognition(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztRecognition"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    reloadDevices();
}

void ztRecognition::CreateWidget()
{
    m_pListDev = new QListWidget(this);
    m_pListDev->setObjectName(QStringLiteral("m_pListDev"));
    m_pListDev->setFixedWidth(200);
    m_pLibraryPage = new ZtLibraryFacePage(this);
    m_pTableDB = new QTableView(this);
    m_pTableDB->setObjectName(QStringLiteral("m_pTableDataBase"));
    m_pTableDB->setModel(Model_ServiceLocator::getFaceConfigDataBaseModel());
    m_pDBDelegate = new ZTFaceConfigDataBaseDelegate(m_pTableDB);
    m_pTableDB->setItemDelegate(m_pDBDelegate);
    m_pTableDB->setMouseTracking(true);
    m_pTableDB->setFocusPolicy(Qt::NoFocus);
    m_pTableDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableDB->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableDB->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableDB->verticalHeader()->hide();
    m_pTableDB->setColumnWidth(0, 100);
    m_pTableDB->setColumnWidth(1, 150);
    m_pTableDB->setColumnWidth(2, 300);
    m_pTableDB->setColumnWidth(3, 300);
    m_pTableDB->horizontalHeader()->setStretchLastSection(true);
    m_pTableDB->setMaximumHeight(200);
}

void ztRecognition::CreateConnection()
{
    connect(m_pListDev, &QListWidget::itemClicked, this, &ztRecognition::onDeviceClicked);
    connect(m_pDBDelegate, &ZTFaceConfigDataBaseDelegate::uploadData, this, &ztRecognition::OnUploadData);
    connect(m_pDBDelegate, &ZTFaceConfigDataBaseDelegate::downloadData, this, &ztRecognition::OnDownloadData);
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ztRecognition::reloadDevices);
}

void ztRecognition::CreateLayout()
{
    auto* right = new QVBoxLayout;
    right->addWidget(m_pLibraryPage, 1);
    right->addWidget(m_pTableDB);
    auto* box = new QHBoxLayout(this);
    box->addWidget(m_pListDev);
    box->addLayout(right, 1);
}

void ztRecognition::reloadDevices()
{
    Model_ServiceLocator::getFaceConfigDataBaseModel()->initData();
    const qint64 current = m_pLibraryPage->device() ? m_pLibraryPage->device()->m_ID : -1;
    m_pListDev->clear();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!devices)
        return;
    bool currentListed = false;
    for (DeviceIteminfo* d : devices->devices()) {
        if (!d || !d->m_SupportFaceOP || !d->isOnlineDev())
            continue;
        auto* item = new QListWidgetItem(d->m_Name, m_pListDev);
        item->setData(kRecognitionDeviceRole, d->m_ID);
        if (d->m_ID == current) {
            item->setSelected(true);
            currentListed = true;
        }
    }
    if (current >= 0 && !currentListed)
        m_pLibraryPage->setDevice(nullptr);
}

void ztRecognition::onDeviceClicked(QListWidgetItem* item)
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* d = devices && item ? devices->getDevItemByID(item->data(kRecognitionDeviceRole).toULongLong()) : nullptr;
    if (d != m_pLibraryPage->device())
        m_pLibraryPage->setDevice(d);
    else
        m_pLibraryPage->reload();
}

DeviceIteminfo* ztRecognition::getSelDeviceInfo(int row) const
{
    const DataBaseDevice* r = Model_ServiceLocator::getFaceConfigDataBaseModel()->row(row);
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!r || !devices)
        return nullptr;
    for (DeviceIteminfo* d : devices->devices())
        if (d && d->isOnlineDev() && d->m_Name == r->name)
            return d;
    return nullptr;
}

void ztRecognition::OnUploadData(int row)
{
    DeviceIteminfo* d = getSelDeviceInfo(row);
    if (!d || !d->m_pFaceObj) {
        Msg().error(LoadStringFromID(1310));
        return;
    }
    auto* content = new ZTFaceConfigBackupDataBaseDialog(d, nullptr);
    content->setOperateModel(2);
    Dialog_Base frame(content, LoadStringFromID(1361), nullptr, true, 0);
    if (frame.exec() == 1)
        Msg().success(LoadStringFromID(1309));
}

void ztRecognition::OnDownloadData(int row)
{
    DeviceIteminfo* d = getSelDeviceInfo(row);
    auto* h = d ? qobject_cast<FaceOperateObj*>(d->m_pFaceObj) : nullptr;
    if (!h) {
        Msg().error(LoadStringFromID(1310));
        return;
    }
    if (m_pBackupHub)
        disconnect(m_pBackupHub, &FaceOperateObj::QueryFacePicRes, this, &ztRecognition::QueryFacePicslot);
    m_pBackupDev = d;
    m_pBackupHub = h;
    connect(h, &FaceOperateObj::QueryFacePicRes, this, &ztRecognition::QueryFacePicslot, Qt::UniqueConnection);
    QJsonArray groups;
    for (auto it = d->m_FaceGroups.constBegin(); it != d->m_FaceGroups.constEnd(); ++it)
        if (it.key() != 4 && it.value().value(QStringLiteral("Name")).toString() != QLatin1String("Stranger"))
            groups.append(it.key());
    h->sendFaceRequest(d, QStringLiteral("/API/AI/AddedFaces/GetId"),
                       FaceApiMessage::make(QStringLiteral("AI_getAddedFacesId"), QLatin1String(kDbQueryMsgId),
                                            QJsonObject{{QStringLiteral("GrpId"), groups}}),
                       79);
}

void ztRecognition::QueryFacePicslot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("MsgId")).toString() != QLatin1String(kDbQueryMsgId))
        return;
    if (data.value(QStringLiteral("FaceIds")).toArray().isEmpty() || !m_pBackupDev) {
        Msg().warning(LoadStringFromID(1458));
        return;
    }
    // Run after the hub's signal has returned: the backup's own replies come
    // through the same hub.
    QPointer<DeviceIteminfo> device = m_pBackupDev;
    QTimer::singleShot(0, this, [device] {
        if (!device)
            return;
        auto* content = new ZTFaceConfigBackupDataBaseDialog(device, nullptr);
        content->setOperateModel(1);
        Dialog_Base frame(content, LoadStringFromID(1362), nullptr, true, 0);
        if (frame.exec() == 1)
            Msg().success(LoadStringFromID(1308));
    });
}
