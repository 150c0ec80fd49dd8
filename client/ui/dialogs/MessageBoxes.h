#pragma once

// The client's four message boxes on the toolkit's standard message box. Each
// blocks its caller in a modal loop until the user answers, and titles its
// window caption + " - " + the kind ("Fatal Error", "Error", "Warning",
// "Question"). A given window that was hidden before the box is hidden again
// afterwards, so a hidden login window stays hidden while sessions run.
// GUI thread only.

#include <QString>

class QWidget;

// A critical box on parent; then the client shuts down (_g_Shutdown).
void ShowFatalErrorMessageBox(QWidget* parent, const QString& caption, const QString& text);
// A critical box on parent.
void ShowErrorMessageBox(QWidget* parent, const QString& caption, const QString& text);
// An information box without parent, with one Ok button; when it ends other
// than by Ok it comes up once more.
void ShowWarningMessageBox(QWidget* window, const QString& caption, const QString& text);
// A question box on parent, staying on top, with the buttons yesText
// (default) and noText; true only when the first was pressed.
bool ShowQuestionMessageBox(QWidget* parent, const QString& caption, const QString& text, const QString& yesText,
                            const QString& noText);
