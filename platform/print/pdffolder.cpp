#include "platform/print/pdffolder.h"

#include "platform/files/errors.h"
#include "platform/files/filename.h"
#include "platform/files/oserror.h"
#include "platform/files/safefile.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxNamesPerSecond = 10000;
// Qt's PDF writer hands over a document in many small pieces; they go to the disk in blocks.
constexpr qsizetype WriteBlockBytes = 256 * 1024;

void (*beforePublishHook)(const QString &) = nullptr;

// The hidden names of documents being written, and of the moment a replacing one is renamed.
const QByteArray HiddenPrefix = QByteArrayLiteral(".Emblaro-");
const QByteArray HiddenSuffix = QByteArrayLiteral(".tmp");

QString Native(const QString &path)
{
    return ShownFileName(path);
}

QString WriteFailure(const QString &path, const QString &reason)
{
    return u"PDF ファイル「%1」を書き込めません（%2）。ディスクの空き容量を確かめて下さい。"_s.arg(
        Native(path), reason);
}

QString FolderWriteFailure(const QString &folder, const QString &reason)
{
    return u"フォルダー「%1」に PDF ファイルを書き込めません（%2）。ディスクの空き容量を確かめて下さい。"_s
        .arg(Native(folder), reason);
}

QString CreateFailure(const QString &folder, const QString &reason)
{
    return u"PDF を保存するフォルダー「%1」にファイルを作成できません（%2）。"_s.arg(Native(folder),
                                                                                     reason);
}

// Makes the folder and the folders above it; 0 or the errno of the first that cannot be made.
int MakeFolders(const QByteArray &folder)
{
    struct stat st = {};
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = MakeFolders(folder.left(slash)))
            return error;
    }
    if (::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST)
        return ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    return errno;
}

// The final name in one step, never over an existing file. Returns 0, or the errno of the
// failure (EEXIST when the name is taken).
int LinkWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // A file system without the flag: a hard link fails just as surely on a taken name.
    if (link(from.constData(), to.constData()) != 0)
        return errno;
    unlink(from.constData());
    return 0;
}

} // namespace

