/*
 * Fills a checkable face table through two chained requests to the device's hub. setDevice moves
 * the hub connection to the new device, empties the table and calls reload, which asks for the ids
 * of the library's faces. QueryFacePicslot keeps those ids in m_ids, and showPage then asks for
 * the records of one slice of them, so paging is reckoned here and not by the device. The row
 * model comes from the service locator, so checked rows are cleared by hand whenever the rows
 * under them may change. Dialogs run modally and end in afterDialog, which starts the chain again.
 */
#include "ztlibraryfacepage.h"
#include "ztlibraryreplies.h"
#include "facerequests.h"
#include "ztjsontext.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztapplytodevicemodel.h"
#include "ztfaceconfigaddfacedialog.h"
#include "ztfaceconfigdelegate.h"
#include "ztfaceconfigdevicedialog.h"
#include "ztfaceconfigmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both answers arrive through the same hub signal. These texts go out with the requests and are
// compared with the reply's "MsgId", which tells the two apart and leaves other users' replies
// alone.
const char kIdsMsgId[] = "Recognition_getAddedFacesId_VMS";
const char kFacesMsgId[] = "Recognition_getAddedFacesById_VMS";

// Subtracting the middle of the widget's own rectangle turns a centre point into a top-left
// corner: for a 600x400 widget on a screen centred at (960, 520) the move goes to (661, 321).
// Without a screen the widget stays where it is.
void centre(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

} // namespace

// The order matters: the later calls use the widgets CreateWidget makes. With no ids yet,
// showPager leaves "1/1" and both page buttons off.
ZtLibraryFacePage::ZtLibraryFacePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZtLibraryFacePage"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    translateLanguage();
    showPager();
}

void ZtLibraryFacePage::CreateWidget()
{
    m_pModel = Model_ServiceLocator::getFaceConfigModel();
    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("m_pTableFace"));
    m_pTable->setModel(m_pModel);
    // A view does not take ownership of its delegate, so the table is given as its parent to have
    // it deleted with the table.
    m_pDelegate = new ZTFaceConfigDelegate(m_pTable);
    m_pTable->setItemDelegate(m_pDelegate);
    m_pTable->setMouseTracking(true);
    m_pTable->setFocusPolicy(Qt::NoFocus);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setFixedHeight(30);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->setColumnWidth(0, 100);
    m_pTable->setColumnWidth(1, 150);
    m_pTable->setColumnWidth(2, 200);
    m_pTable->setColumnWidth(3, 200);
    // A child of the header placed by hand, outside any layout. It needs three states because
    // some, but not all, of the rows may be checked.
    m_pHeaderChk = new QCheckBox(m_pTable->horizontalHeader());
    m_pHeaderChk->setObjectName(QStringLiteral("m_pHeaderChk"));
    m_pHeaderChk->setTristate(true);
    m_pHeaderChk->setMinimumSize(20, 20);
    m_pHeaderChk->move(6, 6);
    m_pBtnAdd = new QPushButton(this);
    m_pBtnAdd->setObjectName(QStringLiteral("m_pBtnAdd"));
    m_pBtnDelete = new QPushButton(this);
    m_pBtnDelete->setObjectName(QStringLiteral("m_pBtnDelete"));
    m_pBtnPrev = new QPushButton(QStringLiteral("<"), this);
    m_pBtnPrev->setObjectName(QStringLiteral("m_pBtnPrev"));
    m_pBtnNext = new QPushButton(QStringLiteral(">"), this);
    m_pBtnNext->setObjectName(QStringLiteral("m_pBtnNext"));
    m_pLabPage = new QLabel(this);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
}

void ZtLibraryFacePage::CreateConnection()
{
    connect(m_pDelegate, &ZTFaceConfigDelegate::EditInfo, this, &ZtLibraryFacePage::OnEditInfo);
    connect(m_pDelegate, &ZTFaceConfigDelegate::DelInfo, this, &ZtLibraryFacePage::OnDelInfo);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &ZtLibraryFacePage::OnBtnAddClick);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &ZtLibraryFacePage::OnBtnDeleteClick);
    // No bounds are tested here: showPage turns down a page outside the list.
    connect(m_pBtnPrev, &QPushButton::clicked, this, [this] { showPage(m_nPage - 1); });
    connect(m_pBtnNext, &QPushButton::clicked, this, [this] { showPage(m_nPage + 1); });
    // clicked comes from the user alone, not from setCheckState, so showing the table's state in
    // the box does not start a check of all rows.
    connect(m_pHeaderChk, &QCheckBox::clicked, this, &ZtLibraryFacePage::headerCheckBoxRsp);
    connect(this, &ZtLibraryFacePage::headerViewStateChange, m_pModel, &ZTFaceConfigModel::headerViewStateToTable);
    connect(m_pModel, &ZTFaceConfigModel::checkStateToHeaderView, this, &ZtLibraryFacePage::tableItemChangedRsp);
}

