// In-memory rows of the alarm local-record file index (least form until
// local recording is built: no rows are ever kept).
#pragma once

class ZTLocalAlarmRecordFileInfoTable
{
public:
    // Writes the kept rows to "Local" and empties the table.
    void getAllToDb() {}
};
