// The attendance detail table's painting: the check icon with the row number
// in column 0, a play button in column 4 drawn through a hidden button; a
// press on the icon toggles the row, a left release on the button plays it.
#pragma once

#include "ztcellbuttondelegate.h"

#include <memory>

class SSPushButton;

class ZTAttendanceDetailDelegate : public ztCellButtonDelegate
{
    Q_OBJECT
public:
    explicit ZTAttendanceDetailDelegate(QObject* parent);
    ~ZTAttendanceDetailDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QRect getCheckBoxRect(const QStyleOptionViewItem& option) const;
    bool PlayEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

    std::unique_ptr<SSPushButton> playButton;

signals:
    void playVideo(int row);

protected:
    void clicked(int row) override { emit playVideo(row); }
    void hovered(const QPoint& global) override;
};
