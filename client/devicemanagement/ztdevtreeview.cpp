#include "ztdevtreeview.h"

#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

ztDevTreeView::ztDevTreeView(QWidget* parent) : QTreeView(parent)
{
    setAnimated(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QTreeView::clicked, this, &ztDevTreeView::clickTreeitem);
}

void ztDevTreeView::clickTreeitem(const QModelIndex&)
{
    m_channels.clear();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QModelIndex current = currentIndex();
    if (tree && m_pProxy && current.isValid()) {
        if (ztItemData* node = tree->objectPointFromIndex(m_pProxy->mapToSource(current)))
            m_channels = tree->getAllChannel(node);
    }
    emit showAllchannel(m_channels);
}

void ztDevTreeView::mousePressEvent(QMouseEvent* event)
{
    m_bPressed = true;
    QTreeView::mousePressEvent(event);
}

void ztDevTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    m_bPressed = false;
    QTreeView::mouseReleaseEvent(event);
}

void ztDevTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        const QModelIndex at = indexAt(event->pos());
        const QModelIndex source = at.isValid() && m_pProxy ? m_pProxy->mapToSource(at) : QModelIndex();
        tree->m_hoverIndex = source;
        ztItemData* node = source.isValid() ? tree->objectPointFromIndex(source) : nullptr;
        tree->m_bHoverTop = node && node->getTreeItemType() == 1;
        viewport()->update();
    }
    QTreeView::mouseMoveEvent(event);
}

void ztDevTreeView::leaveEvent(QEvent* event)
{
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->m_hoverIndex = QModelIndex();
    viewport()->update();
    QTreeView::leaveEvent(event);
}
