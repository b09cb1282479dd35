/*
 * Hands out one process-wide writer object, built on the first call.
 */
#include "diskthreadwrap.h"

DiskThreadWrap* DiskThreadWrap::getDkWrap()
{
    static DiskThreadWrap writer;
    return &writer;
}
