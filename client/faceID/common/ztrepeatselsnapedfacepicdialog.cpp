/*
 * Lets the user search a device's face snapshots by time, channel and similarity, optionally
 * against head pictures, page through the hits and tick some to hand back through pick. A search
 * runs as a chain of requests: ticked snapshots are first added as compare faces, then the search
 * returns a count, then the records are fetched in blocks until they are all there, and only then
 * is the first page shown. Each step is started by the reply to the one before it. Replies carry a
 * tag but no search number, so m_nSearch, m_waiting and m_deferred together decide whether a reply
 * belongs to the current search or to one the user has already replaced.
 */
#include "ztrepeatselsnapedfacepicdialog.h"
#include "facerequests.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "selchannelwidget.h"
#include "sstoolbutton.h"
#include "ztdatetimeedit.h"
#include "ztfaceimagewidget.h"
#include "ztpicselwidget.h"
#include "ztsearchpicwidget.h"
#include "ztwaitbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These tags travel with the requests and come back as MsgId. They are also the keys of m_waiting
// and m_deferred, so each kind of request has a queue of its own.
const QString kSearchTag = QStringLiteral("RepeatDialog_SearchSnapedFaces_VMS");
const QString kPageTag = QStringLiteral("RepeatDialog_GetSnapedFaces_VMS");
const QString kCompareTag = QStringLiteral("RepeatDialog_AddCompareFaces_VMS");
// Two independent sizes: 450 hits are fetched in blocks of up to 200 records but shown as 45 pages
// of 10.
constexpr int kPerPage = 10;
constexpr int kPerRead = 200;
constexpr int kWatchdogMs = 15000;
// The search button's caption ("Search"; the form's own number names a name field here).
constexpr int kTextSearch = 764;

SSToolButton* stripButton(QWidget* parent, const char* name, const char* picture)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(16, 16);
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(picture), true, QStringLiteral("png")), 3, 16, 6, 0);
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, int minW, int minH)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(minW, minH);
    return b;
}

ZtDateTimeEdit* timeEdit(QWidget* parent, const char* name)
{
    auto* e = new ZtDateTimeEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumSize(170, 20);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return e;
}

Qt::CheckState stateOf(int checked, int shown)
{
    // Zero is tested first so that an empty panel, 0 of 0, shows an empty box and not a ticked
    // one. 3 of 10 gives the partial state, 10 of 10 the ticked one.
    if (checked == 0)
        return Qt::Unchecked;
    return checked == shown ? Qt::Checked : Qt::PartiallyChecked;
}

} // namespace

ZTRepeatSelSnapedFacePicDialog::ZTRepeatSelSnapedFacePicDialog(DeviceIteminfo* device, QWidget* parent)
    : Widget_DialogBase(parent), m_pDevice(device)
{
    // The order matters: init fills the widgets buildForm made, and CreateConnect comes last so
    // that the default texts set in init trigger no slots.
    buildForm();
    init();
    CreateConnect();
}

ZTRepeatSelSnapedFacePicDialog::~ZTRepeatSelSnapedFacePicDialog()
{
    m_pWaitBox->close();
}

