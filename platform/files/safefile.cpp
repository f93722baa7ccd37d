#include "platform/files/safefile.h"

#include "platform/files/filename.h"
#include "platform/files/oserror.h"
#include "platform/files/regularfile.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now and returns close's errno, or 0.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

QString NotRegularReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return SystemErrorText(EISDIR);
    if (S_ISFIFO(mode))
        return u"通常のファイルではなく名前付きパイプです"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"通常のファイルではなくデバイスです"_s;
    if (S_ISSOCK(mode))
        return u"通常のファイルではなくソケットです"_s;
    return u"通常のファイルではありません"_s;
}

QString BrokenLinkReason()
{
    return u"リンク先のファイルがありません"_s;
}

// What a name stands for, found without opening anything, so that a device is never opened
// and a FIFO never waited on.
struct Target
{
    enum Kind { None, Regular, Other, Error } kind = None;
    QByteArray path; // for a link, the regular file it leads to
    struct stat st = {};
    QString reason;
};

Target Inspect(const QByteArray &path)
{
    Target t;
    t.path = path;
    if (::stat(path.constData(), &t.st) != 0) {
        const int error = errno;
        struct stat link = {};
        if (error == ENOENT && ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            t.kind = Target::Other;
            t.reason = BrokenLinkReason();
        } else if (error == ENOENT || error == ENOTDIR) {
            // Nothing under the name (a part of the path that is no folder holds nothing
            // either); creating the file tells why, if it fails.
            t.kind = Target::None;
        } else {
            t.kind = error == ELOOP ? Target::Other : Target::Error;
            t.reason = SystemErrorText(error);
        }
        return t;
    }
    if (!S_ISREG(t.st.st_mode)) {
        t.kind = Target::Other;
        t.reason = NotRegularReason(t.st.st_mode);
        return t;
    }
    t.kind = Target::Regular;
    struct stat link = {};
    if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // The link stays; the file it leads to is the one replaced.
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved)) {
            t.kind = Target::Error;
            t.reason = LastSystemErrorText();
            return t;
        }
        t.path = resolved;
    }
    return t;
}

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// "<name>." and six letters or digits: the names this writer gives its temporaries, and the
// names the earlier writer (Qt's QSaveFile) gave them.
QByteArray TemporaryPrefix(const QByteArray &name)
{
    return name + '.';
}

// Writes everything, going on after a short write. Returns 0 or the errno.
int WriteAll(int fd, QByteArrayView bytes, off_t offset, bool *wroteSome)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        done += n;
        if (wroteSome)
            *wroteSome = true;
    }
    return 0;
}

void (*beforeInPlaceCutHook)(const QString &) = nullptr;

