// The remote playback page's picture mode: the picture tree and calendar
// (days with pictures marked by a month search), the day's pictures 30 to a
// page as tiles, the pager, and the export of checked pictures. Devices with
// an HTTP API are asked over it, one request per picture; the others over
// their face-parameter session, one request per page.
#include "widget_playback.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_playback_searchconfig.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztcuruserright.h"
#include "ztdevparamwrap.h"
#include "faceID/common/ztexportfacepicdlg.h"
#include "ztpicoperateobj.h"
#include "ztpicplaybackwidget.h"
#include "ztplaybackmodeldelege.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QTableView>
#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char kPicGet[] = "/API/Playback/Picture/Get";
const char kMonthGet[] = "/API/Playback/SearchMonth/Get";
constexpr int kPage = ZTPicOperateObj::kPageSize;

bool succeeded(const QJsonObject& reply, int status)
{
    return status == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

SSToolButton* pagerButton(QWidget* parent, const char* name, const char* icon)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(24, 24);
    b->setBorderImage(ResFun::GetSvgResUrlByName(QLatin1String(icon), true), 3, 16, 6, 0);
    return b;
}

} // namespace

void Widget_Playback::createPicturePages()
{
    auto* picBack = new QWidget(m_ptreestackedwidget);
    picBack->setObjectName(QStringLiteral("m_pPicBack"));
    auto* g = new QGridLayout(picBack);
    g->setSpacing(0);
    g->setContentsMargins(0, 0, 0, 0);
    m_PicFilter = new QLineEdit(picBack);
    m_PicFilter->setObjectName(QStringLiteral("m_PicFilter"));
    g->addWidget(m_PicFilter, 0, 0);
    auto* frame = new QFrame(picBack);
    frame->setObjectName(QStringLiteral("m_pPicframe"));
    auto* fv = new QVBoxLayout(frame);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->addSpacing(3);
    m_pPicTreeView = new ZtTreeView(frame);
    m_pPicTreeView->setObjectName(QStringLiteral("m_pPicTreeView"));
    m_pPicTreeView->setFocusPolicy(Qt::NoFocus);
    m_pPicTreeView->setIconSize(QSize(24, 24));
    m_pPicTreeView->setChannelDragEnabled(true);
    m_pPicTreeView->setHeaderHidden(true);
    fv->addWidget(m_pPicTreeView, 1);
    fv->addSpacing(3);
    m_pPicCalendar = new ZtCalendar(QDate::currentDate(), true, true, frame);
    m_pPicCalendar->setObjectName(QStringLiteral("m_pPicCalendar"));
    fv->addWidget(m_pPicCalendar);
    g->addWidget(frame, 1, 0);
    m_ptreestackedwidget->addWidget(picBack);

    m_pPicWidget = new QWidget(m_pshowstackedwidget);
    m_pPicWidget->setObjectName(QStringLiteral("m_pPicWidget"));
    auto* v = new QVBoxLayout(m_pPicWidget);
    v->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_pPicWidget);
    scroll->setObjectName(QStringLiteral("m_pPicScroll"));
    scroll->setWidgetResizable(true);
    m_pSearchPlayBackPic = new ZTPicPlayBackWidget(scroll);
    scroll->setWidget(m_pSearchPlayBackPic);
    v->addWidget(scroll, 1);
    m_pPicPager = new QWidget(m_pPicWidget);
    m_pPicPager->setObjectName(QStringLiteral("m_pPicPager"));
    auto* row = new QHBoxLayout(m_pPicPager);
    row->setContentsMargins(3, 3, 3, 3);
    m_SelCheckAll = new QCheckBox(QStringLiteral("Select All"), m_pPicPager);
    m_SelCheckAll->setObjectName(QStringLiteral("m_SelCheckAll"));
    m_pBtnBackup = pagerButton(m_pPicPager, "m_pBtnBackup", "preview/SaveView");
    m_pBtnBackup->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/SaveView"), true), 3, 24, 6, 0);
    m_pBtnBackup->setToolTip(LoadStringFromID(224));
    m_pBtnFirst = pagerButton(m_pPicPager, "m_pBtnFirst", "faceID/first");
    m_pBtnPrev = pagerButton(m_pPicPager, "m_pBtnPrev", "faceID/prev");
    m_pEditPage = new QLineEdit(m_pPicPager);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    m_pEditPage->setFixedWidth(100);
    m_pEditPage->setValidator(new QIntValidator(1, 666666666, m_pEditPage));
    m_pLabPage = new QLabel(QStringLiteral("/999999"), m_pPicPager);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    m_pBtnNext = pagerButton(m_pPicPager, "m_pBtnNext", "faceID/next");
    m_pBtnLast = pagerButton(m_pPicPager, "m_pBtnLast", "faceID/last");
    row->addWidget(m_SelCheckAll);
    row->addWidget(m_pBtnBackup);
    row->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(m_pBtnFirst), static_cast<QWidget*>(m_pBtnPrev),
                       static_cast<QWidget*>(m_pEditPage), static_cast<QWidget*>(m_pLabPage),
                       static_cast<QWidget*>(m_pBtnNext), static_cast<QWidget*>(m_pBtnLast)})
        row->addWidget(w);
    v->addWidget(m_pPicPager);
    m_pPicPager->hide();
    m_pshowstackedwidget->addWidget(m_pPicWidget);
}

