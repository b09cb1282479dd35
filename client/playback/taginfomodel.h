// The playback tags a device holds for its channels, one row per tag, as
// the tag table shows them: number, name, channel, date, time and the play,
// rename and delete buttons a delegate draws in the last three columns.
#pragma once

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct tagDevInfo_ {
    QString Tag_name;
    QString channel;  // as the device names it in the tag list
    QString Tag_date; // "MM/dd/yyyy"
    QString Tag_time; // "hh:mm:ss"
    int label_id = 0;
    int record_id = 0;
    int chNum = 0;
    quint64 devId = 0;
    int index = 0; // position in the reply's list; rows are found by it
};

class tagInfoModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit tagInfoModel(QObject* parent = nullptr);

    // The tags of a tag list reply (data."all_tag_info", each under
    // "tag_info"); entries that are not objects are skipped.
    static QList<tagDevInfo_> fromReply(const QJsonObject& reply, quint64 deviceId);

    // A fresh number for a tag rename or delete request (never 0).
    static qint64 nextRequest();

    void setTagInfo(QList<tagDevInfo_> tags);
    void delTag(int index);
    void ModifyTag(int index, QString name);
    tagDevInfo_ getCurRowInfo(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<tagDevInfo_> m_tags;
    QStringList m_headers;
};
