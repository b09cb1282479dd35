/*
 * Lets the user search the client's own logs or those of a device, pages through the result, and
 * moves records out to a spreadsheet or in from XML. A click on the search button picks one of
 * three searches by the tabs shown; a search that starts is followed by a modal waiting dialog,
 * which ends when a QlogEvent reaches customEvent or the wait timer runs out. Search results and
 * imports both end in showResult, which resets the paging state that pageChange turns into button
 * states. The channel checks live in the shared group model, not in the page, so the page has to
 * clear them when it goes.
 */
#include "ztlogpage.h"

#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "qlinedelegate.h"
#include "qlogevent.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "waitingdialog.h"
#include "ztaccounttablemodel.h"
#include "ztdatetimeedit.h"
#include "ztdeltreeview.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "ztitemdelegate.h"
#include "ztlocallogsmodel.h"
#include "ztlog.h"
#include "ztlogsearchdelege.h"
#include "ztremotelogobj.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztuser.h"
#include "ztxlsxdocument.h"
#include "ztxpcombobox.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace {

// Local logs: alarm, operation, system; device logs: text id and type code.
const int kLocalTypes[] = {472, 473, 474};
// The code travels as item data because it is not the position in the box: the entry at index 3
// has code 2, and the last one, at index 7, has code 7 since 6 is not used.
const int kDeviceTypes[][2] = {{14, 255}, {474, 0}, {475, 1}, {472, 2}, {476, 3}, {477, 4}, {478, 5}, {1004, 7}};
// An imported log file beyond this is refused unread.
constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;

QString svg(const char* name)
{
    return ResFun::GetSvgResUrlByName(QLatin1String(name), true);
}

} // namespace

// The order matters: layout and style work on the widgets made first, the texts and lists go into
// finished widgets, and the button and box slots are connected last, when all they touch exists.
ZTLogPage::ZTLogPage(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTLogPage"));
    CreateWidget();
    CreateLayout();
    SetStyle();
    translateLanguage();
    CreateConnection();
}

// The waiting dialog is made without the page as parent, so it has to be deleted by hand. The
// child widgets still exist here, as QWidget deletes them only after this body. The group model is
// shared with the rest of the client; checks left in it would show up as already set in the next
// log page.
ZTLogPage::~ZTLogPage()
{
    if (m_pWaiting) {
        m_pWaiting->Stop();
        delete m_pWaiting;
        m_pWaiting = nullptr;
    }
    if (m_pTreeDelGrp)
        m_pTreeDelGrp->clearChk();
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->clearChkForLogSearch();
}

