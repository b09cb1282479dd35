// The attendance detail table's painting: the check icon with the row number
// in column 0, a play button in column 4 drawn through a hidden button; a
// press on the icon toggles the row, a left release on the button plays it.
#pragma once

#include <QPoint>
#include <QSize>
#include <QStyledItemDelegate>

#include <memory>

class SSPushButton;

class ZTAttendanceDetailDelegate : public QStyledItemDelegate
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

    QPoint mousePos;
    std::unique_ptr<SSPushButton> playButton;
    int spacing = 5;
    QSize buttonSize{25, 25};
    int pressState = -1;
    bool eventResult = false;

signals:
    void playVideo(int row);
};
