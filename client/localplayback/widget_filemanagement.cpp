/*
 * Lays out the local file page and carries requests between its two tabs and the file worker. A
 * tree click passes through the proxy to both tabs. A search record comes from a tab by signal,
 * goes to the worker whole or in parts, and the answer lands in the tab then on show. Delete and
 * Save-as first make the tab fix its file list, then hand that list to the worker. The constructor
 * builds the widgets, InitWindows adds model, worker and tabs, and CreateConnection wires them, so
 * the three must run in that order.
 */
#include "widget_filemanagement.h"

#include "cxmllanguage.h"
#include "filemanagementwork.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_filesearch.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztitemdelegate.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Taken from the array itself, so the split in doSearchFiles follows if the record's capacity
// changes.
constexpr int kRecordIds = int(sizeof(ZTFileSearch::channelIds) / sizeof(ZTFileSearch::channelIds[0]));

SSToolButton* toolButton(QWidget* parent, const char* name, int tip, const char* image)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(32, 32);
    b->setIconSize(QSize(32, 32));
    b->setToolTip(LoadStringFromID(tip));
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), 3, 48, 6, 0);
    return b;
}

QIcon themed(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true));
}

} // namespace

Widget_FileManagement::Widget_FileManagement(QWidget* parent) : QFrame(parent), m_parent(parent)
{
    setObjectName(QStringLiteral("Widget_FileManagement"));
    resize(630, 496);
    const ZTAppSettings* s = ZTAppSettings::instance();
    const bool dark = s && s->m_bDarkPalette;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, dark ? QColor(119, 119, 119) : QColor(245, 247, 248));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);

    m_pGroupTreeWidget = new QFrame(this);
    m_pGroupTreeWidget->setObjectName(QStringLiteral("m_pGroupTreeWidget"));
    m_pGroupTreeWidget->setFixedWidth(205);
    m_pGroupTreeWidget->setFrameShape(QFrame::StyledPanel);
    m_pGroupTreeWidget->setFrameShadow(QFrame::Raised);
    auto* treeGrid = new QGridLayout(m_pGroupTreeWidget);
    treeGrid->setObjectName(QStringLiteral("gridLayout"));
    treeGrid->setSpacing(0);
    treeGrid->setContentsMargins(0, 0, 0, 0);
    auto* filterRow = new QHBoxLayout;
    filterRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_FilterEdit = new QLineEdit(m_pGroupTreeWidget);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    filterRow->addWidget(m_FilterEdit);
    treeGrid->addLayout(filterRow, 0, 0);
    auto* treeBox = new QVBoxLayout;
    treeBox->setObjectName(QStringLiteral("m_pGroupLayout"));
    treeBox->setSpacing(3);
    m_treeView = new ZtTreeView(this);
    m_treeView->setObjectName(QStringLiteral("m_treeView"));
    treeBox->addWidget(m_treeView, 1);
    treeGrid->addLayout(treeBox, 1, 0);
    row->addWidget(m_pGroupTreeWidget);

    m_pBtnShow = new QPushButton(this);
    m_pBtnShow->setObjectName(QStringLiteral("showorhide"));
    m_pBtnShow->setMaximumWidth(10);
    m_pBtnShow->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    m_pBtnShow->setIconSize(QSize(8, 8));
    m_pBtnShow->setStyleSheet(dark ? QStringLiteral("background-color: rgb(65, 67, 69); border:0px;")
                                   : QStringLiteral("background-color: rgb(166, 191, 205); border:0px;"));
    row->addWidget(m_pBtnShow);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    row->addWidget(m_tabWidget, 1);
    grid->addLayout(row, 0, 0);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    auto* bar = new QGridLayout(m_frame);
    bar->setObjectName(QStringLiteral("gridLayout_2"));
    bar->setHorizontalSpacing(20);
    bar->setVerticalSpacing(5);
    bar->setContentsMargins(0, 0, 0, 0);
    m_pDeleteBtn = toolButton(m_frame, "m_pDeleteBtn", 54, "preview/Delete");
    m_pSaveAsBtn = toolButton(m_frame, "m_pSaveAsBtn", 224, "preview/SaveView");
    bar->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    bar->addWidget(m_pDeleteBtn, 0, 1);
    bar->addWidget(m_pSaveAsBtn, 0, 2);
    bar->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    grid->addWidget(m_frame, 1, 0);

    InitWindows();
    CreateConnection();
}