// Makes every widget, without texts, icons or data. The object names equal the member names, so
// that style sheets and lookups by name can find them.
void ZTLogPage::CreateWidget()
{
    auto named = [](QWidget* w, const char* name) { w->setObjectName(QLatin1String(name)); };
    m_pLabUser = new QLabel(this);
    named(m_pLabUser, "m_pLabUser");
    m_pComUser = new ZTXPComboBox(this);
    named(m_pComUser, "m_pComUser");
    m_pLabMainType = new QLabel(this);
    named(m_pLabMainType, "m_pLabMainType");
    m_pComMainType = new ZTXPComboBox(this);
    named(m_pComMainType, "m_pComMainType");
    m_pLabSubType = new QLabel(this);
    named(m_pLabSubType, "m_pLabSubType");
    m_pComSubType = new ZTXPComboBox(this);
    named(m_pComSubType, "m_pComSubType");
    m_pLabStart = new QLabel(this);
    named(m_pLabStart, "m_pLabStart");
    m_pDateStart = new ZtDateTimeEdit(this);
    named(m_pDateStart, "m_pDateStart");
    m_pLabEnd = new QLabel(this);
    named(m_pLabEnd, "m_pLabEnd");
    m_pDateEnd = new ZtDateTimeEdit(this);
    named(m_pDateEnd, "m_pDateEnd");
    for (ZtDateTimeEdit* e : {m_pDateStart, m_pDateEnd}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    m_pBtnSearch = new QPushButton(this);
    named(m_pBtnSearch, "m_pBtnSearch");
    m_pBtnBackup = new QPushButton(this);
    named(m_pBtnBackup, "m_pBtnBackup");
    m_pBtnImport = new QPushButton(this);
    named(m_pBtnImport, "m_pBtnImport");
    for (QPushButton* b : {m_pBtnSearch, m_pBtnBackup, m_pBtnImport})
        b->setMinimumHeight(25);

    m_pTabWidget = new QTabWidget(this);
    named(m_pTabWidget, "m_pTabWidget");
    m_pTabWidget->setTabPosition(QTabWidget::West);
    m_pTabWidget->setIconSize(QSize(48, 48));
    m_pTabWidget->tabBar()->setObjectName(QStringLiteral("LogTabBar"));
    // Made without a parent, as addTab hands both pages to the tab widget further down.
    m_pTabLocalLog = new QWidget;
    named(m_pTabLocalLog, "m_pTabLocalLog");
    m_pTabRemoteLog = new QWidget;
    named(m_pTabRemoteLog, "m_pTabRemoteLog");
    m_pInnerTab = new QTabWidget(m_pTabLocalLog);
    m_pInnerTab->setObjectName(QStringLiteral("tabWidget"));
    // Two tabs of a fixed 134 pixels did not fit the panel: "Delete device"
    // lay half behind the scroll buttons. They share its width instead.
    m_pInnerTab->setStyleSheet(QStringLiteral("QTabBar::tab{height:32}"));
    // Without scroll buttons the bar has to show both tabs at once, and expanding lets them fill
    // the width.
    m_pInnerTab->setUsesScrollButtons(false);
    m_pInnerTab->tabBar()->setExpanding(true);
    auto* channels = new QWidget;
    m_FilterEdit = new QLineEdit(channels);
    named(m_FilterEdit, "m_FilterEdit");
    m_pTreeGrp = new ZtTreeView(channels);
    named(m_pTreeGrp, "m_pTreeGrp");
    auto* chLayout = new QVBoxLayout(channels);
    chLayout->setContentsMargins(0, 0, 0, 0);
    chLayout->addWidget(m_FilterEdit);
    chLayout->addWidget(m_pTreeGrp);
    m_pInnerTab->addTab(channels, QString());
    m_pTreeDelGrp = new ZTDelTreeView(m_pInnerTab);
    named(m_pTreeDelGrp, "m_pTreeDelGrp");
    m_pInnerTab->addTab(m_pTreeDelGrp, QString());
    auto* localLayout = new QVBoxLayout(m_pTabLocalLog);
    localLayout->setContentsMargins(0, 0, 0, 0);
    localLayout->addWidget(m_pInnerTab);
    m_pListDev = new QListWidget(m_pTabRemoteLog);
    named(m_pListDev, "m_pListDev");
    auto* remoteLayout = new QVBoxLayout(m_pTabRemoteLog);
    remoteLayout->setContentsMargins(0, 0, 0, 0);
    remoteLayout->addWidget(m_pListDev);
    m_pTabWidget->addTab(m_pTabLocalLog, QString());
    m_pTabWidget->addTab(m_pTabRemoteLog, QString());

    m_pTableLog = new QTableView(this);
    named(m_pTableLog, "m_pTableLog");
    m_pLabItems = new QLabel(this);
    named(m_pLabItems, "m_pLabItems");
    m_pBtnFrist = new SSToolButton(this, false);
    named(m_pBtnFrist, "m_pBtnFrist");
    m_pBtnPrev = new SSToolButton(this, false);
    named(m_pBtnPrev, "m_pBtnPrev");
    m_pEditPage = new QLineEdit(this);
    named(m_pEditPage, "m_pEditPage");
    m_pEditPage->setMinimumHeight(23);
    m_pEditPage->setMaximumWidth(50);
    m_pLabPages = new QLabel(this);
    named(m_pLabPages, "m_pLabPages");
    m_pBtnNext = new SSToolButton(this, false);
    named(m_pBtnNext, "m_pBtnNext");
    m_pBtnLast = new SSToolButton(this, false);
    named(m_pBtnLast, "m_pBtnLast");

    m_pModel = new ZTLocalLogsModel(this);
    m_pRemoteLog = new ZTRemoteLogObj(this);
    // Single shot: it limits one wait and is started anew by startWaitForDialg.
    m_pWaitTimer = new QTimer(this);
    m_pWaitTimer->setSingleShot(true);
}

// Three bands from top to bottom: the search conditions with the buttons, the trees beside the
// table, and the paging row.
void ZTLogPage::CreateLayout()
{
    auto* types = new QGridLayout;
    types->addWidget(m_pLabUser, 0, 0);
    types->addWidget(m_pComUser, 0, 1);
    types->addWidget(m_pLabMainType, 1, 0);
    types->addWidget(m_pComMainType, 1, 1);
    types->addWidget(m_pLabSubType, 2, 0);
    types->addWidget(m_pComSubType, 2, 1);
    auto* times = new QGridLayout;
    times->addWidget(m_pLabStart, 0, 0);
    times->addWidget(m_pDateStart, 0, 1);
    times->addWidget(m_pLabEnd, 1, 0);
    times->addWidget(m_pDateEnd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pBtnSearch);
    buttons->addWidget(m_pBtnBackup);
    buttons->addWidget(m_pBtnImport);
    auto* column = new QVBoxLayout;
    column->addLayout(times);
    column->addLayout(buttons);
    auto* upper = new QHBoxLayout;
    upper->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    upper->addLayout(types);
    upper->addLayout(column);
    // The empty space on the left takes 2 of 8 parts of the spare width, the type boxes and the
    // time column 3 each.
    upper->setStretch(0, 2);
    upper->setStretch(1, 3);
    upper->setStretch(2, 3);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(5);
    middle->addWidget(m_pTabWidget);
    // Only the table has a stretch factor, so it takes the extra width while the tab widget keeps
    // to its size hint.
    middle->addWidget(m_pTableLog, 4);
    auto* lower = new QHBoxLayout;
    lower->addStretch();
    lower->addWidget(m_pLabItems);
    lower->addWidget(m_pBtnFrist);
    lower->addWidget(m_pBtnPrev);
    lower->addWidget(m_pEditPage);
    lower->addWidget(m_pLabPages);
    lower->addWidget(m_pBtnNext);
    lower->addWidget(m_pBtnLast);
    // Built with the page as parent, this layout becomes the page's own and takes over the nested
    // ones; the widgets in them get placed only through it.
    auto* main = new QVBoxLayout(this);
    main->setSpacing(2);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(upper);
    main->addLayout(middle);
    main->addLayout(lower);
}

// Besides the looks, this hooks the models to the views, so it needs the models from CreateWidget
// and has to come before anything that reads the table's columns.
void ZTLogPage::SetStyle()
{
    m_pBtnFrist->setBorderImage(svg("faceID/first"), 3, 16, 6, 0);
    m_pBtnPrev->setBorderImage(svg("faceID/prev"), 3, 16, 6, 0);
    m_pBtnNext->setBorderImage(svg("faceID/next"), 3, 16, 6, 0);
    m_pBtnLast->setBorderImage(svg("faceID/last"), 3, 16, 6, 0);
    m_pTabWidget->setTabIcon(0, QIcon(svg("Log/LocalLog_hover")));
    m_pTabWidget->setTabIcon(1, QIcon(svg("Log/RemoteLog")));
    // The rail's pictures are light strokes (white for the tab shown, mint for
    // the other): they need the dark ground, or the current one vanishes on a
    // light tab.
    m_pTabWidget->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab{background-color:#1f3440;border:none;padding:6px;}"
        "QTabBar::tab:selected{background-color:#2f4f5f;}"
        "QTabBar::tab:hover:!selected{background-color:#10242e;}"));
    auto* filter = new QAction(QIcon(svg("preview/Zoom")), QString(), m_FilterEdit);
    m_FilterEdit->addAction(filter, QLineEdit::TrailingPosition);
    connect(filter, &QAction::triggered, this, &ZTLogPage::SearchFilter);

    m_pTableLog->verticalHeader()->hide();
    m_pTableLog->verticalHeader()->setDefaultSectionSize(28);
    m_pTableLog->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTableLog->horizontalHeader()->setStretchLastSection(true);
    m_pTableLog->setModel(m_pModel);
    m_pTableLog->setItemDelegate(new QLineDelegate(m_pTableLog));
    m_pTableLog->setShowGrid(false);
    m_pTableLog->setFocusPolicy(Qt::NoFocus);
    m_pTableLog->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableLog->setAlternatingRowColors(true);
    m_pTableLog->setColumnWidth(0, 50);
    for (int c = 1; c <= 5; ++c)
        m_pTableLog->setColumnWidth(c, 130);
    // Has to follow the fixed widths above, which would otherwise overwrite the wider time column.
    // It runs again after each model reset, since the headers can then be different ones.
    fitTimeColumn();
    connect(m_pModel, &QAbstractItemModel::modelReset, this, &ZTLogPage::fitTimeColumn);

    m_pTreeGrp->setFocusPolicy(Qt::ClickFocus);
    m_pTreeGrp->header()->hide();
    m_pTreeGrp->header()->setStretchLastSection(false);
    m_pTreeGrp->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With no group model the tree stays empty and no proxy is made; SearchFilter checks for that.
    // The proxy filters and sorts for this page alone, without touching the shared model beneath
    // it.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_pProxy = new ztTreeModelProxy(true, this);
        m_pProxy->setRexType(1);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->setSourceModel(tree);
        m_pProxy->update();
        m_pProxy->sortAToZ();
        m_pTreeGrp->setModel(m_pProxy);
        m_pTreeGrp->setProxyModel(m_pProxy);
    }
    m_pTreeGrp->setItemDelegate(new ZTLogSearchDelege(m_pTreeGrp));
    m_pTreeGrp->setFrameShadow(QFrame::Sunken);
    m_pTreeGrp->setIndentation(20);
    m_pTreeGrp->setAllColumnsShowFocus(true);
    m_pTreeGrp->setAnimated(true);
    m_pTreeGrp->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeGrp->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeGrp->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTreeGrp->setMouseTracking(true);
    m_pTreeGrp->resizeColumnToContents(0);
    m_pTreeDelGrp->settreetype(1);
}

