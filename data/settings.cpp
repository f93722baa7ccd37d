// The settings file redo.dat in the program's folder: read once at start-up, written once at
// exit.
#include "data/settings.h"

#include "data/settingsfile.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace Module1 {

namespace {

QString folderCache;

// Far beyond any settings line; a larger file is not a settings file and is not read.
constexpr qint64 MaxSettingsFileBytes = 1 << 20;

QString WithSeparator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString SettingsPath()
{
    return AppFolder() + u"redo.dat"_s;
}

QString SaveFailure(const QString &path, const QString &reason)
{
    return u"設定ファイル「"_s + QDir::toNativeSeparators(path) + u"」を保存できませんでした（"_s +
           reason + u"）。以前の設定ファイルはそのまま残っています。"_s;
}

// Writes the line to a new file beside redo.dat and puts it in place by renaming, so the file
// is either the old one or the new one, never a part of either.
void WriteSettingsFile(const PrintSettings &settings)
{
    const QString path = SettingsPath();
    const QByteArray line = FormatSettingsLine(settings);
    QSaveFile file(path);
    // Unbuffered: a buffered write is only flushed inside commit(), where Qt 6.4 does not
    // notice a full disk and puts an empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw RuntimeError(SaveFailure(path, file.errorString()));
    if (file.write(line) != line.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw RuntimeError(SaveFailure(path, reason));
    }
    if (!file.commit())
        throw RuntimeError(SaveFailure(path, file.errorString()));
}

} // namespace

QString AppFolder()
{
    if (folderCache.isEmpty())
        folderCache = WithSeparator(QCoreApplication::applicationDirPath());
    return folderCache;
}

void SetAppFolderForTest(const QString &folder)
{
    folderCache = WithSeparator(folder);
}

void LoadSettings()
{
    const QString path = SettingsPath();
    const QString printer = Printer.DeviceName();
    PrintSettings settings = DefaultSettings(printer);

    if (!QFileInfo::exists(path)) {
        // A folder that cannot take the file leaves the defaults in force; the same failure
        // reaches the user when SaveSettings runs at exit.
        try {
            WriteSettingsFile(settings);
        } catch (const RuntimeError &) {
        }
    }

    DoEvents();

    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() <= MaxSettingsFileBytes) {
        const QByteArray bytes = file.read(MaxSettingsFileBytes);
        if (file.error() == QFileDevice::NoError)
            settings = ParseSettingsFile(bytes, printer);
    }
    PutSettings(settings);
}

void SaveSettings()
{
    WriteSettingsFile(GetSettings());
}

} // namespace Module1
