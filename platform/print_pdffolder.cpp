/*
 * Stores a PDF held in memory under the first free name in a folder, each attempt owned by a guard
 * object that deletes a partly written file when an exception leaves the loop.
 */
#include "platform/print_pdffolder.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MaxNamesPerSecond = 10000;

// Removes the file unless it was written whole.
class NewFile
{
public:
    explicit NewFile(const QString &path) : file_(path) {}
    ~NewFile()
    {
        // Open means this object created the file; after a failed open the path may be another
        // document, which must stay.
        if (!kept_ && file_.isOpen()) {
            file_.close();
            file_.remove();
        }
    }
    QFile &file() { return file_; }
    void Keep() { kept_ = true; }

private:
    QFile file_;
    bool kept_ = false;
};

} // namespace

QString PdfFolderPath()
{
    return QDir::homePath() + u"/PDF"_s;
}

QString SavePdfInFolder(const QByteArray &pdf, const QString &folder, const QDateTime &when)
{
    const QFileInfo info(folder);
    if ((info.exists() && !info.isDir()) || !QDir().mkpath(folder))
        throw RuntimeError(u"PDF を保存するフォルダー「%1」を作成できません。"_s.arg(
            QDir::toNativeSeparators(folder)));

    const QString stem = folder + u"/Emblaro-"_s + when.toString(u"yyyyMMdd-HHmmss"_s);
    for (int n = 1; n <= MaxNamesPerSecond; ++n) {
        // At 12:00:00 the first try ends in 120000.pdf, the second in 120000-2.pdf.
        const QString path =
            n == 1 ? stem + u".pdf"_s : stem + u'-' + QString::number(n) + u".pdf"_s;
        NewFile out(path);
        // NewOnly fails when the name is taken, even by a file made a moment ago by someone else.
        if (!out.file().open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name moves on to the next number; other failures, such as a missing
            // permission, end the search.
            if (QFileInfo::exists(path))
                continue;
            throw RuntimeError(u"PDF ファイル「%1」を作成できません（%2）。"_s.arg(
                QDir::toNativeSeparators(path), out.file().errorString()));
        }
        // Flushing while the file is still open brings out a full disk here, where the guard still
        // removes the file.
        if (out.file().write(pdf) != pdf.size() || !out.file().flush()) {
            throw RuntimeError(
                u"PDF ファイル「%1」を書き込めません（%2）。ディスクの空き容量を確かめて下さい。"_s
                    .arg(QDir::toNativeSeparators(path), out.file().errorString()));
        }
        out.file().close();
        if (out.file().error() != QFileDevice::NoError) {
            const QString reason = out.file().errorString();
            // The guard passes over a closed file, so this one is removed explicitly.
            QFile::remove(path);
            throw RuntimeError(
                u"PDF ファイル「%1」を書き込めません（%2）。ディスクの空き容量を確かめて下さい。"_s
                    .arg(QDir::toNativeSeparators(path), reason));
        }
        out.Keep();
        return path;
    }
    throw RuntimeError(u"フォルダー「%1」に新しい PDF ファイルの名前を付けられません。"_s.arg(
        QDir::toNativeSeparators(folder)));
}
