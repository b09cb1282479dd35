/*
 * Shows the one group model through two proxies, a source tree on the left and a destination tree
 * on the right, with a button between them. The button, like the destination tree's own signals,
 * starts the work; the wait request is passed on with a screen position. The outcome comes back as
 * a custom event: channels that have an ID by then go into the group model, the others are named
 * in one message and deleted. That event also ends the wait.
 */
#include "widget_channel_add.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "treeviewlinedelegate.h"
#include "ztaddchanneltreeview.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztplaybackmodeldelege.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

namespace {
// Channels whose rows could not be stored.
constexpr int kMsgChannelsNotStored = 7919;
} // namespace

// Both Init methods use the view pointers without a test, so the views are created before they
// run.
widget_channel_add::widget_channel_add(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_channel_add"));
    resize(510, 622);
    setMinimumHeight(622);
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pSourceTree = new ZtTreeView(this);
    m_pSourceTree->setObjectName(QStringLiteral("SourceTree"));
    m_pImportChannels = new QPushButton(this);
    m_pImportChannels->setObjectName(QStringLiteral("tablebtn"));
    m_pImportChannels->setText(LoadStringFromID(767));
    m_pDestTree = new ztaddChannelTreeView(this);
    m_pDestTree->setObjectName(QStringLiteral("DestTree"));
    m_pLayout->addWidget(m_pSourceTree);
    m_pLayout->addWidget(m_pImportChannels);
    m_pLayout->addWidget(m_pDestTree);
    InitSourceWidnows();
    InitdestWindows();
    connect(m_pImportChannels, &QPushButton::clicked, this, [this] { m_pDestTree->addChildChannels(this); });
    connect(m_pDestTree, &ztaddChannelTreeView::StartWaitForDialg, this, [this] {
        const QPoint c = getCenterPos();
        emit StartWaitForDialgRequest(c.x(), c.y());
    });
    // Without a group model the dialog still opens, but a drag inside the destination tree reaches
    // no model.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(m_pDestTree, &ztaddChannelTreeView::dragInModReq, tree, &ztTreeModel::dragItemRes);
}

widget_channel_add::~widget_channel_add()
{
    // The views go first: they still point at the delegate and proxies.
    delete m_pSourceTree;
    delete m_pDestTree;
    // The delegate was made without a parent and setItemDelegate takes no ownership, so it is
    // deleted here. The proxies are children of the dialog and go later, with the QObject base.
    delete m_pLineDelegate;
}

void widget_channel_add::InitSourceWidnows()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    m_pSourceProxy = new ztTreeModelProxy(true, this);
    m_pSourceProxy->setRexType(3);
    m_pSourceProxy->setSortRole(Qt::DisplayRole);
    if (tree)
        m_pSourceProxy->setSourceModel(tree);
    m_pSourceProxy->update();
    m_pSourceProxy->sortAToZ();
    m_pSourceTree->setModel(m_pSourceProxy);
    m_pSourceTree->setProxyModel(m_pSourceProxy);
    m_pSourceTree->setItemDelegate(new ZTPlayBackModelDelege(1, m_pSourceTree));
    m_pSourceTree->header()->hide();
    if (tree)
        tree->initDeviceModel();
    // Repeated because initDeviceModel ran after the first update: this one works on the model as
    // that call leaves it.
    m_pSourceProxy->update();
}

void widget_channel_add::InitdestWindows()
{
    // The same model as on the left, under filter type 1 instead of 3: the two sides differ by
    // proxy, not by data.
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    m_pDestProxy = new ztTreeModelProxy(true, this);
    m_pDestProxy->setRexType(1);
    m_pDestProxy->setDynamicSortFilter(true);
    if (tree)
        m_pDestProxy->setSourceModel(tree);
    m_pDestProxy->update();
    m_pDestProxy->sortAToZ();
    m_pDestTree->setProxyModel(m_pDestProxy);
    m_pDestTree->setModel(m_pDestProxy);
    m_pLineDelegate = new TreeViewLineDelegate;
    m_pDestTree->setItemDelegate(m_pLineDelegate);
    m_pDestTree->header()->hide();
    m_pDestTree->setFrameShadow(QFrame::Sunken);
    m_pDestTree->setIndentation(20);
    m_pDestTree->setAllColumnsShowFocus(true);
    m_pDestTree->setAnimated(true);
    m_pDestTree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pDestTree->setAcceptDrops(true);
    m_pDestTree->setDragEnabled(true);
    m_pDestTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pDestTree->setMouseTracking(true);
}

QPoint widget_channel_add::getCenterPos() const
{
    const QPoint g = mapToGlobal(pos());
    return QPoint(g.x() + width() / 2, g.y() + height() / 2);
}

void widget_channel_add::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_GroupChannelTable)
        return;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // A reference to the tree's own list, whose channels change hands here: each one goes to the
    // model or is deleted. With IDs 5, 0 and 7, two are added in one call and the middle one is
    // reported. Without a model the ID does not help and all count as failed.
    QList<ztChannelData*>& added = m_pDestTree->newChannels();
    QList<ztChannelData*> stored;
    QStringList failed;
    for (ztChannelData* c : added) {
        if (c->m_id != 0 && tree) {
            stored << c;
        } else {
            failed << c->m_name;
            delete c;
        }
    }
    // Emptied before the model is touched, so the list holds no pointer that was deleted or handed
    // on.
    added.clear();
    if (tree && !stored.isEmpty())
        tree->addChannel(stored);
    if (!failed.isEmpty())
        Msg().error(LoadStringFromID(kMsgChannelsNotStored).arg(failed.join(QStringLiteral(", "))));
    // Sent whatever the outcome, even for an empty list; otherwise the wait begun by
    // StartWaitForDialgRequest would go on.
    emit StopWaitForDialgRequest();
}
