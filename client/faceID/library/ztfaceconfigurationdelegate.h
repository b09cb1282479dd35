// The recognition-model table's delegate: an on/off switch per channel in
// column 3. Switching one channel on switches on every channel of the same
// recognition model and the others off; switching one off touches no other.
#pragma once

#include <QList>
#include <QStyledItemDelegate>

class ZTAlarmConfigBtn;
struct Configuration;

class ztFaceConfigurationDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztFaceConfigurationDelegate(QWidget* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Each switch's tag becomes its row's recognition model name.
    void setCurBtndata(QList<Configuration*> configs);

    // The switches made, in row order; the tab empties it before a refill.
    mutable QList<ZTAlarmConfigBtn*> m_BtnList;

public slots:
    void setAutoSelectmodel(bool on);
    void setModelDateslot(bool on);

signals:
    void setModelDatesig(ZTAlarmConfigBtn* sw);
};
