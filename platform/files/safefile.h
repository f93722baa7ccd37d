#pragma once

// platform/files: durable files of the user's, the system's error texts, the program's error
// types and code page 932. Qt Core alone; it uses no other folder of the program.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Reading and replacing a small file of the user's (the settings file) so that nothing hangs,
// nothing is left half-written, and nothing but a regular file is ever read or replaced. A
// symbolic link to a regular file is followed: its target is read and replaced.
//
// Every reason here is a short Japanese phrase for a message's parentheses.

struct SafeFileRead
{
    enum Status {
        Read,       // `bytes` holds the whole file
        Missing,    // no file of that name
        NotRegular, // a folder, a FIFO, a device, a socket, or a link to none of these
        Failed,     // a regular file that could not be read, or one above the size limit
    };
    Status status = Missing;
    QByteArray bytes;
    QString reason;
    int error = 0; // Failed: the errno, EFBIG for a file above the size limit
};

// Never blocks: a FIFO or a device is recognised before it is opened and again on the opened
// descriptor, which is opened without blocking, so no swap of the name can turn it into a hang.
SafeFileRead ReadRegularFile(const QString &path, qint64 maxBytes);
// The same for the start of a file: its first maxBytes, or the whole file when it is shorter.
SafeFileRead ReadRegularFileStart(const QString &path, qint64 maxBytes);

struct SafeFileReplace
{
    bool ok = false;
    // A former regular file existed at the path (or at the link's target).
    bool hadFormer = false;
    // On failure: the former file, if any, is still there unchanged.
    bool formerIntact = true;
    // On failure: the new file stands under the name all the same; a step after the rename
    // failed (the folder's sync), so a crash may still bring the former file back.
    bool replacedUnsynced = false;
    QString reason;
};

// Puts `bytes` in place of the file as one step: they are written to a new temporary file in
// the same folder, synced to the disk, and renamed over the old name; the folder is synced
// after the rename. A sync that fails is a failed replacement. Temporaries that an earlier,
// interrupted replacement left behind are removed first (only names of the form
// "<name>.XXXXXX" this writer makes, regular files of this user that no writer holds).
//
// When the folder cannot take a new file but the file itself is writable, the file is
// overwritten in place instead (OverwriteRegularFileInPlace), which is then the only way to
// keep it up to date.
SafeFileReplace ReplaceRegularFile(const QString &path, QByteArrayView bytes,
                                   std::optional<char> filler = std::nullopt);

// Overwrites the file where it stands, with one write of the new bytes. When the former file
// is longer, the write carries `filler` up to the former length, and the file is cut to the new
// length after that write is on the disk: a reader that passes over the filler then finds the
// former or the new content at every moment (a program killed, a crash), never the new bytes
// followed by the former tail. Without a filler the former tail stands until the cut. Only
// the single write itself is not atomic against a power failure.
SafeFileReplace OverwriteRegularFileInPlace(const QString &path, QByteArrayView bytes,
                                            std::optional<char> filler = std::nullopt);
// For tests: called with the file's path after the in-place write, before the cut.
void SetBeforeInPlaceCutHookForTest(void (*hook)(const QString &path));

// Temporaries under a hidden name, for writers that give a file its final name only once it is
// whole. A name is `prefix`, six random letters or digits, and `suffix`.
QByteArray TemporaryName(const QByteArray &folder, const QByteArray &prefix,
                         const QByteArray &suffix);

struct LockedTemporary
{
    int fd = -1; // open for reading and writing; the caller closes it
    QByteArray path;
    int error = 0; // errno when fd < 0
};

// Creates a new temporary in `folder`, as readable as any new file of the user, and holds an
// exclusive lock (flock) on it for as long as the descriptor is open: the sign to
// RemoveStaleTemporaries that a writer is still at work on it.
LockedTemporary CreateLockedTemporary(const QByteArray &folder, const QByteArray &prefix,
                                      const QByteArray &suffix);

// Removes the temporaries that writers killed before their rename left in `folder`: only
// names of exactly that pattern, only regular files of this user (never through a link), and
// only those on which no writer holds a lock.
void RemoveStaleTemporaries(const QByteArray &folder, const QByteArray &prefix,
                            const QByteArray &suffix);

// The program may write to this file or create files in this folder.
bool IsWritable(const QString &path);
