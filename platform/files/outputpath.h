#pragma once

#include <QString>

// What stands under the name given for a new document, looked at before anything is printed,
// so that a name that can never be written is refused at once and not after the whole batch.
struct OutputPath
{
    enum Kind {
        Free,       // nothing there: the document can take the name (or the folder tells why not)
        Existing,   // a file is there (or something else that is no folder)
        Folder,     // a folder, or a link to one
        BrokenLink, // a symbolic link that leads nowhere
        TooLong,    // the last part of the name is longer than the folder's file system allows
    };
    Kind kind = Free;
    long maxNameBytes = 0; // TooLong: the longest name, in bytes, the file system allows
};

OutputPath InspectOutputPath(const QString &path);
