// The attendance board themes (TAttendanceScene): per device, the face
// groups and channels the live attendance board shows. One store lives in
// the process (the registry makes it); it holds nothing.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

struct attendanceScene {
    qint64 ID = 0;
    qint64 DeviceID = 0;
    QString ThemeName;     // not empty: a stored theme
    QString GroupIDList;   // decimal group ids joined by "-"
    QString ChannelIDList; // decimal channel numbers joined by "-"

    // The ids of a list text: "" none, "5" one, "1-2" two; parts that are no
    // number are left out.
    static QList<qint64> decodeIds(const QString& list);
    static QString encodeIds(const QList<qint64>& ids);
};

class ztAttentdanceSceneTable : public QObject
{
    Q_OBJECT
public:
    explicit ztAttentdanceSceneTable(QObject* parent = nullptr);

    // Blocking: inserts; on success the record's ID is its new row id.
    void addAttendanceScene(attendanceScene* scene);
    // Blocking: updates the row of the record's ID.
    void ModifyAttendanceScene(attendanceScene* scene);
    // Blocking: a new record (the caller's) with the device's stored theme,
    // the last row when there are several; empty texts when there is none.
    attendanceScene* getAttendanceScene(quint64 deviceId);
};
