#include "platform/files/outputpath.h"

#include "platform/files/filename.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

OutputPath::Kind KindOf(const struct stat &st)
{
    return S_ISDIR(st.st_mode) ? OutputPath::Folder : OutputPath::Existing;
}

// The longest name the folder's file system takes; NAME_MAX when the folder cannot be asked.
long MaxNameBytes(const QByteArray &folder)
{
    errno = 0;
    const long max = ::pathconf(folder.isEmpty() ? "/" : folder.constData(), _PC_NAME_MAX);
    return max > 0 ? max : NAME_MAX;
}

} // namespace

OutputPath InspectOutputPath(const QString &path)
{
    OutputPath result;
    const QByteArray bytes = FileNameBytes(path);
    struct stat st = {};
    if (::lstat(bytes.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            result.kind = KindOf(st);
        } else if (::stat(bytes.constData(), &st) == 0) {
            result.kind = KindOf(st);
        } else {
            // A link to nothing: the document would be written wherever it leads, or refused
            // after the whole batch.
            result.kind = errno == ENOENT ? OutputPath::BrokenLink : OutputPath::Existing;
        }
        return result;
    }
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : bytes.left(slash);
    const qsizetype nameBytes = bytes.size() - slash - 1;
    if (errno == ENAMETOOLONG || (errno == ENOENT && nameBytes > MaxNameBytes(folder))) {
        result.kind = OutputPath::TooLong;
        result.maxNameBytes = MaxNameBytes(folder);
    }
    // Anything else (a folder that is missing or cannot be written) is told by the writer.
    return result;
}
