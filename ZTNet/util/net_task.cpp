#include "util/net_task.h"

#include "Base/sl_task.h"

#include <new>

namespace ztnet {

namespace {
struct TaskRec {
    void (*fn)(void*);
    void* arg;
};

void* run_task(void* p)
{
    TaskRec* t = static_cast<TaskRec*>(p);
    t->fn(t->arg);
    delete t;
    return nullptr;
}
} // namespace

int task_add(void (*fn)(void*), void* arg)
{
    TaskRec* t = new (std::nothrow) TaskRec{fn, arg};
    if (!t)
        return -1;
    if (sl_task_add(&run_task, t) != 0) {
        delete t;
        return -1;
    }
    return 0;
}

bool Event::is_set()
{
    pthread_mutex_lock(&ev_.mutex);
    const bool s = ev_.signaled;
    pthread_mutex_unlock(&ev_.mutex);
    return s;
}

} // namespace ztnet