void ZtLibraryFacePage::CreateLayout()
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pBtnAdd);
    buttons->addWidget(m_pBtnDelete);
    buttons->addStretch(1);
    buttons->addWidget(m_pBtnPrev);
    buttons->addWidget(m_pLabPage);
    buttons->addWidget(m_pBtnNext);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(buttons);
    box->addWidget(m_pTable, 1);
}

void ZtLibraryFacePage::translateLanguage()
{
    m_pBtnAdd->setText(LoadStringFromID(767));
    m_pBtnDelete->setText(LoadStringFromID(54));
}

// Looked up afresh at each use, so a device that has gone, or whose face object is of another
// type, gives null and the callers send nothing. m_pHub is the hub the reply signal was connected
// to, which is a different question.
FaceOperateObj* ZtLibraryFacePage::hub() const
{
    return m_pDevice ? qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj) : nullptr;
}

void ZtLibraryFacePage::setDevice(DeviceIteminfo* device)
{
    // The disconnect goes through the remembered hub, since the old device may already be gone and
    // hub() would then find nothing to disconnect.
    if (m_pHub)
        disconnect(m_pHub, &FaceOperateObj::QueryFacePicRes, this, &ZtLibraryFacePage::QueryFacePicslot);
    m_pDevice = device;
    m_pHub = hub();
    if (m_pHub)
        connect(m_pHub, &FaceOperateObj::QueryFacePicRes, this, &ZtLibraryFacePage::QueryFacePicslot,
                Qt::UniqueConnection);
    // Emptied before the new request, so the last device's faces and check marks do not stand
    // under the new one while its answer is on the way. With a null device reload stops early and
    // the page stays empty.
    m_ids.clear();
    m_nPage = 0;
    m_pModel->m_chkRows.clear();
    m_pModel->setInfo({});
    tableItemChangedRsp(0);
    reload();
}

// Leaves m_nPage as it is: the user stays on the same page after a dialog, and the ids reply
// brings the number back into range if the library has shrunk.
void ZtLibraryFacePage::reload()
{
    FaceOperateObj* h = hub();
    showPager();
    if (!h)
        return;
    // Group and face ids are 64-bit: sent whole.
    QList<qint64> groups;
    // Either test is enough to leave a group out: id 4, or the name "Stranger" under whatever id.
    for (auto it = m_pDevice->m_FaceGroups.constBegin(); it != m_pDevice->m_FaceGroups.constEnd(); ++it)
        if (it.key() != 4 && it.value().value(QStringLiteral("Name")).toString() != QLatin1String("Stranger"))
            groups << it.key();
    h->sendFaceRequest(m_pDevice, QLatin1String(ZtFaceRequests::LibraryPageIds.path),
                       FaceApiMessage::make(QStringLiteral("AI_getAddedFacesId"), QLatin1String(kIdsMsgId),
                                            QJsonObject{{QStringLiteral("GrpId"), ztJsonIds(groups)}}),
                       ZtFaceRequests::LibraryPageIds.index);
}

// Rounds up without floating point: 30 ids give (30 + 29) / 30 = 1 page, 31 give 2, and none give
// 0.
int ZtLibraryFacePage::pageCount() const
{
    return (m_ids.size() + kPageSize - 1) / kPageSize;
}

void ZtLibraryFacePage::showPager()
{
    // The label counts from 1 and shows at least one page, so an empty library reads "1/1". The
    // next button uses the true count, where 1 < 0 keeps it off.
    const int pages = qMax(1, pageCount());
    m_pLabPage->setText(QStringLiteral("%1/%2").arg(qMin(m_nPage + 1, pages)).arg(pages));
    m_pBtnPrev->setEnabled(m_nPage > 0);
    m_pBtnNext->setEnabled(m_nPage + 1 < pageCount());
}

void ZtLibraryFacePage::showPage(int page)
{
    FaceOperateObj* h = hub();
    // Page 0 is let through even when there are no ids; m_nAsked is then 0 and no record of the
    // answer is shown.
    if (!h || page < 0 || (page >= pageCount() && page != 0))
        return;
    m_nPage = page;
    showPager();
    // mid() cuts the last page short: with 45 ids, page 1 starts at 30 and holds 15. That size is
    // kept before the request goes out, because the reply is cut to it.
    const QList<qint64> slice = m_ids.mid(page * kPageSize, kPageSize);
    m_nAsked = slice.size();
    h->sendFaceRequest(m_pDevice, QLatin1String(ZtFaceRequests::LibraryPageFaces.path),
                       FaceApiMessage::make(QStringLiteral("AI_getAddedFacesById"), QLatin1String(kFacesMsgId),
                                            QJsonObject{{QStringLiteral("FacesId"), ztJsonIds(slice)},
                                                        {QStringLiteral("SimpleInfo"), 0},
                                                        {QStringLiteral("WithImage"), 1},
                                                        {QStringLiteral("WithFeature"), 0},
                                                        {QStringLiteral("NeedMD5"), 0}}),
                       ZtFaceRequests::LibraryPageFaces.index);
}

