// The save folders of local recording: one record per folder with its sizes
// and status, loaded from and written to the "LocalRecordSaveMng" settings
// array, and the eight-column table the manager page and the save-path
// dialog show. The disk manager's worker reads and changes the records under
// s_localSaveMutex; the rows belong to the GUI thread.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>

struct ZTSavePathInfo {
    QString path;
    quint64 total = 0;   // MB
    quint64 free = 0;    // MB at the last check
    quint64 reserve = 0; // MB recording leaves free
    QString reserveText; // GB as shown
    bool systemDisk = false;
    int status = 0;      // 0 not in use, 1 enabled, 2 current, 3 other folder
    bool hasSpace = false;
};

struct ZTSavePathRow {
    QString path;
    quint64 total = 0, free = 0, reserve = 0;
    int current = 0;
    int checkState = 0;
    bool systemDisk = false;
    QString reserveText;
};

class ztLocalRecDiskModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static ztLocalRecDiskModel* getInstance();
    ~ztLocalRecDiskModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void analyseDataChange();
    void updataCheck();
    // After the disk manager moved the current folder (caller holds the mutex).
    void SwitchPath();
    // Loads the records again and rebuilds the rows (caller holds the mutex).
    void InitSavePath();
    void initSaveVideoPath();
    void WriteSaveVideoPath();
    void rebuildRows();

    // Records, under s_localSaveMutex.
    QList<ZTSavePathInfo*>& records() { return m_records; }
    ZTSavePathRow* row(int i) const { return m_rows.value(i, nullptr); }
    void setRowPath(int i, const QString& path);
    void setRecording(bool on);
    bool recording() const { return m_bRecording; }
    QString currentFolder() const { return m_curPath; }

    // The default folder and its reserve for `avail` MB available.
    static QString defaultFolder();
    static quint64 defaultReserve(quint64 avail);
    static QString reserveText(quint64 reserveMb);

    static QMutex s_localSaveMutex;

signals:
    void checkStateToHeaderView(int state);
    void UpdataFreesize();

public slots:
    void updateDiskSizeRsp();
    void onCheckStateChange(int state);
    // Applies the rows and saves; the caller holds s_localSaveMutex.
    void SaveDiskChangeState();
    void UpdataDiskFreesize();

private:
    ztLocalRecDiskModel();
    ZTSavePathInfo* makeRecord(const QString& path, int status);

    QList<ZTSavePathInfo*> m_records;
    QList<ZTSavePathRow*> m_rows;
    QStringList m_headers;
    QString m_curPath;
    std::atomic<bool> m_bRecording{false}; // set by the disk scan
};
