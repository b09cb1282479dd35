// The local recorder (least form until local recording is built: nothing is
// recorded, so it has no worker).
#pragma once

class ztDiskWorkThreadWrap;

class ZTLocalRecordOperator
{
public:
    static ztDiskWorkThreadWrap* m_pRecordThreadWrap;
};
