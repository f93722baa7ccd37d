#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

namespace {

// Qt 6 moved the file dialog's type names ("Folder", "File", "%1 File", "Drive") from the
// context QFileDialog into a new class's context, and the Japanese catalogue still holds them
// under the old one only: the dialog's type column said "Folder" in English. This translator
// answers the new context with the catalogue's own words from the old one.
class MovedContextTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        if (!context || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        const QString moved = QCoreApplication::translate("QFileDialog", sourceText, nullptr, n);
        // Untranslated there too: let Qt use its own text.
        if (moved == QString::fromUtf8(sourceText))
            return QString();
        Q_UNUSED(disambiguation);
        return moved;
    }
};

} // namespace

bool InstallQtTranslations(QCoreApplication &app)
{
    // One translator for the program's lifetime, owned by the application it translates for.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator))
        return false;
    return QCoreApplication::installTranslator(new MovedContextTranslator(&app));
}
