#include "DecodePlay.h"

CDecodePlay::CDecodePlay()
{
    m_nKind = ZTPLAY_KIND_DECODE;
    m_bRealTime = false;
    m_nMaxFrames = 10000;
    m_bDecodeWithoutOutput = true;
    m_bNetStatistics = false;
    m_bCushionCatchUp = false;
    m_bSpeedFactors = true;
}