// Sets the texts and also the starting state of the page. It has to run just once per page, as the
// user names are appended to whatever the user box already holds.
void ZTLogPage::translateLanguage()
{
    m_pLabUser->setText(LoadStringFromID(809));
    m_pLabStart->setText(LoadStringFromID(810));
    m_pLabMainType->setText(LoadStringFromID(811));
    m_pLabEnd->setText(LoadStringFromID(812));
    m_pLabSubType->setText(LoadStringFromID(813));
    m_pBtnSearch->setText(LoadStringFromID(764));
    m_pBtnBackup->setText(LoadStringFromID(814));
    m_pBtnImport->setText(LoadStringFromID(815));
    m_pLabItems->setText(LoadStringFromID(816));
    m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    m_pTabWidget->setTabToolTip(0, LoadStringFromID(470));
    m_pTabWidget->setTabToolTip(1, LoadStringFromID(471));
    m_pInnerTab->setTabText(0, LoadStringFromID(1854));
    m_pInnerTab->setTabText(1, LoadStringFromID(610));
    // Shows the page count and disables the paging buttons that lead nowhere before there is any
    // result.
    pageChange();
    m_pBtnImport->hide();

    SetMainTypeForIndex(0);
    // The first entry stands for no restriction to a user: searchChannels looks up a name only for
    // an index above 0.
    m_pComUser->addItem(LoadStringFromID(14));
    if (ztAccountTableModel* users = Model_ServiceLocator::getUsers()) {
        QStringList names;
        users->getAllUserName(names);
        m_pComUser->addItems(names);
    }
    // The default range is the whole current day, to the last second the edit fields can show.
    const QDate today = QDate::currentDate();
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    // Nothing to export yet; showResult enables it once a result has rows.
    m_pBtnBackup->setEnabled(false);
    InitRemoteLogDevList();
}

