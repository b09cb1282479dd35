// In-memory rows of the manual local-record file index (least form until
// local recording is built: no rows are ever kept).
#pragma once

class ZTLocalManualRecordFileInfoTable
{
public:
    // Writes the kept rows to "Local" and empties the table.
    void getAllToDb() {}
};