void ZTRepeatSelSnapedFacePicDialog::buildForm()
{
    setObjectName(QStringLiteral("ZTRepeatSelSnapedFacePicDialog"));
    resize(876, 588);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));

    auto* top = new QGridLayout;
    top->setObjectName(QStringLiteral("gridLayout"));
    m_pLabStartTime = new QLabel(this);
    m_pLabStartTime->setObjectName(QStringLiteral("m_pLabStartTime"));
    m_pDateStart = timeEdit(this, "m_pDateStart");
    m_pLabEndTime = new QLabel(this);
    m_pLabEndTime->setObjectName(QStringLiteral("m_pLabEndTime"));
    m_pDateEnd = timeEdit(this, "m_pDateEnd");
    m_pBtnPrevDay = stripButton(this, "m_pBtnPrevDay", "faceID/prev");
    m_pComBoxDaySearch = new QComboBox(this);
    m_pComBoxDaySearch->setObjectName(QStringLiteral("m_pComBoxDaySearch"));
    m_pComBoxDaySearch->setMinimumHeight(25);
    m_pBtnNextDay = stripButton(this, "m_pBtnNextDay", "faceID/next");
    m_pBtnChannels = pushButton(this, "m_pBtnChannels", 110, 28);
    m_pBtnSearch = pushButton(this, "m_pBtnSearch", 0, 28);
    m_pBtnSearch->setMaximumWidth(100);
    top->addWidget(m_pLabStartTime, 0, 0);
    top->addWidget(m_pDateStart, 0, 1);
    top->addWidget(m_pLabEndTime, 0, 2);
    top->addWidget(m_pDateEnd, 0, 3);
    top->addWidget(m_pBtnPrevDay, 0, 4);
    top->addWidget(m_pComBoxDaySearch, 0, 5);
    top->addWidget(m_pBtnNextDay, 0, 6);
    top->addWidget(m_pBtnChannels, 0, 7, 1, 2);
    top->addWidget(m_pBtnSearch, 0, 9);
    m_pHeadPic = new ztPicSelwidget(this);
    m_pHeadPic->setObjectName(QStringLiteral("m_pHeadPic"));
    m_pHeadPic->setMaximumHeight(245);
    top->addWidget(m_pHeadPic, 1, 0, 4, 7);
    m_pChkSelectAllHeadPic = new QCheckBox(this);
    m_pChkSelectAllHeadPic->setObjectName(QStringLiteral("m_pChkSelectAllHeadPic"));
    m_pBtnDelete = pushButton(this, "m_pBtnDelete", 0, 28);
    auto* similarity = new QHBoxLayout;
    similarity->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_pLabSimilarity = new QLabel(this);
    m_pLabSimilarity->setObjectName(QStringLiteral("m_pLabSimilarity"));
    m_pLineSimilarity = new QLineEdit(this);
    m_pLineSimilarity->setObjectName(QStringLiteral("m_pLineSimilarity"));
    m_pLineSimilarity->setMaximumWidth(100);
    m_pLabPersent = new QLabel(QStringLiteral("%"), this);
    m_pLabPersent->setObjectName(QStringLiteral("m_pLabPersent"));
    similarity->addWidget(m_pLabSimilarity);
    similarity->addWidget(m_pLineSimilarity);
    similarity->addWidget(m_pLabPersent);
    similarity->addStretch();
    top->addWidget(m_pChkSelectAllHeadPic, 1, 7);
    top->addWidget(m_pBtnDelete, 2, 7);
    top->addLayout(similarity, 3, 7, 1, 3);
    top->setRowStretch(4, 1);
    outer->addLayout(top, 1);

    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("scrollArea"));
    area->setWidgetResizable(true);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    m_pWidSelPic = new ZTSearchPicWidget;
    m_pWidSelPic->setObjectName(QStringLiteral("m_pWidSelPic"));
    area->setWidget(m_pWidSelPic);
    outer->addWidget(area, 2);

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    m_pChkSelectAll = new QCheckBox(this);
    m_pChkSelectAll->setObjectName(QStringLiteral("m_pChkSelectAll"));
    m_pBtnFirst = stripButton(this, "m_pBtnFirst", "faceID/first");
    m_pBtnPrev = stripButton(this, "m_pBtnPrev", "faceID/prev");
    m_pLinePage = new QLineEdit(this);
    m_pLinePage->setObjectName(QStringLiteral("m_pLinePage"));
    m_pLinePage->setFixedWidth(100);
    m_pLinePage->setMinimumHeight(23);
    m_pLabPage = new QLabel(this);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    m_pLabPage->setMinimumHeight(25);
    m_pBtnNext = stripButton(this, "m_pBtnNext", "faceID/next");
    m_pBtnLast = stripButton(this, "m_pBtnLast", "faceID/last");
    m_pBtnOk = pushButton(this, "m_pBtnOk", 100, 28);
    m_pBtnCancel = pushButton(this, "m_pBtnCancel", 100, 28);
    bottom->addWidget(m_pChkSelectAll);
    for (QWidget* w : {static_cast<QWidget*>(m_pBtnFirst), static_cast<QWidget*>(m_pBtnPrev),
                       static_cast<QWidget*>(m_pLinePage), static_cast<QWidget*>(m_pLabPage),
                       static_cast<QWidget*>(m_pBtnNext), static_cast<QWidget*>(m_pBtnLast)})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(m_pBtnOk);
    bottom->addWidget(m_pBtnCancel);
    outer->addLayout(bottom);
}