void ZtLibraryFacePage::QueryFacePicslot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    // An empty library needs no second request, so rows, checks, header box and pager are reset
    // here instead of in the branch below.
    if (id == QLatin1String(kIdsMsgId)) {
        m_ids = ZtLibraryReplies::faceIds(data);
        if (m_ids.isEmpty()) {
            m_nPage = 0;
            m_pModel->m_chkRows.clear();
            m_pModel->setInfo({});
            tableItemChangedRsp(0);
            showPager();
            return;
        }
        // Deleting may have removed the page that was open: on page index 2 with 45 ids left there
        // are two pages, so index 1 is shown.
        showPage(qBound(0, m_nPage, pageCount() - 1));
    } else if (id == QLatin1String(kFacesMsgId)) {
        // No more rows than faces asked: a device answering with its whole
        // library fills one page.
        m_pModel->setInfo(ZtLibraryReplies::pageFaces(data, m_nAsked));
        m_pModel->updateHeaderView();
    }
}

// A click moves a three-state box from unchecked to partly checked. That step is pushed on to
// checked, so the user switches between all and none, and the model is sent 2 or 0.
void ZtLibraryFacePage::headerCheckBoxRsp()
{
    if (m_pHeaderChk->checkState() == Qt::PartiallyChecked) {
        m_pHeaderChk->setCheckState(Qt::Checked);
        emit headerViewStateChange(2);
    } else {
        emit headerViewStateChange(int(m_pHeaderChk->checkState()));
    }
}

// Takes the model's state: 0 for no row, 2 for all, anything else for some. The box's signals are
// held back while it is set, so nothing takes this for a change by the user.
void ZtLibraryFacePage::tableItemChangedRsp(int state)
{
    const QSignalBlocker block(m_pHeaderChk);
    m_pHeaderChk->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}

// Runs however the dialog ended. Checked rows are kept as numbers, and after a reload the same
// number may mean another face, so they are dropped first.
void ZtLibraryFacePage::afterDialog()
{
    m_pModel->m_chkRows.clear();
    tableItemChangedRsp(0);
    m_pTable->clearSelection();
    reload();
}

void ZtLibraryFacePage::OnBtnAddClick()
{
    if (!m_pDevice) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    // Without a group there is nothing to put a face in, so the dialog is not opened.
    if (m_pDevice->m_FaceGroups.isEmpty()) {
        Msg().warning(LoadStringFromID(1314));
        return;
    }
    auto* content = new ZTFaceConfigAddFaceDialog(nullptr, m_pDevice);
    content->m_nMode = 0;
    Dialog_Base frame(content, LoadStringFromID(767), nullptr, true, 0);
    centre(&frame);
    frame.exec();
    afterDialog();
}

void ZtLibraryFacePage::OnEditInfo(int row)
{
    // The row comes from the delegate's signal and is held against the rows now in the model
    // before it is used.
    if (!m_pDevice || row < 0 || row >= m_pModel->m_rows.size())
        return;
    auto* content = new ZTFaceConfigAddFaceDialog(nullptr, m_pDevice);
    content->initDataByObj(*m_pModel->m_rows.at(row));
    content->m_nMode = 1;
    Dialog_Base frame(content, LoadStringFromID(1010), nullptr, true, 0);
    centre(&frame);
    frame.exec();
    afterDialog();
}

// The record is copied out of the model, so the list handed on does not depend on rows that a
// reload replaces.
void ZtLibraryFacePage::OnDelInfo(int row)
{
    if (row < 0 || row >= m_pModel->m_rows.size())
        return;
    removeFaces({*m_pModel->m_rows.at(row)});
}

void ZtLibraryFacePage::OnBtnDeleteClick()
{
    QList<QJsonObject> faces;
    // Checked numbers may outlive a shorter page: only rows that exist count.
    for (int r : m_pModel->getChkLs())
        if (r >= 0 && r < m_pModel->m_rows.size())
            faces.append(*m_pModel->m_rows.at(r));
    removeFaces(faces);
}

// Shared by the row's delete button and the delete button for checked rows. With nothing chosen it
// warns and stops; otherwise the dialog gets its own copy of the records.
void ZtLibraryFacePage::removeFaces(const QList<QJsonObject>& faces)
{
    if (faces.isEmpty()) {
        Msg().warning(LoadStringFromID(1311));
        return;
    }
    if (!m_pDevice)
        return;
    auto* content = new ZTFaceConfigDeviceDialog(this, m_pDevice);
    content->faces = faces;
    Dialog_Base frame(content, LoadStringFromID(54), nullptr, true, 0);
    centre(&frame);
    frame.activateWindow();
    frame.exec();
    afterDialog();
    // The apply-to-device model keeps check marks of its own, which are dropped as well once faces
    // may have gone.
    if (ZTApplyToDeviceModel* apply = Model_ServiceLocator::getApplyToDeviceModel())
        apply->clearChk();
}
