/*
 * Lets the user pick face pictures held by a device, either captured ones found by time and
 * channel or those of a face group. A click in the tree chooses the device and the kind, then
 * three requests follow one another through the device's hub: a search that returns a count, a
 * list that returns ids, and a fetch of one page of pictures by id. Paging repeats just the last
 * step on the stored ids. Ticked tiles go into the strip of chosen pictures, which pick() reads
 * after OK.
 */
#include "seldevfacepicdialog.h"
#include "facerequests.h"
#include "ztjsonnumber.h"
#include "ztjsontext.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceengineflag.h"
#include "faceoperateobj.h"
#include "facepickerform.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "selchannelwidget.h"
#include "sstoolbutton.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztgroupdata.h"
#include "ztitemdelegate.h"
#include "ztpicselwidget.h"
#include "ztfaceimagewidget.h"
#include "ztfacerecordkey.h"
#include "ztsearchpicwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Pictures per page, used both for the page count and for the slice of ids in a fetch, so the two
// have to stay equal.
constexpr int kPageSize = 30;
const char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

// Tags sent as MsgId and looked for in the replies. They tell the six steps apart in
// On_SelDevPicDialog_Req_Slot and mark a failed request as this dialog's in ownsRequest, so a new
// step needs its tag in both places.
const QString kSearchSnapped = QStringLiteral("SelDevPicDialog_searchSnapedFaces_VMS");
const QString kGetSnapped = QStringLiteral("SelDevPicDialog_getSnapedFaces_VMS");
const QString kGetSnappedById = QStringLiteral("SelDevPicDialog_getSnapedFacesById_VMS");
const QString kSearchAdded = QStringLiteral("SelDevPicDialog_searchAddedFaces_VMS");
const QString kGetAdded = QStringLiteral("SelDevPicDialog_GetAddedFaces_VMS");
const QString kGetAddedById = QStringLiteral("SelDevPicDialog_GetAddedFacesById_VMS");

QPushButton* button(QWidget* parent, const char* name, int minW, int minH)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(minW, minH);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

ZtDateTimeEdit* timeEdit(QWidget* parent, const char* name)
{
    auto* e = new ZtDateTimeEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumSize(180, 20);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QLatin1String(kTimeFormat));
    return e;
}

} // namespace

// The order is fixed: buildForm creates the widgets, Init fills them and makes the channel pop-up
// and the tree proxy, CreateConnect wires them up, and InitGrpList may already start a search that
// uses all of these. The base gets a watchdog time of 15000 ms.
SelDevFacePicDialog::SelDevFacePicDialog(DeviceIteminfo* dev, QWidget* parent) : FacePickerDialog(parent, 15000), m_pDev(dev)
{
    buildForm();
    Init();
    CreateConnect();
    InitGrpList();
}

SelDevFacePicDialog::~SelDevFacePicDialog()
{
    stopWaitForDialg();
    connectHub(m_pDev, false);
    // The view lets go of the proxy before it is deleted. The proxy was made without a parent, so
    // nothing else here frees it, and with it gone it no longer filters the shared tree while
    // delFaceDevModel changes that.
    if (faceTree)
        faceTree->setModel(nullptr);
    delete m_pTreeProxy;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->delFaceDevModel();
}

