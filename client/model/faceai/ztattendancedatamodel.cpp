#include "ztattendancedatamodel.h"

#include "cxmllanguage.h"
#include "ztcheckabletable.h"

namespace {
enum Text { TextNo = 157, TextName = 761, TextStart = 1833, TextEnd = 1834, TextReplay = 9531 };
} // namespace

ZTAttendanceDataModel::ZTAttendanceDataModel(QObject* parent) : ZtCheckableTableModel(parent)
{
    m_keepsCheckOrder = true;
    m_headers << QStringLiteral(" ");
    for (int n : {TextNo, TextName, TextStart, TextEnd, TextReplay})
        m_headers << LoadStringFromID(n);
}

ZTAttendanceDataModel::~ZTAttendanceDataModel()
{
    qDeleteAll(m_rows);
}

QVariant ZTAttendanceDataModel::cell(const ZTAttendanceRecordObj& row, int column) const
{
    const ZTAttendanceRecordObj* r = &row;
    switch (column) {
    case 2: return r->name;
    case 3: return r->start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 4: return r->end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return QVariant();
    }
}

void ZTAttendanceDataModel::SetAttendanceRecord(const QList<QJsonObject>& records, const QMap<qint64, QString>& names)
{
    beginResetModel();
    for (const QJsonObject& record : records) {
        const qint64 id = record.value(QLatin1String("MatchedFaceId")).toVariant().toLongLong();
        auto name = names.find(id);
        if (id == 0 || name == names.end())
            continue;
        auto* r = new ZTAttendanceRecordObj;
        r->name = name.value();
        r->start = QDateTime::fromSecsSinceEpoch(
            qint64(quint32(record.value(QLatin1String("StartTime")).toVariant().toULongLong())), Qt::UTC);
        r->end = QDateTime::fromSecsSinceEpoch(
            qint64(quint32(record.value(QLatin1String("EndTime")).toVariant().toULongLong())), Qt::UTC);
        r->channel = record.value(QLatin1String("Chn")).toInt();
        m_rows.append(r);
    }
    endResetModel();
}

void ZTAttendanceDataModel::ClearCurRecord()
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    m_checked.clear();
    endResetModel();
}

