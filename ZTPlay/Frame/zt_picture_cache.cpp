#include "Frame/zt_picture_cache.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <vector>

namespace {

// Sub-stream pictures (320x180 is 86 KB) are kept too: freed from a pool
// thread's arena they get trimmed and every new one faults its pages in
// again. Many live views each free one picture per frame, so the cache
// must hold enough blocks for all of them.
constexpr size_t kMinCached = 32 * 1024;
constexpr size_t kMaxCachedBytes = 96u << 20; // what idle blocks may hold in all
constexpr size_t kMaxBlocks = 512;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEnabled = false; // let the sanitizer see every use after free
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kEnabled = false;
#else
constexpr bool kEnabled = true;
#endif
#else
constexpr bool kEnabled = true;
#endif

struct Block {
    void* p;
    size_t size;
};

std::mutex g_mutex;
std::vector<Block> g_blocks;
size_t g_bytes = 0;

std::atomic<zt_picture_alloc_fn> g_alloc{nullptr};
std::atomic<zt_picture_release_fn> g_release{nullptr};

} // namespace

void zt_picture_set_allocator(zt_picture_alloc_fn alloc, zt_picture_release_fn release)
{
    g_alloc = alloc;
    g_release = release;
}

void* zt_picture_alloc(size_t size)
{
    if (zt_picture_alloc_fn alloc = g_alloc.load(std::memory_order_relaxed))
        return alloc(size);
    if (kEnabled && size >= kMinCached) {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The newest fitting block: its pages are the likeliest still in cache.
        for (size_t i = g_blocks.size(); i-- > 0;) {
            Block b = g_blocks[i];
            if (b.size >= size && b.size - size <= b.size / 4) {
                g_blocks.erase(g_blocks.begin() + (long)i);
                g_bytes -= b.size;
                return b.p;
            }
        }
    }
    return std::malloc(size);
}

void zt_picture_release(void* block)
{
    if (!block)
        return;
    if (zt_picture_release_fn release = g_release.load(std::memory_order_relaxed)) {
        release(block);
        return;
    }
    size_t size = malloc_usable_size(block);
    if (kEnabled && size >= kMinCached) {
        std::lock_guard<std::mutex> lock(g_mutex);
        while (!g_blocks.empty() && (g_blocks.size() >= kMaxBlocks || g_bytes + size > kMaxCachedBytes)) {
            g_bytes -= g_blocks.front().size;
            std::free(g_blocks.front().p);
            g_blocks.erase(g_blocks.begin());
        }
        if (size <= kMaxCachedBytes) {
            g_blocks.push_back({block, size});
            g_bytes += size;
            return;
        }
    }
    std::free(block);
}

void zt_picture_cache_clear()
{
    std::vector<Block> blocks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        blocks.swap(g_blocks);
        g_bytes = 0;
    }
    for (const Block& b : blocks)
        std::free(b.p);
}
