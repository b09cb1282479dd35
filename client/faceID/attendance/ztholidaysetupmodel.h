// The table of the holidays in effect in one year: a check box per holiday
// (by name), name, days, kind, span, yearly flag and an edit button; sorted
// by the days, kind, first day or yearly columns. The page's header
// (ZtCheckBoxHeaderView) holds the tri-state check-all box in section 0; the
// delegate draws the row boxes and the edit buttons and turns clicks on them
// into actions.
#pragma once

#include "ztattendanceconfigtable.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QPoint>
#include <QStyledItemDelegate>

class SSPushButton;

// Whether a comes before b under the current sort column and direction.
bool compareBarData(const Holiday_data_& a, const Holiday_data_& b);

class ZTHolidaySetupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const int kCheckRole = Qt::UserRole + 1;

    explicit ZTHolidaySetupModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setHolidayData(const QList<Holiday_data_>& holidays);
    // Checked names, in name order.
    QStringList getDeleteHoliday() const;
    const QList<Holiday_data_>& rows() const { return m_rows; }

    // The sort state is one for the process.
    static int s_sortColumn;
    static bool s_descending[4]; // columns 2 to 5

public slots:
    void changeSubCheckBox(Qt::CheckState state);
    void sortByColumnRes(int column);

signals:
    void changeCheckBox(Qt::CheckState state);
    void deleteBtnEnableSig(bool enable);

private:
    void changeHeaderViewCheckBox();

    QStringList m_headers;
    QList<Holiday_data_> m_rows;
    QMap<QString, bool> m_checked;
};

class ZTHolidaySetupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTHolidaySetupDelegate(QObject* parent = nullptr);
    ~ZTHolidaySetupDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The edit button of a cell.
    static QRect buttonRect(const QRect& cell);

signals:
    void modifyHoliday(const QString& name);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    SSPushButton* m_pButton;
    int m_look = -1; // 0 hovered, 1 pressed
    QPoint m_mouse;
};
