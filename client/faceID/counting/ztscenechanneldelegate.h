// The channel table's cells: the own-counting box switched by a press, the
// capacity editor, and the rule and alarm buttons that report their row.
#pragma once

#include "ztscenebuttondelegate.h"

class QCheckBox;

class ztSceneChannelDelegate : public ztSceneButtonDelegate
{
    Q_OBJECT
public:
    ztSceneChannelDelegate();
    ~ztSceneChannelDelegate() override;

    static QRect boxRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    QCheckBox* checkBox = nullptr;

signals:
    void channelCCSetupSig(int row);
    void channelCCAlarmSig(int row);
};
