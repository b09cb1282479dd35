// One lazily created object of a class for the whole process, destroyed on
// request or at exit.
#pragma once
#include <atomic>
#include <cstdlib>
#include <mutex>

template <class T>
class Singleton {
public:
    static T* instance()
    {
        // Acquire pairs with the release below: a thread that takes the
        // pointer without the lock also sees the finished object (a full
        // grid's players all reach their first picture at once).
        T* v = value_.load(std::memory_order_acquire);
        if (v)
            return v;
        std::lock_guard<std::mutex> lock(cri_);
        v = value_.load(std::memory_order_relaxed);
        if (!v) {
            v = new T();
            value_.store(v, std::memory_order_release);
            static bool registered = false;
            if (!registered) {
                registered = true;
                std::atexit(&Singleton<T>::destroy);
            }
        }
        return v;
    }
    static void destroy()
    {
        std::lock_guard<std::mutex> lock(cri_);
        delete value_.exchange(nullptr, std::memory_order_acq_rel);
    }
    static T* peek() { return value_.load(std::memory_order_acquire); }

private:
    static inline std::atomic<T*> value_{nullptr};
    static inline std::mutex cri_;
};