// buildUpper comes first because it creates the stack that the capture page is added to;
// buildLower then returns the paging bar into which the extra check box goes.
void SelDevFacePicDialog::buildForm()
{
    setObjectName(QStringLiteral("SelDevFacePicDialog"));
    faceTree = new ZtTreeView(this);
    faceTree->setObjectName(QStringLiteral("faceTree"));
    QVBoxLayout* right = buildUpper(faceTree, 1);
    m_pCaptureFacePage = new QWidget;
    m_pCaptureFacePage->setObjectName(QStringLiteral("m_pCaptureFacePage"));
    auto* cap = new QHBoxLayout(m_pCaptureFacePage);
    cap->setObjectName(QStringLiteral("horizontalLayout_4"));
    cap->setSpacing(4);
    cap->setContentsMargins(0, 0, 0, 0);
    auto* times = new QHBoxLayout;
    times->setObjectName(QStringLiteral("horizontalLayout_3"));
    times->setSpacing(10);
    m_pLabStartTime = new QLabel(m_pCaptureFacePage);
    m_pLabStartTime->setObjectName(QStringLiteral("m_pLabStartTime"));
    m_pDateStart = timeEdit(m_pCaptureFacePage, "m_pDateStart");
    m_pLabEndTime = new QLabel(m_pCaptureFacePage);
    m_pLabEndTime->setObjectName(QStringLiteral("m_pLabEndTime"));
    m_pDateEnd = timeEdit(m_pCaptureFacePage, "m_pDateEnd");
    m_pBtnSearch = button(m_pCaptureFacePage, "m_pBtnSearch", 0, 28);
    for (QWidget* w : {static_cast<QWidget*>(m_pLabStartTime), static_cast<QWidget*>(m_pDateStart),
                       static_cast<QWidget*>(m_pLabEndTime), static_cast<QWidget*>(m_pDateEnd),
                       static_cast<QWidget*>(m_pBtnSearch)})
        times->addWidget(w);
    cap->addLayout(times);
    auto* days = new QHBoxLayout;
    days->setObjectName(QStringLiteral("horizontalLayout_5"));
    days->setSpacing(2);
    days->setContentsMargins(10, 0, 10, 0);
    m_pBtnPrevDay = FacePickerForm::pageButton(m_pCaptureFacePage, "m_pBtnPrevDay", "faceID/prev");
    m_pComDay = new QComboBox(m_pCaptureFacePage);
    m_pComDay->setObjectName(QStringLiteral("m_pComDay"));
    m_pComDay->setMinimumHeight(25);
    m_pBtnNextDay = FacePickerForm::pageButton(m_pCaptureFacePage, "m_pBtnNextDay", "faceID/next");
    days->addWidget(m_pBtnPrevDay);
    days->addWidget(m_pComDay);
    days->addWidget(m_pBtnNextDay);
    cap->addLayout(days);
    m_pBtnChannels = button(m_pCaptureFacePage, "m_pBtnChannels", 110, 28);
    cap->addWidget(m_pBtnChannels);
    cap->addStretch();
    // Becomes index 1 of the stack, after the name row that buildUpper put at 0. doTreeItemClicked
    // switches pages by these numbers.
    m_pRightStack->addWidget(m_pCaptureFacePage);

    const FacePickerForm::PageBar bar = buildLower(right);
    m_pChkAllEx = new QCheckBox(bar.frame);
    m_pChkAllEx->setObjectName(QStringLiteral("m_pChkAllEx"));
    // The row starts as check box, stretch, page buttons. Inserting the second box at 2 and
    // another stretch at 3 places it between two stretches, with the page buttons still at the
    // right end.
    bar.row->insertWidget(2, m_pChkAllEx);
    bar.row->insertStretch(3);
}

void SelDevFacePicDialog::Init()
{
    initShared(1858);
    m_pLabStartTime->setText(LoadStringFromID(798));
    m_pLabEndTime->setText(LoadStringFromID(799));
    m_pBtnSearch->setText(LoadStringFromID(764));
    m_pBtnChannels->setText(LoadStringFromID(921));
    m_pChkAllEx->setText(LoadStringFromID(914));
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_pTreeProxy = new ztTreeModelProxy(true, nullptr);
        m_pTreeProxy->setRexType(6);
        m_pTreeProxy->setDynamicSortFilter(true);
        m_pTreeProxy->setSourceModel(tree);
        tree->initFaceDevModel();
        m_pTreeProxy->update();
        m_pTreeProxy->sort(0);
        faceTree->setModel(m_pTreeProxy);
        faceTree->setProxyModel(m_pTreeProxy);
    }
    auto* delegate = new ZtItemDelegate;
    delegate->setParent(faceTree);
    faceTree->setItemDelegate(delegate);
    const QDate today = QDate::currentDate();
    // The default range is the whole current day, from 00:00:00 to 23:59:59, and the search
    // started while the dialog is being built uses it.
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    m_pEditPage->setText(QStringLiteral("1"));
    m_pSelChannel = new SelChannelWidget(this);
    m_pSelChannel->hide();
    // The item data is the number of days by which the previous and next buttons move the range;
    // the text is just for display.
    m_pComDay->addItem(QStringLiteral("1 ") + LoadStringFromID(999), 1);
    for (int d = 2; d <= 6; ++d)
        m_pComDay->addItem(QString::number(d) + QLatin1Char(' ') + LoadStringFromID(1000), d);
    m_pComDay->addItem(LoadStringFromID(1001), 7);
    m_pComDay->addItem(LoadStringFromID(1002), 30);
    m_pComDay->setCurrentIndex(0);
    // Stays off until a row of the tree has been clicked.
    m_pBtnSearch->setEnabled(false);
    m_pChkSelAll->setChecked(true);
}