void ZTRepeatSelSnapedFacePicDialog::init()
{
    setFixedSize(900, 790);
    m_pLabStartTime->setText(LoadStringFromID(798));
    m_pLabEndTime->setText(LoadStringFromID(799));
    m_pBtnChannels->setText(LoadStringFromID(808));
    m_pBtnSearch->setText(LoadStringFromID(kTextSearch));
    m_pChkSelectAllHeadPic->setText(LoadStringFromID(230));
    m_pBtnDelete->setText(LoadStringFromID(54));
    m_pLabSimilarity->setText(LoadStringFromID(796));
    m_pChkSelectAll->setText(LoadStringFromID(230));
    m_pBtnOk->setText(LoadStringFromID(754));
    m_pBtnCancel->setText(LoadStringFromID(755));

    // The item data is the number of days; the previous and next buttons read it with currentData,
    // so the captions can change freely.
    m_pComBoxDaySearch->addItem(QStringLiteral("1") + LoadStringFromID(999), 1);
    for (int d = 2; d <= 6; ++d)
        m_pComBoxDaySearch->addItem(QString::number(d) + LoadStringFromID(1000), d);
    m_pComBoxDaySearch->addItem(LoadStringFromID(1001), 7);
    m_pComBoxDaySearch->addItem(LoadStringFromID(1002), 30);
    m_pComBoxDaySearch->setCurrentIndex(0);

    // The range covers today from 00:00:00 to 23:59:59, both ends included. The day buttons count
    // on this one-second gap between neighbouring ranges.
    const QDate today = QDate::currentDate();
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    m_pLineSimilarity->setText(QStringLiteral("70"));
    // Accepts 100 or exactly two digits. A single digit is an unfinished entry to the validator
    // but may stand in the field, and the search sends whatever number is there.
    m_pLineSimilarity->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^100|([0-9]{2})$"), Qt::CaseSensitive), m_pLineSimilarity));
    m_pLinePage->setText(QStringLiteral("1"));
    m_pLinePage->setValidator(new QIntValidator(1, 666666666, m_pLinePage));
    // The label doubles as storage: OnPageBtnClick and keyPressEvent strip the slash and read the
    // page count back, so the text must stay a slash followed by a number.
    m_pLabPage->setText(QStringLiteral("/1"));
    m_pChkSelectAllHeadPic->setChecked(true);
    m_pChkSelectAll->setChecked(false);
    m_pBtnChannels->setAutoDefault(false);
    m_pBtnSearch->setAutoDefault(false);

    m_pWaitBox = new ZtWaitBox(this, kWatchdogMs);
    m_pSelChannel = new SelChannelWidget(this);
    m_pSelChannel->hide();
    if (m_pDevice)
        m_pSelChannel->initChsList(m_pDevice, false);
}

