#pragma once

// platform/files: durable files of the user's, the system's error texts, the program's error
// types and code page 932. Qt Core alone; it uses no other folder of the program.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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
};

// Never blocks: a FIFO or a device is recognised before it is opened and again on the opened
// descriptor, which is opened without blocking, so no swap of the name can turn it into a hang.
SafeFileRead ReadRegularFile(const QString &path, qint64 maxBytes);

struct SafeFileReplace
{
    bool ok = false;
    // A former regular file existed at the path (or at the link's target).
    bool hadFormer = false;
    // On failure: the former file, if any, is still there unchanged.
    bool formerIntact = true;
    QString reason;
};

// Puts `bytes` in place of the file as one step: they are written to a new temporary file in
// the same folder, synced to the disk, and renamed over the old name; the folder is synced
// after the rename. A sync that fails is a failed replacement. Temporaries that an earlier,
// interrupted replacement left behind are removed first (only names of the form
// "<name>.XXXXXX" this writer makes, regular files of this user that no writer holds).
//
// When the folder cannot take a new file but the file itself is writable, the file is
// overwritten in place instead, which is then the only way to keep it up to date.
SafeFileReplace ReplaceRegularFile(const QString &path, QByteArrayView bytes);

// The program may write to this file or create files in this folder.
bool IsWritable(const QString &path);
