#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QStringList>

class QComboBox;
class QSpinBox;

namespace Utilities {

// A modal input dialog (text, integer, floating-point number or choice from a list)
// that rejects itself, as if the user had closed it, when its time-out expires.
// GUI thread only. The static functions make, run and delete one dialog each; their
// last three parameters are the parent, the object name (null: the default name)
// and the time-out in milliseconds; ok, when not null, tells whether it was accepted.
class TimedInputDialog : public QDialog
{
    Q_OBJECT

public:
    enum Type { LineEdit = 0, SpinBox = 1, ComboBox = 2, EditableComboBox = 3 };

    TimedInputDialog(const QString& label, QWidget* parent, const char* name, bool modal, Type type);
    ~TimedInputDialog() override;

    void setType(Type type);
    Type type() const;
    QLineEdit* lineEdit() const;
    QSpinBox* spinBox() const;
    QComboBox* comboBox() const;
    QComboBox* editableComboBox() const;

    using QDialog::exec;
    // Runs the dialog modally; rejects it after timeout milliseconds.
    int exec(int timeout);

    // The text when accepted, else a null QString.
    static QString getText(const QString& caption, const QString& label, QLineEdit::EchoMode mode,
                           const QString& text, bool* ok, QWidget* parent, const char* name, int timeout);
    // The spin box's value, accepted or not.
    static int getInteger(const QString& caption, const QString& label, int value, int minValue, int maxValue,
                          int step, bool* ok, QWidget* parent, const char* name, int timeout);
    // The line edit's text read as a number, accepted or not.
    static double getDouble(const QString& caption, const QString& label, double value, double minValue,
                            double maxValue, int decimals, bool* ok, QWidget* parent, const char* name,
                            int timeout);
    // The current item's text, accepted or not.
    static QString getItem(const QString& caption, const QString& label, const QStringList& list, int current,
                           bool editable, bool* ok, QWidget* parent, const char* name, int timeout);

public slots:
    // Enables OK when the text is acceptable for the current type.
    void textChanged(const QString& text);
    // Return in the line edit: accepts a non-empty text.
    void tryAccept();

private:
    struct Widgets;
    // Runs dialog with caption and timeout; sets *ok; the caller deletes the dialog.
    static bool run(TimedInputDialog& dialog, const QString& caption, bool* ok, int timeout);

    Widgets* d;
};

} // namespace Utilities
