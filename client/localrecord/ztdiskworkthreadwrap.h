// A worker thread with a timer job (least form until local recording is
// built: the worker is never started).
#pragma once

#include <QObject>

class ztDiskWorkThreadWrap : public QObject
{
    Q_OBJECT
public:
    explicit ztDiskWorkThreadWrap(QObject* parent = nullptr) : QObject(parent) {}
    void stopWork() {}
    bool isThreadRun() const { return false; }
};
