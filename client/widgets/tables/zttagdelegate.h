// Play, edit and delete buttons of a playback tag row (columns 5, 6, 7),
// drawn with the strips' look; a left click on one reports
// SendOperatesig(row, column).
#pragma once

#include <QPoint>
#include <QStyledItemDelegate>

#include <memory>

class SSPushButton;

class ZTTagdelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTTagdelegate(QObject* parent = nullptr);
    ~ZTTagdelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    QRect buttonRect(const QRect& cell) const;
    int buttonState() const { return m_nBtnState; }

signals:
    void SendOperatesig(int row, int column);

private:
    std::unique_ptr<SSPushButton> m_pPlayBtn;
    std::unique_ptr<SSPushButton> m_pEditBtn;
    std::unique_ptr<SSPushButton> m_pDeleteBtn;
    QPoint m_mousePoint;
    int m_nBtnWidth = 25;
    int m_nBtnHeight = 25;
    int m_nBtnState = -1; // -1 none, 0 mouse over, 1 left button pressed on it
    bool m_bConsumed = false;
};