// The view is also the context object of the rowsInserted connection made in InitWindows, so
// deleting it ends that connection before the proxy it uses is gone. With no group model the proxy
// is null and its delete does nothing.
Widget_FileManagement::~Widget_FileManagement()
{
    // The proxy has no parent; the view lets go of it first.
    delete m_treeView;
    m_treeView = nullptr;
    delete m_treeProxy;
}

void Widget_FileManagement::InitWindows()
{
    m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    m_FilterEdit->setClearButtonEnabled(true);
    m_filterAction = m_FilterEdit->addAction(themed("preview/Zoom"), QLineEdit::TrailingPosition);
    m_filterAction->setObjectName(QStringLiteral("fileFilterAction"));
    m_pBtnShow->setIcon(themed("preview/hide"));

    m_treeView->setAnimated(true);
    m_treeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_treeView->setHeaderHidden(true);
    // The column is as wide as the tree: a name longer than it ends in an
    // ellipsis instead of running past the edge cut.
    m_treeView->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_treeView->header()->setStretchLastSection(true);
    m_treeView->setTextElideMode(Qt::ElideRight);
    m_treeView->setFocusPolicy(Qt::NoFocus);
    m_treeView->setIconSize(QSize(25, 25));
    // setItemDelegate does not take ownership, so the delegate gets the view as its parent and
    // dies with it.
    auto* delegate = new ZtItemDelegate;
    delegate->setParent(m_treeView);
    m_treeView->setItemDelegate(delegate);
    // Without a group model the view stays empty and m_treeProxy stays null; treeClicked and
    // SearchFilter test for that.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        m_treeProxy = new ztTreeModelProxy(true, nullptr);
        m_treeProxy->setRexType(1);
        m_treeProxy->setSourceModel(tree);
        m_treeProxy->setDynamicSortFilter(true);
        m_treeProxy->update();
        m_treeView->setModel(m_treeProxy);
        m_treeView->setProxyModel(m_treeProxy);
        m_treeView->expandAll();
        // Rows may arrive after the page is built, so the proxy is refreshed on each insertion.
        connect(tree, &QAbstractItemModel::rowsInserted, m_treeView, [this] {
            if (m_treeProxy)
                m_treeProxy->update();
        });
    }

    m_worker = new FileManagementWork(this);
    m_pictureTab = new Widget_FileSearch_Picture(this);
    m_videoTab = new Widget_FileSearch_Video(this);
    // The order matters: the currentChanged handler in CreateConnection takes index 0 for pictures
    // and 1 for videos. The first addTab already changes the current index, but nothing is
    // connected yet.
    m_tabWidget->addTab(m_pictureTab, LoadStringFromID(638));
    m_tabWidget->addTab(m_videoTab, LoadStringFromID(306));
}

void Widget_FileManagement::CreateConnection()
{
    connect(m_pBtnShow, &QPushButton::clicked, this, &Widget_FileManagement::showOrHideWidget);
    connect(m_pDeleteBtn, &QAbstractButton::clicked, this, &Widget_FileManagement::deleteFiles);
    connect(m_pSaveAsBtn, &QAbstractButton::clicked, this, &Widget_FileManagement::savaAs);
    // Both tabs get every tree click, not just the one on show, so they hold the same group or
    // channel when the user switches between them.
    for (Widget_FileSearch* tab : {static_cast<Widget_FileSearch*>(m_pictureTab),
                                   static_cast<Widget_FileSearch*>(m_videoTab)}) {
        connect(m_treeView, &QAbstractItemView::clicked, tab,
                [this, tab](const QModelIndex& index) { treeClicked(tab, index); });
        // doSearchFiles finds the asking tab through sender(), so it depends on being reached from
        // this signal.
        connect(tab, &Widget_FileSearch::searchFileRequest, this, &Widget_FileManagement::doSearchFiles);
        connect(tab, &Widget_FileSearch::searchDelItemRequest, this, &Widget_FileManagement::searchDelItemRespone);
        connect(tab, &Widget_FileSearch::copySelectFiles, this, &Widget_FileManagement::savaAs);
        connect(tab, &Widget_FileSearch::deleteSelectFiles, this, &Widget_FileManagement::deleteFiles);
    }
    connect(m_worker, &FileManagementWork::searchFinishedRequest, this, &Widget_FileManagement::searchFinishedRespone);
    connect(m_worker, &FileManagementWork::removeFileFinished, this,
            &Widget_FileManagement::removeFileFinishedRespone);
    // Each tab keeps its own search-in choice while the tree is shared, so the tree's enabled
    // state is set again on a switch. Any other index, such as -1 for no tab, enables it.
    connect(m_tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            m_treeView->setEnabled(!m_videoTab->searchInDeleted());
        else if (index == 0)
            m_treeView->setEnabled(!m_pictureTab->searchInDeleted());
        else
            m_treeView->setEnabled(true);
    });
    connect(m_filterAction, &QAction::triggered, this, &Widget_FileManagement::SearchFilter);
}