void ZTRepeatSelSnapedFacePicDialog::CreateConnect()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &ZTRepeatSelSnapedFacePicDialog::OnSearchBtnClick);
    // The wait box closes when the result panel reports that its tiles are in place.
    connect(m_pWidSelPic, &ZTSearchPicWidget::addPicFinish, this, &ZTRepeatSelSnapedFacePicDialog::stopWaitForDialg);
    connect(m_pWidSelPic, &ZTSearchPicWidget::picClickReq, this, &ZTRepeatSelSnapedFacePicDialog::OnPicClickReq);
    connect(m_pWidSelPic, &ZTSearchPicWidget::picSelReq, this, &ZTRepeatSelSnapedFacePicDialog::setSelAllChkBoxStatus);
    connect(m_pBtnChannels, &QPushButton::clicked, this, [this] {
        const QPoint at = m_pBtnChannels->mapToGlobal(QPoint(0, 0));
        m_pSelChannel->setGeometry(at.x(), at.y() + m_pBtnChannels->height(), m_pBtnChannels->width(), 450);
        m_pSelChannel->show();
    });
    // OK with nothing ticked does nothing and leaves the dialog open; in mode 1 more than one
    // ticked picture is refused with a message.
    connect(m_pBtnOk, &QPushButton::clicked, this, [this] {
        QList<QJsonObject> picked;
        m_pWidSelPic->getSelPic(picked);
        if (picked.isEmpty())
            return;
        if (m_nSelMode == 1 && picked.size() > 1) {
            Msg().warning(LoadStringFromID(1694));
            return;
        }
        emit doneRequest(ResultType_Done, nullptr);
    });
    // Nothing picked: the caller sees -1, as after the frame's close button.
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
    connect(m_pBtnDelete, &QPushButton::clicked, this, &ZTRepeatSelSnapedFacePicDialog::OnDeleteBtnClick);
    // clicked is used and not toggled or stateChanged: setSelAllChkBoxStatus sets these boxes from
    // code, which does not emit clicked, so a partial state cannot tick or untick the tiles in
    // return.
    connect(m_pChkSelectAllHeadPic, &QCheckBox::clicked, m_pHeadPic, &ztPicSelwidget::selPic);
    connect(m_pChkSelectAll, &QCheckBox::clicked, m_pWidSelPic, &ZTSearchPicWidget::setAllPicChkStates);
    connect(m_pHeadPic, &ztPicSelwidget::HeadPicSelReq, this, &ZTRepeatSelSnapedFacePicDialog::setSelAllChkBoxStatus);
    connect(m_pHeadPic, &ztPicSelwidget::HeadPicClickReq, this, &ZTRepeatSelSnapedFacePicDialog::OnPicClickReq);
    // The four buttons share one slot, which tells them apart by sender().
    for (SSToolButton* b : {m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QToolButton::clicked, this, &ZTRepeatSelSnapedFacePicDialog::OnPageBtnClick);
    connect(m_pBtnPrevDay, &QToolButton::clicked, this, &ZTRepeatSelSnapedFacePicDialog::OnPrevDayBtnClick);
    connect(m_pBtnNextDay, &QToolButton::clicked, this, &ZTRepeatSelSnapedFacePicDialog::OnNextDayBtnClick);
    // An emptied field becomes 0. setText emits textChanged once more, but the text is then not
    // empty and the recursion ends.
    connect(m_pLineSimilarity, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_pLineSimilarity->setText(QString::number(0));
    });
    // Replies and failures reach the dialog only through the hub of its device; without a device
    // or a hub, nothing is connected and send drops every request.
    if (m_pDevice)
        if (auto* hub = qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj)) {
            connect(hub, &FaceOperateObj::Req_Failed, this, &ZTRepeatSelSnapedFacePicDialog::On_Req_Failed_Slot);
            connect(hub, &FaceOperateObj::RepeatVisitor_rsp, this, &ZTRepeatSelSnapedFacePicDialog::RepeatVisitor_rspSlot);
        }
}

void ZTRepeatSelSnapedFacePicDialog::setPic(QJsonObject pic) { showHeads({pic}); }

// True shows the select-all box and false hides it, in spite of the method's name.
void ZTRepeatSelSnapedFacePicDialog::hideChk(bool show) { m_pChkSelectAll->setVisible(show); }

void ZTRepeatSelSnapedFacePicDialog::getSelPic(QList<QJsonObject>& out) const { m_pWidSelPic->getSelPic(out); }

void ZTRepeatSelSnapedFacePicDialog::showHeads(const QList<QJsonObject>& heads)
{
    // Both fills replace what the panel showed; in mode 1 each head picture
    // also reports its check box, for the select-all box.
    m_pHeadPic->AddHeadPicByMore(m_nSelMode == 1 ? QList<QJsonObject>() : heads);
    // Each head goes in as a list of one. AddHeadPicBySingle takes a single record per call and
    // skips one already shown, so equal heads give one tile in this mode.
    if (m_nSelMode == 1)
        for (const QJsonObject& h : heads)
            m_pHeadPic->AddHeadPicBySingle({h});
    setSelAllChkBoxStatus(0);
}

void ZTRepeatSelSnapedFacePicDialog::send(const QString& msgType, const QString& tag, const QJsonObject& data)
{
    // Without a device or hub the request is dropped before the queues are touched, so nothing is
    // left waiting for a reply that cannot come.
    DeviceIteminfo* d = m_pDevice;
    if (!d || !qobject_cast<FaceOperateObj*>(d->m_pFaceObj))
        return;
    const ZtFaceRequest& kind = msgType == QLatin1String("AI_searchSnapedFaces") ? ZtFaceRequests::SnapPickerSearch
                               : msgType == QLatin1String("AI_addCompareFaces") ? ZtFaceRequests::SnapPickerCompareAdd
                                                                                 : ZtFaceRequests::SnapPickerList;
    const Request request{QLatin1String(kind.path), kind.index, FaceApiMessage::make(msgType, tag, data)};
    // Replies name no search: while one of an earlier search is awaited
    // under this tag, the request waits for it, so that the replies of
    // one tag always come back from one search.
    const QList<int>& waiting = m_waiting[tag];
    // Requests of the same search do not hold each other up. If search 4 still awaits a reply when
    // search 5 asks, the queue holds [4] and the request of 5 is put aside; the reply to 4 empties
    // the queue and takeReply sends it.
    if (std::any_of(waiting.cbegin(), waiting.cend(), [this](int n) { return n != m_nSearch; })) {
        // One place per tag: a newer request replaces the one put aside before.
        m_deferred[tag] = request;
        return;
    }
    post(tag, request);
}

