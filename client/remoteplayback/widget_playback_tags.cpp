// The remote playback page's tag mode: the tag tree with its span and
// keyword, the device's tag list in the table, and the rows' play, rename
// and delete. Every change reaches the table only once the device reports it
// done, and only for the tag its request named.
#include "widget_playback.h"
#include "ztjsonnumber.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "taginfomodel.h"
#include "widget_confirmbox.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztplaybackmodeldelege.h"
#include "zttagdelegate.h"
#include "zttagplaybackwidget.h"
#include "zttagwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

// Searches a device's recording tags and renames, deletes or plays the rows found. searchTags
// posts the span, keyword and channels to the device chosen in the tag tree, and
// AnalyseTagBackInfo fills the table model from the reply. A click on a row reaches OperateRes,
// which asks the user and lets postTagChange note the change in m_tagRequests under a new number.
// tagAnswered looks the number up again and then alters the row. Requests go to m_pTagDev, the
// device of the latest search, and share the page's modal wait.
const char kTagGet[] = "/API/Playback/Tag/Get";
const char kTagSet[] = "/API/Playback/Tag/Set";
const char kDate[] = "MM/dd/yyyy";
const char kTime[] = "hh:mm:ss";

// Both must hold: the request itself went through with status 0, and the device reports success in
// the body.
bool succeeded(const QJsonObject& reply, int status)
{
    return status == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

} // namespace

