/*
 * Sets up the shared net-stream player for remote file playback.
 */
#include "NetFilePlay.h"

CNetFilePlay::CNetFilePlay()
{
    ApplyKind(ZTPLAY_KIND_NET_FILE);
}