// Called after the boxes and lists are filled. Further connections, for the filter and the time
// column, are made in SetStyle, where their objects are set up.
void ZTLogPage::CreateConnection()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &ZTLogPage::searchBtnOnClicked);
    connect(m_pBtnBackup, &QPushButton::clicked, this, &ZTLogPage::backupBtnOnClicked);
    connect(m_pBtnImport, &QPushButton::clicked, this, &ZTLogPage::importBtnOnClicked);
    // The activated signal is sent only for a choice made by the user, so refilling the boxes from
    // code does not start these slots.
    connect(m_pComMainType, QOverload<int>::of(&QComboBox::activated), this,
            &ZTLogPage::logTypeCurrentIndexChangedRes);
    connect(m_pComSubType, QOverload<int>::of(&QComboBox::activated), this,
            &ZTLogPage::subTypeCurrentIndexChangedRes);
    connect(m_pBtnFrist, &QToolButton::clicked, this, &ZTLogPage::firstPage);
    connect(m_pBtnPrev, &QToolButton::clicked, this, &ZTLogPage::prevPage);
    connect(m_pBtnNext, &QToolButton::clicked, this, &ZTLogPage::nextPage);
    connect(m_pBtnLast, &QToolButton::clicked, this, &ZTLogPage::lastPage);
    // The list shows online devices only and holds pointers to them, so it is rebuilt when a
    // device is deleted or its connection changes.
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this, &ZTLogPage::InitRemoteLogDevList);
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ZTLogPage::InitRemoteLogDevList);
    }
    connect(m_pWaitTimer, &QTimer::timeout, this, &ZTLogPage::stopWaitForDialg);
    connect(m_pTabWidget, &QTabWidget::tabBarClicked, this, &ZTLogPage::tabClicked);
    // The trees of deleted channels come with the last loading step: a page
    // made before it takes its tree when the tab is shown.
    connect(m_pInnerTab, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1 && !m_pTreeDelGrp->model())
            m_pTreeDelGrp->settreetype(1);
    });
}

// Runs on each click on the tab bar, also on the tab already shown, so the type boxes go back to
// their first entry then. The tab number is taken from the signal rather than from currentIndex().
void ZTLogPage::tabClicked(int tab)
{
    // The signal gives -1 for a click beside the tabs.
    if (tab < 0)
        return;
    m_pTabWidget->setTabIcon(0, QIcon(svg(tab == 0 ? "Log/LocalLog_hover" : "Log/LocalLog")));
    m_pTabWidget->setTabIcon(1, QIcon(svg(tab == 0 ? "Log/RemoteLog" : "Log/RemoteLog_hover")));
    SetMainTypeForIndex(tab);
    SetVisbleForIndex(tab);
}

