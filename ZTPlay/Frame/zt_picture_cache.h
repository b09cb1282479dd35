// Picture allocations are kept for reuse: a 1080p picture is 3 MB, which
// the C library maps fresh on every allocation, and faulting those pages in
// costs as much as the copy into them. Blocks handed out are plain
// malloc blocks, so free() stays valid for them.
#pragma once
#include <cstddef>

void* zt_picture_alloc(size_t size);
// Keeps the block for a later picture of about its size, or frees it.
void zt_picture_release(void* block);
// Frees every kept block.
void zt_picture_cache_clear();