void SelDevFacePicDialog::CreateConnect()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &SelDevFacePicDialog::OnSearchBtnClick);
    connectShared();
    // One tick feeds two select-all boxes: the first handler keeps a running count for m_pChkAll,
    // the second recounts the grid for m_pChkAllEx.
    connect(m_pSearchPic, &ZTSearchPicWidget::picSelReq, this, &SelDevFacePicDialog::setSelAllChkBoxStatus);
    connect(m_pSearchPic, &ZTSearchPicWidget::picSelReq, this, [this] { refreshPageAllBox(); });
    for (SSToolButton* b : {m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QToolButton::clicked, this, &SelDevFacePicDialog::OnPageBtnClick);
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] {
        QList<QJsonObject> chosen;
        facePicWidget->getSelPic(chosen);
        // Nothing is removed unless at least one picture in the strip is selected.
        if (!chosen.isEmpty())
            facePicWidget->delSelPic();
    });
    connect(m_pChkAllEx, &QCheckBox::clicked, m_pSearchPic, &ZTSearchPicWidget::setAllPicChkStates);
    connect(m_pBtnChannels, &QPushButton::clicked, this, [this] {
        // The pop-up is a window of its own, so its place is given in screen coordinates: right
        // below the button, as wide as the button and 450 high.
        const QPoint at = m_pBtnChannels->mapToGlobal(QPoint(0, 0));
        m_pSelChannel->setGeometry(at.x(), at.y() + m_pBtnChannels->height(), m_pBtnChannels->width(), 450);
        m_pSelChannel->show();
    });
    connect(m_pBtnPrevDay, &QToolButton::clicked, this, &SelDevFacePicDialog::OnPrevDayBtnClick);
    connect(m_pBtnNextDay, &QToolButton::clicked, this, &SelDevFacePicDialog::OnNextDayBtnClick);
    connect(faceTree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        m_pBtnSearch->setEnabled(true);
        // The view shows the proxy, whose indexes don't carry the tree's item pointers. The index
        // is mapped to the source model because doTreeItemClicked reads internalPointer.
        if (m_pTreeProxy)
            doTreeItemClicked(m_pTreeProxy->mapToSource(index));
    });
}

// Opens the dialog on the given device: expands its node and acts as if its "Snapped faces" entry
// had been clicked, which starts the first search. Without a device, a tree or a node for the
// device it leaves the dialog with no entry chosen.
void SelDevFacePicDialog::InitGrpList()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || tree->faceDevGroups().isEmpty() || !m_pDev)
        return;
    const quint64 id = quint64(m_pDev->m_ID);
    ztGroupData* node = tree->faceDevGroups().value(id, nullptr);
    if (!node)
        return;
    if (m_pTreeProxy)
        faceTree->expand(m_pTreeProxy->mapFromSource(tree->getModelIndex(node)));
    const QList<ztChannelData*> entries = tree->faceEntries();
    for (ztChannelData* e : entries)
        if (e->m_deviceId == id && e->m_name == QLatin1String("Snapped faces"))
            doTreeItemClicked(tree->getModelIndex(e));
}

