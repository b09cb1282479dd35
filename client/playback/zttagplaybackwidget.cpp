/*
 * Ties a tag table to a playback window and carries out the row actions that the delegate reports.
 * OperateResult is the centre: column 5 searches and plays the span around a tag, column 6 renames
 * it and column 7 deletes it after a question. The two changes are announced with sendModify and
 * then posted over HTTP, after which a modal wait dialog holds the user until AnalyDelTag,
 * AnalyModify or the wait timer closes it. Init must run before any of this, since it creates the
 * timer and the delegate and supplies model and device.
 */
#include "zttagplaybackwidget.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "taginfomodel.h"
#include "waitingdialog.h"
#include "widget_confirmbox.h"
#include "widget_playback_fisheye.h"
#include "ztchanneldata.h"
#include "zttagdelegate.h"
#include "zttagwidget.h"
#include "zttreemodel.h"
#include "ztxpcombobox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QTableView>
#include <QTimer>

namespace {
// Longest time the wait dialog stays open when no answer arrives.
constexpr int kWaitMs = 60000;
const char kTagPath[] = "/API/Playback/Tag/Set";
} // namespace

ZTTagPlayBackWidget::ZTTagPlayBackWidget(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ZTTagPlayBackWidget"));
    setWindowTitle(tr("Form"));
    resize(1106, 644);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("tableView"));
    grid->addWidget(m_pTable, 0, 0, 1, 2);
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pPre = new ZTXPComboBox(this);
    m_pPre->setObjectName(QStringLiteral("Precombox"));
    grid->addWidget(m_pLabel, 1, 0);
    grid->addWidget(m_pPre, 1, 1);
    m_pLabel2 = new QLabel(this);
    m_pLabel2->setObjectName(QStringLiteral("label_2"));
    m_pPost = new ZTXPComboBox(this);
    m_pPost->setObjectName(QStringLiteral("Postcombox"));
    grid->addWidget(m_pLabel2, 2, 0);
    grid->addWidget(m_pPost, 2, 1);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_PlayRecordbtn = new SSPushButton(this);
    m_PlayRecordbtn->setObjectName(QStringLiteral("m_PlayRecordbtn"));
    m_PlayRecordbtn->setFixedSize(25, 25);
    m_PlayRecordbtn->setIconSize(QSize(20, 20));
    row->addWidget(m_PlayRecordbtn);
    grid->addLayout(row, 3, 0, 1, 2);
    outer->addLayout(grid, 3);
    m_pPlayer = new Widget_Playback_Fisheye(this, 0);
    m_pPlayer->setObjectName(QStringLiteral("widget"));
    outer->addWidget(m_pPlayer, 7);
    connect(m_pPlayer, &Widget_Playback_Fisheye::getRecSuccess, this, &ZTTagPlayBackWidget::sendRecSuccess);
    connect(m_PlayRecordbtn, &QAbstractButton::clicked, this, &ZTTagPlayBackWidget::resetPlayVideo);
}

ZTTagPlayBackWidget::~ZTTagPlayBackWidget()
{
    // Ends a wait dialog that is still open; it is not created as a child of this panel, so
    // destroying the panel would not delete it.
    StopWaitForDialg();
}

