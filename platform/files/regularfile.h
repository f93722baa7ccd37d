#pragma once

#include <QString>
#include <QtGlobal>

// Opening a file the user named, for reading, only when it is a regular file (or a symbolic
// link to one). A folder, a named pipe, a device or a socket is never opened for reading: the
// open itself is made without blocking, so a pipe with no writer cannot hang the window, and
// the type is checked again on the opened descriptor, so a name swapped in between changes
// nothing.
enum class FileKind {
    Regular,    // opened
    Folder,     // a folder (or a link to one)
    Special,    // a named pipe, a device, a socket (or a link to one)
    BrokenLink, // a symbolic link whose target does not exist
    LinkLoop,   // symbolic links that lead in a circle, or too deep
    Failed,     // no file of that name, no permission, ...: error holds errno
};

class OpenedFile
{
public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile &&other) noexcept;
    OpenedFile &operator=(OpenedFile &&other) noexcept;
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    FileKind kind = FileKind::Failed;
    int error = 0;     // Failed: the errno of the failed call
    int fd = -1;       // Regular: the descriptor, closed with this object
    qint64 size = 0;   // Regular: the size when it was opened
    unsigned mode = 0; // Regular, Folder, Special: the file's type and permissions (st_mode)
};

OpenedFile OpenRegularFile(const QString &path);