// A device without a hub is passed over, so a null device is fine too. UniqueConnection keeps
// repeated calls from stacking connections, which would have every reply handled more than once.
void SelDevFacePicDialog::connectHub(DeviceIteminfo* dev, bool on)
{
    auto* hub = dev ? qobject_cast<FaceOperateObj*>(dev->m_pFaceObj) : nullptr;
    if (!hub)
        return;
    if (on) {
        connect(hub, &FaceOperateObj::SelDevPicDialog_Req, this, &SelDevFacePicDialog::On_SelDevPicDialog_Req_Slot,
                Qt::UniqueConnection);
        connect(hub, &FaceOperateObj::Req_Failed, this, &SelDevFacePicDialog::On_Req_Failed_Slot, Qt::UniqueConnection);
    } else {
        disconnect(hub, &FaceOperateObj::SelDevPicDialog_Req, this, &SelDevFacePicDialog::On_SelDevPicDialog_Req_Slot);
        disconnect(hub, &FaceOperateObj::Req_Failed, this, &SelDevFacePicDialog::On_Req_Failed_Slot);
    }
}

// Acts on tree items of type 4 and ignores the rest; the cast to ztChannelData below relies on
// that check.
void SelDevFacePicDialog::doTreeItemClicked(QModelIndex index)
{
    auto* item = index.isValid() ? static_cast<ztItemData*>(index.internalPointer()) : nullptr;
    if (!item || item->m_nTreeItemType != 4)
        return;
    auto* node = static_cast<ztChannelData*>(item);
    m_pCurNode = node;
    DeviceIteminfo* dev = node->getDevice();
    if (!dev)
        return;
    // The old hub is disconnected while m_pDev still points to its device; after the assignment
    // its replies could no longer be cut off from here.
    connectHub(m_pDev, false);
    m_pDev = dev;
    // Has to come before the search, since OnSearchSnappedFaces reads the checked channels from
    // this list. It checks all channels of the new device.
    m_pSelChannel->initChsList(m_pDev, false);
    connectHub(m_pDev, true);
    if (node->m_bSnappedFaces) {
        m_pRightStack->setCurrentIndex(1);
        OnSearchSnappedFaces();
    } else {
        m_pRightStack->setCurrentIndex(0);
        // For a group entry m_chNo carries the group id, which is sent as GrpId.
        OnSearchGrpFaces(quint64(node->m_chNo));
    }
}

// Narrows the base's answer, which accepts any id, to the six tags of this dialog.
bool SelDevFacePicDialog::ownsRequest(const QString& msgId) const
{
    for (const QString* tag : {&kSearchSnapped, &kGetSnapped, &kGetSnappedById, &kSearchAdded, &kGetAdded, &kGetAddedById})
        if (msgId == *tag)
            return true;
    return false;
}

// Addresses whatever m_pDev is at the moment. With no device, no hub or a type missing from the
// table it sends nothing and reports nothing, so a new operation needs its own row in `kinds`.
void SelDevFacePicDialog::send(const QString& msgType, const QString& msgId, const QJsonObject& data)
{
    if (!m_pDev)
        return;
    auto* hub = qobject_cast<FaceOperateObj*>(m_pDev->m_pFaceObj);
    if (!hub)
        return;
    // Each operation under a request kind of its own.
    static const struct {
        const char* msgType;
        const ZtFaceRequest& request;
    } kinds[] = {{"AI_searchSnapedFaces", ZtFaceRequests::DevicePickerSnapSearch},
                 {"AI_getSnapedFaces", ZtFaceRequests::DevicePickerSnapList},
                 {"AI_getSnapedFacesById", ZtFaceRequests::DevicePickerSnapFaces},
                 {"AI_searchAddedFaces", ZtFaceRequests::DevicePickerGroupSearch},
                 {"AI_getAddedFaces", ZtFaceRequests::DevicePickerGroupList},
                 {"AI_getAddedFacesById", ZtFaceRequests::DevicePickerGroupFaces}};
    for (const auto& k : kinds)
        if (msgType == QLatin1String(k.msgType)) {
            hub->sendFaceRequest(m_pDev, QLatin1String(k.request.path), FaceApiMessage::make(msgType, msgId, data),
                                 k.request.index);
            return;
        }
}

