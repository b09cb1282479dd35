/* The packaged libsqlcipher.a is position-independent for executables only:
 * it reads the C library's stdout and stderr pointers directly, which a
 * shared object cannot do. Inside the plugin those two references bind to
 * these hidden copies, filled from the C library when the plugin loads. */
#define _GNU_SOURCE
#include <dlfcn.h>

__attribute__((visibility("hidden"))) void* stdout;
__attribute__((visibility("hidden"))) void* stderr;

__attribute__((constructor)) static void zt_bind_stdio(void)
{
    void** out = (void**)dlsym(RTLD_DEFAULT, "stdout");
    void** err = (void**)dlsym(RTLD_DEFAULT, "stderr");
    stdout = out ? *out : 0;
    stderr = err ? *err : 0;
}