void Widget_Playback::InitImageWindows()
{
    m_pRadioImage->setText(LoadStringFromID(8941));
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    m_PicFilter->setPlaceholderText(LoadStringFromID(764));
    m_PicFilter->setClearButtonEnabled(true);
    QAction* filter = m_PicFilter->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                             QLineEdit::TrailingPosition);
    filter->setObjectName(QStringLiteral("pictureFilterAction"));
    if (ZTPicOperateObj* pics = Model_ServiceLocator::getPicOperateObj()) {
        connect(pics, &ZTPicOperateObj::updatePicPageCountReq, this, &Widget_Playback::updatePicPageCountRsp);
        connect(pics, &ZTPicOperateObj::updatePlayBackPicForPageReq, this,
                &Widget_Playback::updatePlayBackPicForPageRsp);
    }
    connect(m_pSearchPlayBackPic, &ZTPicPlayBackWidget::addPicPlayBackFinish, this, [this] {
        m_SelCheckAll->setCheckState(Qt::Unchecked);
        StopWaitForDialg();
    });
    connect(m_pSearchPlayBackPic, &ZTPicPlayBackWidget::picSelImageReq, this, [this] {
        const QList<ZTPlayBackImageWidget*> tiles = m_pSearchPlayBackPic->tiles();
        QList<QJsonObject> checked;
        m_pSearchPlayBackPic->getSelPlayBackImage(checked);
        const QSignalBlocker block(m_SelCheckAll);
        m_SelCheckAll->setCheckState(checked.isEmpty() ? Qt::Unchecked
                                     : checked.size() == tiles.size() ? Qt::Checked
                                                                      : Qt::PartiallyChecked);
    });
    connect(m_SelCheckAll, &QCheckBox::clicked, this, [this] {
        if (m_SelCheckAll->checkState() == Qt::PartiallyChecked) {
            const QSignalBlocker block(m_SelCheckAll);
            m_SelCheckAll->setCheckState(Qt::Checked);
        }
        const bool on = m_SelCheckAll->checkState() == Qt::Checked;
        const QSignalBlocker block(m_pSearchPlayBackPic);
        m_pSearchPlayBackPic->setAllImageChkStates(on);
    });
    connect(m_pBtnBackup, &QAbstractButton::clicked, this, &Widget_Playback::exportCheckedPictures);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_pBtnFirst), static_cast<QAbstractButton*>(m_pBtnPrev),
                               static_cast<QAbstractButton*>(m_pBtnNext), static_cast<QAbstractButton*>(m_pBtnLast)})
        connect(b, &QAbstractButton::clicked, this, &Widget_Playback::OnPicPageBtnClick);
    // Enter also with an empty or zero field, which the validator does not
    // let through as an accepted entry.
    m_pEditPage->installEventFilter(this);
    connect(m_pPicCalendar, &ZtCalendar::dateChanged, this, &Widget_Playback::searchImagePlayBackbyMonth);
    if (Model_ServiceLocator::zt_nLoginType == 1 || !tree) {
        m_pPicTreeView->hide();
        return;
    }
    m_pRadioImage->show();
    m_pPicProxy = new ztTreeModelProxy(true, this);
    m_pPicProxy->setSortRole(Qt::DisplayRole);
    m_pPicProxy->setRexType(1);
    m_pPicProxy->setSourceModel(tree);
    m_pPicProxy->setDynamicSortFilter(true);
    m_pPicProxy->update();
    m_pPicTreeView->setModel(m_pPicProxy);
    m_pPicTreeView->setProxyModel(m_pPicProxy);
    m_pPicTreeView->setItemDelegate(new ZTPlayBackModelDelege(0, m_pPicTreeView));
    m_pPicTreeView->expandAll();
    connect(filter, &QAction::triggered, this, [this] {
        m_pPicProxy->setRegExp(QRegExp(m_PicFilter->text(), Qt::CaseInsensitive, QRegExp::FixedString));
        m_pPicProxy->update();
        m_pPicTreeView->expandAll();
    });
    connect(tree, &ztTreeModel::UpdataImagePlayView, this, [this] {
        m_pPicTreeView->viewport()->update();
        searchImagePlayBackbyMonth();
    });
    connect(tree, &QAbstractItemModel::rowsInserted, m_pPicTreeView, [this] {
        m_pPicProxy->update();
        m_pPicTreeView->expandAll();
    });
    connect(m_pRadioImage, &QAbstractButton::clicked, this, [this] { modeSwitch(1); });
}

