// What the two tables of the scene configuration share: rows keyed by a word
// and the row's number ("CH1", "Group2") in the device's field descriptions
// (range) and values read from the device, the shown name in column 0, and
// a column of alarm linkage (buzzer, latch time, linked and offered outputs)
// whose members carry the table's prefix. The page sends the values back.
#pragma once

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

namespace zt_scene {
// Item roles of the scene tables.
enum Role { RoleEnabled = Qt::UserRole + 1, RoleValue, RoleLatch, RoleLinked, RoleOffered };
// Alarm outputs between the device's words ("Local", "CH") and what the tables show.
QStringList outputsShown(const QJsonArray& device);
QJsonArray outputsForDevice(const QStringList& shown);
// The array under "items" -> "items" of a field description.
QJsonArray offeredOutputs(const QVariant& description);
} // namespace zt_scene

class ztSceneTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Shape {
        const char* rowWord;  // "CH": rows are "CH1", "CH2", ...
        int nameText;         // the shown word for rowWord in column 0
        int columns;
        int linkColumn;
        const char* linkPrefix; // "chn_": "chn_buzzer", "chn_latch_time", "chn_alarm_out"
    };
    explicit ztSceneTableModel(const Shape& shape);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void resetModel();

    QMap<QString, QVariantMap> m_rangeMap;
    QMap<QString, QVariantMap> m_valueMap;

protected:
    // A table's own columns; the name and linkage columns are the base's.
    virtual QVariant field(const QString& key, const QVariantMap& value, int column, int role) const = 0;
    // Writes an edit into the row's record; false when the cell takes none.
    virtual bool writeField(QVariantMap& record, int column, int role, const QVariant& value) = 0;
    // Tells the views that `column` changed in every row.
    void columnChanged(int column);

private:
    QString rowKey(int row) const;
    QString linkMember(const char* name) const;

    Shape m_shape;
};