void SelDevFacePicDialog::OnSearchBtnClick() { OnSearchSnappedFaces(); }

// First step for captured faces. With no channel checked it warns and sends nothing. The reply
// brings the number of hits, and parseObj_SearchSnapedFaces goes on from there.
void SelDevFacePicDialog::OnSearchSnappedFaces()
{
    // Shared static state: parseObj_SearchSnapedFaces reads it back for MatchedFaces when the
    // reply arrives.
    FaceOperateObj::s_SearchType = 0;
    QList<int> channels;
    m_pSelChannel->getChkChannels(channels);
    if (channels.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    QJsonArray chn;
    for (int c : channels)
        chn.append(c);
    send(QStringLiteral("AI_searchSnapedFaces"), kSearchSnapped,
         QJsonObject{{QStringLiteral("StartTime"), m_pDateStart->dateTime().toString(QLatin1String(kTimeFormat))},
                     {QStringLiteral("EndTime"), m_pDateEnd->dateTime().toString(QLatin1String(kTimeFormat))},
                     {QStringLiteral("Chn"), chn},
                     {QStringLiteral("Similarity"), -1},
                     {QStringLiteral("WithRecord"), 1},
                     {QStringLiteral("Engine"), 1},
                     {QStringLiteral("count"), 0}});
    startWaitForDialg();
}

// First step for a group. The reply brings a count, from which parseObj_SearchAddedFaces asks for
// the ids.
void SelDevFacePicDialog::OnSearchGrpFaces(quint64 groupId)
{
    send(QStringLiteral("AI_searchAddedFaces"), kSearchAdded,
         QJsonObject{{QStringLiteral("FaceInfo"), ztJsonIdObjects({qint64(groupId)}, QStringLiteral("GrpId"))}});
    startWaitForDialg();
}

// Asks for the pictures of one page, `start` being a position in m_uuids. With 65 ids and start 60
// the loop takes positions 60 to 64, so five ids are sent. A negative start or one past the end
// gives an empty list. The old page is dropped first because replies are appended to
// m_snapPagePics.
void SelDevFacePicDialog::Get_PicInfo_By_Page(DeviceIteminfo* dev, int start)
{
    m_snapPagePics.clear();
    QJsonArray ids;
    for (int i = start; i >= 0 && i < m_uuids.size() && i < start + kPageSize; ++i)
        ids.append(QJsonValue::fromVariant(m_uuids.at(i)));
    // send() works on m_pDev, so the wanted device is swapped in for the call and the current one
    // put back after it.
    DeviceIteminfo* keep = m_pDev;
    m_pDev = dev;
    const int engine = FaceOperateObj::s_EngineType;
    send(QStringLiteral("AI_getSnapedFacesById"), kGetSnappedById,
         QJsonObject{{QStringLiteral("Engine"), engine},
                     {QStringLiteral("UUIds"), ids},
                     {QStringLiteral("WithFaceImage"), 1},
                     {QStringLiteral("WithBodyImage"), 0},
                     {QStringLiteral("WithBackgroud"), engine == 0 ? 1 : 0},
                     {QStringLiteral("WithFeature"), 1}});
    m_pDev = keep;
}

void SelDevFacePicDialog::Get_All_GrpFaces(int count)
{
    send(QStringLiteral("AI_getAddedFaces"), kGetAdded,
         QJsonObject{{QStringLiteral("StartIndex"), 0}, {QStringLiteral("Count"), count}, {QStringLiteral("SimpleInfo"), 1}});
}

// The group counterpart of Get_PicInfo_By_Page, with the same slice of at most 30 positions, taken
// from m_faceIds. It clears m_grpPagePics because the reply handler appends to it.
void SelDevFacePicDialog::Get_GrpFacePic_By_Page(int start)
{
    m_grpPagePics.clear();
    QList<qint64> ids;
    for (int i = start; i >= 0 && i < m_faceIds.size() && i < start + kPageSize; ++i)
        ids << m_faceIds.at(i);
    // Library face ids are 64-bit: sent whole.
    send(QStringLiteral("AI_getAddedFacesById"), kGetAddedById,
         QJsonObject{{QStringLiteral("FacesId"), ztJsonIds(ids)},
                     {QStringLiteral("SimpleInfo"), 0},
                     {QStringLiteral("WithImage"), 1},
                     {QStringLiteral("WithFeature"), 1}});
}

// Chooses the fetch by the kind of the current tree entry. False means that no entry with a device
// is selected; true doesn't tell whether a request really went out.
bool SelDevFacePicDialog::getPicForPageChange(int start)
{
    if (!m_pCurNode || !m_pCurNode->getDevice())
        return false;
    if (m_pCurNode->m_bSnappedFaces)
        Get_PicInfo_By_Page(m_pDev, start);
    else
        Get_GrpFacePic_By_Page(start);
    return true;
}

// `start` is a position in the id list, not a page number. The busy box goes up just when a page
// fetch was attempted; otherwise the user gets a warning.
void SelDevFacePicDialog::requestPage(int start)
{
    if (getPicForPageChange(start))
        startWaitForDialg();
    else
        Msg().warning(LoadStringFromID(1303));
}

// Rounds up: 60 hits give 89 / 30 = 2 pages, 61 give 90 / 30 = 3, and 0 give 0, which makes the
// page buttons do nothing. m_nCurPage counts from 0 while the page box shows it from 1.
void SelDevFacePicDialog::updatePageCountRsp(int count)
{
    m_nPageCount = (count + kPageSize - 1) / kPageSize;
    m_pLabPage->setText(QStringLiteral("/") + QString::number(m_nPageCount));
    m_nCurPage = 0;
    m_pEditPage->setText(QStringLiteral("1"));
}

void SelDevFacePicDialog::OnPageBtnClick()
{
    if (m_nPageCount <= 0)
        return;
    // The four buttons share this slot and are told apart by sender(), so it has to be reached
    // through their signals. Previous and next stop at the ends without a request, while first and
    // last fetch their page again even when it is already shown.
    QObject* b = sender();
    if (b == m_pBtnFirst) {
        m_nCurPage = 0;
    } else if (b == m_pBtnLast) {
        m_nCurPage = m_nPageCount - 1;
    } else if (b == m_pBtnPrev) {
        if (m_nCurPage == 0)
            return;
        --m_nCurPage;
    } else if (b == m_pBtnNext) {
        if (m_nCurPage >= m_nPageCount - 1)
            return;
        ++m_nCurPage;
    }
    m_pEditPage->setText(QString::number(m_nCurPage + 1));
    requestPage(m_nCurPage * kPageSize);
}

// Return or Enter loads the page typed in the box; other keys are passed on. Text that isn't a
// number reads as 0 and gets the same error as a typed 0. Page 3 becomes m_nCurPage 2 and a start
// of 60.
void SelDevFacePicDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->ignore();
        return;
    }
    const int page = m_pEditPage->text().toInt();
    if (page == 0) {
        Msg().error(LoadStringFromID(195));
        event->accept();
        return;
    }
    m_nCurPage = page - 1;
    requestPage(m_nCurPage * kPageSize);
    event->ignore();
}

