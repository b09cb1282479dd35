// Draws an on/off switch in column 1 of the face alarm table from the
// cell's value for role 269 and flips that value when the switch is
// clicked with the left button.
#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

#include <memory>

class QPushButton;

class ztFaceAlarmDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kSwitchRole = Qt::UserRole + 13; // 269

    explicit ztFaceAlarmDelegate(QObject* parent = nullptr);
    ~ztFaceAlarmDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The 47 x 16 switch centred in a cell.
    static QRect switchRect(const QRect& cell);

private:
    std::unique_ptr<QPushButton> m_pButton;
    QIcon m_onIcon;
    QIcon m_offIcon;
};
