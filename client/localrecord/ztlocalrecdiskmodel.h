// The model of local record save paths (least form until local recording is
// built: only the lock of the save paths).
#pragma once

#include <QMutex>
#include <QObject>

class ztLocalRecDiskModel : public QObject
{
    Q_OBJECT
public:
    static ztLocalRecDiskModel* getInstance();

    // Guards the save paths; the disk manager's worker may switch them.
    static QMutex s_localSaveMutex;

private:
    ztLocalRecDiskModel() = default;
};
