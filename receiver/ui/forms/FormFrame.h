#pragma once

class QBoxLayout;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace Receiver {

// What the dialog forms share: the fixed 301 x 147 modal frame and the OK and
// Cancel row. GUI thread only; the dialog owns everything made here.
class FormFrame final
{
public:
    // Names the dialog objectName when it has no name yet, resizes it to 301 x 147,
    // fixes its size policy (keeping its height-for-width flag), switches the size
    // grip off and makes it modal.
    static void setUpDialog(QDialog* dialog, const char* objectName);
    // The dialog's "vboxLayout" (spacing 6, margin 11) and, to be filled and
    // added by the caller, its "gridLayout" (spacing 6).
    static QVBoxLayout* addBox(QDialog* dialog);
    static QGridLayout* newGrid();
    // Appends the "hboxLayout" row with "buttonOk" (default) and "buttonCancel".
    static QHBoxLayout* addButtonRow(QDialog* dialog, QVBoxLayout* box, QPushButton*& ok, QPushButton*& cancel);
    // "&OK" and "&Cancel" translated in context, with empty shortcuts.
    static void setButtonTexts(const char* context, QPushButton* ok, QPushButton* cancel);
    // OK accepts the dialog, Cancel rejects it; then the dialog's slots by name.
    static void connectButtons(QDialog* dialog, QPushButton* ok, QPushButton* cancel);
};

} // namespace Receiver
