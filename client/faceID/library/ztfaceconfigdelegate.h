// The row delegate of the library face list: a check box with the row number
// in column 0, an edit and a delete button in column 4.
#pragma once

#include <QPoint>
#include <QStyledItemDelegate>

class SSPushButton;

class ZTFaceConfigDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTFaceConfigDelegate(QObject* parent = nullptr);
    ~ZTFaceConfigDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Button i (0 edit, 1 delete) of an operation cell; the check box of a
    // number cell.
    QRect buttonRect(const QRect& cell, int i) const;
    static QRect checkBoxRect(const QRect& cell);
    // Paints the check image and the row number of a number cell (shared with
    // the tables of the face dialogs).
    static void paintCheckAndNumber(QPainter* painter, const QRect& cell, bool checked, int row);

signals:
    void EditInfo(int row);
    void DelInfo(int row);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    SSPushButton* m_pEditBtn = nullptr;
    SSPushButton* m_pDelBtn = nullptr;
    int m_nSpacing = 5;
    int m_nBtnWidth = 25;
    int m_nBtnHeight = 25;
    QPoint m_mousePos;
    int m_nBtnState = -1;
    bool m_bHandled = false;
};
