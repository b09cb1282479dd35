// Happens-before that ThreadSanitizer cannot see by itself: Qt's event queue
// hands an event from the posting thread to the receiver's thread under locks
// of the uninstrumented Qt library. An event releases itself when it is
// built; the test programs acquire it as Qt delivers it. Nothing in other
// builds.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define ZT_TSAN_RELEASE(address) __tsan_release(address)
#define ZT_TSAN_ACQUIRE(address) __tsan_acquire(address)
#else
#define ZT_TSAN_RELEASE(address) ((void)(address))
#define ZT_TSAN_ACQUIRE(address) ((void)(address))
#endif
