// The record channel table: the channels under scheduled local recording,
// their check boxes and record status codes. Its mutex guards the
// recorder's maps, the channel map and the save path (lock order: the
// strategy manager's mutex, then s_localSaveMutex, then this one).
#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QStyledItemDelegate>

#include "ztchanneldata.h"

class ZTLocalRecordScheduleTable;

class LocalRecOperatModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static LocalRecOperatModel* getLocalReModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Adds with status 10 every scheduled channel the user may schedule.
    void Initdata();
    void insertNewRow(ztChannelData* channel, int status);
    void removeitem(ztChannelData* channel);
    void analyseDataChange();
    void updataTable();
    void saveLocalRecordSche(QList<quint64> channelIds, QMap<quint64, ztChannelData*> channels);
    int getRecordChs();
    void StartCheckedRecord(QString savePath);
    // Posts the stop of the checked channels to the recorder's worker.
    void StopCheckedRecord(bool atShutdown);

    QMutex* mutex() { return &m_mutex; }
    // Under the mutex.
    QMap<quint64, ztChannelData*>& channels() { return m_channels; }
    QString savePath() const { return m_savePath; }
    void setSavePath(const QString& path);
    // The caller holds the mutex.
    void setSavePathLocked(const QString& path) { m_savePath = path; }
    // Main thread.
    int status(ztChannelData* channel) const { return m_status.value(channel, 0); }
    bool hasStatus(ztChannelData* channel) const { return m_status.contains(channel); }
    static QString statusText(int code);

public slots:
    void localRecordStatusChanegeRes(ztChannelData* channel, int status);
    void onCheckStateChange(int state);

signals:
    void checkStateToHeaderView(int state);
    void dbSchedulesNotify(int code, bool ok);
    void StopRecordComplete();
    void recThreadStop();

private:
    LocalRecOperatModel();
    ztChannelData* channelAt(int row) const;
    void forgetChannel(ztChannelData* channel, quint64 id);
    void stopJob(bool atShutdown);

    QStringList m_headers;
    QMap<quint64, ztChannelData*> m_channels;
    QMap<ztChannelData*, int> m_status;
    QMutex m_mutex;
    ZTLocalRecordScheduleTable* m_pScheduleTable = nullptr;
    QString m_savePath;
};

// Draws the record channel table's check boxes and toggles them on a click.
class LocalRecDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
