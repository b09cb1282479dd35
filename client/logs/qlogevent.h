// The records of a log search, posted to the object that asked (type 1040).
// The event owns the records until the receiver takes them (takeLogs): an
// event that is never delivered (its receiver was destroyed first) or not
// taken frees them with itself.
#pragma once

#include "ztlogbaseclass.h"

#include <QEvent>
#include <QList>

class QlogEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1040);

    QlogEvent(QEvent::Type type, QList<ZTLogBaseClass*>& logs, void* receiver)
        : QEvent(type)
        , m_logs(logs)
        , m_receiver(receiver)
    {
    }
    ~QlogEvent() override { qDeleteAll(m_logs); }

    QlogEvent(const QlogEvent&) = delete;
    QlogEvent& operator=(const QlogEvent&) = delete;

    // The records, now the caller's; the event holds none afterwards.
    QList<ZTLogBaseClass*> takeLogs()
    {
        QList<ZTLogBaseClass*> out;
        out.swap(m_logs);
        return out;
    }

    QList<ZTLogBaseClass*> m_logs;
    void* m_receiver = nullptr;
};
