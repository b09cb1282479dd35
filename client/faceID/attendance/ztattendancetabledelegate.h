// The attendance table's painting: the detail button of column 3 and the
// status icon of every day column, drawn through hidden buttons that lend
// their looks (no widget per cell); a left release on the detail button
// reports its row; a name or group its column cuts short shows whole in its
// tooltip.
#pragma once

#include "ztcellbuttondelegate.h"

#include <QIcon>

#include <memory>

class QPushButton;
class SSPushButton;

class ZTAttendanceTableDelegate : public ztCellButtonDelegate
{
    Q_OBJECT
public:
    explicit ZTAttendanceTableDelegate(QObject* parent);
    ~ZTAttendanceTableDelegate() override;

    void setEndIndex(int index) { endIndex = index; }
    int getEndIndex() const { return endIndex; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool DetailEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    std::unique_ptr<SSPushButton> detailButton;
    std::unique_ptr<SSPushButton> lateButton;
    std::unique_ptr<SSPushButton> leaveEarlyButton;
    std::unique_ptr<QPushButton> iconButton;
    int endIndex = 0;
    QIcon normalIcon, lateIcon, leaveEarlyIcon, absenceIcon;

signals:
    void openDetail(int row);

protected:
    void clicked(int row) override { emit openDetail(row); }
};
