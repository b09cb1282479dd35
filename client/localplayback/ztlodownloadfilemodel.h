// The local record files of one playback window as the export dialog lists
// them: which rows are selected (in selection order, the export order), each
// row's export state and its exported path, shown as a link that reveals
// the file. Row states are also read by the export's copy thread, under the
// model's lock. GUI thread otherwise.
#pragma once

#include "zttableview.h"
#include "ztlocalrecordfileinfo.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QVector>
#include <QStyledItemDelegate>

class ZTLoDownloadFileModel : public ZtTableModel
{
    Q_OBJECT
public:
    enum Role { CheckRole = 1280, PathRole = 1282 };

    explicit ZTLoDownloadFileModel(QObject* parent = nullptr);
    ~ZTLoDownloadFileModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setRecfileInfo(QList<ZTLocalRecordFileInfo*> files);
    QList<int> getChkFileLs() const { return m_selection; }
    bool IsDownloadCompleted() const;
    void updateDownloadState(int row, int percent, int state);
    void updateDownloadFilePath(int row, const QString& path);
    int stateOf(int row) const;
    QString sourceOf(int row) const;
    QString pathOf(int row) const { return m_paths.value(row); }
    static double sizeMiB(const QString& path, bool* ok = nullptr);

public slots:
    void headerViewStateToTable(int state);

signals:
    void checkStateToHeaderView(int state);
    void updateSelectFileSizeReq(double mebibytes);

private:
    QStringList m_headers;
    QList<ZTLocalRecordFileInfo*> m_files;
    QList<int> m_selection;
    QStringList m_paths;
    QVector<int> m_states; // 0 not selected, 1 selected, 3 exported
    mutable QMutex m_stateLock;
};

class ZTLoDownloadFileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTLoDownloadFileDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    static QRect getCheckBoxRect(const QStyleOptionViewItem& option);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
