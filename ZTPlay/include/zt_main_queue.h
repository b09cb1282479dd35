/*
 * The main queue: where the player sends work that must run on the host's
 * main (UI) thread, such as removing a view from a window.
 *
 * The host installs a dispatcher once at start, on its main thread, before it
 * creates play instances (the Qt client installs one that posts to its event
 * loop). Until one is installed, and after it is removed, work runs in order
 * on one dedicated thread of the player that stands for the main thread.
 *
 * A dispatcher must run every posted work item exactly once, in the order
 * posted, on the main thread, and must not run it inline inside the post call.
 */
#ifndef ZT_MAIN_QUEUE_H
#define ZT_MAIN_QUEUE_H

#ifdef __cplusplus
extern "C" {
#endif

#ifndef ZTPLAY_API
#define ZTPLAY_API __attribute__((visibility("default")))
#endif

typedef void (*zt_main_work_fn)(void* ctx);
/* Posts work(ctx) to the main thread. host_user is the pointer given at installation. */
typedef void (*zt_main_post_fn)(zt_main_work_fn work, void* ctx, void* host_user);

/* Installs the host's dispatcher; the calling thread becomes the main thread.
 * NULL returns to the player's own main-queue thread. Call with no work in flight. */
ZTPLAY_API void zt_main_queue_install(zt_main_post_fn post, void* host_user);

/* Runs work(ctx) on the main thread later; returns at once. */
ZTPLAY_API void zt_main_async(zt_main_work_fn work, void* ctx);
/* Runs work(ctx) on the main thread and waits for it; runs it at once when
 * called on the main thread. Never call it while holding a lock the main
 * thread may wait for. */
ZTPLAY_API void zt_main_sync(zt_main_work_fn work, void* ctx);
/* Non-zero on the main thread. */
ZTPLAY_API int zt_main_is_main_thread(void);

#ifdef __cplusplus
}
#endif

#endif
