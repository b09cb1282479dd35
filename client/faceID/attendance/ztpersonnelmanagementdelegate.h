// The personnel table's delegate: the row's check box and, in the last
// column, its edit, corrections and delete buttons.
#pragma once

#include "ztattendancebuttondelegate.h"

class SSPushButton;

class ZTPersonnelManagementDelegate : public ztAttendanceButtonDelegate
{
    Q_OBJECT
public:
    explicit ZTPersonnelManagementDelegate(QObject* parent);
    ~ZTPersonnelManagementDelegate() override;

    static constexpr int kColumn = 8;
    // Button i (0 edit, 1 corrections, 2 delete) of a cell.
    static QRect buttonRect(const QRect& cell, int i);

    bool OperateEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

signals:
    void ModifyInfo(int row);
    void deleteInfo(int row);
    void RemoteInfo(int row);

protected:
    int buttonColumn() const override { return kColumn; }
    QList<QRect> buttonRects(const QRect& cell) const override;
    QWidget* buttonSource(int button) const override;
    bool buttonEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        return OperateEvent(event, option, index);
    }
    void clicked(int button, int row) override;

private:
    SSPushButton* m_pButtons[3] = {};
};
