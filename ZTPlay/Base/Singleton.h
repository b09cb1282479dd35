// One lazily created object of a class for the whole process, destroyed on
// request or at exit.
#pragma once
#include <cstdlib>
#include <mutex>

template <class T>
class Singleton {
public:
    static T* instance()
    {
        T* v = value_;
        if (v)
            return v;
        std::lock_guard<std::mutex> lock(cri_);
        if (!value_) {
            value_ = new T();
            static bool registered = false;
            if (!registered) {
                registered = true;
                std::atexit(&Singleton<T>::destroy);
            }
        }
        return value_;
    }
    static void destroy()
    {
        std::lock_guard<std::mutex> lock(cri_);
        delete value_;
        value_ = nullptr;
    }
    static T* peek() { return value_; }

private:
    static inline T* volatile value_ = nullptr;
    static inline std::mutex cri_;
};
