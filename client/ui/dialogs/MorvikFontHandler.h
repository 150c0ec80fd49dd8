#pragma once

// Gives every window of the client one typeface: the family
// "Sans Serif [Helvetica]" at the point size, weight and slant the caller
// chooses per widget; the text-carrying overloads set the text or title after
// the font. A stateless mixin of the application object and the dialog
// wrappers; the static calls serve everyone else. GUI thread only.

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QString;
class QWidget;

constexpr int FONT_SIZE_SMALL = 8;
constexpr int FONT_SIZE_NORMAL = 9;
constexpr int FONT_SIZE_LARGE = 10;
constexpr bool FONT_BOLD = true;
constexpr bool FONT_ITALIC = true;
constexpr bool FONT_PLAIN = false;

class MorvikFontHandler
{
public:
    virtual ~MorvikFontHandler() = default;

    // Font only (a combo box keeps its items).
    static void SetFont(QWidget* widget, int pointSize, bool bold, bool italic);
    static void SetFont(QComboBox* widget, int pointSize, bool bold, bool italic);
    // Font, then the text (a line edit's content is replaced).
    static void SetFont(QLabel* widget, const QString& text, int pointSize, bool bold, bool italic);
    static void SetFont(QPushButton* widget, const QString& text, int pointSize, bool bold, bool italic);
    static void SetFont(QCheckBox* widget, const QString& text, int pointSize, bool bold, bool italic);
    static void SetFont(QRadioButton* widget, const QString& text, int pointSize, bool bold, bool italic);
    static void SetFont(QLineEdit* widget, const QString& text, int pointSize, bool bold, bool italic);
    // Font, then the title (the client's titled button groups are group boxes).
    static void SetFont(QGroupBox* widget, const QString& title, int pointSize, bool bold, bool italic);
};
