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
std::map<int, ztbackend::ParamPageMaker> s_makers;
// Counts the emptyings: a device's pages made before one are made anew.
unsigned long s_generation = 0; // under s_registry_mutex

void enter_landed_makers()
{
    for (const parampage::PageMaker& m : parampage::pageMakers())
        s_makers.emplace(m.id, m.make);
}

unsigned long generation()
{
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    return s_generation;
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
        enter_landed_makers();
    } catch (...) {
        return; // the flag stays clear: the next call tries again
    }
    s_built.store(true, std::memory_order_release);
}

namespace ztbackend {

bool add_param_page(int id, ParamPageMaker make)
{
    init_global_param_page();
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    return make && s_makers.emplace(id, std::move(make)).second;
}

bool has_param_page(int id)
{
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    return s_makers.count(id) != 0;
}

bool param_pages_empty()
{
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    return s_makers.empty();
}

void add_landed_param_pages()
{
    init_global_param_page();
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    enter_landed_makers();
}

void delete_param_pages()
{
    std::lock_guard<std::mutex> lk(s_registry_mutex);
    s_makers.clear();
    ++s_generation;
}

ParamPageSet::ParamPageSet() : m_generation(generation()) {}

ParamPageSet::~ParamPageSet() = default;

CParamBase* ParamPageSet::page(int id)
{
    ParamPageMaker make;
    std::map<int, std::unique_ptr<CParamBase>> stale; // freed outside the registry's lock
    {
        std::lock_guard<std::mutex> lk(s_registry_mutex);
        if (m_generation != s_generation) {
            stale.swap(m_pages);
            m_generation = s_generation;
        }
        auto it = s_makers.find(id);
        if (it == s_makers.end())
            return nullptr;
        make = it->second;
    }
    std::unique_ptr<CParamBase>& slot = m_pages[id];
    if (!slot)
        slot.reset(make());
    return slot.get();
}

CParamBase* ParamPageSet::made(int id)
{
    auto it = m_pages.find(id);
    return it == m_pages.end() ? nullptr : it->second.get();
}

void ParamPageSet::clear(const void* deviceKey)
{
    std::map<int, std::unique_ptr<CParamBase>> gone;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        gone.swap(m_pages);
    }
    for (auto& e : gone)
        e.second->forgetDevice(deviceKey);
}

} // namespace ztbackend