void ZTTagPlayBackWidget::Init(tagInfoModel* model, DeviceIteminfo* device)
{
    m_pLabel->setText(tr("Pre-play"));
    m_pLabel2->setText(tr("Post-play"));
    const QList<QPair<const char*, int>> choices = {{"5s", 5},    {"10s", 10},   {"30s", 30},   {"1Min", 60},
                                                    {"2Min", 120}, {"5Min", 300}, {"10Min", 600}};
    for (ZTXPComboBox* box : {m_pPre, m_pPost}) {
        // The seconds travel as item data, so the play span is read with currentData and not
        // parsed from the label.
        for (const auto& c : choices)
            box->addItem(QLatin1String(c.first), c.second);
        // Index 2 preselects 30 seconds in both boxes; reordering the list changes the default.
        box->setCurrentIndex(2);
    }
    m_PlayRecordbtn->setIconSize(QSize(20, 20));
    m_PlayRecordbtn->setBorderImage(ResFun::GetSvgResUrlByName(QStringLiteral("playback/TagPlay"), true), 3, 20, 6, 0);
    m_pWaitTimer = new QTimer(this);
    m_pWaitTimer->setSingleShot(true);
    m_pWaitTimer->setInterval(kWaitMs);
    connect(m_pWaitTimer, &QTimer::timeout, this, &ZTTagPlayBackWidget::StopWaitForDialg);
    m_pDelegate = new ZTTagdelegate(this);
    m_pModel = model;
    m_pTable->setModel(model);
    m_pTable->setItemDelegate(m_pDelegate);
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setMouseTracking(true);
    m_pTable->setMouseTracking(true);
    m_pTable->setFocusPolicy(Qt::NoFocus);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->setShowGrid(false);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pDevice = device;
    if (device) {
        connect(device, &DeviceIteminfo::sendDelTagPlayBack, this, &ZTTagPlayBackWidget::AnalyDelTag);
        connect(device, &DeviceIteminfo::sendModifyTagName, this, &ZTTagPlayBackWidget::AnalyModify);
    }
    connect(m_pDelegate, &ZTTagdelegate::SendOperatesig, this, &ZTTagPlayBackWidget::OperateResult);
}

void ZTTagPlayBackWidget::SetSearchCondition(ztChannelData* channel, QDateTime begin, QDateTime end)
{
    m_pPlayer->searchRecFile(channel, 0, begin, end);
    m_pPlayer->SetDisableLayout();
}

void ZTTagPlayBackWidget::disConnectSuccessSig()
{
    disconnect(m_pPlayer, &Widget_Playback_Fisheye::getRecSuccess, this, &ZTTagPlayBackWidget::sendRecSuccess);
}

// operate is 2 for a rename and 1 for a delete; only a rename carries Tag_name, so a null newName
// selects the delete.
QJsonObject ZTTagPlayBackWidget::tagRequest(const tagDevInfo_& tag, const QString* newName)
{
    // Typed names reach the device only as JSON string values.
    QJsonObject data{{QStringLiteral("channel"), QJsonArray{tag.channel}},
                     {QStringLiteral("label_id"), tag.label_id},
                     {QStringLiteral("record_id"), tag.record_id},
                     {QStringLiteral("operate"), newName ? 2 : 1}};
    if (newName)
        data.insert(QStringLiteral("Tag_name"), *newName);
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

void ZTTagPlayBackWidget::postTag(const QJsonObject& body, int index, qint64 request)
{
    // The number is readable only during sendModify; from here on it travels as the request
    // argument.
    m_nPendingRequest = 0;
    // With nothing to send to, no wait dialog opens, as no answer would close it.
    if (!m_pDevice || !m_pDevice->m_pHttp)
        return;
    // The request number comes back with the answer: it names the tag.
    m_pDevice->m_pHttp->postAPIwithParam(QLatin1String(kTagPath), body, index, request, 20, -1);
    StartWaitForDialg();
}

void ZTTagPlayBackWidget::OperateResult(int row, int column)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    // A copy, because the dialogs below run their own event loops in which the model can change.
    const tagDevInfo_ tag = m_pModel->getCurRowInfo(row);
    QList<ztChannelData*> channels;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->getChsForDev(tag.devId, channels, tag.chNum);
    if (channels.isEmpty())
        return;
    ztChannelData* channel = channels.first();
    if (column == 5) {
        m_pPlayer->ResetAllRocord();
        const QDateTime at(QDate::fromString(tag.Tag_date, QStringLiteral("MM/dd/yyyy")),
                           QTime::fromString(tag.Tag_time, QStringLiteral("hh:mm:ss")));
        // Seconds are added to a full date and time, so the span can cross midnight: a tag at
        // 00:00:10 with 30 seconds before it begins at 23:59:40 on the previous day.
        const QDateTime begin = at.addSecs(-m_pPre->currentData().toInt());
        const QDateTime end = at.addSecs(m_pPost->currentData().toInt());
        m_pPlayer->searchRecFile(channel, 0, begin, end);
        m_pPlayer->SetDisableLayout();
    } else if (column == 6) {
        auto* content = new ZTTagWidget;
        content->SetInitChnNameTime(tag.channel, tag.Tag_time, tag.Tag_name);
        Dialog_Base dialog(content, LoadStringFromID(1829), this, true, 0);
        // exec runs a nested event loop during which this panel can be destroyed; the guarded
        // pointer is tested before any member is used.
        QPointer<ZTTagPlayBackWidget> self(this);
        const int result = dialog.exec();
        if (!self || result != ResultType_Confirm)
            return;
        m_strPendingName = content->getTagName();
        m_nPendingIndex = tag.index;
        // A number is drawn only when the request can be sent; 0 tells the listener that none will
        // follow.
        m_nPendingRequest = m_pDevice && m_pDevice->m_pHttp ? tagInfoModel::nextRequest() : 0;
        m_bPendingRename = true;
        // Emitted before postTag, which clears the pending number and then blocks in the wait
        // dialog.
        emit sendModify(m_strPendingName, tag.index);
        postTag(tagRequest(tag, &m_strPendingName), 114, m_nPendingRequest);
    } else if (column == 7) {
        // The Part's numbers swapped: 312 is "Tip" on every other question.
        auto* box = new Widget_ConfirmBox(LoadStringFromID(1830), nullptr, false, QString());
        Dialog_Base dialog(box, LoadStringFromID(312), this, true, 0);
        QPointer<ZTTagPlayBackWidget> self(this);
        const int result = dialog.exec();
        if (!self || result != ResultType_Confirm)
            return;
        m_nPendingIndex = tag.index;
        m_nPendingRequest = m_pDevice && m_pDevice->m_pHttp ? tagInfoModel::nextRequest() : 0;
        m_bPendingRename = false;
        // A delete passes the tag's present name; listeners tell it from a rename by
        // pendingIsRename.
        emit sendModify(tag.Tag_name, tag.index);
        postTag(tagRequest(tag, nullptr), 115, m_nPendingRequest);
    }
}

