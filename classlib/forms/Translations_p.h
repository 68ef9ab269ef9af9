// Internal: the catalogues of the user's language. Not part of the class library's interface.
#pragma once

class QObject;

// Installs Qt's own texts, such as those of the edits' context menu, and the
// class library's messages in the user's language: the first of the
// languages the user reads (LANGUAGE, else the locale) that a catalogue is
// there for. The translators belong to Owner. The form's captions are the
// program's and stay as they are.
void InstallTranslations(QObject* Owner);
