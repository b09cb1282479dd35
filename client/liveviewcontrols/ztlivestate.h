// What the live page above the controls shares with them: whether a talk is
// open (a tile's, a whole device's), on how many live pages each tour plan
// runs, and the group-tree node a drag names, read as the live grid reads it
// (the grid sets it when it loads; unset, a drag names none). The live page
// calls the same state by its own names (ZTPreview::s_bOpenDevTalk, ...).
#pragma once

#include <QMap>
#include <QModelIndex>

class QMimeData;
class QString;

struct ZTLiveState {
    static inline int tileTalks = 0;
    static inline bool deviceTalk = false;
    static inline QMap<qint64, int> tourPages;
    static inline QModelIndex (*treeDragIndex)(const QMimeData* data, const QString& format) = nullptr;
};
