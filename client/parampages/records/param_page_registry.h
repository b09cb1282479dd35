// The process-wide registry of parameter pages: page id -> one page object.
// It is built once, on first use, under its own mutex, and read-only after
// that, except that the page framework (and tests' stand-in pages) add pages
// through add_param_page, and delete_param_pages empties it at shutdown.
#pragma once

#include <mutex>

class CParamBase;

// Builds the registry on its first call; later calls return at once.
void init_global_param_page();

namespace ztbackend {

// Takes ownership. An id already present keeps its first page; the new one
// is deleted and false returned.
bool add_param_page(int id, CParamBase* page);
// The page of that id, or null.
CParamBase* find_param_page(int id);
bool param_pages_empty();
// Enters the landed pages whose ids are missing (after delete_param_pages).
void add_landed_param_pages();
// Drops what every page keeps of that device (its backend object is going).
void forget_param_device(const void* key);
// Deletes every page (zt_sdk_wrapper_uninit) once no request uses one; the
// registry stays built and empty.
void delete_param_pages();
// Held by the bridge from pointing a page at its device until the page's
// answer is taken: the pages are shared by all devices.
std::mutex& param_bridge_mutex();

} // namespace ztbackend
