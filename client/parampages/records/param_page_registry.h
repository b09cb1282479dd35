// The process-wide registry of parameter pages: page id -> the maker of its
// page. Each device has a page set of its own (ParamPageSet), whose pages the
// makers make on first use: a page object serves one device only, so a
// device slow to answer holds no other device's page. The registry is built
// once, on first use, under its own mutex; the page framework (and tests'
// stand-in pages) add makers through add_param_page, and delete_param_pages
// empties it at shutdown.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class CParamBase;

// Builds the registry on its first call; later calls return at once.
void init_global_param_page();

namespace ztbackend {

using ParamPageMaker = std::function<CParamBase*()>;

// An id already present keeps its first maker; false then.
bool add_param_page(int id, ParamPageMaker make);
bool has_param_page(int id);
bool param_pages_empty();
// Enters the landed pages whose ids are missing (after delete_param_pages).
void add_landed_param_pages();
// Empties the registry (zt_sdk_wrapper_uninit): every device's pages are
// made anew, from what the registry holds then, at their next use.
void delete_param_pages();

// The pages of one device, made on first use. The bridge holds the set's
// lock from pointing a page at its device until the page's answer is taken;
// it is the device's own, never another's.
class ParamPageSet
{
public:
    ParamPageSet();
    ~ParamPageSet();
    ParamPageSet(const ParamPageSet&) = delete;
    ParamPageSet& operator=(const ParamPageSet&) = delete;

    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }
    // Under lock(): the page of that id, made on first use; null when the
    // registry has none.
    CParamBase* page(int id);
    // Under lock(): the page of that id if it was made (tests).
    CParamBase* made(int id);
    // Drops what every page keeps of the device and the pages with it (the
    // device is going); takes the lock itself.
    void clear(const void* deviceKey);

private:
    std::mutex m_mutex;
    unsigned long m_generation; // of the registry the pages were made from
    std::map<int, std::unique_ptr<CParamBase>> m_pages;
};

} // namespace ztbackend