// Fills the type boxes for the local (0) or the device tab. For local logs the position in the box
// is itself the main type that ZTLog expects, so kLocalTypes has to keep the order alarm,
// operation, system.
void ZTLogPage::SetMainTypeForIndex(int tab)
{
    m_pComMainType->clear();
    m_pComSubType->clear();
    if (tab == 0) {
        for (int id : kLocalTypes)
            m_pComMainType->addItem(LoadStringFromID(id));
        m_pComMainType->setCurrentIndex(0);
        if (ZTLog* log = ZTLog::instance())
            m_pComSubType->addItems(log->getLogSubTypeList(0));
    } else {
        // The second argument is stored under Qt::UserRole, where searchDevice reads it back. The
        // sub type box stays empty, as device logs are asked for by this one code.
        for (const auto& t : kDeviceTypes)
            m_pComMainType->addItem(LoadStringFromID(t[0]), t[1]);
        m_pComMainType->setCurrentIndex(0);
    }
}

// User and sub type narrow local searches only; searchDevice does not read them, so they are
// hidden for device logs.
void ZTLogPage::SetVisbleForIndex(int tab)
{
    const bool local = tab == 0;
    m_pLabUser->setVisible(local);
    m_pComUser->setVisible(local);
    m_pLabSubType->setVisible(local);
    m_pComSubType->setVisible(local);
}

// Refills the sub types after the user picks another main type. On the device tab there are none,
// so the slot leaves at once.
void ZTLogPage::logTypeCurrentIndexChangedRes(int mainType)
{
    if (m_pTabWidget->currentIndex() == 1)
        return;
    if (mainType == 1 || mainType == 2)
        m_pTreeGrp->clearSelection();
    // Keeps clear() and addItems() from sending index changes while the box is half filled.
    const QSignalBlocker block(m_pComSubType);
    m_pComSubType->clear();
    if (ZTLog* log = ZTLog::instance())
        m_pComSubType->addItems(log->getLogSubTypeList(mainType));
    m_pComSubType->setCurrentIndex(0);
}

// The first two kinds of operation log need no channel, as the check in searchChannels shows, so
// the choice of channels is dropped when one of them is picked. This clears the checks in the
// shared model, not just the highlight in the tree.
void ZTLogPage::subTypeCurrentIndexChangedRes(int subType)
{
    if (m_pComMainType->currentIndex() == 1 && (subType == 0 || subType == 1)) {
        m_pTreeGrp->clearSelection();
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->clearChkForLogSearch();
    }
}

// Filters the channel tree by the text typed. FixedString takes it literally, so a "*" or "." in a
// channel name matches itself; an empty text matches everything.
void ZTLogPage::SearchFilter()
{
    if (!m_pProxy)
        return;
    m_pProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    // A match may lie inside a closed group and would not be seen otherwise.
    m_pTreeGrp->expandAll();
}

// Finds the time column by its header text, because its position may change with the kind of log.
// A column is only ever widened, so a width the user dragged larger is kept.
void ZTLogPage::fitTimeColumn()
{
    // A whole date and time, with the cell's padding, is wider than the
    // other columns' 130 pixels.
    const QString time = LoadStringFromID(493);
    // Measured with the table's own font. If the text takes 126 pixels, 150 are needed and a
    // column of 130 grows; one of 160 stays as it is.
    const int need = m_pTableLog->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 24;
    for (int c = 0; c < m_pModel->columnCount(); ++c)
        if (m_pModel->headerData(c, Qt::Horizontal).toString() == time && m_pTableLog->columnWidth(c) < need)
            m_pTableLog->setColumnWidth(c, need);
}

// Rebuilds the list and the map from list item to device together: clear() deletes the items that
// serve as keys, so the map must not outlive them. The devices belong to the devices model and are
// only borrowed. A rebuild also drops the user's selection.
void ZTLogPage::InitRemoteLogDevList()
{
    m_pListDev->clear();
    m_devices.clear();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!devices)
        return;
    for (DeviceIteminfo* d : devices->getSupportRemoteLogOPDev()) {
        if (!d->isOnlineDev())
            continue;
        auto* item = new QListWidgetItem(d->m_Name);
        // The icon comes from the device's group; without a group model or a matching group the
        // entry simply has none.
        if (ztGroupData* g = tree ? tree->getGroupByGrpID(d->m_GroupID) : nullptr)
            item->setIcon(g->icon(364));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(item->sizeHint().width(), 30));
        m_pListDev->addItem(item);
        m_devices.insert(item, d);
    }
}

// Starts the search that fits the tabs shown, then blocks in the waiting dialog. The headers are
// switched first, so they already suit the new kind of log when the rows come in.
void ZTLogPage::searchBtnOnClicked()
{
    const bool local = m_pTabWidget->currentIndex() == 0;
    m_pModel->updateHeaderData(m_pComMainType->currentIndex(), local);
    // Called before the conditions are checked, thus also for a search that is then refused.
    if (ZTLog* log = ZTLog::instance())
        log->LogSearchOperation();
    // The device tab comes first; within the local tab, inner tab 1 means deleted channels and the
    // other one the channel tree. False means that nothing was started and no answer will come, so
    // there must be no wait.
    const bool started = !local ? searchDevice() : m_pInnerTab->currentIndex() == 1 ? searchDeleted() : searchLocal();
    if (started && !m_pWaiting)
        startWaitForDialg(nullptr);
}

