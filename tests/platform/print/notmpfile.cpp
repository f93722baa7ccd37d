// Preloaded into a test: open and openat refuse O_TMPFILE with EOPNOTSUPP, as they do on vfat,
// NFS, CIFS and most FUSE file systems, so that documents are written under hidden names.
// Everything else is passed on to the real calls.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

namespace {

using OpenCall = int (*)(const char *, int, ...);
using OpenAtCall = int (*)(int, const char *, int, ...);

mode_t ModeOf(int flags, va_list arguments)
{
    // The mode is there only when the call can create a file.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int))
                                                                 : 0;
}

int Open(const char *name, const char *path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const auto real = reinterpret_cast<OpenCall>(::dlsym(RTLD_NEXT, name));
    return real ? real(path, flags, mode) : (errno = ENOSYS, -1);
}

int OpenAt(const char *name, int folder, const char *path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const auto real = reinterpret_cast<OpenAtCall>(::dlsym(RTLD_NEXT, name));
    return real ? real(folder, path, flags, mode) : (errno = ENOSYS, -1);
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open("open", path, flags, mode);
}

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt("openat", folder, path, flags, mode);
}

// The 64-bit names are the same calls on this platform.
extern "C" int open64(const char *path, int flags, ...) __attribute__((alias("open")));
extern "C" int openat64(int folder, const char *path, int flags, ...)
    __attribute__((alias("openat")));