// The view's index belongs to the proxy, but the tab resolves nodes in the group model itself, so
// the index is mapped back first.
void Widget_FileManagement::treeClicked(Widget_FileSearch* tab, const QModelIndex& index)
{
    if (!m_treeProxy)
        return;
    tab->doTreeItemClicked(m_treeProxy->mapToSource(index));
}

// Compares widgets, not indexes, and returns null when neither tab is current; the callers check
// for that.
Widget_FileSearch* Widget_FileManagement::currentTab() const
{
    QWidget* w = m_tabWidget->currentWidget();
    if (w == m_pictureTab)
        return m_pictureTab;
    if (w == m_videoTab)
        return m_videoTab;
    return nullptr;
}

// Runs when the icon inside the edit is triggered, not while typing. FixedString takes the text
// literally, so a name such as "Cam.1" does not also match "Camx1". The tree is expanded again so
// that matches inside groups are visible.
void Widget_FileManagement::SearchFilter()
{
    if (!m_treeProxy)
        return;
    m_treeProxy->setRegExp(QRegExp(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_treeProxy->update();
    m_treeView->expandAll();
}

// isHidden() tells whether the tree frame itself was hidden, even while the whole page is not on
// screen, which isVisible() would not. The icon shows what the next click will do.
void Widget_FileManagement::showOrHideWidget()
{
    if (m_pGroupTreeWidget->isHidden()) {
        m_pBtnShow->setIcon(themed("preview/hide"));
        m_pGroupTreeWidget->show();
    } else {
        m_pBtnShow->setIcon(themed("preview/show"));
        m_pGroupTreeWidget->hide();
    }
}

// Gives the worker the centre of the tab widget in screen coordinates. With the tab widget's
// corner at (300, 100) on the screen and a size of 400 x 300, the result is (500, 250).
void Widget_FileManagement::supplyWaitingPosition()
{
    const QPoint corner = mapToGlobal(m_tabWidget->pos());
    m_worker->setWaittingDlgPos(corner + QPoint(m_tabWidget->width() / 2, m_tabWidget->height() / 2));
}

void Widget_FileManagement::resizeEvent(QResizeEvent* event)
{
    supplyWaitingPosition();
    QFrame::resizeEvent(event);
}

// Sends one search, or several when the channels exceed one record. With searchIn 1 the ids name
// the channels still in the tree and the wanted files belong to none of them; otherwise they are
// the channels the tab chose.
void Widget_FileManagement::doSearchFiles(ZTFileSearch record)
{
    // Moving the window changes the screen position without a resize event, so it is worked out
    // again before each search.
    supplyWaitingPosition();
    QList<quint64> ids;
    if (record.searchIn == 1) {
        // Every channel still in the tree, each once: a channel below nested
        // groups is listed under each group above it.
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        QSet<quint64> seen;
        if (tree)
            for (ztGroupData* g : tree->getAllGroup())
                for (ztChannelData* c : tree->getAllChannel(g))
                    if (c && !seen.contains(c->m_id)) {
                        seen.insert(c->m_id);
                        ids << c->m_id;
                    }
    } else if (auto* tab = qobject_cast<Widget_FileSearch*>(sender())) {
        // The record holds at most kRecordIds of the tab's channels, so the whole list is fetched
        // from the tab to see whether it fits. Without a tab as sender the list stays empty and
        // the record goes out as it came.
        ids = tab->lastSearchChannels();
    }
    if (ids.size() <= kRecordIds) {
        // For searchIn 1 the tab leaves the ids unset, so they are filled in here. In the other
        // case the tab has already written them.
        if (record.searchIn == 1) {
            for (int i = 0; i < ids.size(); ++i)
                record.channelIds[i] = ids.at(i);
            record.channelCount = quint32(ids.size());
        }
        m_worker->searchFileWorker(record);
        return;
    }
    // More channels than one record holds: one search per part. The files of
    // listed channels are the union of the parts; the files of no listed
    // channel are those every part kept.
    m_gathering = true;
    m_parts.clear();
    // With room for 4 ids per record, 10 channels would go out as parts of 4, 4 and 2. The answers
    // are read right after the loop, so each must have arrived by the time searchFileWorker
    // returns.
    for (int from = 0; from < ids.size(); from += kRecordIds) {
        const int n = qMin(kRecordIds, ids.size() - from);
        // Clears the ids of the part before, which a shorter last part would otherwise still carry
        // behind its own.
        std::memset(static_cast<void*>(record.channelIds), 0, sizeof record.channelIds);
        for (int i = 0; i < n; ++i)
            record.channelIds[i] = ids.at(from + i);
        record.channelCount = quint32(n);
        m_worker->searchFileWorker(record);
    }
    // Must be reset before the merged list is passed on, or searchFinishedRespone would store it
    // as one more part instead of showing it.
    m_gathering = false;
    QStringList merged;
    if (record.searchIn == 1) {
        // Say channel 5 is in part one, channel 9 in part two and channel 7 is gone from the tree.
        // Part one returns the files of 7 and 9, part two those of 5 and 7, and only the files of
        // 7 are in both. The order of the first part is kept.
        merged = m_parts.value(0);
        for (int p = 1; p < m_parts.size(); ++p) {
            const QSet<QString> kept(m_parts.at(p).begin(), m_parts.at(p).end());
            QStringList still;
            for (const QString& f : merged)
                if (kept.contains(f))
                    still << f;
            merged = still;
        }
    } else {
        for (const QStringList& part : m_parts)
            merged << part;
        // A file returned by more than one part is shown once, at its first place.
        merged.removeDuplicates();
    }
    m_parts.clear();
    searchFinishedRespone(merged);
}

// While parts are being gathered an answer is only stored, so the tab is updated once with the
// merged list and an empty part raises no "nothing found" message.
void Widget_FileManagement::searchFinishedRespone(QStringList files)
{
    if (m_gathering) {
        m_parts << files;
        return;
    }
    if (Widget_FileSearch* tab = currentTab())
        tab->updatePicureView(files);
}

// removeSelectFile deletes nothing: it notes the current selection in the tab, so it has to come
// before the list is read. The thumbnails stay until the worker reports back through
// removeFileFinishedRespone.
void Widget_FileManagement::deleteFiles()
{
    Widget_FileSearch* tab = currentTab();
    if (!tab || !tab->hasSearchFiles())
        return;
    tab->removeSelectFile();
    const QStringList list = tab->getSelectFiles();
    if (list.isEmpty())
        return;
    m_worker->removeFileWorker(list, tab == m_videoTab);
}

void Widget_FileManagement::removeFileFinishedRespone()
{
    if (Widget_FileSearch* tab = currentTab())
        tab->removePictures();
}

// copySelectFile asks for the target and leaves the sources followed by the chosen path in the
// tab's list. An empty list means that the dialog was cancelled or the name refused, and nothing
// is copied.
void Widget_FileManagement::savaAs()
{
    Widget_FileSearch* tab = currentTab();
    if (!tab || !tab->hasSearchFiles())
        return;
    tab->copySelectFile();
    const QStringList list = tab->getSelectFiles();
    if (list.isEmpty())
        return;
    if (tab == m_videoTab) {
        // Videos also need the group they were searched in, set before the copy starts. It is null
        // when no group is chosen or the group has left the tree.
        m_worker->setGroupData(tab->chosenGroup());
        m_worker->copyFileWorker(list, true);
    } else {
        m_worker->copyFileWorker(list, false);
    }
}

// A search among deleted channels ignores the tree choice, so the tree is disabled meanwhile. The
// worker is told as well.
void Widget_FileManagement::searchDelItemRespone(bool deleted)
{
    m_treeView->setEnabled(!deleted);
    m_worker->setSearchInType(deleted);
}