bool ZTLogPage::searchLocal()
{
    return searchChannels(false);
}

bool ZTLogPage::searchDeleted()
{
    return searchChannels(true);
}

// The local logs of the channels checked in the channel tree, or in the tree
// of deleted channels.
bool ZTLogPage::searchChannels(bool deleted)
{
    // Stays null when logs of all users are wanted. A name that no longer belongs to an account
    // stops the search, since going on with null would return everybody's logs.
    ZTUser* user = nullptr;
    if (m_pComUser->currentIndex() > 0) {
        ztAccountTableModel* users = Model_ServiceLocator::getUsers();
        const QString name = m_pComUser->currentText();
        for (int r = 0; users && r < users->rowCount(); ++r)
            if (users->GetUserByRow(r) && users->GetUserByRow(r)->Name == name)
                user = users->GetUserByRow(r);
        if (!user)
            return false;
    }
    const QDateTime start = m_pDateStart->dateTime(), end = m_pDateEnd->dateTime();
    // The start has to lie strictly before the end: two equal times are refused too.
    if (!(start < end)) {
        Msg().error(LoadStringFromID(484));
        return false;
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QList<ztChannelData*> channels;
    if (deleted)
        channels = m_pTreeDelGrp->getmodelList();
    else if (tree)
        channels = tree->logSearchCheckLs();
    const int mainType = m_pComMainType->currentIndex();
    const int subType = m_pComSubType->currentIndex();
    // Deleted channels have no channel-less operation kinds beyond the first two.
    const int firstChannelKind = deleted ? 2 : 3;
    // Alarm logs need at least one channel and system logs none; for operation logs it depends on
    // the kind. With main type 1, sub type 2 and no channel checked, the channel tree lets the
    // search go on (2 is below 3), while the tree of deleted channels asks for a channel first.
    if (channels.isEmpty() && (mainType == 0 || (mainType == 1 && subType >= firstChannelKind))) {
        Msg().warning(LoadStringFromID(1225));
        return false;
    }
    ZTLog* log = ZTLog::instance();
    if (!log)
        return false;
    // Returns before the rows are found; the page is the receiver, and customEvent takes the
    // answer.
    log->getLogs(user, channels, deleted, subType, start, end, mainType, this);
    return true;
}

// Checks the time range first and then the device, so with both missing the user sees only the
// message about the range.
bool ZTLogPage::searchDevice()
{
    const QDateTime start = m_pDateStart->dateTime(), end = m_pDateEnd->dateTime();
    if (!(start < end)) {
        Msg().error(LoadStringFromID(484));
        return false;
    }
    const int code = m_pComMainType->currentData(Qt::UserRole).toInt();
    // With nothing selected the current item is null, which is not a key of the map, so the lookup
    // gives null as well.
    DeviceIteminfo* device = m_devices.value(m_pListDev->currentItem(), nullptr);
    if (!device) {
        Msg().warning(LoadStringFromID(485));
        return false;
    }
    // Gets both the type code and the position in the box, which are different numbers for the
    // same entry.
    m_pRemoteLog->OnSearchLog(start, end, code, device, m_pComMainType->currentIndex());
    return true;
}

// Does not return until the dialog is closed. exec() runs its own event loop, and through it the
// result and the timeout can still reach the page.
void ZTLogPage::startWaitForDialg(QWidget* parent)
{
    if (m_pWaiting)
        return;
    m_pWaiting = new WaitingDialog(parent, 1);
    m_pWaiting->Start();
    // Has to be started before exec(), which blocks; otherwise a search without an answer would
    // keep the dialog open with no time limit.
    m_pWaitTimer->start(int(ZtTimeScale::ms(kWaitMs)));
    m_pWaiting->exec();
}

// Ends the wait for both causes, the timeout and an arrived result. When no dialog is open there
// is nothing to do, so a late result can call it as well.
void ZTLogPage::stopWaitForDialg()
{
    if (!m_pWaiting)
        return;
    m_pWaitTimer->stop();
    // A result of 4000 rows or more brings up an extra notice; 3999 do not.
    if (m_pModel->itemCount() >= 4000)
        Msg().info(LoadStringFromID(1322));
    WaitingDialog::finish(m_pWaiting);
}

// Brings the page in line with rows the model already holds, so the caller has to fill the model
// first. pageChange comes last because it reads the page number and count set here.
void ZTLogPage::showResult(int count)
{
    m_nCurPage = 1;
    m_pModel->onePageLogs(1);
    m_pLabItems->setText(LoadStringFromID(483).arg(count));
    m_pBtnBackup->setEnabled(count > 0);
    // Rounds up, so a partly filled last page counts: with 100 rows a page, 201 rows give (201 +
    // 99) / 100 = 3 pages. An empty result still has one page.
    m_nPageCount = count > 0 ? (count + m_nPageSize - 1) / m_nPageSize : 1;
    pageChange();
}

void ZTLogPage::customEvent(QEvent* event)
{
    // The cast below is unchecked, so only events of this type may get past here.
    if (event->type() != QlogEvent::kType)
        return;
    auto* e = static_cast<QlogEvent*>(event);
    // The event carries its result in one of two forms; a null row set means that the records have
    // to be taken as logs instead. Either way the result is shown even if the waiting dialog has
    // already timed out.
    if (ZtLogRowsPtr rows = e->takeRows())
        m_pModel->setRows(std::move(rows));
    else
        m_pModel->setLogs(e->takeLogs());
    showResult(m_pModel->itemCount());
    stopWaitForDialg();
}

// Derives the labels and the four buttons from the current page and the page count alone, so it
// has to be called after either changes. On page 3 of 3, first and previous are enabled, next and
// last are not.
void ZTLogPage::pageChange()
{
    m_pLabPages->setText(QStringLiteral("/%1").arg(m_nPageCount == 0 ? 1 : m_nPageCount));
    m_pEditPage->setText(QString::number(m_nCurPage));
    if (m_nCurPage == 1) {
        const bool more = m_nPageCount >= 2;
        m_pBtnFrist->setEnabled(false);
        m_pBtnPrev->setEnabled(false);
        m_pBtnNext->setEnabled(more);
        m_pBtnLast->setEnabled(more);
    } else {
        m_pBtnFrist->setEnabled(true);
        m_pBtnPrev->setEnabled(true);
        const bool more = m_nCurPage != m_nPageCount;
        m_pBtnNext->setEnabled(more);
        m_pBtnLast->setEnabled(more);
    }
}

// Does not check the range: callers have to pass a page from 1 to the page count.
void ZTLogPage::showPage(int page)
{
    m_nCurPage = page;
    m_pModel->onePageLogs(page);
    pageChange();
    m_pTableLog->scrollToTop();
}

void ZTLogPage::firstPage()
{
    showPage(1);
}

void ZTLogPage::prevPage()
{
    if (m_nCurPage > 1)
        showPage(m_nCurPage - 1);
}

void ZTLogPage::nextPage()
{
    if (m_nCurPage < m_nPageCount)
        showPage(m_nCurPage + 1);
}

void ZTLogPage::lastPage()
{
    // A count of 0 is treated as one page, as in pageChange.
    showPage(qMax(1, m_nPageCount));
}

// Enter jumps to the page typed in the page field; a QLineEdit passes that key on to its parent.
// All other keys go to the base class.
void ZTLogPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QFrame::keyPressEvent(event);
        return;
    }
    bool ok = false;
    const int page = m_pEditPage->text().toInt(&ok, 10);
    // Empty text, "2a", 0 and numbers past the last page are all refused, and the field goes back
    // to the page still shown.
    if (!ok || page < 1 || page > m_nPageCount) {
        Msg().error(LoadStringFromID(195));
        m_pEditPage->setText(QString::number(m_nCurPage));
        return;
    }
    showPage(page);
}

