// The corrections table's delegate: the row's check box and its edit button.
// The button takes presses and releases anywhere in its cell; every row's
// button shows the one shared hover and press look.
#pragma once

#include "ztattendancebuttondelegate.h"

class SSPushButton;

class ztPersonFillCheckDelegate : public ztAttendanceButtonDelegate
{
    Q_OBJECT
public:
    explicit ztPersonFillCheckDelegate(QObject* parent);
    ~ztPersonFillCheckDelegate() override;

    static constexpr int kColumn = 2;
    static QRect buttonRect(const QRect& cell);

    bool OperateEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

signals:
    void ModifyInfo(int row);

protected:
    int buttonColumn() const override { return kColumn; }
    QList<QRect> buttonRects(const QRect& cell) const override { return {buttonRect(cell)}; }
    QWidget* buttonSource(int) const override;
    bool lookOnEveryButton() const override { return true; }
    bool buttonEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        return OperateEvent(event, option, index);
    }
    void clicked(int, int row) override { emit ModifyInfo(row); }

private:
    SSPushButton* m_pEditBtn = nullptr;
};
