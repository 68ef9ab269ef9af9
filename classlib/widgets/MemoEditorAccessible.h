// What screen readers learn of the memo's widget (TMemoEditor): what Qt's
// QAccessiblePlainTextEdit tells them of a QPlainTextEdit holding the same
// text. The memo's document holds a long line in blocks, and Qt would read
// each cut between them as a line break of its own; here the text, its
// offsets and its boundaries are those of the text without the cuts, a cut
// being no more than the end of a line on screen, as a wrap is.
#pragma once

// Makes Qt's accessibility find the memo's interface; once is enough, more is harmless.
void InstallMemoEditorAccessibility();