// Moves the range to the days just before it, both ends worked out from the old start. From the
// 10th at 00:00:00 with one day chosen, it becomes the 9th 00:00:00 to the 9th 23:59:59, so
// neighbouring ranges neither overlap nor leave a gap.
void SelDevFacePicDialog::OnPrevDayBtnClick()
{
    const int d = m_pComDay->currentData().toInt();
    const QDateTime start = m_pDateStart->dateTime();
    m_pDateStart->setDateTime(start.addDays(-d));
    m_pDateEnd->setDateTime(start.addSecs(-1));
    OnSearchSnappedFaces();
}

// The mirror of the previous step, worked out from the old end. From the 10th at 23:59:59 with 7
// days, the range becomes the 11th 00:00:00 to the 17th 23:59:59.
void SelDevFacePicDialog::OnNextDayBtnClick()
{
    const int d = m_pComDay->currentData().toInt();
    const QDateTime end = m_pDateEnd->dateTime();
    m_pDateEnd->setDateTime(end.addDays(d));
    m_pDateStart->setDateTime(end.addSecs(1));
    OnSearchSnappedFaces();
}

// Carries a tile's tick over to the strip: state 0 takes the picture out, any other state adds it.
void SelDevFacePicDialog::selPicObjSlot(int state, QJsonObject record)
{
    if (state != 0)
        facePicWidget->AddPicWidget({record}, false);
    else
        facePicWidget->delPicById(record);
}

