// Base of the process-wide singletons: only getInstance() can construct the
// object (the constructor takes the base's token), created on first use with
// thread-safe one-time initialisation and destroyed at process exit.
#pragma once

template <class T>
class ztSingleton
{
public:
    static T& getInstance()
    {
        static T instance{token{}};
        return instance;
    }
    ztSingleton(const ztSingleton&) = delete;
    ztSingleton& operator=(const ztSingleton&) = delete;

protected:
    struct token {};
    ztSingleton() = default;
    virtual ~ztSingleton() = default;
};
