// The records of a log search, posted to the object that asked (type 1040).
// The event owns the records until the receiver takes them (takeLogs): an
// event that is never delivered (its receiver was destroyed first) or not
// taken frees them with itself. A search of the client's own tables sends
// its rows instead, whose records are made as they are shown (takeRows).
#pragma once

#include "ztlogbaseclass.h"
#include "ztlogrows.h"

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
    QlogEvent(QEvent::Type type, ZtLogRowsPtr rows, void* receiver)
        : QEvent(type)
        , m_rows(std::move(rows))
        , m_receiver(receiver)
    {
    }
    ~QlogEvent() override { qDeleteAll(m_logs); }

    QlogEvent(const QlogEvent&) = delete;
    QlogEvent& operator=(const QlogEvent&) = delete;

    // The records, now the caller's; the event holds none afterwards. Rows
    // are made into records here, every one of them.
    QList<ZTLogBaseClass*> takeLogs()
    {
        QList<ZTLogBaseClass*> out;
        out.swap(m_logs);
        if (m_rows) {
            out.reserve(out.size() + m_rows->size());
            for (int i = 0; i < m_rows->size(); ++i)
                out << m_rows->make(i);
            m_rows.reset();
        }
        return out;
    }
    // The rows of a search that sent rows (null otherwise, or once taken).
    ZtLogRowsPtr takeRows()
    {
        ZtLogRowsPtr out;
        out.swap(m_rows);
        return out;
    }

    QList<ZTLogBaseClass*> m_logs;
    ZtLogRowsPtr m_rows;
    void* m_receiver = nullptr;
};