// Counts the selected tiles afresh and so doesn't depend on m_nChkCount. The empty case is tested
// first, so a page without tiles shows Unchecked although 0 equals 0; 12 of 30 shows
// PartiallyChecked.
void SelDevFacePicDialog::refreshPageAllBox()
{
    QList<QJsonObject> selected;
    m_pSearchPic->getSelPic(selected);
    const int tiles = m_pSearchPic->tiles().size();
    m_pChkAllEx->setCheckState(selected.isEmpty()           ? Qt::Unchecked
                               : selected.size() == tiles ? Qt::Checked
                                                          : Qt::PartiallyChecked);
}

// State 2 is Qt::Checked and adds one; anything else takes one off. The count refers to the page
// shown, so both page updates reset it to 0.
void SelDevFacePicDialog::setSelAllChkBoxStatus(int state)
{
    m_nChkCount += state == 2 ? 1 : -1;
    const int tiles = m_pSearchPic->tiles().size();
    m_pChkAll->setCheckState(m_nChkCount == 0 ? Qt::Unchecked : m_nChkCount == tiles ? Qt::Checked : Qt::PartiallyChecked);
}

// True when the signal being handled came from the hub of the device now selected, which keeps an
// answer from a previously chosen device out of the current lists. sender() is valid only while a
// slot is running, so this must be called from within the handling of a hub signal.
bool SelDevFacePicDialog::fromCurrentHub() const
{
    return m_pDev && sender() && sender() == m_pDev->m_pFaceObj;
}

// Routes a reply by its MsgId to the handler of that step; a reply with another id is ignored.
void SelDevFacePicDialog::On_SelDevPicDialog_Req_Slot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == kSearchSnapped)
        parseObj_SearchSnapedFaces(data);
    else if (msgId == kGetSnapped)
        parseObj_GetSnapedFaces(data);
    else if (msgId == kGetSnappedById)
        parseObj_GetSnapedFacesById(data);
    else if (msgId == kSearchAdded)
        parseObj_SearchAddedFaces(data);
    else if (msgId == kGetAdded)
        parseObj_GetAddedFaces(data);
    else if (msgId == kGetAddedById)
        parseObj_GetAddedFacesById(data);
}

// Second step for captured faces: sets the paging from the count, then asks for all hits from
// index 0 in short form, without face images, because just their ids are needed. The pictures come
// page by page later.
void SelDevFacePicDialog::parseObj_SearchSnapedFaces(QJsonObject data)
{
    if (!fromCurrentHub())
        return;
    const int n = data.value(QStringLiteral("Count")).toInt();
    updatePageCountRsp(n);
    const int engine = FaceOperateObj::s_EngineType;
    send(QStringLiteral("AI_getSnapedFaces"), kGetSnapped,
         QJsonObject{{QStringLiteral("Engine"), engine},
                     {QStringLiteral("MatchedFaces"), FaceOperateObj::s_SearchType},
                     {QStringLiteral("StartIndex"), 0},
                     {QStringLiteral("Count"), n},
                     {QStringLiteral("SimpleInfo"), 1},
                     {QStringLiteral("WithFaceImage"), 0},
                     {QStringLiteral("WithBodyImage"), 0},
                     {QStringLiteral("WithBackgroud"), engine == 0 ? 1 : 0},
                     {QStringLiteral("WithFeature"), 0}});
}