void ZTRepeatSelSnapedFacePicDialog::post(const QString& tag, const Request& request)
{
    DeviceIteminfo* d = m_pDevice;
    auto* hub = d ? qobject_cast<FaceOperateObj*>(d->m_pFaceObj) : nullptr;
    if (!hub)
        return;
    // Entered before the call, so that a reply or failure arriving while it runs already finds its
    // entry. A deferred request is entered under the current number, which is right because a new
    // search clears m_deferred.
    m_waiting[tag].append(m_nSearch);
    hub->sendFaceRequest(d, request.path, request.body, request.index);
}

bool ZTRepeatSelSnapedFacePicDialog::takeReply(const QString& tag)
{
    QList<int>& waiting = m_waiting[tag];
    // Nobody waits under this tag, for instance after a failure has cleared the queues: the late
    // reply is ignored.
    if (waiting.isEmpty())
        return false;
    // Replies are matched in the order the requests went out: the oldest entry is taken, and the
    // reply counts only if that entry carries the current search's number.
    if (waiting.takeFirst() == m_nSearch)
        return true;
    // An earlier search's: dropped; the current one's request goes out once none is left.
    if (waiting.isEmpty() && m_deferred.contains(tag))
        post(tag, m_deferred.take(tag));
    return false;
}

void ZTRepeatSelSnapedFacePicDialog::OnSearchBtnClick() { OnSearchSnappedFaces(); }

void ZTRepeatSelSnapedFacePicDialog::OnSearchSnappedFaces()
{
    // From here on every reply to an earlier search is out of date, and takeReply will drop it.
    ++m_nSearch;
    // What an earlier search put aside must go too; it would otherwise be sent later and be
    // counted as belonging to this one.
    m_deferred.clear();
    m_nStartIndex = 0;
    m_nRemainCount = 0;
    m_SnapInfoList.clear();
    m_CompareFaceList.clear();
    QList<QJsonObject> checked;
    // Read before the panel is emptied in the next step, which takes the ticked tiles away.
    m_pWidSelPic->getSelPic(checked);
    m_pWidSelPic->AddPicWidget(QList<QJsonObject>());
    m_nResultCount = 0;
    // With 0 pages the next button does nothing and Enter reports a wrong page until results
    // arrive.
    m_pLabPage->setText(QStringLiteral("/%1").arg(0));
    m_pLinePage->setText(QStringLiteral("1"));
    // Two ways to search: ticked snapshots are first turned into compare faces, and the search
    // follows from the reply. Without them the search starts at once with the ticked heads, or by
    // time and channel alone if no head is ticked.
    if (checked.isEmpty()) {
        QList<QJsonObject> heads;
        m_pHeadPic->getSelPic(heads);
        ToSearchSnapedFace(heads);
    } else {
        ToAddCompareFaces(checked);
    }
}

