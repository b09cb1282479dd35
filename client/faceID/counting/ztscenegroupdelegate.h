// The group table's cells: the camera picture that opens the member list,
// the switch, capacity, start and end time and counted-type editors, and the
// alarm button that reports its row.
#pragma once

#include "ztscenebuttondelegate.h"

class ztSceneGroupDelegate : public ztSceneButtonDelegate
{
    Q_OBJECT
public:
    ztSceneGroupDelegate();

    static QRect pictureRect(const QRect& cell, const QSize& picture);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    void groupAddCamera(int row);
    void groupAlarmSetup(int row);
};