// --- month marks

void Widget_Playback::searchImagePlayBackbyMonth()
{
    m_pPicCalendar->clearAllRecordFlag();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    DeviceIteminfo* device = tree ? tree->getSelPicDev() : nullptr;
    if (m_pPicMonthDev)
        disconnect(m_pPicMonthDev, &DeviceIteminfo::sendGetPicRecordByMonth, this, &Widget_Playback::AnalysePicMonth);
    m_pPicMonthDev = device;
    if (!device || device->m_IsHttps == 2 || !device->m_pHttp || !device->m_PicPlayBack)
        return;
    connect(device, &DeviceIteminfo::sendGetPicRecordByMonth, this, &Widget_Playback::AnalysePicMonth,
            Qt::UniqueConnection);
    QList<ztChannelData*> checked;
    tree->getPicChNoList(checked);
    QJsonArray channels;
    for (ztChannelData* c : qAsConst(checked))
        channels.append(device->getBoardChName(int(c->m_chNo)));
    const bool sub = device->m_pParamWrap && !checked.isEmpty() &&
                     device->m_pParamWrap->isSupportSubStream(quint64(checked.first()->m_chNo));
    const QString stream = m_pOption->getStreamType(sub) == QLatin1String("main stream") ? QStringLiteral("Mainstream")
                                                                                       : QStringLiteral("Substream");
    const QJsonObject data{{QStringLiteral("stream_type"), stream},
                           {QStringLiteral("start_date"), m_pPicCalendar->GetCurrentDate().toString(QStringLiteral("MM/dd/yyyy"))},
                           {QStringLiteral("search_type"), QStringLiteral("Picture")},
                           {QStringLiteral("channel"), channels}};
    device->m_pHttp->postAPI(QLatin1String(kMonthGet),
                             QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                             118, 20, -1);
}

void Widget_Playback::AnalysePicMonth(int index, QJsonObject reply, int status)
{
    Q_UNUSED(index)
    qCDebug(ztDebugLog) << "AnalysePicMonth" << reply << status;
    if (!succeeded(reply, status) || !m_pPicMonthDev)
        return;
    const QJsonArray days = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("is_has_rec")).toArray();
    const QDate month = m_pPicCalendar->GetCurrentDate();
    for (int i = 0; i < days.size(); ++i)
        if (days.at(i).toInt() == 1) {
            const QDate day(month.year(), month.month(), i + 1);
            if (day.isValid())
                m_pPicCalendar->setRecordFlag(day);
        }
}

// --- the search