void ZTRepeatSelSnapedFacePicDialog::ToSearchSnapedFace(const QList<QJsonObject>& heads)
{
    // Statics shared by all face windows. addHeadTile reads s_EngineType when it makes a tile, so
    // a value set here also affects tiles made later elsewhere.
    FaceOperateObj::s_SearchType = 1;
    FaceOperateObj::s_EngineType = 0;
    QList<int> channels;
    m_pSelChannel->getChkChannels(channels);
    // Stops before anything is sent or the wait box opens. The old results have been cleared by
    // then, so the panel stays empty.
    if (channels.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    QJsonArray chn;
    for (int c : channels)
        chn.append(c);
    // Without an AM/PM mark in the format, hh counts from 00 to 23, so 15:30 goes out as 15.
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QJsonObject data{{QStringLiteral("StartTime"), m_pDateStart->dateTime().toString(format)},
                     {QStringLiteral("EndTime"), m_pDateEnd->dateTime().toString(format)},
                     {QStringLiteral("Chn"), chn},
                     {QStringLiteral("Similarity"), m_pLineSimilarity->text().toInt()},
                     {QStringLiteral("Engine"), 0}};
    if (!heads.isEmpty()) {
        QJsonArray faces;
        // Only the Id is sent, so a head must already be known to the device. This is why ticked
        // snapshots take the way through ToAddCompareFaces.
        for (const QJsonObject& h : heads)
            faces.append(QJsonObject{{QStringLiteral("Id"), h.value(QStringLiteral("Id"))}});
        data.insert(QStringLiteral("FaceInfo"), faces);
    }
    data.insert(QStringLiteral("count"), heads.size());
    qCDebug(ztDebugLog) << "req obj:" << QJsonDocument(FaceApiMessage::make(QStringLiteral("AI_searchSnapedFaces"), kSearchTag, data))
                                  .toJson(QJsonDocument::Compact);
    send(QStringLiteral("AI_searchSnapedFaces"), kSearchTag, data);
    startWaitForDialg();
}

void ZTRepeatSelSnapedFacePicDialog::ToAddCompareFaces(const QList<QJsonObject>& records)
{
    QJsonArray faces;
    for (const QJsonObject& r : records)
        faces.append(QJsonObject{{QStringLiteral("Image1"), r.value(QStringLiteral("FaceImage"))}});
    send(QStringLiteral("AI_addCompareFaces"), kCompareTag,
         QJsonObject{{QStringLiteral("WithImage"), 1}, {QStringLiteral("WithFeature"), 0}, {QStringLiteral("FaceInfo"), faces}});
    startWaitForDialg();
}

void ZTRepeatSelSnapedFacePicDialog::GetSnapsInfoByPage()
{
    // Remaining falls when the records arrive, by what arrived.
    const int n = std::min(m_nRemainCount, kPerRead);
    send(QStringLiteral("AI_getSnapedFaces"), kPageTag,
         QJsonObject{{QStringLiteral("Engine"), 0},
                     {QStringLiteral("StartIndex"), m_nStartIndex},
                     {QStringLiteral("Count"), n},
                     {QStringLiteral("SimpleInfo"), 0},
                     {QStringLiteral("WithFaceImage"), 1},
                     {QStringLiteral("WithBodyImage"), 0},
                     {QStringLiteral("WithBackgroud"), 0},
                     {QStringLiteral("WithFeature"), 0}});
}

void ZTRepeatSelSnapedFacePicDialog::RepeatVisitor_rspSlot(QJsonObject reply)
{
    stopWaitForDialg();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString tag = data.value(QStringLiteral("MsgId")).toString();
    // The hub also carries the replies to the strip's adds and deletes. Tags other than these
    // three are left to their own listeners.
    if (tag != kSearchTag && tag != kPageTag && tag != kCompareTag)
        return;
    if (!takeReply(tag))
        return; // an earlier search's, or one nobody waits for any more
    if (tag == kSearchTag)
        parseRepeatDialogObj_SearchSnapedFaces(data);
    else if (tag == kPageTag)
        parseRepeatDialogObj_GetSnapedFaces(data);
    else
        parseRepeatDialogObj_AddCompareFaces(data);
}

void ZTRepeatSelSnapedFacePicDialog::parseRepeatDialogObj_SearchSnapedFaces(QJsonObject data)
{
    // A missing or negative count is treated as 0 and ends the search with the message for no
    // result.
    m_nRemainCount = std::max(0, data.value(QStringLiteral("Count")).toInt());
    qCDebug(ztDebugLog) << "total count:" << m_nRemainCount;
    if (m_nRemainCount != 0) {
        m_nStartIndex = 0;
        GetSnapsInfoByPage();
        return;
    }
    Msg().warning(LoadStringFromID(1278));
    stopWaitForDialg();
}

void ZTRepeatSelSnapedFacePicDialog::parseRepeatDialogObj_GetSnapedFaces(QJsonObject data)
{
    const QJsonArray records = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    const int arrived = records.size();
    // Only an empty first block means that nothing was found; an empty later block falls through
    // and the records collected so far are shown.
    if (arrived == 0 && m_SnapInfoList.isEmpty()) {
        Msg().warning(LoadStringFromID(1278));
        stopWaitForDialg();
        return;
    }
    // Advances by what arrived, not by what was asked: if 200 were asked for and 150 came, the
    // next request starts 150 further on and no record is skipped.
    m_nStartIndex += arrived;
    for (const QJsonValue& r : records)
        m_SnapInfoList.append(r.toObject());
    m_nRemainCount = std::max(0, m_nRemainCount - arrived);
    // An empty page ends the fetch with what came before it.
    if (m_nRemainCount != 0 && arrived != 0) {
        GetSnapsInfoByPage();
        return;
    }
    // Counted from the records held and not from the announced number, so that the page count
    // never points past the list.
    m_nResultCount = m_SnapInfoList.size();
    m_pLabPage->setText(QStringLiteral("/%1").arg(pageCount()));
    // Set before ShowByPage, which takes the page to show from this field.
    m_pLinePage->setText(QStringLiteral("1"));
    ShowByPage();
}

void ZTRepeatSelSnapedFacePicDialog::parseRepeatDialogObj_AddCompareFaces(QJsonObject data)
{
    for (const QJsonValue& f : data.value(QStringLiteral("FaceInfo")).toArray()) {
        const QJsonObject face = f.toObject();
        // A picture the device refused stands for nobody.
        if (face.value(QStringLiteral("Id")).toDouble(-1) < 0)
            continue;
        m_CompareFaceList.append(face);
    }
    QList<QJsonObject> heads;
    // Read before showHeads rebuilds the panel. Heads the user had unticked are not in this list,
    // so they disappear from the panel and stay out of the search.
    m_pHeadPic->getSelPic(heads);
    heads += m_CompareFaceList;
    showHeads(heads);
    ToSearchSnapedFace(heads);
}

// Rounds up: 41 results give (41 + 9) / 10 = 5 pages, 40 give 4, and 0 give 0.
int ZTRepeatSelSnapedFacePicDialog::pageCount() const { return (m_nResultCount + kPerPage - 1) / kPerPage; }

void ZTRepeatSelSnapedFacePicDialog::ShowByPage()
{
    // Pages count from 1; an empty field reads as 0 and leaves the panel as it is.
    const int p = m_pLinePage->text().toInt();
    if (p == 0)
        return;
    QList<QJsonObject> page;
    // The last page may be short: page 5 of 41 results runs from index 40 to below 41 and shows
    // one picture.
    const int end = std::min(p * kPerPage, m_nResultCount);
    for (int i = std::max(0, (p - 1) * kPerPage); i < end && i < m_SnapInfoList.size(); ++i)
        page.append(m_SnapInfoList.at(i));
    m_pWidSelPic->AddPicWidget(page);
}

void ZTRepeatSelSnapedFacePicDialog::OnPageBtnClick()
{
    const int t = m_pLabPage->text().remove(QLatin1Char('/')).toInt();
    const int p = m_pLinePage->text().toInt();
    // sender() is set only while a signal is being delivered. Called directly, the slot matches
    // none of the buttons and returns without changing the page.
    QObject* b = sender();
    if (b == m_pBtnFirst) {
        m_pLinePage->setText(QStringLiteral("1"));
    } else if (b == m_pBtnLast) {
        // After a search without results the label says /0, and the field goes to 1 instead of 0.
        m_pLinePage->setText(QString::number(t == 0 ? 1 : t));
    } else if (b == m_pBtnPrev) {
        if (p == 1)
            return;
        m_pLinePage->setText(QString::number(p - 1));
    } else if (b == m_pBtnNext) {
        // Also stops if a number beyond the last page was typed but not confirmed.
        if (p >= t)
            return;
        m_pLinePage->setText(QString::number(p + 1));
    } else {
        return;
    }
    ShowByPage();
}

void ZTRepeatSelSnapedFacePicDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int p = m_pLinePage->text().toInt();
        const int t = m_pLabPage->text().remove(QLatin1Char('/')).toInt();
        // Checked here because the field's validator knows no page count: it lets through any
        // number up to its fixed limit.
        if (p <= 0 || p > t) {
            Msg().error(LoadStringFromID(195));
            return;
        }
        ShowByPage();
    }
    event->ignore();
}