void Widget_Playback::createModePages()
{
    // Runs before the tag pages are added. QStackedWidget numbers its pages in the order they are
    // added, so a different order here can shift the indexes.
    createPicturePages();

    m_pTagBack = new QWidget(m_ptreestackedwidget);
    m_pTagBack->setObjectName(QStringLiteral("m_pTagBack"));
    auto* g = new QGridLayout(m_pTagBack);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(3);
    m_TagFilter = new QLineEdit(m_pTagBack);
    m_TagFilter->setObjectName(QStringLiteral("m_TagFilter"));
    g->addWidget(m_TagFilter, 0, 0, 1, 2);
    m_pTagTreeView = new ZtTreeView(m_pTagBack);
    m_pTagTreeView->setObjectName(QStringLiteral("m_pTagTreeView"));
    g->addWidget(m_pTagTreeView, 1, 0, 1, 2);
    auto* startLabel = new QLabel(LoadStringFromID(1029), m_pTagBack);
    startLabel->setObjectName(QStringLiteral("label"));
    g->addWidget(startLabel, 2, 0, 1, 2);
    m_pDateStart = new ZtDateTimeEdit(m_pTagBack);
    m_pDateStart->setObjectName(QStringLiteral("m_pDateStart"));
    g->addWidget(m_pDateStart, 3, 0, 1, 2);
    auto* endLabel = new QLabel(LoadStringFromID(799), m_pTagBack);
    endLabel->setObjectName(QStringLiteral("label_2"));
    g->addWidget(endLabel, 4, 0, 1, 2);
    m_pDateEnd = new ZtDateTimeEdit(m_pTagBack);
    m_pDateEnd->setObjectName(QStringLiteral("m_pDateEnd"));
    g->addWidget(m_pDateEnd, 5, 0, 1, 2);
    auto* keyLabel = new QLabel(LoadStringFromID(1870), m_pTagBack);
    keyLabel->setObjectName(QStringLiteral("label_3"));
    g->addWidget(keyLabel, 6, 0);
    m_pLinekeyword = new QLineEdit(m_pTagBack);
    m_pLinekeyword->setObjectName(QStringLiteral("m_pLinekeyword"));
    g->addWidget(m_pLinekeyword, 6, 1);
    for (ZtDateTimeEdit* e : {m_pDateStart, m_pDateEnd}) {
        e->setCalendarPopup(true);
        e->setMinimumSize(180, 20);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // The tree's row takes all spare height; the fields below it keep theirs.
    g->setRowStretch(1, 1);
    m_ptreestackedwidget->addWidget(m_pTagBack);

    m_pTagWidget = new QWidget(m_pshowstackedwidget);
    m_pTagWidget->setObjectName(QStringLiteral("m_pTagWidget"));
    auto* tg = new QGridLayout(m_pTagWidget);
    tg->setContentsMargins(0, 0, 0, 0);
    m_pTagTable = new QTableView(m_pTagWidget);
    m_pTagTable->setObjectName(QStringLiteral("tagTableView"));
    tg->addWidget(m_pTagTable, 0, 0);
    m_pshowstackedwidget->addWidget(m_pTagWidget);
}

void Widget_Playback::InitTagWindows()
{
    m_pRadioTag->setText(LoadStringFromID(8940));
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // Without the group tree there is nothing to pick tags from, so the radio button is not shown
    // and neither the proxy nor the delegate is made. The widgets used below come from
    // createModePages, which has to run earlier.
    if (Model_ServiceLocator::zt_nLoginType == 1 || !tree)
        return;
    m_pRadioTag->show();
    m_pTagProxy = new ztTreeModelProxy(true, this);
    m_pTagProxy->setSortRole(Qt::DisplayRole);
    m_pTagProxy->setRexType(1);
    m_pTagProxy->setSourceModel(tree);
    m_pTagProxy->setDynamicSortFilter(true);
    m_pTagProxy->update();
    m_pTagTreeView->setModel(m_pTagProxy);
    m_pTagTreeView->setProxyModel(m_pTagProxy);
    m_pTagTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTagTreeView->setIconSize(QSize(24, 24));
    m_pTagTreeView->setChannelDragEnabled(true);
    m_pTagTreeView->setHeaderHidden(true);
    m_pTagTreeView->setItemDelegate(new ZTPlayBackModelDelege(2, m_pTagTreeView));
    m_pTagTreeView->expandAll();
    const QDate today = QDate::currentDate();
    // The span starts out as the whole current day, 00:00:00 to 23:59:59.
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    m_TagFilter->setPlaceholderText(LoadStringFromID(764));
    m_TagFilter->setClearButtonEnabled(true);
    connect(m_TagFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // FixedString takes the typed text literally, so a dot or a star matches only itself;
        // upper and lower case are treated alike.
        m_pTagProxy->setRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
        m_pTagProxy->update();
        m_pTagTreeView->expandAll();
    });
    connect(tree, &ztTreeModel::UpdataTagPlayView, m_pTagTreeView, [this] { m_pTagTreeView->viewport()->update(); });
    connect(tree, &QAbstractItemModel::rowsInserted, m_pTagTreeView, [this] {
        // New rows would otherwise appear collapsed, as expandAll() covers only the rows present
        // when it is called.
        m_pTagProxy->update();
        m_pTagTreeView->expandAll();
    });

    m_pTagDelegate = new ZTTagdelegate(m_pTagTable);
    m_pTagTable->setModel(m_pTagModel);
    m_pTagTable->setItemDelegate(m_pTagDelegate);
    m_pTagTable->verticalHeader()->hide();
    m_pTagTable->setMouseTracking(true);
    m_pTagTable->horizontalHeader()->setMouseTracking(true);
    m_pTagTable->setFocusPolicy(Qt::NoFocus);
    m_pTagTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTagTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTagTable->setAlternatingRowColors(true);
    m_pTagTable->setShowGrid(false);
    m_pTagTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_pTagTable->horizontalHeader()->setStretchLastSection(true);
    m_pTagTable->installEventFilter(this);
    applyTagColumnWidths();
    // The row actions of the table arrive in OperateRes as a row and an operation number.
    connect(m_pTagDelegate, &ZTTagdelegate::SendOperatesig, this, &Widget_Playback::OperateRes);
    connect(m_pRadioTag, &QAbstractButton::clicked, this, [this] { modeSwitch(2); });
}

