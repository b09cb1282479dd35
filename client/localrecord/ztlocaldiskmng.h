// The local disk manager (least form until local recording is built: no disk
// check runs, so it has no worker).
#pragma once

class ztDiskWorkThreadWrap;

class ztLocalDiskMng
{
public:
    static ztDiskWorkThreadWrap* m_pThreadWrap;
};