// Replays the selected row through the column 5 path, so the spans chosen now in the two boxes
// apply.
void ZTTagPlayBackWidget::resetPlayVideo()
{
    m_pPlayer->ResetAllRocord();
    const QModelIndex current = m_pTable->currentIndex();
    if (current.isValid())
        OperateResult(current.row(), 5);
}

// The arguments are not looked at: whatever the answer says, it ends the play and the wait.
void ZTTagPlayBackWidget::AnalyDelTag(int, QJsonObject, int)
{
    m_pPlayer->ResetAllRocord();
    StopWaitForDialg();
}

void ZTTagPlayBackWidget::AnalyModify(int, QJsonObject, int)
{
    m_pPlayer->ResetAllRocord();
    StopWaitForDialg();
}

void ZTTagPlayBackWidget::StartWaitForDialg()
{
    // One dialog at a time: a second request shares the wait already running.
    if (m_pWaitDlg)
        return;
    // Started before exec, which does not return until the dialog closes; the timeout arrives in
    // its event loop.
    m_pWaitTimer->start();
    auto* dlg = new WaitingDialog(nullptr, 1);
    dlg->setObjectName(QStringLiteral("tagWaitDialog"));
    m_pWaitDlg = dlg;
    dlg->Start();
    const QPoint p = mapToGlobal(QPoint(0, 0));
    // At width 1106 the dialog's centre lies 1106 / 1.3 = 850 pixels from the left, over the
    // player.
    dlg->move(p.x() + int(width() / 1.3) - dlg->width() / 2, p.y() + height() / 2 - dlg->height() / 2);
    dlg->exec();
}

void ZTTagPlayBackWidget::StopWaitForDialg()
{
    if (m_pWaitTimer)
        m_pWaitTimer->stop();
    if (WaitingDialog* dlg = m_pWaitDlg) {
        // Cleared first so that a nested call finds nothing to close. deleteLater is used below
        // because exec of this dialog can still be on the stack.
        m_pWaitDlg = nullptr;
        dlg->Stop();
        dlg->done(0);
        dlg->deleteLater();
    }
}