void Widget_Playback::searchPictures()
{
    m_nPageMode = 1;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    DeviceIteminfo* device = tree ? tree->getSelPicDev() : nullptr;
    if (!device) {
        Msg().warning(LoadStringFromID(1225));
        return;
    }
    if (!device->m_PicPlayBack) {
        Msg().warning(LoadStringFromID(1226));
        return;
    }
    QList<ztChannelData*> checked;
    tree->getPicChNoList(checked);
    if (checked.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    QList<int> numbers;
    QString refused;
    for (ztChannelData* c : qAsConst(checked)) {
        if (rights && rights->isPermissionChannelPlayback(c))
            numbers << int(c->m_chNo);
        else
            refused += c->itemName() + QLatin1Char(' ');
    }
    if (!refused.isEmpty())
        Msg().warning(refused + QStringLiteral("No playback permission!"));
    if (numbers.isEmpty())
        return;
    const QDate date = m_pPicCalendar->getSelectDate().isValid() ? m_pPicCalendar->getSelectDate()
                                                                 : m_pPicCalendar->GetCurrentDate();
    const QString start = m_pOption->getStartTime();
    const QString end = m_pOption->getEndTime();
    const unsigned long long typeBits = m_pOption->getRecordType(device->isIPCDevice());
    m_bPicCountPending = true;
    if (m_pPicDev) {
        disconnect(m_pPicDev, &DeviceIteminfo::sendPlayBackPic, this, &Widget_Playback::AnalysePlayBackInfo);
        disconnect(m_pPicDev, &DeviceIteminfo::sendPicimage, this, &Widget_Playback::AnalyseImageInfo);
    }
    m_pPicDev = device;
    connect(device, &DeviceIteminfo::sendPlayBackPic, this, &Widget_Playback::AnalysePlayBackInfo, Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendPicimage, this, &Widget_Playback::AnalyseImageInfo, Qt::UniqueConnection);
    if (device->m_IsHttps == 2) {
        QJsonArray channels;
        for (int n : qAsConst(numbers))
            channels.append(n);
        const QString day = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ');
        if (ZTPicOperateObj* pics = Model_ServiceLocator::getPicOperateObj()) {
            pics->SetPicPlayBackParam(day + start, day + end, channels, typeBits, device);
            pics->getPlayBackPicForPage(0);
        }
    } else {
        getPicSearchByAPI(date.toString(QStringLiteral("MM/dd/yyyy")), start, end, numbers, qint64(typeBits), device);
    }
    StartWaitForDialg();
}

void Widget_Playback::getPicSearchByAPI(const QString& date, const QString& startTime, const QString& endTime,
                                        const QList<int>& channels, long long typeBits, DeviceIteminfo* device)
{
    if (!device)
        return;
    QJsonArray names;
    for (int n : channels)
        names.append(device->getBoardChName(n));
    long long recordType = 1;
    for (long long bit : {0x1LL, 0x4LL, 0x8LL, 0x10000LL, 0x40000LL})
        if (typeBits & bit)
            recordType |= bit;
    qCDebug(ztDebugLog) << "getPicSearchByAPI" << recordType;
    const QJsonObject data{{QStringLiteral("channel"), names},
                           {QStringLiteral("start_date"), date},
                           {QStringLiteral("end_date"), date},
                           {QStringLiteral("start_time"), startTime},
                           {QStringLiteral("end_time"), endTime},
                           {QStringLiteral("pic_sort"), 0},
                           {QStringLiteral("record_type"), double(recordType)},
                           {QStringLiteral("msg_type"), QStringLiteral("PicPlayBack")}};
    if (device->m_pHttp)
        device->m_pHttp->postAPI(QLatin1String(kPicGet),
                                 QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                                 105, 20, -1);
}

void Widget_Playback::AnalysePlayBackInfo(int index, QJsonObject reply, int status)
{
    Q_UNUSED(index)
    if (!succeeded(reply, status)) {
        StopWaitForDialg();
        Msg().error(LoadStringFromID(1224));
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const int total = data.value(QStringLiteral("all_pic_num")).toInt();
    updatePicPageCountRsp(total);
    if (total == 0) {
        StopWaitForDialg();
        Msg().error(LoadStringFromID(1224));
        return;
    }
    m_picIds.clear();
    for (const QJsonValue& v : data.value(QStringLiteral("all_pic_info")).toArray())
        m_picIds << v.toObject().value(QStringLiteral("pic_info")).toString();
    getPlaybackPicImage(0);
}

void Widget_Playback::getPlaybackPicImage(int page)
{
    if (!m_pPicDev || !m_pPicDev->m_pHttp)
        return;
    const int n = m_picIds.size();
    m_nPicExpected = kPage * page + kPage <= n ? kPage : n - kPage * page;
    m_picPageResults.clear();
    const int last = qMin(kPage * page + kPage, n);
    for (int i = kPage * page; i < last; ++i)
        m_pPicDev->m_pHttp->postAPI(
            QLatin1String(kPicGet),
            QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                        {QStringLiteral("data"), QJsonObject{{QStringLiteral("pic_info"), m_picIds[i]}}}},
            106, 20, -1);
}

void Widget_Playback::AnalyseImageInfo(int index, QJsonObject reply, int status)
{
    Q_UNUSED(index)
    if (!succeeded(reply, status))
        return;
    m_picPageResults.append(reply.value(QStringLiteral("data")).toObject());
    if (m_picPageResults.size() == m_nPicExpected)
        m_pSearchPlayBackPic->AddAPIPlayBackPicWidget(m_picPageResults);
}

// --- pages

void Widget_Playback::updatePicPageCountRsp(int total)
{
    if (!m_bPicCountPending)
        return;
    m_pPicPager->show();
    m_nPicPageCount = (total + kPage - 1) / kPage;
    m_pLabPage->setText(QLatin1Char('/') + QString::number(m_nPicPageCount ? m_nPicPageCount : 1));
    m_nPicCurPage = 0;
    m_pEditPage->setText(QStringLiteral("1"));
    m_bPicCountPending = false;
}

void Widget_Playback::updatePlayBackPicForPageRsp()
{
    ZTPicOperateObj* pics = Model_ServiceLocator::getPicOperateObj();
    if (!pics)
        return;
    if (pics->totalCount() == 0)
        Msg().error(LoadStringFromID(1224));
    m_pSearchPlayBackPic->AddPlayBackPicWidget(pics->results());
}

void Widget_Playback::fetchPicPage()
{
    if (m_pPicDev && m_pPicDev->m_IsHttps == 2) {
        if (ZTPicOperateObj* pics = Model_ServiceLocator::getPicOperateObj())
            pics->getPlayBackPicForPage(m_nPicCurPage);
    } else {
        getPlaybackPicImage(m_nPicCurPage);
    }
    m_nPageMode = 1;
    StartWaitForDialg();
}

void Widget_Playback::OnPicPageBtnClick()
{
    if (m_nPicPageCount == 0) {
        Msg().error(LoadStringFromID(1224));
        return;
    }
    QObject* b = sender();
    if (b == m_pBtnFirst) {
        m_nPicCurPage = 0;
    } else if (b == m_pBtnLast) {
        m_nPicCurPage = m_nPicPageCount - 1;
    } else if (b == m_pBtnPrev) {
        if (m_nPicCurPage == 0)
            return;
        --m_nPicCurPage;
    } else if (b == m_pBtnNext) {
        if (m_nPicCurPage >= m_nPicPageCount - 1)
            return;
        ++m_nPicCurPage;
    } else {
        return;
    }
    m_pEditPage->setText(QString::number(m_nPicCurPage + 1));
    fetchPicPage();
}

void Widget_Playback::picPageEntered()
{
    if (!m_pEditPage->isVisible() || !m_pRadioImage->isChecked())
        return;
    if (m_nPicPageCount == 0) {
        Msg().error(LoadStringFromID(1224));
        return;
    }
    bool ok = false;
    const int value = m_pEditPage->text().toInt(&ok);
    if (!ok || value <= 0) {
        Msg().error(LoadStringFromID(195));
        return;
    }
    if (value > m_nPicPageCount)
        return;
    m_nPicCurPage = value - 1;
    fetchPicPage();
}

bool Widget_Playback::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        closeSpeedBarOnPress(watched);
    // The table's own width is known only once the layout has placed it.
    if (watched == m_pTagTable && event->type() == QEvent::Resize)
        applyTagColumnWidths();
    if (watched == m_pEditPage && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            picPageEntered();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void Widget_Playback::exportCheckedPictures()
{
    QList<QJsonObject> checked;
    m_pSearchPlayBackPic->getSelPlayBackImage(checked);
    if (checked.isEmpty()) {
        Msg().warning(LoadStringFromID(1232));
        return;
    }
    auto* content = new ZTExportFacePicDlg(checked);
    content->m_bPlaybackPic = true;
    Dialog_Base dialog(content, QStringLiteral("Copy pic"), this, true, 0);
    dialog.setObjectName(QStringLiteral("pictureExportDialog"));
    dialog.exec();
}