// Keeps the ids in two forms: as received, to be sent back in page requests, and as keys, to check
// incoming pictures against. Both are stored only when the reply is from the current hub, then the
// first page is fetched.
void SelDevFacePicDialog::parseObj_GetSnapedFaces(QJsonObject data)
{
    QList<QVariant> uuids;
    QSet<QString> keys;
    for (const QJsonValue& v : data.value(QStringLiteral("SnapedFaceInfo")).toArray()) {
        const QJsonValue id = v.toObject().value(QStringLiteral("UUId"));
        uuids << id.toVariant();
        keys.insert(faceRecordKey(id));
    }
    if (!fromCurrentHub())
        return;
    m_uuids = uuids;
    m_uuidKeys = keys;
    Get_PicInfo_By_Page(m_pDev, 0);
}

// Takes a picture only if its id belongs to the current result list and the same record isn't
// there yet, so leftovers of another search and repeated records don't reach the grid.
void SelDevFacePicDialog::parseObj_GetSnapedFacesById(QJsonObject data)
{
    for (const QJsonValue& v : data.value(QStringLiteral("SnapedFaceInfo")).toArray()) {
        const QJsonObject o = v.toObject();
        if (m_uuidKeys.contains(faceRecordKey(o.value(QStringLiteral("UUId")))) && !m_snapPagePics.contains(o))
            m_snapPagePics.append(o);
    }
    updatePicForPageRsp();
}

void SelDevFacePicDialog::updatePicForPageRsp()
{
    // Reset before the tiles are added, so that a picSelReq emitted while they are being added
    // would count from 0.
    m_nChkCount = 0;
    m_pSearchPic->AddPicWidget(m_snapPagePics);
}

// Second step for a group: the count sets the paging and is also the number of entries asked for,
// so that m_faceIds can cover all pages.
void SelDevFacePicDialog::parseObj_SearchAddedFaces(QJsonObject data)
{
    const int n = data.value(QStringLiteral("Count")).toInt();
    updatePageCountRsp(n);
    Get_All_GrpFaces(n);
}

// Ids are kept in reply order, so a page is simply a run of positions: page 2 covers positions 30
// to 59. The first page is fetched as soon as the list is complete.
void SelDevFacePicDialog::parseObj_GetAddedFaces(QJsonObject data)
{
    m_faceIds.clear();
    const int n = data.value(QStringLiteral("Count")).toInt();
    const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
    for (int i = 0; i < n; ++i) {
        // Past the end of the array an entry reads as face 0.
        qint64 id = 0;
        jsonId(faces.at(i).toObject().value(QStringLiteral("Id")), &id);
        m_faceIds << id;
    }
    Get_GrpFacePic_By_Page(0);
}

void SelDevFacePicDialog::parseObj_GetAddedFacesById(QJsonObject data)
{
    const int n = data.value(QStringLiteral("Count")).toInt();
    const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
    for (int i = 0; i < n; ++i)
        m_grpPagePics << faces.at(i).toObject();
    updateGrpFacePicForPageRsp();
}

// Unlike the update for captured faces, this one also passes the grid the pictures already in the
// strip.
void SelDevFacePicDialog::updateGrpFacePicForPageRsp()
{
    m_nChkCount = 0;
    m_pSearchPic->AddGrpFacePic(m_grpPagePics, facePicWidget->picMap());
}

// The bool argument is left untouched; the result is whatever the strip reports as selected.
void SelDevFacePicDialog::getSelPic(QList<QJsonObject>& out, bool&) { facePicWidget->getSelPic(out); }

// Runs the picker modally and returns true when the frame ends with 1; on any other result `out`
// is left as it was. The selection is read while the frame is still in scope, as the content was
// handed to it.
bool SelDevFacePicDialog::pick(DeviceIteminfo* dev, QList<QJsonObject>& out)
{
    // Declared before the dialog and so destroyed after the frame. Its lifetime spans the whole
    // run, including the first search sent from the constructor.
    FaceEngineFlag engine;
    auto* content = new SelDevFacePicDialog(dev, nullptr);
    Dialog_Base frame(content, LoadStringFromID(631), nullptr, true, 0);
    frame.raise();
    frame.activateWindow();
    if (frame.exec() != 1)
        return false;
    bool flag = true;
    content->getSelPic(out, flag);
    return true;
}
