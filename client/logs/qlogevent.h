// The records of a log search, posted to the object that asked (type 1040).
// The event shares the records with its sender's list; from its delivery on
// they belong to the receiver. Destroying the event frees the list only.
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

    QList<ZTLogBaseClass*> m_logs;
    void* m_receiver = nullptr;
};
