#include "ztfaceconfigdevicedialog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "facerequests.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztapplytodevicedelegate.h"
#include "ztapplytodevicemodel.h"
#include "ztequipmentmodel.h"
#include "ztreplyresult.h"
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
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    QJsonArray records;
    for (const QJsonObject& f : faces)
        records.append(f);
    m_nFaces = records.size();
    const QString removing = LoadStringFromID(1848);
    bool sent = false;
    for (int r : m_pModel->getChkLs()) {
        if (r < 0 || r >= m_pModel->m_listDev.size())
            continue;
        ApplyToDevice* row = m_pModel->m_listDev.at(r);
        // By the row's id: another device of the same name is never asked.
        DeviceIteminfo* d = devices ? devices->getDevItemByID(row->id) : nullptr;
        auto* hub = d && d->isOnlineDev() && row->online == 1 ? qobject_cast<FaceOperateObj*>(d->m_pFaceObj) : nullptr;
        if (!hub) {
            row->state = QStringLiteral("Device not supported");
            continue;
        }
        disconnect(hub, nullptr, this, nullptr);
        connect(hub, &FaceOperateObj::FaceConfigFaceReq, this, &ZTFaceConfigDeviceDialog::OnFaceConfigFaceReq);
        // The hub gave up this removal (time-out, refusal, no connection):
        // its row ends failed. Another page's failure on that hub is not its.
        QPointer<DeviceIteminfo> guard(d);
        connect(hub, &FaceOperateObj::Req_Failed, this, [this, guard](const QString& msgId) {
            if (guard && msgId == QLatin1String(kRemoveMsgId))
                OnDeleteFaceFinish(-1, guard.data(), true);
        });
        const QJsonObject message = FaceApiMessage::make(
            QStringLiteral("AI_deleteFaces"), QLatin1String(kRemoveMsgId),
            QJsonObject{{QStringLiteral("Count"), records.size()}, {QStringLiteral("FaceInfo"), records}});
        m_pModel->setRowState(d, removing);
        hub->sendFaceRequest(d, QLatin1String(ZtFaceRequests::LibraryRemoveFaces.path), message,
                             ZtFaceRequests::LibraryRemoveFaces.index);
        sent = true;
    }
    m_pViewDev->viewport()->update();
    // Nothing went out: say so instead of waiting for answers that cannot come.
    if (!sent) {
        Msg().warning(LoadStringFromID(485));
        return;
    }
    if (devices)
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ZTFaceConfigDeviceDialog::onDeviceStatus,
                Qt::UniqueConnection);
    if (m_pModel->anyWaiting({removing}))
        startWaitForDialg(nullptr);
    // The wait is over (answered, failed or given up): no row stays "Deleting".
    if (m_pModel->anyWaiting({removing})) {
        m_pModel->failWaiting({{removing, QLatin1String(kRemoveFailed)}});
        Msg().error(LoadStringFromID(1425));
    }
    m_pViewDev->viewport()->update();
}

void ZTFaceConfigDeviceDialog::onDeviceStatus(quint64 id)
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* d = devices ? devices->getDevItemByID(id) : nullptr;
    // Offline or gone: no answer will come.
    if (d && d->isOnlineDev())
        return;
    const QString removing = LoadStringFromID(1848);
    bool any = false;
    for (int r : m_pModel->getChkLs()) {
        if (r < 0 || r >= m_pModel->m_listDev.size())
            continue;
        ApplyToDevice* row = m_pModel->m_listDev.at(r);
        if (row->id == id && row->state == removing) {
            row->state = QLatin1String(kRemoveFailed);
            any = true;
        }
    }
    if (!any)
        return;
    Msg().error(LoadStringFromID(1425));
    m_pViewDev->viewport()->update();
    if (!m_pModel->anyWaiting({removing}))
        stopWaitForDialg();
}

void ZTFaceConfigDeviceDialog::OnFaceConfigFaceReq(QJsonObject reply, QObject* device)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.value(QStringLiteral("MsgId")).toString() != QLatin1String(kRemoveMsgId))
        return;
    // One code per face: done only when every face sent is answered 0; a
    // scalar 0 answers for all of them, a missing "Result" for none; the
    // word "failed" beside them says none was.
    const ReplyResult result = ReplyResult::read(data);
    const bool done =
        result.ok() && (!result.isArray || result.allEntriesOk(m_nFaces)) && !ReplyResult::failedWord(reply);
    OnDeleteFaceFinish(done ? 0 : int(result.code ? result.code : -1), qobject_cast<DeviceIteminfo*>(device));
}

void ZTFaceConfigDeviceDialog::OnDeleteFaceFinish(int code, DeviceIteminfo* device, bool said)
{
    const QString removing = LoadStringFromID(1848);
    // A late or second answer of a row already settled changes nothing.
    if (!m_pModel->settleRow(device, removing, QLatin1String(code == 0 ? kRemoved : kRemoveFailed)))
        return;
    // A failure the hub said already is said once: the row tells the rest.
    if (code != 0 && !said)
        Msg().error(LoadStringFromID(1425));
    m_pViewDev->viewport()->update();
    if (!m_pModel->anyWaiting({removing}))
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