void ZTRepeatSelSnapedFacePicDialog::OnPrevDayBtnClick()
{
    const int n = m_pComBoxDaySearch->currentData().toInt();
    // Kept in a variable because both new ends derive from the old start. With 1 day, a range
    // starting on the 10th at 00:00:00 becomes the 9th from 00:00:00 to 23:59:59.
    const QDateTime start = m_pDateStart->dateTime();
    m_pDateStart->setDateTime(start.addDays(-n));
    m_pDateEnd->setDateTime(start.addSecs(-1));
    OnSearchSnappedFaces();
}

void ZTRepeatSelSnapedFacePicDialog::OnNextDayBtnClick()
{
    const int n = m_pComBoxDaySearch->currentData().toInt();
    // The mirror of the previous-day step, derived from the old end: with 7 days, an end on the
    // 10th at 23:59:59 gives the 11th at 00:00:00 to the 17th at 23:59:59. A start the user had
    // set by hand plays no part.
    const QDateTime end = m_pDateEnd->dateTime();
    m_pDateStart->setDateTime(end.addSecs(1));
    m_pDateEnd->setDateTime(end.addDays(n));
    OnSearchSnappedFaces();
}

void ZTRepeatSelSnapedFacePicDialog::OnPicClickReq(QVariant id)
{
    // Both panels report clicks to this slot. Snapshots are looked up by UUId first, and only an
    // id found in none of them is tried as the Id of a head.
    for (const QJsonObject& r : qAsConst(m_SnapInfoList)) {
        if (r.value(QStringLiteral("UUId")).toVariant() != id)
            continue;
        // With single choice a click moves the tick: all are cleared before this one is set. In
        // the other modes the click goes to setChkStatus for this picture alone.
        if (m_nSelMode == 1) {
            m_pWidSelPic->setAllPicChkStates(false);
            m_pWidSelPic->setOnePicChkStates(r);
        } else {
            m_pWidSelPic->setChkStatus(id);
        }
        return;
    }
    // picMap returns a copy; kept in a local, it stays valid for the loop whatever setChkStatus
    // causes.
    const QMap<ZTFaceImageWidget*, QJsonObject> heads = m_pHeadPic->picMap();
    for (const QJsonObject& h : heads)
        if (h.value(QStringLiteral("Id")).toVariant() == id) {
            m_pHeadPic->setChkStatus(id);
            return;
        }
}

