// The LAN search table's delegate: the QR code button of column 8, the add
// and edit buttons of column 9 and the check box of column 10.
#pragma once

#include <QPoint>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;

class ZTOnlineDevicesDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTOnlineDevicesDelegate(QObject* parent = nullptr);
    ~ZTOnlineDevicesDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Can be called by name through the meta-object system, where the compiler would not notice a
    // rename.
    Q_INVOKABLE bool restoreCursor();

signals:
    void GetP2PIDInfoRequest(int row);
    // Like the other two signals, sent on a left button release over the button, not on the press.
    void AddDeviceRequest(int row);
    void EidtedDevInfoRequest(int row);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool checkEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                    const QModelIndex& index);
    bool p2pEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool operationEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

    // The three buttons are patterns for painting, shared by all rows and owned by the delegate.
    QPushButton* m_pP2PBtn = nullptr;
    SSPushButton* m_pAddBtn = nullptr;
    SSPushButton* m_pEditBtn = nullptr;
    // In the coordinates of the view. It starts outside the table, so no button looks hovered
    // before the first mouse event.
    QPoint m_mousePoint{-1, -1};
    // For each look, 0 is plain, 1 hovered and 2 pressed.
    int m_p2pLook = 0;
    int m_addLook = 0;
    int m_editLook = 0;
};
