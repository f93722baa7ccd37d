#include "platform/type/boldface.h"

#include "platform/files/safefile.h"
#include "platform/type/sfntembolden.h"
#include "platform/type/shapingfont.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <fontconfig/fontconfig.h>
#include <map>

using namespace Qt::Literals::StringLiterals;

// Why a copy was not made, for whoever looks into it (QT_LOGGING_RULES); never on a user's
// terminal, since printing goes on in the fallback and looks the same.
Q_LOGGING_CATEGORY(boldFaceLog, "emblaro.boldface", QtCriticalMsg)

namespace {

// Raised whenever the copies come out differently, so that copies of an older program are
// made again.
constexpr int CopyVersion = 2;

constexpr qint64 MaxFaceFileBytes = qint64(512) << 20;

QString FamilyOfCopy(const QString &family)
{
    return family + u" Emblaro Bold"_s;
}

QString KeyOf(const QString &sourcePath)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(sourcePath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// The family Qt registered from the file, when it is the expected one.
bool Register(const QString &path, const QString &family)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return false;
    if (QFontDatabase::applicationFontFamilies(id).contains(family))
        return true;
    QFontDatabase::removeApplicationFont(id);
    return false;
}

} // namespace

FaceFile FaceFileOf(const QString &family)
{
    FaceFile result;
    if (!FcInit())
        return result;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    // Of the regular faces of the family, the first path in order, so that each run of the
    // program picks the same file when a face is installed under two names.
    QString best;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        const QString path = QString::fromUtf8(reinterpret_cast<const char *>(file));
        if (weight > FC_WEIGHT_MEDIUM || (!best.isEmpty() && path >= best))
            continue;
        best = path;
        result = {path, index};
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return result;
}

BoldFaceFile BoldFaceFileFor(const QString &sourcePath, int faceIndex, const QString &cacheFolder,
                             const QString &family)
{
    BoldFaceFile result;
    result.family = FamilyOfCopy(family);
    const QFileInfo source(sourcePath);
    if (!source.isFile()) {
        result.error = u"no face file"_s;
        return result;
    }
    const QString key = KeyOf(source.absoluteFilePath());
    const QString name = u"%1-%2-%3-%4-v%5.ttf"_s.arg(key)
                             .arg(source.size())
                             .arg(source.lastModified().toMSecsSinceEpoch())
                             .arg(faceIndex)
                             .arg(CopyVersion);
    const QDir folder(cacheFolder);
    result.path = folder.filePath(name);
    if (QFileInfo(result.path).isFile() && Register(result.path, result.family)) {
        result.ok = true;
        return result;
    }
    if (!QDir().mkpath(cacheFolder)) {
        result.error = u"the cache folder cannot be made"_s;
        return result;
    }
    const SafeFileRead read = ReadRegularFile(source.absoluteFilePath(), MaxFaceFileBytes);
    if (read.status != SafeFileRead::Read) {
        result.error = u"the face file cannot be read"_s;
        return result;
    }
    QString postScriptName = FacePostScriptName(read.bytes, faceIndex);
    if (postScriptName.isEmpty())
        postScriptName = QString(family).remove(u' ');
    const EmboldenedFace face = EmboldenFace(read.bytes, faceIndex, BoldGrowthPerEm, result.family,
                                             postScriptName + u"-Bold"_s);
    if (!face.ok) {
        result.error = face.error;
        return result;
    }
    const SafeFileReplace written = ReplaceRegularFile(result.path, face.bytes);
    if (!written.ok) {
        result.error = u"the copy cannot be written"_s;
        QFile::remove(result.path);
        return result;
    }
    // Copies of the face file's former states are of no more use.
    for (const QString &old : folder.entryList({key + u"-*.ttf"_s}, QDir::Files)) {
        if (old != name)
            QFile::remove(folder.filePath(old));
    }
    result.made = true;
    result.ok = Register(result.path, result.family);
    if (!result.ok)
        result.error = u"Qt does not load the copy"_s;
    return result;
}

namespace {

// The family of the family's copy, made and loaded; empty when it cannot be.
QString CopyFamilyFor(const QString &family)
{
    const FaceFile file = FaceFileOf(family);
    if (file.path.isEmpty())
        return {};
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/fonts"_s;
    const BoldFaceFile copy = BoldFaceFileFor(file.path, file.index, folder, family);
    if (!copy.ok) {
        qCWarning(boldFaceLog, "Bold face for %s not made: %s", qPrintable(family),
                  qPrintable(copy.error));
        return {};
    }
    // The copy must be of the very face the regular text is drawn with, or its glyph ids
    // would name other characters: the same character map says so.
    QFont font(copy.family);
    font.setWeight(QFont::Bold);
    font.setPixelSize(64);
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray cmap = PaintFontFor(family, 64, false).fontTable("cmap");
    if (raw.familyName() != copy.family || cmap.isEmpty() || raw.fontTable("cmap") != cmap) {
        qCWarning(boldFaceLog, "Bold face for %s does not match the face", qPrintable(family));
        return {};
    }
    return copy.family;
}

} // namespace

QRawFont PrintBoldFontFor(const QString &family, qreal pixelSize)
{
    // Tried once per family while the program runs: a copy that failed is not tried again.
    static std::map<QString, QString> copies;
    static std::map<std::pair<QString, qreal>, QRawFont> fonts;
    auto copy = copies.find(family);
    if (copy == copies.end())
        copy = copies.emplace(family, CopyFamilyFor(family)).first;
    if (copy->second.isEmpty())
        return QRawFont();
    const auto key = std::make_pair(family, pixelSize);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        QFont font(copy->second);
        font.setWeight(QFont::Bold);
        font.setPixelSize(64);
        QRawFont raw = QRawFont::fromFont(font);
        raw.setPixelSize(pixelSize);
        found = fonts.emplace(key, raw).first;
    }
    return found->second;
}
