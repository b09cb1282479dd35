/*
 * Shows the channel tree from which groups and channels are dragged into a view's windows, and
 * offers a stream menu on groups. Positions in the view are turned into group model indexes by
 * sourceIndex before the model is asked about them. A press stores where a drag may begin and a
 * later move starts it, with the same payload format as PreviewTree. The menu's actions are merely
 * created and enabled here; AddCruiseTaskDialog connects them and changes the streams.
 */
#include "cruisetasktree.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "previewtree.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztgroupdata.h"
#include "ztpopmenuwidget.h"
#include "zttreemodel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QSortFilterProxyModel>

CruiseTaskTree::CruiseTaskTree(QWidget* parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("CruiseTaskTree"));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->hide();
    m_pActionGroup = new QActionGroup(this);
    m_pMenu = new ztPopMenuWidget(this);
    m_pMenu->setObjectName(QStringLiteral("cruiseTaskTreeMenu"));
    m_pActionMain = new QAction(LoadStringFromID(234), m_pActionGroup);
    m_pActionSub = new QAction(LoadStringFromID(235), m_pActionGroup);
    m_pMenu->addAction(m_pActionMain);
    m_pMenu->addAction(m_pActionSub);
}

// The proxy must be the model the view shows, since mapToSource expects an index of its own.
// Without a proxy the index is returned as it is.
QModelIndex CruiseTaskTree::sourceIndex(const QModelIndex& viewIndex) const
{
    if (!viewIndex.isValid())
        return QModelIndex();
    return m_pProxyModel ? m_pProxyModel->mapToSource(viewIndex) : viewIndex;
}

void CruiseTaskTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void CruiseTaskTree::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // With a start distance of 10, a move by (6, 3) is still a click and one by (6, 4) starts the
    // drag.
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Looks up the row under the press, as the pointer may have reached another row by now.
    const QModelIndex source = sourceIndex(indexAt(m_pressPos));
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!source.isValid() || !tree || source.model() != tree)
        return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(PreviewTree::kDragFormat), PreviewTree::dragPayload(source));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    QString picture;
    switch (tree->objectTypeFromIndex(source)) {
    case 3: picture = QStringLiteral("model/ch_online"); break;
    case 2: picture = QStringLiteral("model/grp_online"); break;
    default: break;
    }
    if (!picture.isEmpty())
        drag->setPixmap(QPixmap(ResFun::GetPngResUrlByName(picture, true)).scaledToWidth(30, Qt::FastTransformation));
    drag->exec(Qt::MoveAction);
    // exec returns when the drag is over, and the view may not have seen the button's release, so
    // its state is reset by hand.
    setState(NoState);
}

// Returns false when no menu should open: no group under the pointer, or a group marked offline.
bool CruiseTaskTree::prepareMenu(const QModelIndex& viewIndex)
{
    const QModelIndex source = sourceIndex(viewIndex);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!source.isValid() || !tree || tree->objectTypeFromIndex(source) != 2)
        return false;
    auto* group = static_cast<ztGroupData*>(tree->objectPointFromIndex(source));
    if (!group || group->m_nOffline == 1)
        return false;
    const QList<ztChannelData*> channels = tree->getAllChannel(group);
    const int n = channels.size();
    int main = 0, sub = 0, battery = 0;
    for (ztChannelData* c : channels) {
        main += c->m_streamType == 0;
        sub += c->m_streamType == 1;
        DeviceIteminfo* device = c->getDevice();
        if (device && device->m_pParamWrap && device->m_pParamWrap->isBatterypowered(quint64(c->m_chNo)))
            ++battery;
    }
    // Tested first, so a group wholly on the main stream, or one without channels, gets just the
    // sub action.
    if (main == n) {
        m_pActionMain->setEnabled(false);
        m_pActionSub->setEnabled(true);
    } else if (sub >= n - battery) {
        m_pActionMain->setEnabled(true);
        m_pActionSub->setEnabled(false);
    } else {
        m_pActionMain->setEnabled(true);
        m_pActionSub->setEnabled(true);
    }
    return true;
}

void CruiseTaskTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The position is in viewport coordinates, which both indexAt and this mapToGlobal expect. The
    // actions later work on the current row, which the right press has already set.
    if (prepareMenu(indexAt(event->pos())))
        m_pMenu->popup(viewport()->mapToGlobal(event->pos()));
}
