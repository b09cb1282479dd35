// Item delegate of the client's list and file views (least form until the
// styled combo boxes and delegates are built: the plain styled delegate).
#pragma once

#include <QStyledItemDelegate>

class ZtItemDelegate : public QStyledItemDelegate
{
public:
    ZtItemDelegate() = default;
};
