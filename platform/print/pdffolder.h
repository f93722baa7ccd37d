#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <memory>

// The built-in printer "PDF" keeps every document as a new file in the folder PDF of the user's
// home folder.
QString PdfFolderPath();

// A document file that is written in the folder where it is to stay, without a name (O_TMPFILE)
// or, where the file system cannot do that, under a hidden temporary name, and gets its final
// name only once it is complete: a file under a final name is always whole, whenever the
// program is stopped. The final name is given without ever replacing a file
// (linkat, or renameat2 with RENAME_NOREPLACE, or link where that is not supported), so a name
// taken by someone else a moment before is never overwritten. Until it is published, the destructor
// removes the temporary file.
class StagedFile
{
public:
    // Makes the folder when it is missing and `makeFolder` is set, and removes the hidden
    // temporaries that runs killed while writing there left behind. Throws RuntimeError, with
    // the reason, when the folder cannot be made or the temporary file cannot be created there.
    explicit StagedFile(const QString &folder, bool makeFolder = true);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Where the document is written, buffered; positioned at its start after Complete().
    QIODevice &Device();
    // A path that opens the file being written (/proc/self/fd/N for a nameless one).
    QString TemporaryPath() const { return temporaryPath_; }
    // Whether a write has failed already; Complete() then throws the reason.
    bool Failed() const;

    // Flushes the written data and forces it to the disk. Throws RuntimeError, naming
    // `finalName` (or the folder, when the name is not known yet), when any of it could not be
    // written (a full disk, an I/O error).
    void Complete(const QString &finalName);
    // Gives the completed file the name `path` in the same folder. False when that name is
    // taken: the file stays unpublished and another name can be tried. With `replace`, an
    // existing file of that name is replaced in one step instead. Throws RuntimeError for any
    // other failure.
    bool Publish(const QString &path, bool replace = false);
    // Removes the temporary file; nothing of the document is left.
    void Discard();

private:
    class FileDevice;

    // Give the file its name; 0 or the errno of the failure (EEXIST: the name is taken).
    int LinkNamed(const QByteArray &to, bool replace);
    int LinkAnonymous(const QByteArray &to, bool replace);

    QString folder_;
    QString temporaryPath_;
    std::unique_ptr<FileDevice> device_;
    bool anonymous_ = false;
    bool published_ = false;
};

// Publishes a completed document in `folder` under the first free name after `when`:
// Emblaro-YYYYMMDD-HHMMSS.pdf, then -2, -3 ... Returns the file's path. Throws RuntimeError when
// no name is free.
QString PublishInPdfFolder(StagedFile &file, const QString &folder, const QDateTime &when);

// For tests: called with the temporary file's path just before a staged file is published.
void SetBeforePublishHookForTest(void (*hook)(const QString &temporaryPath));