QString ZTLogPage::exportPath(const QString& chosen)
{
    return ZtXlsxDocument::exportPath(chosen);
}

// Exports every row of the result, not just the page shown. Returns false when the file could not
// be saved.
bool ZTLogPage::exportTo(const QString& chosenPath)
{
    const QString path = exportPath(chosenPath);
    // The first column takes the group name for logs from the channel tree; for deleted channels
    // and device logs it takes the device name.
    const bool groupColumn = m_pTabWidget->currentIndex() == 0 && m_pInnerTab->currentIndex() == 0;
    ZtXlsxDocument doc;
    const char* headers[] = {"Group Name", "Channel Name", "Type", "Time", "Details"};
    for (int c = 0; c < 5; ++c)
        doc.write(1, c + 1, QLatin1String(headers[c]));
    for (int i = 0; i < m_pModel->itemCount(); ++i) {
        const ZTLogBaseClass* r = m_pModel->getLogForIndex(i);
        // Rows and columns count from 1 and row 1 holds the headers, so record 0 goes to row 2.
        doc.write(i + 2, 1, groupColumn ? r->groupName : r->deviceName);
        doc.write(i + 2, 2, r->channelName);
        doc.write(i + 2, 3, r->typeText);
        // The time as the spreadsheet's own (its wall-clock fields, held
        // in UTC so that no zone moves them); a text that is not one stays.
        const QStringList parts = r->happenTime.split(QLatin1Char(' '));
        const QDate day = QDate::fromString(parts.value(0), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(parts.value(1), QStringLiteral("hh:mm:ss"));
        // Exactly two parts are needed, so a time with anything after it is written as plain text
        // rather than cut. value() gives an empty string for a missing part, which makes the time
        // invalid instead of reading past the list.
        if (parts.size() == 2 && day.isValid() && time.isValid())
            doc.writeDateTime(i + 2, 4, QDateTime(day, time, Qt::UTC));
        else
            doc.write(i + 2, 4, r->happenTime);
        doc.write(i + 2, 5, r->contentText);
    }
    if (!doc.saveAs(path)) {
        Msg().error(LoadStringFromID(481));
        return false;
    }
    // The backup is logged only after the file was written, so a failed save leaves no entry.
    if (ZTLog* log = ZTLog::instance())
        log->LogBackupOperation();
    Msg().Popup(path, 3, true, false, 3000, true);
    return true;
}

void ZTLogPage::backupBtnOnClicked()
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral(".xlsx"));
    auto* delegate = new ZtItemDelegate;
    // QFileDialog does not take over a delegate; as a child of the dialog it goes away with it at
    // the end of the function.
    delegate->setParent(&dialog);
    dialog.setItemDelegate(delegate);
    // Cancelling ends here; the test for an empty list has to come before first(), which needs at
    // least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportTo(dialog.selectedFiles().first());
}