// Without a folder that can take a new file, a writable file is kept up to date in place.
// The content is small and written with one call. A longer former file is cut to the new
// length only afterwards; until then the filler stands where the former tail stood, so that a
// reader that passes over it reads the new content, whenever the program is stopped.
SafeFileReplace OverwriteInPlace(const Target &target, QByteArrayView bytes,
                                 std::optional<char> filler, SafeFileReplace r)
{
    Descriptor fd(::open(target.path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        r.reason = LastSystemErrorText();
        return r;
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        r.reason = NotRegularReason(st.st_mode);
        return r;
    }
    QByteArray padded;
    QByteArrayView written = bytes;
    if (filler && st.st_size > bytes.size()) {
        padded = bytes.toByteArray() + QByteArray(qsizetype(st.st_size) - bytes.size(), *filler);
        written = padded;
    }
    bool wroteSome = false;
    int error = WriteAll(fd.get(), written, 0, &wroteSome);
    // The filled content reaches the disk before the cut, so that no crash finds a mix.
    if (error == 0 && written.size() != bytes.size() && ::fdatasync(fd.get()) != 0)
        error = errno;
    if (error == 0 && beforeInPlaceCutHook)
        beforeInPlaceCutHook(FileNameFromBytes(target.path));
    if (error == 0 && ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        error = errno;
    if (error == 0 && ::fdatasync(fd.get()) != 0)
        error = errno;
    if (error == 0)
        error = fd.close();
    if (error != 0) {
        r.formerIntact = !wroteSome;
        r.reason = SystemErrorText(error);
        return r;
    }
    r.ok = true;
    return r;
}

// The whole file up to maxBytes; above it, a failure, or with `startOnly` its first maxBytes.
SafeFileRead ReadRegular(const QString &path, qint64 maxBytes, bool startOnly)
{
    SafeFileRead r;
    const OpenedFile file = OpenRegularFile(path);
    switch (file.kind) {
    case FileKind::Regular:
        break;
    case FileKind::Folder:
    case FileKind::Special:
        r.status = SafeFileRead::NotRegular;
        r.reason = NotRegularReason(mode_t(file.mode));
        return r;
    case FileKind::BrokenLink:
        r.status = SafeFileRead::NotRegular;
        r.reason = BrokenLinkReason();
        return r;
    case FileKind::LinkLoop:
        r.status = SafeFileRead::NotRegular;
        r.reason = SystemErrorText(ELOOP);
        return r;
    case FileKind::Failed:
        // A part of the path that is no folder holds nothing either.
        r.status = file.error == ENOENT || file.error == ENOTDIR ? SafeFileRead::Missing
                                                                 : SafeFileRead::Failed;
        r.error = file.error;
        r.reason = SystemErrorText(file.error);
        return r;
    }
    const int fd = file.fd;
    r.status = SafeFileRead::Failed;
    if (!startOnly && file.size > maxBytes) {
        r.error = EFBIG;
        r.reason = SystemErrorText(EFBIG);
        return r;
    }
    QByteArray bytes(qsizetype(startOnly ? qMin(file.size, maxBytes) : file.size + 1),
                     Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (startOnly && got == maxBytes)
            break;
        if (got == bytes.size()) {
            // Grown since the look: read on up to the limit.
            if (bytes.size() > maxBytes) {
                r.error = EFBIG;
                r.reason = SystemErrorText(EFBIG);
                return r;
            }
            bytes.resize(qMin<qint64>(startOnly ? maxBytes : maxBytes + 1, bytes.size() * 2 + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.error = errno;
            r.reason = SystemErrorText(r.error);
            return r;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    r.status = SafeFileRead::Read;
    r.bytes = bytes;
    return r;
}

} // namespace

SafeFileRead ReadRegularFile(const QString &path, qint64 maxBytes)
{
    return ReadRegular(path, maxBytes, false);
}

SafeFileRead ReadRegularFileStart(const QString &path, qint64 maxBytes)
{
    return ReadRegular(path, maxBytes, true);
}

SafeFileReplace ReplaceRegularFile(const QString &path, QByteArrayView bytes,
                                   std::optional<char> filler)
{
    SafeFileReplace r;
    const Target target = Inspect(FileNameBytes(path));
    if (target.kind == Target::Other || target.kind == Target::Error) {
        r.reason = target.reason;
        return r;
    }
    r.hadFormer = target.kind == Target::Regular;
    const QByteArray folder = FolderOf(target.path);
    const QByteArray name = NameOf(target.path);
    RemoveStaleTemporaries(folder, TemporaryPrefix(name), QByteArray());

    const LockedTemporary temporary = CreateLockedTemporary(folder, TemporaryPrefix(name), {});
    if (temporary.fd < 0) {
        const int error = temporary.error;
        if (r.hadFormer && (error == EACCES || error == EPERM || error == EROFS) &&
            ::access(target.path.constData(), W_OK) == 0)
            return OverwriteInPlace(target, bytes, filler, r);
        r.reason = SystemErrorText(error);
        return r;
    }
    Descriptor fd(temporary.fd);
    bool renamed = false;
    const auto removeTemporary = qScopeGuard([&] {
        if (!renamed)
            ::unlink(temporary.path.constData());
    });
    // The new file keeps the permissions the user gave the old one.
    if (r.hadFormer)
        (void)::fchmod(fd.get(), target.st.st_mode & 07777);
    int error = WriteAll(fd.get(), bytes, 0, nullptr);
    // Without the sync a crash soon after the rename could leave an empty file under the name.
    if (error == 0 && ::fdatasync(fd.get()) != 0)
        error = errno;
    if (error == 0 && ::rename(temporary.path.constData(), target.path.constData()) != 0)
        error = errno;
    if (error != 0) {
        r.reason = SystemErrorText(error);
        return r;
    }
    renamed = true;
    r.formerIntact = false;
    // From here on the new file stands under the name, whatever fails.
    // The rename itself reaches the disk only with the folder.
    const Descriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) {
        r.reason = LastSystemErrorText();
        r.replacedUnsynced = true;
        return r;
    }
    // A file system that cannot sync a folder says so with EINVAL; nothing more can be done.
    if (::fsync(folderFd.get()) != 0 && errno != EINVAL) {
        r.reason = LastSystemErrorText();
        r.replacedUnsynced = true;
        return r;
    }
    error = fd.close();
    if (error != 0) {
        r.reason = SystemErrorText(error);
        r.replacedUnsynced = true;
        return r;
    }
    r.ok = true;
    return r;
}

namespace {

constexpr qsizetype TemporaryLetters = 6;
constexpr char TemporaryAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporaryName(const QByteArray &entry, const QByteArray &prefix, const QByteArray &suffix)
{
    if (entry.size() != prefix.size() + TemporaryLetters + suffix.size() ||
        !entry.startsWith(prefix) || !entry.endsWith(suffix))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + TemporaryLetters; ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

QByteArray TemporaryName(const QByteArray &folder, const QByteArray &prefix,
                         const QByteArray &suffix)
{
    QByteArray path = folder + '/' + prefix;
    for (qsizetype i = 0; i < TemporaryLetters; ++i)
        path += TemporaryAlphabet[QRandomGenerator::global()->bounded(
            int(sizeof TemporaryAlphabet - 1))];
    return path + suffix;
}

LockedTemporary CreateLockedTemporary(const QByteArray &folder, const QByteArray &prefix,
                                      const QByteArray &suffix)
{
    LockedTemporary t;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = TemporaryName(folder, prefix, suffix);
        const int fd = ::open(path.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            t.error = errno;
            return t;
        }
        // A file system without locks still takes the file; its stale temporaries are then
        // never removed, since no lock can show them stale.
        (void)::flock(fd, LOCK_EX);
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            t.fd = fd;
            t.path = path;
            return t;
        }
        // Taken for a stale one by another writer's clean-up in the instant before the lock.
        ::close(fd);
    }
    t.error = EEXIST;
    return t;
}

// A writer holds a lock on its temporary from creation to rename; a temporary nobody holds was
// left by a writer that was killed. The lock is taken before the name is removed, and the
// writer checks after taking its own lock that its file still has a name, so a temporary
// being written is never lost.
void RemoveStaleTemporaries(const QByteArray &folder, const QByteArray &prefix,
                            const QByteArray &suffix)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsTemporaryName(QByteArray(entry->d_name), prefix, suffix))
            continue;
        struct stat byName = {};
        if (::fstatat(dirFd, entry->d_name, &byName, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(byName.st_mode) || byName.st_uid != ::geteuid())
            continue;
        const Descriptor fd(::openat(dirFd, entry->d_name,
                                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat opened = {};
        struct stat again = {};
        if (::fstat(fd.get(), &opened) == 0 &&
            ::fstatat(dirFd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            opened.st_dev == again.st_dev && opened.st_ino == again.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

SafeFileReplace OverwriteRegularFileInPlace(const QString &path, QByteArrayView bytes,
                                            std::optional<char> filler)
{
    SafeFileReplace r;
    const Target target = Inspect(FileNameBytes(path));
    if (target.kind != Target::Regular) {
        r.reason = target.kind == Target::None ? SystemErrorText(ENOENT) : target.reason;
        return r;
    }
    r.hadFormer = true;
    return OverwriteInPlace(target, bytes, filler, r);
}

void SetBeforeInPlaceCutHookForTest(void (*hook)(const QString &path))
{
    beforeInPlaceCutHook = hook;
}

bool IsWritable(const QString &path)
{
    // The effective user's right, as the writer will have it; a read-only mount counts too. A
    // folder takes a new file only when it can also be searched.
    const QByteArray native = FileNameBytes(path);
    struct stat st = {};
    const int mode =
        ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? W_OK | X_OK : W_OK;
    return ::faccessat(AT_FDCWD, native.constData(), mode, AT_EACCESS) == 0;
}
