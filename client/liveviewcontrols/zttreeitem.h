// A node of the saved-views tree: a saved view with its layout and the
// channels placed in its windows (least form until the saved views are
// built: the fields the live page and the view editor write).
#pragma once

#include "ztview.h"

#include <QMap>
#include <QString>

class ztTreeItem
{
public:
    explicit ztTreeItem(ztTreeItem* parent = nullptr) : m_pParent(parent) {}

    QString Name;
    int ScreenIndex = 0;
    // Window index -> channel id and stream type.
    QMap<long long, ViewChInfo> Channels;

private:
    ztTreeItem* m_pParent = nullptr;
};
