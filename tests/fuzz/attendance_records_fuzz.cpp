// The attendance pages' reading of snapped faces a device answers (the
// board's day records, the table's records of a range): each face's person,
// times, channel and snapshot id, then the day codes. Whatever the reply, a
// person holds a snapshot once, every code is one the pages know, and the
// totals never pass the days judged.
//
// Input: u8 rest weekdays (bit per day), u8 duty hours, then the JSON text
// of a reply ({"FaceInfo": [...]}), parsed by jsoncpp and handed over as Qt
// JSON.
#include "ztattendanceobj.h"

#include "fuzz_qtjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    QList<int> restDays;
    for (int d = 1; d <= 7; ++d)
        if (data[0] & (1 << (d - 1)))
            restDays << d;
    QTime onDuty(data[1] % 24, 0);
    QTime offDuty((data[1] / 24 + data[1] % 24 + 1) % 24, 30);
    const char* text = reinterpret_cast<const char*>(data + 2);
    QJsonObject reply;
    if (!fuzzjson::parseObject(text, text + (size - 2), &reply))
        return 0;

    QMap<qint64, ZTAttendanceObj> people;
    QSet<QDate> dates;
    const QJsonArray faces = reply.value(QStringLiteral("FaceInfo")).toArray();
    for (const QJsonValue& v : faces) {
        qint64 person = 0;
        ZTAttendanceObj::HumanType record;
        if (!ZTAttendanceObj::recordOf(v.toObject(), QStringLiteral("SnapId"), person, record))
            continue;
        if (person == 0 || !record.startDateTime.isValid() || !record.endDateTime.isValid())
            std::abort();
        ZTAttendanceObj& p = people[person];
        p.personId = person;
        const bool held = p.holdsSnapshot(record.snapId);
        const int before = p.dayRecords.size();
        const bool added = p.addRecord(record);
        if (added == held || p.dayRecords.size() != before + (added ? 1 : 0))
            std::abort();
        dates.insert(record.startDateTime.date());
        dates.insert(record.endDateTime.date());
        if (dates.size() > 62)
            break;
    }
    const QList<QDate> judged(dates.begin(), dates.end());
    const QDateTime now = QDateTime(QDate(2027, 1, 1), QTime(12, 0), Qt::UTC);
    for (ZTAttendanceObj& p : people) {
        p.Analysis_data(onDuty, offDuty, judged, restDays, now);
        for (int code : p.dayCodes)
            if (code != 0 && code != 1 && code != 2 && code != 4 && code != 6 && code != 8 &&
                code != ZTAttendanceObj::RestDayCode)
                std::abort();
        if (p.lateCount < 0 || p.leaveEarlyCount < 0 || p.absenceCount < 0 || p.lateCount > judged.size() ||
            p.leaveEarlyCount > judged.size() || p.absenceCount > judged.size())
            std::abort();
    }
    return 0;
}
