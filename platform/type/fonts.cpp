#include "platform/type/fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <fontconfig/fontconfig.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// fontconfig knows no aliases for the MS faces (a bare "MS Mincho" even comes back as a Gothic
// face), so the faces the IPA fonts were drawn to stand in for are mapped here, by both the
// Japanese and the ASCII spelling of their names.
struct MsFace
{
    QString japanese;
    QString ascii;
    QString ipa;
};

const QList<MsFace> &MsFaces()
{
    static const QList<MsFace> faces = {
        {u"ＭＳ 明朝"_s, u"MS Mincho"_s, u"IPAMincho"_s},
        {u"ＭＳ Ｐ明朝"_s, u"MS PMincho"_s, u"IPAPMincho"_s},
        {u"ＭＳ ゴシック"_s, u"MS Gothic"_s, u"IPAGothic"_s},
        {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"IPAPGothic"_s},
    };
    return faces;
}

// What the font database says once; the installed fonts do not change while the program runs.
struct Installed
{
    QStringList families;
    QHash<QString, QString> byFoldedName; // case-folded name -> family as Qt spells it
    QSet<QString> japanese;
    QString fallback;
};

const Installed &InstalledFonts()
{
    static const Installed installed = [] {
        Installed result;
        result.families = QFontDatabase::families();
        for (const QString &family : std::as_const(result.families))
            result.byFoldedName.insert(family.toCaseFolded(), family);
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        result.japanese = QSet<QString>(japanese.begin(), japanese.end());
        // A Japanese face for a name that is not installed: a text of addresses must never come
        // out in a face without kana and kanji.
        for (const QString &candidate : {u"IPAexMincho"_s, u"IPAMincho"_s}) {
            if (result.japanese.contains(candidate)) {
                result.fallback = candidate;
                break;
            }
        }
        if (result.fallback.isEmpty() && !japanese.isEmpty())
            result.fallback = japanese.first();
        if (result.fallback.isEmpty())
            result.fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return result;
    }();
    return installed;
}

// Face names are compared as Windows compares them: without regard to case.
QString InstalledFamily(const QString &name)
{
    const Installed &installed = InstalledFonts();
    const QString family = installed.byFoldedName.value(name.toCaseFolded());
    if (!family.isEmpty())
        return family;
    // Localized names ("IPA明朝") are known to Qt as aliases of the family; hasFamily alone
    // would not do, since fontconfig substitutes something for any name at all.
    if (!QFontDatabase::hasFamily(name))
        return {};
    const QString resolved = QFontInfo(QFont(name)).family();
    return installed.byFoldedName.value(resolved.toCaseFolded());
}

QString ResolveFamily(const QString &name)
{
    if (name.isEmpty())
        return {};
    QString family = InstalledFamily(name);
    if (!family.isEmpty())
        return family;
    for (const MsFace &face : MsFaces()) {
        if (name.compare(face.japanese, Qt::CaseInsensitive) == 0 ||
            name.compare(face.ascii, Qt::CaseInsensitive) == 0) {
            // The MS face itself wins when it is installed under its other spelling.
            family = InstalledFamily(name == face.japanese ? face.ascii : face.japanese);
            if (family.isEmpty())
                family = InstalledFamily(face.ipa);
            return family;
        }
    }
    return {};
}

} // namespace

ResolvedFace ResolveFace(const QString &faceName)
{
    static QHash<QString, ResolvedFace> cache;
    const auto cached = cache.constFind(faceName);
    if (cached != cache.constEnd())
        return *cached;

    ResolvedFace face;
    QString name = faceName.trimmed();
    if (name.startsWith(u'@')) {
        face.vertical = true;
        name.remove(0, 1);
    }
    face.family = ResolveFamily(name);
    if (face.family.isEmpty())
        face.family = InstalledFonts().fallback;
    face.coversJapanese = InstalledFonts().japanese.contains(face.family);
    cache.insert(faceName, face);
    return face;
}

QStringList InstalledFaceNames()
{
    static const QStringList names = [] {
        const Installed &installed = InstalledFonts();
        QStringList result;
        for (const MsFace &face : MsFaces()) {
            if (ResolveFamily(face.japanese).isEmpty() ||
                installed.byFoldedName.contains(face.japanese.toCaseFolded()))
                continue; // not served, or listed below under its own name
            result << face.japanese << u'@' + face.japanese;
        }
        for (const QString &family : installed.families) {
            result << family;
            if (installed.japanese.contains(family))
                result << u'@' + family;
        }
        return result;
    }();
    return names;
}

bool FaceCoversJapanese(const QString &faceName)
{
    return ResolveFace(faceName).coversJapanese;
}

QFont WidgetFont(const QString &faceName, qreal points)
{
    QFont font(ResolveFace(faceName).family);
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

void RemoveOldBoldFaceCopies()
{
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/fonts"_s;
    const QFileInfo folder(path);
    if (!folder.isDir() || folder.isSymLink())
        return;
    // KEY-SIZE-MTIME-INDEX-vN.ttf: the face file's hashed path, its size and time, the face.
    static const QRegularExpression copyName(
        u"^[0-9a-f]{16}-[0-9]+-[0-9]+-[0-9]+-v[0-9]+\\.ttf$"_s);
    QDir dir(path);
    for (const QFileInfo &file :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!file.isSymLink() && copyName.match(file.fileName()).hasMatch())
            dir.remove(file.fileName());
    }
    // rmdir: refused while anything is left in it.
    QDir().rmdir(path);
}

FontConfigurationAhead::FontConfigurationAhead()
    : thread_([] {
          // Qt's font database and the mapped faces both take this configuration, the one
          // fontconfig makes current; one that fails to load is met again, and told, where
          // the fonts are looked up.
          FcInit();
      })
{}

FontConfigurationAhead::~FontConfigurationAhead()
{
    Wait();
}

void FontConfigurationAhead::Wait()
{
    if (thread_.joinable())
        thread_.join();
}