void Widget_Playback::connectTagDevice(DeviceIteminfo* device)
{
    // One device at a time feeds the table. Leaving the old one connected would let its late reply
    // replace the list of the device now searched.
    if (m_pTagDev && m_pTagDev != device) {
        disconnect(m_pTagDev, &DeviceIteminfo::sendSearchTagPlayBack, this, &Widget_Playback::AnalyseTagBackInfo);
        disconnect(m_pTagDev, &DeviceIteminfo::sendModifyTagName, this, &Widget_Playback::AnalyModify);
        disconnect(m_pTagDev, &DeviceIteminfo::sendDelTagPlayBack, this, &Widget_Playback::AnalyDelTag);
    }
    m_pTagDev = device;
    // The unique connection matters when the same device is searched again: without it each reply
    // would be handled once per search. The device must not be null.
    connect(device, &DeviceIteminfo::sendSearchTagPlayBack, this, &Widget_Playback::AnalyseTagBackInfo,
            Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendModifyTagName, this, &Widget_Playback::AnalyModify, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendDelTagPlayBack, this, &Widget_Playback::AnalyDelTag, Qt::UniqueConnection);
}

void Widget_Playback::searchTags()
{
    // Set first, since AnalyseTagBackInfo and tagAnswered close the wait only in this mode, and
    // StopWaitForDialg skips its record checks for it.
    m_nPageMode = 2;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    DeviceIteminfo* device = tree ? tree->getSelTagDev() : nullptr;
    if (!device) {
        Msg().warning(LoadStringFromID(1225));
        return;
    }
    if (Model_ServiceLocator::zt_nLoginType == 1 || device->m_IsHttps == 2 || !device->m_SupportRecordTag) {
        Msg().warning(LoadStringFromID(1837));
        return;
    }
    QList<qint64> numbers;
    tree->getTagChNoList(numbers);
    if (numbers.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    const QDateTime start = m_pDateStart->dateTime();
    const QDateTime end = m_pDateEnd->dateTime();
    // Equal times are accepted; only a start after the end is refused.
    if (start > end) {
        Msg().error(LoadStringFromID(1349));
        return;
    }
    // The request names channels by the device's board names, not by their numbers.
    QJsonArray channels;
    for (qint64 n : qAsConst(numbers))
        channels.append(device->getBoardChName(int(n)));
    // Connected before the request is posted, so that the reply finds its receiver.
    connectTagDevice(device);
    // Date and time travel as separate texts: 5 March 2024, 18:30 becomes "03/05/2024" and
    // "18:30:00".
    const QJsonObject data{{QStringLiteral("start_date"), start.date().toString(QLatin1String(kDate))},
                           {QStringLiteral("end_date"), end.date().toString(QLatin1String(kDate))},
                           {QStringLiteral("start_time"), start.time().toString(QLatin1String(kTime))},
                           {QStringLiteral("end_time"), end.time().toString(QLatin1String(kTime))},
                           {QStringLiteral("channel"), channels},
                           {QStringLiteral("Keyword"), m_pLinekeyword->text()}};
    if (!device->m_pHttp)
        return;
    device->m_pHttp->postAPI(QLatin1String(kTagGet),
                             QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                             112, 20, -1);
    StartWaitForDialg();
}

void Widget_Playback::AnalyseTagBackInfo(int index, QJsonObject reply, int status)
{
    Q_UNUSED(index)
    if (succeeded(reply, status) && m_pTagDev)
        m_pTagModel->setTagInfo(tagInfoModel::fromReply(reply, quint64(m_pTagDev->m_ID)));
    // Failed replies close the wait too but leave the table as it was. After a change of page
    // mode, a late reply must not end the wait of another kind of search.
    if (m_nPageMode == 2)
        StopWaitForDialg();
}

// Sends a rename when newName is given and a deletion when it is null. The new number goes out
// with the request and comes back in the reply, which is how tagAnswered pairs the two.
void Widget_Playback::postTagChange(const tagDevInfo_& tag, const QString* newName)
{
    if (!m_pTagDev || !m_pTagDev->m_pHttp)
        return;
    const qint64 id = tagInfoModel::nextRequest();
    PendingTagChange c;
    // The tag is noted by its identifying fields, not by its row, because the table can be
    // refilled or shortened before the reply arrives.
    c.rename = newName != nullptr;
    c.devId = tag.devId;
    c.channel = tag.channel;
    c.label = tag.label_id;
    c.record = tag.record_id;
    c.position = tag.index;
    c.own = true;
    if (newName)
        c.name = *newName;
    // Entered before posting, so the reply cannot come in ahead of its entry.
    m_tagRequests.insert(id, c);
    m_strTagName = c.name;
    m_nTagIndex = tag.index;
    m_pTagDev->m_pHttp->postAPIwithParam(QLatin1String(kTagSet), ZTTagPlayBackWidget::tagRequest(tag, newName),
                                         newName ? 114 : 115, id, 20, -1);
    StartWaitForDialg();
}

// Operation 5 plays the tag, 6 renames it and 7 deletes it; other numbers do nothing. A row
// outside the model is ignored.
void Widget_Playback::OperateRes(int row, int operation)
{
    if (row < 0 || row >= m_pTagModel->rowCount())
        return;
    // Taken as a copy before a dialog opens: while it runs the list may change, and the row could
    // then hold another tag.
    const tagDevInfo_ tag = m_pTagModel->getCurRowInfo(row);
    QList<ztChannelData*> channels;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->getChsForDev(tag.devId, channels, tag.chNum);
    // The tag's device no longer offers a channel for it, so there is nothing to play or change.
    if (channels.isEmpty())
        return;
    if (operation == 5) {
        openTagPlayback(row, channels.first()->getDevice());
        return;
    }
    QPointer<Widget_Playback> self(this);
    if (operation == 7) {
        // The Part's numbers swapped: 312 is "Tip" on every other question.
        auto* box = new Widget_ConfirmBox(LoadStringFromID(1830), nullptr, false, QString());
        Dialog_Base dialog(box, LoadStringFromID(312), this, true, 0);
        dialog.activateWindow();
        dialog.raise();
        const int result = dialog.exec();
        // exec() runs an event loop in which the page can go away, so self is checked before
        // anything else of the page is used.
        if (!self || result != ResultType_Confirm)
            return;
        postTagChange(tag, nullptr);
    } else if (operation == 6) {
        auto* content = new ZTTagWidget;
        content->SetInitChnNameTime(tag.channel, tag.Tag_time, tag.Tag_name);
        Dialog_Base dialog(content, LoadStringFromID(1829), this, true, 0);
        const int result = dialog.exec();
        if (!self || result != ResultType_Confirm)
            return;
        // Read while the dialog still exists. postTagChange copies the text into its entry, so the
        // local string need not outlive the call.
        const QString name = content->getTagName();
        postTagChange(tag, &name);
    }
}

// Completes a rename or a deletion. An answer with an unknown number, or of the other kind than
// was requested, is ignored; in the second case the entry stays for its proper answer.
void Widget_Playback::tagAnswered(bool rename, const QJsonObject& reply, int status)
{
    const qint64 id = jsonWhole(reply.value(QStringLiteral("tagRequest")));
    auto it = m_tagRequests.find(id);
    if (it == m_tagRequests.end() || it->rename != rename)
        return;
    // Copied first, since erase() invalidates the iterator and the fields are needed for the
    // comparison below.
    const PendingTagChange c = it.value();
    m_tagRequests.erase(it);
    // The wait ends before any error message, on success and failure alike, provided the page is
    // still in tag mode.
    if (c.own && m_nPageMode == 2)
        StopWaitForDialg();
    // The list changes only when the device has changed the tag, and only
    // the row of the tag the request named, if it is still listed.
    if (!succeeded(reply, status)) {
        Msg().error(LoadStringFromID(rename ? 8101 : 8102));
        return;
    }
    for (int row = 0; row < m_pTagModel->rowCount(); ++row) {
        const tagDevInfo_ t = m_pTagModel->getCurRowInfo(row);
        // All five fields must agree before a row is touched. If the tag has left the list
        // meanwhile, the loop ends without a change.
        if (t.devId != c.devId || t.channel != c.channel || t.label_id != c.label || t.record_id != c.record ||
            t.index != c.position)
            continue;
        // A rename shows the name that was sent, not one from the reply. The loop stops right
        // after the change, as a deletion shifts the rows behind it.
        if (rename)
            m_pTagModel->ModifyTag(t.index, c.name);
        else
            m_pTagModel->delTag(t.index);
        return;
    }
}
