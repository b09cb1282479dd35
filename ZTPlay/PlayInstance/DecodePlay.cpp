/*
 * Sets only the kind; playing itself is inherited from CNetStreamPlay.
 */
#include "DecodePlay.h"

CDecodePlay::CDecodePlay()
{
    ApplyKind(ZTPLAY_KIND_DECODE);
}
