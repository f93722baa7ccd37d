/*
 * Opens a named file for reading only when it is a regular one, and otherwise reports what was
 * found or which error came up. OpenRegularFile looks at the name, opens it, then asks the
 * descriptor again; Failure sorts the errors of the calls made by name. The OpenedFile handed back
 * owns the descriptor, so it has to outlive every use of fd.
 */
#include "platform/files/regularfile.h"

#include "platform/files/filename.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

FileKind KindOf(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    return FileKind::Special;
}

// Why a call on the name failed: a link that leads nowhere is told apart from a missing name.
OpenedFile Failure(const QByteArray &name, int error)
{
    OpenedFile result;
    // The errno comes in as a value, so the lstat below may overwrite errno without changing what
    // is reported.
    result.error = error;
    struct stat link;
    if (error == ELOOP)
        result.kind = FileKind::LinkLoop;
    else if (error == ENOENT && lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
        result.kind = FileKind::BrokenLink;
    else
        result.kind = FileKind::Failed;
    return result;
}

} // namespace

OpenedFile::~OpenedFile()
{
    if (fd >= 0)
        ::close(fd);
}

OpenedFile::OpenedFile(OpenedFile &&other) noexcept
    : kind(other.kind), error(other.error), fd(std::exchange(other.fd, -1)), size(other.size),
      mode(other.mode)
{}

OpenedFile &OpenedFile::operator=(OpenedFile &&other) noexcept
{
    // Without this test, moving an object onto itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        kind = other.kind;
        error = other.error;
        fd = std::exchange(other.fd, -1);
        size = other.size;
        mode = other.mode;
    }
    return *this;
}

OpenedFile OpenRegularFile(const QString &path)
{
    const QByteArray name = FileNameBytes(path);
    // Looked at by name first, so that nothing but a regular file is ever opened: opening a
    // device can have effects of its own.
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return Failure(name, errno);
    if (KindOf(st) != FileKind::Regular) {
        OpenedFile result;
        result.kind = KindOf(st);
        result.mode = st.st_mode;
        return result;
    }
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Failure(name, errno);
    OpenedFile result;
    // Handed over before the checks below, so that the early return after a failed fstat still
    // closes the descriptor through the destructor.
    result.fd = fd;
    if (::fstat(fd, &st) != 0) {
        result.kind = FileKind::Failed;
        result.error = errno;
        return result;
    }
    result.kind = KindOf(st);
    result.mode = st.st_mode;
    // The name was changed between the look and the open. The descriptor is given up, but kind and
    // mode still tell what was found.
    if (result.kind != FileKind::Regular) {
        ::close(std::exchange(result.fd, -1));
        return result;
    }
    result.size = qint64(st.st_size);
    return result;
}