void ZTRepeatSelSnapedFacePicDialog::setSelAllChkBoxStatus(int)
{
    // The argument is not used: both boxes are worked out anew from the ticks on every call, so it
    // may come from either panel. For snapshots the total is the tiles now in the panel, not the
    // whole result.
    QList<QJsonObject> picked;
    m_pWidSelPic->getSelPic(picked);
    m_pChkSelectAll->setCheckState(stateOf(picked.size(), m_pWidSelPic->tiles().size()));
    QList<QJsonObject> heads;
    m_pHeadPic->getSelPic(heads);
    m_pChkSelectAllHeadPic->setCheckState(stateOf(heads.size(), m_pHeadPic->picMap().size()));
}

void ZTRepeatSelSnapedFacePicDialog::OnDeleteBtnClick()
{
    m_pHeadPic->delSelPic();
    // delSelPic emits no signal of its own, so the select-all box has to be brought up to date
    // here.
    setSelAllChkBoxStatus(0);
}

void ZTRepeatSelSnapedFacePicDialog::startWaitForDialg()
{
    m_pWaitBox->open(nullptr);
}

void ZTRepeatSelSnapedFacePicDialog::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void ZTRepeatSelSnapedFacePicDialog::On_Req_Failed_Slot(const QString& msgId)
{
    // Only a failure of its own requests (the hub carries others').
    if (msgId != kSearchTag && msgId != kPageTag && msgId != kCompareTag)
        return;
    stopWaitForDialg();
    // Its search is broken off: whatever else it waits for stops here.
    m_waiting.clear();
    m_deferred.clear();
}

bool ZTRepeatSelSnapedFacePicDialog::pick(DeviceIteminfo* device, int mode, const QJsonObject& head, bool showChk,
                                          QObject* owner, QList<QJsonObject>& picked)
{
    auto* picker = new ZTRepeatSelSnapedFacePicDialog(device, nullptr);
    // Has to be set before setPic, because showHeads chooses the way to fill the head panel by
    // this mode.
    picker->m_nSelMode = mode;
    picker->setPic(head);
    picker->hideChk(showChk);
    Dialog_Base frame(picker, LoadStringFromID(631), nullptr, true, 0);
    frame.activateWindow();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centres the frame on the primary screen: at a width of 1920 a frame of 900 starts at 960 -
    // 450 = 510.
    frame.move(screen.width() / 2 - frame.width() / 2, screen.height() / 2 - frame.height() / 2);
    frame.raise();
    // The owner can be destroyed while exec runs its event loop. The call then returns false, and
    // the caller must not use its own members any more.
    const QPointer<QObject> alive(owner);
    if (frame.exec() != 1 || !alive)
        return false;
    // Read while the frame still exists, since the picker is shown inside it. On any other outcome
    // the caller's list is left untouched.
    picker->getSelPic(picked);
    return true;
}
