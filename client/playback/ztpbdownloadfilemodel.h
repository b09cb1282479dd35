// The record files of one channel's searched day as the download-by-file
// dialog lists them: which rows are checked (in checking order), the state
// and percent of each row written into the page's records, and the local
// path of every downloaded row. The delegate paints the check column, the
// progress bar and the path as a link that reveals the file. GUI thread only.
#pragma once

#include "recfile_info.h"
#include "zttableview.h"

#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

class ZTPBDownloadFileModel : public ZtTableModel
{
    Q_OBJECT
public:
    enum Role { CheckRole = 1280, PercentRole = 1281, PathRole = 1282 };

    explicit ZTPBDownloadFileModel(QObject* parent = nullptr);
    ~ZTPBDownloadFileModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setRecfileInfo(QList<_recfile_info_t>* list);
    void updateDownloadState(int row, int percent, int state);
    void updateDownloadFilePath(int row, const QString& path);
    void updateHeaderView();
    QList<int> getChkFileLs() const { return m_checked; }
    bool IsDownloadCompleted() const;
    QList<_recfile_info_t>* records() const { return m_pList; }
    QString pathOf(int row) const;

    // "yyyy-MM-dd hh:mm:ss" of a packed time; a marker 1 or 2 after the
    // second shows as "DST1-" or "DST2-" in front of the hour.
    static QString timeText(DateTime v, bool withMarker);

public slots:
    void headerViewStateToTable(int state);

signals:
    void checkStateToHeaderView(int state);
    void updateSelectFileSizeReq(double mebibytes);

private:
    int headerState() const;

    QList<_recfile_info_t>* m_pList = nullptr;
    QList<int> m_checked;
    QStringList m_headers;
    QStringList m_paths;
};

class ZTPBDownloadFileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTPBDownloadFileDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setDownloading(bool on) { m_bDownloading = on; }
    bool downloading() const { return m_bDownloading; }
    static QRect getCheckBoxRect(const QStyleOptionViewItem& option);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool m_bDownloading = false;
};
