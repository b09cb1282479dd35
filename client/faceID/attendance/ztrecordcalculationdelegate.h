// The attendance report tables' delegate: the row's check box and one
// button, the play button of the record table (kind 0, column 5) or the
// details button of the calculation table (kind 1, column 11).
#pragma once

#include "ztattendancebuttondelegate.h"

class SSPushButton;

class ZTRecordCalculationDelegate : public ztAttendanceButtonDelegate
{
    Q_OBJECT
public:
    ZTRecordCalculationDelegate(int kind, QObject* parent);
    ~ZTRecordCalculationDelegate() override;

    static constexpr int kPlayColumn = 5;
    static constexpr int kDetailColumn = 11;
    static QRect buttonRect(const QRect& cell);
    int kind() const { return m_kind; }

    bool PlayEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool DetailEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

signals:
    void playVideo(int row);
    void detailinfo(int row);

protected:
    int buttonColumn() const override { return m_kind == 0 ? kPlayColumn : kDetailColumn; }
    QList<QRect> buttonRects(const QRect& cell) const override { return {buttonRect(cell)}; }
    QWidget* buttonSource(int) const override;
    bool buttonEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    void clicked(int, int row) override;
    void hovered(int, const QPoint& global) override;

private:
    int m_kind = 0;
    SSPushButton* m_playButton = nullptr;
    SSPushButton* m_detailButton = nullptr;
};
