#include "param_page_registry.h"

#include "cparambase.h"
#include "param_pages.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex s_registry_mutex;
std::atomic<bool> s_built{false};
std::map<int, std::unique_ptr<CParamBase>> s_pages;

void create_pages(std::map<int, std::unique_ptr<CParamBase>>& pages)
{
    for (const parampage::PageMaker& m : parampage::pageMakers())
        pages.emplace(m.id, std::unique_ptr<CParamBase>(m.make()));
}

} // namespace

void init_global_param_page()
{
    if (s_built.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    if (s_built.load(std::memory_order_relaxed))
        return;
    try {
        std::map<int, std::unique_ptr<CParamBase>> made;
        create_pages(made);
        for (auto& e : made)
            s_pages.emplace(e.first, std::move(e.second));
    } catch (...) {
        return; // the flag stays clear: the next call tries again
    }
    s_built.store(true, std::memory_order_release);
}

namespace ztbackend {

bool add_param_page(int id, CParamBase* page)
{
    std::unique_ptr<CParamBase> owned(page);
    init_global_param_page();
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    return s_pages.emplace(id, std::move(owned)).second;
}

CParamBase* find_param_page(int id)
{
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    auto it = s_pages.find(id);
    return it == s_pages.end() ? nullptr : it->second.get();
}

bool param_pages_empty()
{
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    return s_pages.empty();
}

std::mutex& param_bridge_mutex()
{
    static std::mutex m;
    return m;
}

void add_landed_param_pages()
{
    init_global_param_page();
    std::map<int, std::unique_ptr<CParamBase>> made;
    create_pages(made);
    std::lock_guard<std::mutex> bridge(param_bridge_mutex());
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    for (auto& e : made)
        s_pages.emplace(e.first, std::move(e.second));
}

void forget_param_device(const void* key)
{
    std::lock_guard<std::mutex> bridge(param_bridge_mutex());
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    for (auto& e : s_pages)
        e.second->forgetDevice(key);
}

void delete_param_pages()
{
    std::lock_guard<std::mutex> bridge(param_bridge_mutex());
    std::map<int, std::unique_ptr<CParamBase>> gone;
    {
        std::lock_guard<std::mutex> lk(s_registry_mutex);
        gone.swap(s_pages);
    }
}

} // namespace ztbackend
