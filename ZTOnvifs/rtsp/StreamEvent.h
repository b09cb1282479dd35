// The RTSP event loop: one thread on which every RTSP client of the process
// lives. Other threads register a function once and then notify it by index.
#pragma once

#include "comm/hl/hl.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace boost { namespace asio { class io_context; } }

class StreamEvent : public std::enable_shared_from_this<StreamEvent> {
public:
    static std::shared_ptr<StreamEvent> start_event();
    static void stop_event(std::shared_ptr<StreamEvent>& owner);

    // 0 when the loop is not running yet.
    uint32_t regist_event(std::function<void()> fn);
    // Runs the function once on the loop thread; `remove` erases it after.
    void notify_event(uint32_t index, bool remove);
    void remove_event(uint32_t index);

    bool has_environment() const { return m_env.load() != nullptr; }
    // Only valid while has_environment(); used on the loop thread.
    boost::asio::io_context& context() { return *m_env.load(); }
    bool in_loop_thread() const;

    ~StreamEvent();

private:
    StreamEvent() = default;
    struct Record {
        uint32_t index;
        StreamEvent* owner;
        std::function<void()> fn;
        bool remove;
    };
    void init_event();
    void start_work();
    void stop();
    void stop_work();
    void task_func();
    void event_process(uint32_t index, bool remove);

    std::atomic<char> m_stop{0};
    std::atomic<boost::asio::io_context*> m_env{nullptr};
    // Held by other threads while they use the context, and by the loop
    // thread while it takes the context out of reach.
    std::mutex m_envMutex;
    std::atomic<bool> m_trigger{false};
    hl::event m_started{false, false};
    std::atomic<std::thread::id> m_loopThread{};

    static std::mutex s_eventMutex;
    static uint32_t s_index;
    static std::map<uint32_t, Record> s_opfuns;
    static std::deque<uint32_t> s_pending;
};
