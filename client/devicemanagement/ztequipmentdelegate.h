// The device table's delegate: the check box of column 0, the status icon
// of column 6 (with the login status as tool tip), the QR code button of
// column 9 and the operation buttons of column 10, whose clicks become
// request signals carrying the row.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;

class ZTEquipmentDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTEquipmentDelegate(QWidget* parent = nullptr);
    ~ZTEquipmentDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool restoreCursor();
    // The tool tip text of a login status (role 259 of the device list).
    static QString statusText(int status, int limitCount, int seconds);
    // Whether buttons 1 and 3 of a row can be used.
    static bool remoteUsable(const QModelIndex& index);
    // The operation buttons of a row, in order (0 modify, 1 remote
    // settings, 2 delete, 3 upgrade once the device was checked).
    QList<int> operationButtons(const QModelIndex& index) const;

signals:
    void ModifyInfo(int row);
    void RemoteInfo(int row);
    void deleteInfo(int row);
    void upgradeDev(int row);
    void getP2PID(int row);
    void SendSetPasswordSig(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool CheckEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                    const QModelIndex& index);
    bool LogStatusEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool P2PIDEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool OperateEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

    QPushButton* m_pP2PBtn = nullptr;
    QPoint m_mousePoint;
    SSPushButton* m_pEditBtn = nullptr;
    SSPushButton* m_pSettingBtn = nullptr;
    SSPushButton* m_pDeleteBtn = nullptr;
    SSPushButton* m_pUpgradeBtn = nullptr;
    QIcon m_offline, m_online, m_firstLogin;
    int m_nPressState = -1;
    bool m_bHandled = true;
};
