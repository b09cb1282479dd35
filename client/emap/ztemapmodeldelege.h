// Draws the e-map tree's nodes with their e-map icon (role 368): a channel on
// some map shows its "+map" icon. No focus frame.
#pragma once

#include <QStyledItemDelegate>

class ZTEmapModelDelege : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTEmapModelDelege(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
