// The two delegates of the repeat-visitors page: the visit table's play
// button (drawn in the last column, a release on it plays the row) and the
// device tree's check boxes (the tree's own check state of role 374).
#pragma once

#include <QPoint>
#include <QSize>
#include <QStyledItemDelegate>

#include <memory>

class SSPushButton;

class ZTRepeatVisitorsTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTRepeatVisitorsTableDelegate(QObject* parent);
    ~ZTRepeatVisitorsTableDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool PlayEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

    // The drawn and the hit squares of a cell.
    static QRect drawnSquare(const QRect& cell);
    static QRect hitSquare(const QRect& cell);
    int pressState() const { return m_pressState; }

signals:
    void playVideo(int row);

private:
    QPoint mousePos;
    std::unique_ptr<SSPushButton> playButton;
    int spacing = 5;
    QSize buttonSize{25, 25};
    int m_pressState = -1;
};

class ZTRepeatVisitorsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTRepeatVisitorsDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
