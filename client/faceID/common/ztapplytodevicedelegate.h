// Paints the apply-to-devices table: the check image with the row number in
// column 0 (a press on the image toggles the row), the online icon in
// column 2, no focus frame.
#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

class QPushButton;

class ZTApplyToDeviceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTApplyToDeviceDelegate(QObject* parent = nullptr);
    ~ZTApplyToDeviceDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where the check image of a column-0 cell lies.
    static QRect getCheckBoxRect(const QStyleOptionViewItem& option);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QIcon m_online, m_offline, m_checked, m_unchecked;
};
