// Preloaded into a test: makes fsync and fdatasync fail with EIO, as a failing disk does, while
// the environment variable EMBLARO_TEST_FAIL_SYNC says so: "file" for regular files, "folder"
// for folders. Otherwise both do their real work.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

using SyncCall = int (*)(int);

bool ShouldFail(int fd)
{
    const char *what = std::getenv("EMBLARO_TEST_FAIL_SYNC");
    struct stat st = {};
    if (!what || ::fstat(fd, &st) != 0)
        return false;
    if (std::strcmp(what, "file") == 0)
        return S_ISREG(st.st_mode);
    if (std::strcmp(what, "folder") == 0)
        return S_ISDIR(st.st_mode);
    return false;
}

int Sync(const char *name, int fd)
{
    if (ShouldFail(fd)) {
        errno = EIO;
        return -1;
    }
    const auto real = reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}

} // namespace

extern "C" int fsync(int fd)
{
    return Sync("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return Sync("fdatasync", fd);
}
