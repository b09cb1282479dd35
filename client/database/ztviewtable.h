// Data access of TView and TViewChannel in "base": saved views and tour steps
// with the channels placed in their windows. Writes and reads are blocking
// jobs, the deletes are queued; a view's channel rows go with its row.
// Returned views are new objects of the caller's thread; the caller deletes
// them.
#pragma once

#include "ztview.h"

#include <QList>
#include <QMap>
#include <QObject>

class ZTViewTable : public QObject
{
public:
    explicit ZTViewTable(QObject* parent = nullptr);
    ~ZTViewTable() override;

    // Stores the view (not its channels) and gives it its id; true when the
    // insert succeeded.
    bool addView(ZTView& view);
    bool modView(ZTView& view);
    // Queued; true at once.
    bool delView(qint64 id);
    // Waits for the deletion; true when it ran.
    bool delViewWait(qint64 id);
    // Queued: every step of that tour.
    void delViewEx(qint64 cruisePlanId);
    // Plain saved views in ascending id, channels not loaded.
    QList<ZTView*> getViews();
    // Appends the steps of that tour in ascending id.
    void getViewsEx(QList<ZTView*>& views, qint64 cruisePlanId);
    // One row per placed channel, in one statement; true for no channels.
    bool addViewChs(ZTView& view);
    // Empties the map and fills it with the view's channels; of two rows for
    // one window the later wins.
    void getViewChs(QMap<qint64, ViewChInfo>& channels, qint64 viewId);
    // Replaces the view's channel rows by its channel map, all or nothing:
    // on failure the old channels stay.
    bool modViewChs(ZTView& view);
};
