// The log page's table: every record of the last result (owned) and one page
// of them on show, 30 rows at a time, with the columns of the kind of log.
#pragma once

#include "ztlogbaseclass.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class ZTLocalLogsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZTLocalLogsModel(QObject* parent = nullptr);
    ~ZTLocalLogsModel() override;

    static constexpr int kPageSize = 30;

    // local: main type 0/1 six columns, 2 four; device logs: six.
    void updateHeaderData(int mainType, bool local);
    void setLogs(QList<ZTLogBaseClass*> logs);
    void resetLogModel(QList<ZTLogBaseClass*> logs);
    void onePageLogs(int page);
    int itemCount() const { return m_all.size(); }
    ZTLogBaseClass* getLogForIndex(int i) const { return m_all.value(i, nullptr); }
    bool isLocal() const { return m_local; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ZTLogBaseClass*> m_all;
    QList<ZTLogBaseClass*> m_page;
    QStringList m_headers;
    int m_pageSize = kPageSize;
    int m_mainType = 0;
    bool m_local = true;
};
