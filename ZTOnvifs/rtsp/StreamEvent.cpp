#include "rtsp/StreamEvent.h"

#include "rtsp/streamClient.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

std::mutex StreamEvent::s_eventMutex;
uint32_t StreamEvent::s_index = 0;
std::map<uint32_t, StreamEvent::Record> StreamEvent::s_opfuns;
std::deque<uint32_t> StreamEvent::s_pending;

std::shared_ptr<StreamEvent> StreamEvent::start_event()
{
    std::shared_ptr<StreamEvent> self(new StreamEvent);
    hl::main_service().post([self] { self->init_event(); });
    return self;
}

void StreamEvent::stop_event(std::shared_ptr<StreamEvent>& owner)
{
    if (!owner)
        return;
    std::shared_ptr<StreamEvent> self = std::move(owner);
    hl::main_service().post([self] { self->stop(); });
}

StreamEvent::~StreamEvent() = default;

bool StreamEvent::in_loop_thread() const { return m_loopThread.load() == std::this_thread::get_id(); }

void StreamEvent::init_event()
{
    auto self = shared_from_this();
    hl::thread::run([self] { self->start_work(); }, 1048576);
    m_started.wait(0xFFFFFFFFu);
}

void StreamEvent::start_work()
{
    if (m_env.load())
        return;
    auto* ctx = new boost::asio::io_context(1);
    m_loopThread = std::this_thread::get_id();
    m_env = ctx;
    m_trigger = true;
    m_started.set();
    {
        // Sleeps until there is work: stop() stops the context after setting
        // the flag, so the flag is seen either before run() or as its end.
        // (It used to wake every 10 ms to look at the flag, a hundred
        // wake-ups a second with no stream open.)
        auto guard = boost::asio::make_work_guard(*ctx);
        while (!m_stop.load()) {
            ctx->run();
            if (m_stop.load())
                break;
            ctx->restart();
        }
    }
    stop_work();
}

void StreamEvent::stop()
{
    m_stop = 1;
    // Under the lock: the loop thread deletes the context as soon as it sees
    // the stop, possibly while this call is still inside it.
    std::lock_guard<std::mutex> lock(m_envMutex);
    if (auto* ctx = m_env.load())
        ctx->stop();
}

void StreamEvent::stop_work()
{
    m_trigger = false;
    std::map<uint32_t, Record> gone;
    {
        std::lock_guard<std::mutex> lock(s_eventMutex);
        for (auto it = s_opfuns.begin(); it != s_opfuns.end();) {
            if (it->second.owner == this) {
                gone.emplace(it->first, std::move(it->second));
                it = s_opfuns.erase(it);
            } else {
                ++it;
            }
        }
    }
    gone.clear(); // releases what the functions held, outside the lock
    // Sockets and timers of the clients belong to the context: close them first.
    streamClient::close_all();
    boost::asio::io_context* ctx;
    {
        // Nobody else is inside the context once it is out of reach.
        std::lock_guard<std::mutex> lock(m_envMutex);
        ctx = m_env.exchange(nullptr);
    }
    delete ctx; // pending handlers are destroyed without running
    m_loopThread = std::thread::id();
}

uint32_t StreamEvent::regist_event(std::function<void()> fn)
{
    if (!m_env.load() || !m_trigger.load())
        return 0;
    std::lock_guard<std::mutex> lock(s_eventMutex);
    uint32_t index = ++s_index;
    s_opfuns.emplace(index, Record{index, this, std::move(fn), false});
    return index;
}

void StreamEvent::notify_event(uint32_t index, bool remove) { event_process(index, remove); }

void StreamEvent::event_process(uint32_t index, bool remove)
{
    if (!m_env.load() || !m_trigger.load())
        return;
    {
        std::lock_guard<std::mutex> lock(s_eventMutex);
        auto it = s_opfuns.find(index);
        if (it == s_opfuns.end())
            return;
        it->second.remove = remove;
        s_pending.push_back(index);
    }
    auto self = shared_from_this();
    std::lock_guard<std::mutex> lock(m_envMutex);
    if (boost::asio::io_context* ctx = m_env.load())
        boost::asio::post(*ctx, [self] { self->task_func(); });
}

void StreamEvent::task_func()
{
    uint32_t index;
    std::function<void()> fn;
    bool remove = false;
    {
        std::lock_guard<std::mutex> lock(s_eventMutex);
        if (s_pending.empty())
            return;
        index = s_pending.front();
        s_pending.pop_front();
        auto it = s_opfuns.find(index);
        if (it == s_opfuns.end() || !it->second.owner)
            return;
        fn = it->second.fn;
        remove = it->second.remove;
    }
    if (fn)
        fn();
    if (remove)
        remove_event(index);
}

void StreamEvent::remove_event(uint32_t index)
{
    std::function<void()> gone;
    std::lock_guard<std::mutex> lock(s_eventMutex);
    auto it = s_opfuns.find(index);
    if (it == s_opfuns.end())
        return;
    gone = std::move(it->second.fn);
    s_opfuns.erase(it);
    // `gone` is destroyed after the lock is released (declared before it).
}