void ZTLogPage::importBtnOnClicked()
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("*.xml"));
    auto* delegate = new ZtItemDelegate;
    delegate->setParent(&dialog);
    dialog.setItemDelegate(delegate);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    importFrom(dialog.selectedFiles().first());
}

// Reads a Logs root with Log records whose child elements are the fields. Depth 1 is the root, 2 a
// record, 3 a field. The new records replace the shown ones only at the end, so a file refused on
// the way leaves the table as it was.
void ZTLogPage::importFrom(const QString& path)
{
    QFile file(path);
    // A file that is too large or cannot be opened is passed over without a message.
    if (file.size() > kMaxImportBytes || !file.open(QIODevice::ReadOnly))
        return;
    // No DTD is taken and no entity resolved: a file carrying one is refused.
    QXmlStreamReader xml(&file);
    const bool groupColumn = m_pTabWidget->currentIndex() == 0 && m_pInnerTab->currentIndex() == 0;
    QList<ZTLogBaseClass*> records;
    bool rootSeen = false, rootIsLogs = false, done = false;
    ZTLogBaseClass* current = nullptr;
    int depth = 0;
    QString field;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
            // Leaving early has to free both the finished records and the one still being read,
            // which is not in the list yet.
            qDeleteAll(records);
            delete current;
            return;
        }
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (!rootSeen) {
                rootSeen = true;
                rootIsLogs = xml.name() == QLatin1String("Logs");
                if (!rootIsLogs)
                    done = true;
            } else if (depth == 2 && !done) {
                if (xml.name() != QLatin1String("Log")) {
                    // Reading goes on so that errors further down are still found, but no more
                    // records are taken: Log, Log, Other, Log gives the first two.
                    done = true;
                } else {
                    current = new ZTLogBaseClass;
                }
            } else if (depth == 3 && current) {
                field = xml.name().toString();
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText() has already consumed the field's end tag, so the branch for
                // end elements will not count it. Without this step the depth would stay one too
                // high and the record would never be closed.
                --depth;
                if (field == QLatin1String("HappenTime"))
                    current->happenTime = value;
                else if (field == QLatin1String("Content"))
                    current->contentText = value;
                else if (field == QLatin1String("UserName"))
                    current->userName = value;
                else if (field == QLatin1String("GroupName"))
                    (groupColumn ? current->groupName : current->deviceName) = value;
                else if (field == QLatin1String("GroupChannelName"))
                    current->channelName = value;
                else if (field == QLatin1String("Type"))
                    current->typeText = value;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            // The depth is lowered only after this test, so 2 still means the end tag of a record.
            // For other elements at that depth current is null.
            if (depth == 2 && current) {
                records << current;
                current = nullptr;
            }
            --depth;
        }
    }
    // Still set only if the input stopped inside a record; such a half-read one is dropped.
    delete current;
    // A file that just breaks off is accepted with its complete records: one cut inside the third
    // Log gives two. Any other XML error refuses the whole file.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        qDeleteAll(records);
        return;
    }
    // An empty file gets past the test above, as its error is also an early end, and is refused
    // here.
    if (!rootSeen) {
        qDeleteAll(records);
        return;
    }
    // Well-formed XML with another root counts as a log without records, so the table is emptied
    // rather than left alone.
    if (!rootIsLogs) {
        qDeleteAll(records);
        records.clear();
    }
    m_pModel->resetLogModel(records);
    showResult(m_pModel->itemCount());
}

// Closing a widget does not have to destroy it, so the checks in the shared model are cleared here
// and not only in the destructor.
void ZTLogPage::closeEvent(QCloseEvent* event)
{
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->clearChkForLogSearch();
    QFrame::closeEvent(event);
}