// The temporary file through its descriptor, so that the reason of a failed write is the
// system's own errno, kept for the message, and so that it can be forced to the disk.
class StagedFile::FileDevice : public QIODevice
{
public:
    explicit FileDevice(int fd) : fd_(fd) { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    ~FileDevice() override { CloseDescriptor(); }

    int Error() const { return error_; }
    int Descriptor() const { return fd_; }
    bool isSequential() const override { return false; }
    qint64 size() const override
    {
        struct stat st;
        return fd_ >= 0 && fstat(fd_, &st) == 0 ? qint64(st.st_size) + pending_.size() : 0;
    }
    bool seek(qint64 pos) override
    {
        if (!Flush() || lseek(fd_, off_t(pos), SEEK_SET) < 0)
            return false;
        return QIODevice::seek(pos);
    }
    bool Flush()
    {
        const char *data = pending_.constData();
        qsizetype left = pending_.size();
        while (left > 0 && error_ == 0) {
            const ssize_t n = ::write(fd_, data, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                error_ = n < 0 ? errno : ENOSPC;
            else {
                data += n;
                left -= n;
            }
        }
        pending_.clear();
        return error_ == 0;
    }
    bool CloseDescriptor()
    {
        if (fd_ < 0)
            return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        for (;;) {
            const ssize_t n = ::read(fd_, data, size_t(maxSize));
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                error_ = errno;
                return -1;
            }
        }
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (error_ != 0)
            return -1;
        pending_.append(data, qsizetype(size));
        if (pending_.size() >= WriteBlockBytes && !Flush())
            return -1;
        return size;
    }

private:
    int fd_;
    int error_ = 0;
    QByteArray pending_;
};

QString PdfFolderPath()
{
    return QDir::homePath() + u"/PDF"_s;
}

StagedFile::StagedFile(const QString &folder, bool makeFolder) : folder_(folder)
{
    const QByteArray folderName = FileNameBytes(folder);
    if (makeFolder) {
        if (const int error = MakeFolders(folderName))
            throw RuntimeError(u"PDF を保存するフォルダー「%1」を作成できません（%2）。"_s.arg(
                Native(folder), SystemErrorText(error)));
    }
    // What a run that was killed left under a hidden name goes at the next print here.
    RemoveStaleTemporaries(folderName, HiddenPrefix, HiddenSuffix);
    // A file without a name at all where the file system allows it: a program that is killed
    // leaves nothing behind. Elsewhere a hidden name without the .pdf ending, which nobody takes
    // for a document, locked while it is written so that no clean-up takes it for a stale one.
    int fd = ::open(folderName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        anonymous_ = true;
        temporaryPath_ = u"/proc/self/fd/"_s + QString::number(fd);
        device_ = std::make_unique<FileDevice>(fd);
        return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw RuntimeError(CreateFailure(folder, LastSystemErrorText()));
    const LockedTemporary temporary = CreateLockedTemporary(folderName, HiddenPrefix, HiddenSuffix);
    if (temporary.fd < 0)
        throw RuntimeError(CreateFailure(folder, SystemErrorText(temporary.error)));
    temporaryPath_ = FileNameFromBytes(temporary.path);
    device_ = std::make_unique<FileDevice>(temporary.fd);
}

StagedFile::~StagedFile()
{
    if (!published_)
        Discard();
}

QIODevice &StagedFile::Device()
{
    return *device_;
}

bool StagedFile::Failed() const
{
    return device_->Error() != 0;
}

void StagedFile::Complete(const QString &finalName)
{
    const auto failure = [&](const QString &reason) {
        return finalName.isEmpty() ? FolderWriteFailure(folder_, reason)
                                   : WriteFailure(finalName, reason);
    };
    if (!device_->Flush())
        throw RuntimeError(failure(SystemErrorText(device_->Error())));
    if (fsync(device_->Descriptor()) != 0)
        throw RuntimeError(failure(LastSystemErrorText()));
    if (!device_->seek(0))
        throw RuntimeError(failure(LastSystemErrorText()));
}

bool StagedFile::Publish(const QString &path, bool replace)
{
    if (published_ || device_->Descriptor() < 0 || device_->Error() != 0)
        throw RuntimeError(WriteFailure(path, SystemErrorText(device_->Error())));
    if (beforePublishHook)
        beforePublishHook(temporaryPath_);
    const QByteArray to = FileNameBytes(path);
    const int error = anonymous_ ? LinkAnonymous(to, replace) : LinkNamed(to, replace);
    if (error == EEXIST && !replace)
        return false;
    if (error != 0)
        throw RuntimeError(u"PDF ファイル「%1」を作成できません（%2）。"_s.arg(
            Native(path), SystemErrorText(error)));
    published_ = true;
    device_->close();
    device_->CloseDescriptor();
    // The new name is only durable once the folder itself is on the disk.
    const int dir = ::open(FileNameBytes(folder_).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

int StagedFile::LinkNamed(const QByteArray &to, bool replace)
{
    const QByteArray from = FileNameBytes(temporaryPath_);
    if (!replace)
        return LinkWithoutReplacing(from, to);
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int StagedFile::LinkAnonymous(const QByteArray &to, bool replace)
{
    // The nameless file gets a name by linking it through its descriptor; linkat never replaces
    // a file. /proc/self/fd is the way for any user; AT_EMPTY_PATH serves where /proc is missing.
    const auto linkTo = [this](const QByteArray &name) {
        if (linkat(AT_FDCWD, FileNameBytes(temporaryPath_).constData(), AT_FDCWD, name.constData(),
                   AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        return linkat(device_->Descriptor(), "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0
                   ? 0
                   : errno;
    };
    if (!replace)
        return linkTo(to);
    // Replacing: a hidden name of its own first, then renamed over the old file in one step.
    // The lock marks the hidden name as being written, until the rename or the end of the run.
    (void)::flock(device_->Descriptor(), LOCK_EX);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray hidden = TemporaryName(FileNameBytes(folder_), HiddenPrefix, HiddenSuffix);
        const int error = linkTo(hidden);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        if (std::rename(hidden.constData(), to.constData()) == 0)
            return 0;
        const int renameError = errno;
        unlink(hidden.constData());
        return renameError;
    }
    return EEXIST;
}

void StagedFile::Discard()
{
    if (device_) {
        device_->close();
        device_->CloseDescriptor();
    }
    if (!anonymous_ && !temporaryPath_.isEmpty() && !published_)
        unlink(FileNameBytes(temporaryPath_).constData());
    temporaryPath_.clear();
}

QString PublishInPdfFolder(StagedFile &file, const QString &folder, const QDateTime &when)
{
    const QString stem = folder + u"/Emblaro-"_s + when.toString(u"yyyyMMdd-HHmmss"_s);
    // Prints in one second go on from the number the last of them took, rather than passing
    // every name of that second again: a batch of single prints would otherwise look at a
    // hundred names for its hundredth. Each name is still looked at and linked as below.
    static std::mutex lastLock;
    static QString lastStem;
    static int lastNumber = 0;
    int first = 1;
    {
        const std::lock_guard<std::mutex> lock(lastLock);
        if (stem == lastStem && lastNumber < MaxNamesPerSecond)
            first = lastNumber + 1;
    }
    for (int n = first; n <= MaxNamesPerSecond; ++n) {
        const QString path =
            n == 1 ? stem + u".pdf"_s : stem + u'-' + QString::number(n) + u".pdf"_s;
        // A name seen taken is passed over without trying it: linking through the descriptor
        // costs several times the look, and many prints within one second meet many names.
        // The link itself still refuses a name taken in the meantime.
        struct stat taken = {};
        if (::lstat(FileNameBytes(path).constData(), &taken) == 0)
            continue;
        if (file.Publish(path)) {
            const std::lock_guard<std::mutex> lock(lastLock);
            lastStem = stem;
            lastNumber = n;
            return path;
        }
    }
    throw RuntimeError(
        u"フォルダー「%1」に新しい PDF ファイルの名前を付けられません。"_s.arg(Native(folder)));
}

void SetBeforePublishHookForTest(void (*hook)(const QString &temporaryPath))
{
    beforePublishHook = hook;
}
