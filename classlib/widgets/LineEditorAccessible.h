// What screen readers learn of the edit's widget (TLineEditor), as Qt's
// QAccessibleLineEdit (accessible/simplewidgets.cpp, Qt 6.4) tells them of QLineEdit:
// an editable text with its text, cursor and selection, its characters,
// words and sentences, and edits done through it.
#pragma once

// Makes Qt's accessibility find the edit's interface; once is enough, more is harmless.
void InstallLineEditorAccessibility();
