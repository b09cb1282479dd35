#include "ztfaceconfigdevicedialog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztapplytodevicedelegate.h"
#include "ztapplytodevicemodel.h"
#include "ztequipmentmodel.h"
#include "ztwaitbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kRemoveWaitMs = 60000;
const char kRemoveMsgId[] = "FaceConfigDeviceDialog_Config_VMS";
const char kRemoved[] = "Delete complete";
const char kRemoveFailed[] = "Delete failed";

} // namespace

ZTFaceConfigDeviceDialog::ZTFaceConfigDeviceDialog(QWidget* parent, DeviceIteminfo* device)
    : Widget_DialogBase(parent), m_pDevice(device)
{
    setObjectName(QStringLiteral("ZTFaceConfigDeviceDialog"));
    CreateWidget();
    CreateLayout();
    translateLanguage();
    CreateConnection();
    m_pModel->init();
}

ZTFaceConfigDeviceDialog::~ZTFaceConfigDeviceDialog()
{
    m_pWaitBox->close();
}

void ZTFaceConfigDeviceDialog::CreateWidget()
{
    resize(600, 254);
    setMinimumWidth(600);
    m_pWaitBox = new ZtWaitBox(this, kRemoveWaitMs);
    m_pViewDev = new QTableView(this);
    m_pViewDev->setObjectName(QStringLiteral("m_pViewDev"));
    m_pViewDev->setFocusPolicy(Qt::NoFocus);
    m_pViewDev->horizontalHeader()->setFixedHeight(30);
    m_pViewDev->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pViewDev->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pViewDev->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pViewDev->verticalHeader()->hide();
    m_pModel = Model_ServiceLocator::getApplyToDeviceModel();
    m_pViewDev->setModel(m_pModel);
    m_pDelegate = new ZTApplyToDeviceDelegate(m_pViewDev);
    m_pViewDev->setItemDelegate(m_pDelegate);
    m_pViewDev->setColumnWidth(0, 100);
    // Narrower than the table's usual 100/300/300, so that the status column
    // shows inside the dialog without scrolling.
    m_pViewDev->setColumnWidth(1, 150);
    m_pViewDev->setColumnWidth(2, 100);
    m_pViewDev->setColumnWidth(3, 200);
    m_pViewDev->horizontalHeader()->setStretchLastSection(true);
    m_pModel->m_strCurDevName = m_pDevice ? m_pDevice->m_Name : QString();
    m_pHeaderChk = new QCheckBox(m_pViewDev->horizontalHeader());
    m_pHeaderChk->setObjectName(QStringLiteral("m_pHeaderChk"));
    m_pHeaderChk->setTristate(true);
    m_pHeaderChk->setMinimumSize(20, 20);
    m_pHeaderChk->move(6, 6);
    m_pBtnOk = new QPushButton(this);
    m_pBtnOk->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnOk->setMinimumWidth(60);
}

void ZTFaceConfigDeviceDialog::CreateConnection()
{
    connect(m_pBtnOk, &QPushButton::clicked, this, &ZTFaceConfigDeviceDialog::OnBtnOkClick);
    connect(this, &ZTFaceConfigDeviceDialog::headerViewStateChange, m_pModel, &ZTApplyToDeviceModel::headerViewStateToTable);
    connect(m_pHeaderChk, &QCheckBox::clicked, this, &ZTFaceConfigDeviceDialog::headerCheckBoxRsp);
    connect(m_pModel, &ZTApplyToDeviceModel::checkStateToHeaderView, this, &ZTFaceConfigDeviceDialog::tableItemChangedRsp);
}

void ZTFaceConfigDeviceDialog::CreateLayout()
{
    auto* box = new QVBoxLayout(this);
    box->setObjectName(QStringLiteral("verticalLayout"));
    box->addWidget(m_pViewDev);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_pBtnOk);
    box->addLayout(row);
}

void ZTFaceConfigDeviceDialog::translateLanguage()
{
    m_pBtnOk->setText(LoadStringFromID(754));
}

