// The log page's table: the last result and one page of it on show, 30 rows
// at a time, with the columns of the kind of log. A result is either records
// (owned) or a search's rows, of which only the page shown is made into
// records.
#pragma once

#include "ztlogbaseclass.h"
#include "ztlogrows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <memory>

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
    // A search's rows; the previous result is let go of on another thread.
    void setRows(ZtLogRowsPtr rows);
    void onePageLogs(int page);
    int itemCount() const { return m_rows ? m_rows->size() : m_all.size(); }
    // The i-th record of the result; null outside it. For a search's rows
    // outside the page shown the record is made for the call: it lasts until
    // the next call or the next change of the model.
    ZTLogBaseClass* getLogForIndex(int i) const;
    bool isLocal() const { return m_local; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Empties the page and frees the result.
    void dropResult();
    void dropMadePage();

    QList<ZTLogBaseClass*> m_all;
    ZtLogRowsPtr m_rows;
    // The page's records: m_all's, or made from m_rows (then owned).
    QList<ZTLogBaseClass*> m_page;
    int m_first = 0; // the result's index of the page's first row
    mutable std::unique_ptr<ZTLogBaseClass> m_other;
    QStringList m_headers;
    int m_pageSize = kPageSize;
    int m_mainType = 0;
    bool m_local = true;
};
