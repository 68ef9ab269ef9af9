// Internal: the catalogues of the user's language. Not part of the class library's interface.
#pragma once

class QObject;
class QString;

// Installs Qt's own texts, such as those of the edits' context menu, and the
// class library's messages in the user's language: the first of the
// languages the user reads (LANGUAGE, else the locale) that a catalogue is
// there for. The translators belong to Owner. The form's captions are the
// program's and stay as they are.
void InstallTranslations(QObject* Owner);

// The class library's message Sentence, marked with QT_TRANSLATE_NOOP in the
// context "Forms", in the user's language, read from the catalogue at once:
// for a message given before Qt can start, where no application object could
// install the catalogues.
QString TranslatedBeforeStart(const char* Sentence);
