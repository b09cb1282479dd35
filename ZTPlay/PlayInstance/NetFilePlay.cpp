#include "NetFilePlay.h"

CNetFilePlay::CNetFilePlay()
{
    m_nKind = ZTPLAY_KIND_NET_FILE;
    m_bRealTime = false;
    m_nMaxFrames = 10000;
    m_bSendDrainMessage = true;
    m_bNetStatistics = false;
    m_bCushionCatchUp = false;
    m_bSpeedFactors = true;
}
