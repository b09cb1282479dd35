// A record strategy: a named week plan of 7 days by 48 half-hour cells (row
// 0 Sunday; a cell's bit 0 normal recording, bit 1 alarm recording), the
// stream to record and the length of one record file.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ZTLocalRecordStrategy : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kCells = 48;

    ZTLocalRecordStrategy();
    ~ZTLocalRecordStrategy() override;
    ZTLocalRecordStrategy(const ZTLocalRecordStrategy&) = delete;
    ZTLocalRecordStrategy& operator=(const ZTLocalRecordStrategy&) = delete;

    // The day text of one row: each cell in decimal followed by ",".
    static QString QBitArray2String64(const quint8* plan, int row);
    // A new zeroed 7 x 48 buffer filled from the day texts; the caller owns it.
    static quint8* quint642QbitArray(QList<QString> days);
    // Takes over a buffer made by quint642QbitArray.
    void setPlan(quint8* plan);

    quint64 ID = 0;
    QString Name;
    int LocalRecordStreamType = 1;
    int RecordType = 0;
    int TemplateType = 0;
    int switchFileTime = 30;
    quint8* plan = nullptr;
};

// One schedule row (TLocalRecordSchedule) or alarm-and-manual row.
class ZTLocalRecordPlan : public QObject
{
    Q_OBJECT
public:
    ZTLocalRecordPlan() = default;

    quint64 ChannelID = 0;
    quint64 StrategyID = quint64(-1);
    bool IsChecked = false;
    bool IsStart = false;
};
