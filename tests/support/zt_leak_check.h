// The application object of a test program, made so that the leak check at
// exit finds nothing of Qt's own start to suppress.
//
// Suppressed leaks still cost every process most of a second: to match a
// suppression the check symbolizes the leak's stack, and its first
// symbolization reads the debug information of every loaded module. Qt's
// platform plugins keep the screens they make while the application object
// starts (the offscreen platform never deletes them): made while the check
// looks away, on the constructing thread only, they are never leak
// candidates. Nothing of ours runs there. The X servers of the tests come
// without a session bus: libdbus would keep the state of a connection that
// cannot be made, so a process finds no bus at once.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZT_TEST_HAVE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_TEST_HAVE_LSAN 1
#endif
#endif
#ifdef ZT_TEST_HAVE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <memory>
#include <utility>

namespace zt_test {

// QApplication, QGuiApplication, ...: make_test_app<QApplication>(argc, argv).
template <class App, class... Args>
std::unique_ptr<App> make_test_app(Args&&... args)
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
#ifdef ZT_TEST_HAVE_LSAN
    __lsan::ScopedDisabler off;
#endif
    return std::make_unique<App>(std::forward<Args>(args)...);
}

} // namespace zt_test