void ZTFaceConfigDeviceDialog::OnBtnOkClick()
{
    QStringList names;
    for (int r : m_pModel->getChkLs())
        if (r >= 0 && r < m_pModel->m_listDev.size() && m_pModel->m_listDev.at(r)->online == 1)
            names << m_pModel->m_listDev.at(r)->name;
    QList<DeviceIteminfo*> chosen;
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        for (DeviceIteminfo* d : devices->devices())
            if (d && d->isOnlineDev() && names.contains(d->m_Name))
                chosen << d;
    QJsonArray records;
    for (const QJsonObject& f : faces)
        records.append(f);
    bool sent = false;
    for (DeviceIteminfo* d : chosen) {
        auto* hub = qobject_cast<FaceOperateObj*>(d->m_pFaceObj);
        if (!hub)
            continue;
        disconnect(hub, &FaceOperateObj::FaceConfigFaceReq, this, &ZTFaceConfigDeviceDialog::OnFaceConfigFaceReq);
        connect(hub, &FaceOperateObj::FaceConfigFaceReq, this, &ZTFaceConfigDeviceDialog::OnFaceConfigFaceReq);
        const QJsonObject message = FaceApiMessage::make(
            QStringLiteral("AI_deleteFaces"), QLatin1String(kRemoveMsgId),
            QJsonObject{{QStringLiteral("Count"), records.size()}, {QStringLiteral("FaceInfo"), records}});
        hub->sendFaceRequest(d, QStringLiteral("/API/AI/Faces/Remove"), message, 80);
        sent = true;
        for (int r : m_pModel->getChkLs()) {
            if (r < 0 || r >= m_pModel->m_listDev.size())
                continue;
            ApplyToDevice* row = m_pModel->m_listDev.at(r);
            if (row->online == 1 && row->name == d->m_Name)
                row->state = LoadStringFromID(1848);
            else if (row->online == 0)
                row->state = QStringLiteral("Device not supported");
        }
        m_pViewDev->viewport()->update();
    }
    // Nothing went out: say so instead of waiting for answers that cannot come.
    if (!sent) {
        Msg().warning(LoadStringFromID(485));
        return;
    }
    startWaitForDialg(nullptr);
}

void ZTFaceConfigDeviceDialog::OnFaceConfigFaceReq(QJsonObject reply, QObject* device)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("MsgId")).toString() != QLatin1String(kRemoveMsgId))
        return;
    // One code per face: the removal failed on the device when any of them is not 0.
    int code = 0;
    const QJsonValue result = data.value(QStringLiteral("Result"));
    if (result.isArray()) {
        for (const QJsonValue& v : result.toArray())
            if (v.toInt() != 0) {
                code = v.toInt();
                break;
            }
    }
    OnDeleteFaceFinish(code, qobject_cast<DeviceIteminfo*>(device));
}

void ZTFaceConfigDeviceDialog::OnDeleteFaceFinish(int code, DeviceIteminfo* device)
{
    if (code != 0)
        Msg().error(LoadStringFromID(1425));
    const QString removing = LoadStringFromID(1848);
    for (int r : m_pModel->getChkLs()) {
        if (r < 0 || r >= m_pModel->m_listDev.size() || !device)
            continue;
        ApplyToDevice* row = m_pModel->m_listDev.at(r);
        if (row->name == device->m_Name && row->state == removing)
            row->state = QLatin1String(code == 0 ? kRemoved : kRemoveFailed);
    }
    m_pViewDev->viewport()->update();
    stopWaitForDialg();
}

void ZTFaceConfigDeviceDialog::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ZTFaceConfigDeviceDialog::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void ZTFaceConfigDeviceDialog::headerCheckBoxRsp()
{
    if (m_pHeaderChk->checkState() == Qt::PartiallyChecked) {
        m_pHeaderChk->setCheckState(Qt::Checked);
        emit headerViewStateChange(2);
    } else {
        emit headerViewStateChange(int(m_pHeaderChk->checkState()));
    }
}

void ZTFaceConfigDeviceDialog::tableItemChangedRsp(int state)
{
    const QSignalBlocker block(m_pHeaderChk);
    m_pHeaderChk->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}
