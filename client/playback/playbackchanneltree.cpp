/*
 * Puts a sorting and filtering proxy between the device tree and a page's view, and keeps that
 * view fully expanded. attach creates the proxy the other functions work through. New rows and a
 * new filter text both end in the same pair of steps, a proxy update and then expandAll.
 */
#include "playbackchanneltree.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QAction>
#include <QLineEdit>

namespace PlaybackChannelTree {

void attach(ZtTreeView* view, ztTreeModel* tree, QAbstractItemDelegate* delegate, ztTreeModelProxy*& proxy)
{
    proxy = new ztTreeModelProxy(true, nullptr);
    proxy->setSortRole(Qt::DisplayRole);
    proxy->setRexType(1);
    proxy->setSourceModel(tree);
    proxy->setDynamicSortFilter(true);
    proxy->update();
    view->setModel(proxy);
    view->setProxyModel(proxy);
    view->setItemDelegate(delegate);
    view->expandAll();
}

void keepExpanded(ZtTreeView* view, ztTreeModel* tree, ztTreeModelProxy* const* proxy)
{
    // The lambda holds the address of the page's pointer, so a proxy set or replaced later is
    // used; that pointer variable must outlive the connection, which ends with the view or the
    // tree.
    QObject::connect(tree, &QAbstractItemModel::rowsInserted, view, [view, proxy] {
        if (*proxy)
            (*proxy)->update();
        view->expandAll();
    });
}

QAction* setUpFilterBox(QLineEdit* edit, const char* actionName)
{
    edit->setPlaceholderText(LoadStringFromID(764));
    edit->setClearButtonEnabled(true);
    QAction* a = edit->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                 QLineEdit::TrailingPosition);
    a->setObjectName(QLatin1String(actionName));
    return a;
}

void filter(ZtTreeView* view, ztTreeModelProxy* proxy, const QString& text, QRegExp::PatternSyntax syntax)
{
    if (!proxy)
        return;
    proxy->setRegExp(QRegExp(text, Qt::CaseInsensitive, syntax));
    proxy->update();
    view->expandAll();
}

void showChannel(ZtTreeView* view, ztTreeModelProxy* proxy, ztChannelData* channel)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !proxy || !channel)
        return;
    // The channel's index belongs to the source tree while the view knows proxy indexes. A row the
    // filter hides maps to an invalid index, and the present selection then stays.
    const QModelIndex i = proxy->mapFromSource(tree->indexFromObject(channel));
    if (!i.isValid())
        return;
    view->clearSelection();
    view->setCurrentIndex(i);
    view->scrollTo(i, QAbstractItemView::EnsureVisible);
}

} // namespace PlaybackChannelTree
