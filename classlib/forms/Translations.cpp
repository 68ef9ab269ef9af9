/*
 * Loads translation catalogues for the default locale, either installing them application-wide or
 * querying one directly for a single sentence.
 */
#include "Translations_p.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallTranslations(QObject* Owner)
{
    const struct
    {
        const char* Catalogue;
        QString Directory;
    } catalogues[] = {
        {"qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {"classlib", QStringLiteral(":/translations")},
    };
    for (const auto& [catalogue, directory] : catalogues)
    {
        auto* translator = new QTranslator(Owner);
        // With a German locale the name tried is qtbase_de, for example; a catalogue that fails to
        // load is not installed, and the loop goes on.
        if (translator->load(QLocale(), QLatin1StringView(catalogue), QStringLiteral("_"), directory))
            QCoreApplication::installTranslator(translator);
    }
}

QString TranslatedBeforeStart(const char* Sentence)
{
    QTranslator catalogue;
    if (catalogue.load(QLocale(), QStringLiteral("classlib"), QStringLiteral("_"), QStringLiteral(":/translations")))
        if (QString translated = catalogue.translate("Forms", Sentence); !translated.isEmpty())
            return translated;
    // Reached when no catalogue loads or it lacks the sentence, so the message still appears,
    // untranslated.
    return QString::fromUtf8(Sentence);
}
