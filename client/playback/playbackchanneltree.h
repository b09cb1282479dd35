// The channel tree of a playback page: a sorted and filtered view of the
// shared device tree, its filter box, and the row of a window's channel.
#pragma once

#include <QRegExp>
#include <QString>

class QAbstractItemDelegate;
class QAction;
class QLineEdit;
class ZtTreeView;
class ztChannelData;
class ztTreeModel;
class ztTreeModelProxy;

namespace PlaybackChannelTree {
// Sets the view over a new proxy of the tree, drawn by the page's delegate,
// all expanded. The page owns the proxy it is given back in `proxy`.
void attach(ZtTreeView* view, ztTreeModel* tree, QAbstractItemDelegate* delegate, ztTreeModelProxy*& proxy);
// Rows that arrive later (devices logging in) show expanded too, through
// the page's proxy, read when they arrive.
void keepExpanded(ZtTreeView* view, ztTreeModel* tree, ztTreeModelProxy* const* proxy);
// The filter box's hint, clear button and search icon (named `actionName`).
QAction* setUpFilterBox(QLineEdit* edit, const char* actionName);
// Shows the rows that match the box's text.
void filter(ZtTreeView* view, ztTreeModelProxy* proxy, const QString& text, QRegExp::PatternSyntax syntax);
// Selects and shows the channel's row.
void showChannel(ZtTreeView* view, ztTreeModelProxy* proxy, ztChannelData* channel);
} // namespace PlaybackChannelTree
