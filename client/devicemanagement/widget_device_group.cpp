#include "widget_device_group.h"

#include "checkboxtableview.h"
#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "treeviewlinedelegate.h"
#include "ztdevevents.h"
#include "ztdevtablemodel.h"
#include "ztdevtreeview.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

widget_device_group::widget_device_group(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_device_group"));
    resize(980, 474);
    createWidget();
    initWindows();
    createConnection();
}

widget_device_group::~widget_device_group()
{
    // The tree view goes with the page before the delegate it paints with.
    delete m_pTreeView;
    m_pTreeView = nullptr;
    delete m_pLineDelegate;
}

void widget_device_group::createWidget()
{
    m_SearchOrg = new QLineEdit(this);
    m_SearchOrg->setObjectName(QStringLiteral("m_SearchOrg"));
    m_SearchOrg->setFixedWidth(200);
    m_SearchOrg->setMinimumHeight(22);
    m_SearchOrg->setPlaceholderText(LoadStringFromID(764));
    m_SearchOrg->setClearButtonEnabled(true);
    m_pSearchAction = m_SearchOrg->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                             QLineEdit::TrailingPosition);
    m_pTreeView = new ztDevTreeView(this);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    m_pTreeView->setMinimumSize(200, 391);
    m_pTreeView->setMaximumWidth(200);
    auto button = [this](const char* name, int text) {
        auto* b = new QPushButton(LoadStringFromID(text), this);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setProperty("formName", QLatin1String(name));
        b->hide();
        return b;
    };
    m_pAddGroup = button("m_pAddGroup", 767);
    m_pDeleteGroup = button("m_pDeleteGroup", 771);
    m_pSynchronous = button("SynchronousBtn", 1274);
    m_pAdd = button("addbtn", 767);
    m_pDel = button("delbtn", 771);
    for (QPushButton* b : {m_pAddGroup, m_pDeleteGroup})
        b->setFixedSize(75, 23);
    for (QPushButton* b : {m_pSynchronous, m_pAdd, m_pDel})
        b->setMinimumWidth(75);
    m_chTableView = new CheckBoxTableView(this);
    m_chTableView->setObjectName(QStringLiteral("m_chTableView"));

    auto* inner = new QGridLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_SearchOrg);
    left->addWidget(m_pTreeView);
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(m_pAddGroup);
    groupButtons->addWidget(m_pDeleteGroup);
    left->addLayout(groupButtons);
    inner->addLayout(left, 0, 0, 2, 1);
    auto* top = new QHBoxLayout;
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addWidget(m_pSynchronous);
    top->addWidget(m_pAdd);
    top->addWidget(m_pDel);
    inner->addLayout(top, 0, 1);
    inner->addWidget(m_chTableView, 1, 1);
    auto* outer = new QGridLayout(this);
    outer->addLayout(inner, 0, 0);
}

void widget_device_group::initWindows()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    m_pProxy = new ztTreeModelProxy(true, this);
    m_pProxy->setRexType(2);
    m_pProxy->setDynamicSortFilter(true);
    if (tree)
        m_pProxy->setSourceModel(tree);
    m_pProxy->update();
    m_pTreeView->setProxyModel(m_pProxy);
    m_pTreeView->setModel(m_pProxy);
    m_pLineDelegate = new TreeViewLineDelegate;
    m_pTreeView->setItemDelegate(m_pLineDelegate);
    m_pTreeView->expandAll();
    m_pTreeView->setHeaderHidden(true);
    m_pTreeView->setSortingEnabled(true);
    m_pTreeView->setFrameShadow(QFrame::Sunken);
    m_pTreeView->setIndentation(20);
    m_pTreeView->setAllColumnsShowFocus(true);
    m_pTreeView->setAnimated(true);
    m_pTreeView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pTreeView->setAcceptDrops(false);
    m_pTreeView->setDragEnabled(false);
    m_pTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTreeView->setMouseTracking(true);
    m_pTreeView->resizeColumnToContents(0);

    if (ztDevTableModel* channels = ztDevTableModel::getDevTableModel()) {
        m_chTableView->setModelAndDelegate(channels->getTableModel(), 7, true, -1);
        // A new page starts empty: the rows of an earlier page may be stale.
        channels->updataChannelInfo({});
    }
    m_chTableView->setColumnWidth(0, 60);
    m_chTableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_chTableView->setColumnWidth(1, 120);
    m_chTableView->setColumnWidth(2, 120);
    m_chTableView->setColumnWidth(3, 180);
}

void widget_device_group::createConnection()
{
    connect(m_pSearchAction, &QAction::triggered, this, &widget_device_group::SearchOrg);
    connect(m_pTreeView, &ztDevTreeView::showAllchannel, m_chTableView, &CheckBoxTableView::ShowCurrentChannel);
    connect(this, &widget_device_group::updatachnTable, m_pTreeView, &ztDevTreeView::clickTreeitem);
}

void widget_device_group::SearchOrg()
{
    m_pProxy->setRegExp(QRegExp(m_SearchOrg->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    m_pTreeView->expandAll();
}

QPoint widget_device_group::getCenterPos() const
{
    return m_chTableView->mapToGlobal(QPoint(m_chTableView->width() / 2, m_chTableView->height() / 2));
}

void widget_device_group::customEvent(QEvent* event)
{
    if (int(event->type()) == DevEvent_GroupChannelTable)
        emit StopWaitForDialgRequest();
}
