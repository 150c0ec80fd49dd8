/*
 * Walks a window's visible widgets, works out the room each has for its text and the size that
 * text needs in the widget's font, and notes what is cut. A check has two stages: the text against
 * the widget's own room, then what the widget shows against its parents up to the window. A
 * widget's check ends at its first failure, so it yields at most one finding. Geometry is read as
 * it stands, so the window must be laid out beforehand.
 */
#include "CutTexts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>

#include <cmath>

namespace TestSupport {
namespace {

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Size of text in font metrics fm, laid out as a label or button lays it out.
QSize plainTextSize(const QFontMetrics& fm, const QString& text, int flags, int wrapWidth)
{
    // Only the width limits the wrapping; the height of 1 << 20 is far beyond any real text. A
    // single word longer than wrapWidth still makes the result wider than wrapWidth, which fits()
    // then reports.
    if (flags & Qt::TextWordWrap)
        return fm.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), flags, text).size();
    return fm.size(flags, text);
}

// The text as shown where '&' marks a shortcut ("&&" shows one '&').
QString withoutMnemonics(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        // The marker is skipped and the character after it is copied unseen, so "&Save && exit"
        // becomes "Save & exit". A '&' at the very end has nothing to mark and stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The box of one line of text (its advance, its line's height) as the style
// aligns it in room.
QRect lineBox(const QFontMetrics& fm, const QString& text, Qt::Alignment alignment, const QRect& room)
{
    // Left-to-right is passed so that the alignment is taken literally; checkLabel has already
    // mirrored it for right-to-left layouts.
    return QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(fm.horizontalAdvance(text), fm.height()), room);
}

// Where the glyphs of that line lie.
QRect inkRect(const QFontMetrics& fm, const QString& text, const QRect& box)
{
    // tightBoundingRect measures from the baseline, so its top is usually negative. Adding the
    // ascent puts the baseline into the box: with the box at y 4, an ascent of 12 and a glyph top
    // of -9, the ink starts at row 7.
    return fm.tightBoundingRect(text).translated(box.x(), box.y() + fm.ascent());
}

// Lays the text out in a document of its own, with the label's font and no margin, because plain
// font metrics know nothing of markup.
QSize richTextSize(const QLabel* label, int wrapWidth)
{
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(label->text());
    if (label->wordWrap())
        document.setTextWidth(wrapWidth);
    // Without wrapping, the ideal width is what the longest line needs. Fractions are rounded up,
    // so 80.2 counts as 81 and no part of a pixel is lost.
    return QSize(static_cast<int>(std::ceil(label->wordWrap() ? document.size().width() : document.idealWidth())),
                 static_cast<int>(std::ceil(document.size().height())));
}

// For AutoText this asks Qt's own guess, so that a label with tags in its text is not measured as
// if the tags were shown.
bool isRichText(const QLabel* label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// One walk over a window's visible widgets, collecting what is cut.
class Walk
{
public:
    explicit Walk(const QWidget* window) : m_window(window) {}

    // The widget itself is checked before its children, so findings run from the outside in.
    void visit(const QWidget* widget)
    {
        check(widget);
        // This must come before isCompound(), which a scroll area also satisfies: its content
        // widget is walked, its viewport and scroll bars are not.
        if (const auto* area = qobject_cast<const QScrollArea*>(widget)) {
            if (area->widget() && area->widget()->isVisibleTo(m_window))
                visit(area->widget());
            return;
        }
        if (isCompound(widget))
            return;
        for (const QObject* child : widget->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            // Visibility is asked relative to the window, so the walk also works on a window not
            // shown yet, while explicitly hidden children are skipped. Child windows such as
            // dialogs have their own room and are left out.
            if (w && !w->isWindow() && w->isVisibleTo(m_window))
                visit(w);
        }
    }

    std::vector<std::string> findings;

private:
    // Controls whose children are their own parts (an editor, arrows, scroll
    // bars, the tabs' scroll buttons): they are looked at as a whole.
    static bool isCompound(const QWidget* widget)
    {
        return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
               || qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget)
               || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QLineEdit*>(widget);
    }

    // Names the way from the window down, with the class name for a widget without an object name:
    // a nameless QLabel in "panel" in "dialog" reads dialog/panel/QLabel.
    QString pathOf(const QWidget* widget) const
    {
        QStringList names;
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                    : w->objectName());
            if (w == m_window)
                break;
        }
        return names.join(QLatin1Char('/'));
    }

    void report(const QWidget* widget, const QString& what)
    {
        findings.push_back((pathOf(widget) + QStringLiteral(": ") + what).toStdString());
    }

    // A block of text against the room for it; true when it fits.
    bool fits(const QWidget* widget, const QString& text, const QSize& need, const QRect& room)
    {
        // An exact fit passes. A need of 120 x 17 in a room of 118 x 20 fails on the width alone.
        if (need.width() <= room.width() && need.height() <= room.height())
            return true;
        report(widget, QStringLiteral("\"%1\" needs %2, has %3").arg(text, sizeText(need), sizeText(room.size())));
        return false;
    }

    // One line of text aligned in room: its advance within room, its glyphs
    // within the widget. Where its glyphs lie, or an empty rectangle when it
    // does not fit.
    QRect fitLine(const QWidget* widget, const QString& text, Qt::Alignment alignment, const QRect& room)
    {
        // The line's height is not held against the room, only its glyphs against the widget. A 17
        // high line centred in a 15 high widget starts at row -1; with an ascent of 13 and glyphs
        // from -10, the ink starts at row 2 and nothing is lost at the top.
        const QRect box = lineBox(widget->fontMetrics(), text, alignment, room);
        const QRect line = inkRect(widget->fontMetrics(), text, box);
        if (box.width() > room.width())
            report(widget, QStringLiteral("\"%1\" needs %2 across, has %3").arg(text).arg(box.width()).arg(room.width()));
        else if (line.top() < 0 || line.bottom() >= widget->height())
            report(widget, QStringLiteral("\"%1\" shows rows %2 to %3 of its glyphs in a widget %4 high")
                               .arg(text)
                               .arg(line.top())
                               .arg(line.bottom())
                               .arg(widget->height()));
        else
            return line;
        return QRect();
    }

    void check(const QWidget* widget)
    {
        // The first match decides, so combo boxes and QSpinBox must be tested before the general
        // compound case. That last case has no text measured, only the widget's whole rectangle
        // held against its parents. A plain container matches nothing and is passed over.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            checkLabel(label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            checkButton(button);
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            checkGroupBox(group);
        else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            checkTabBar(tabs);
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            checkComboBox(combo);
        else if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
            checkSpinBox(spin);
        else if (isCompound(widget) && !qobject_cast<const QScrollArea*>(widget))
            checkInsideParents(widget, widget->rect());
    }

    // Rebuilds the rectangle QLabel draws in, step by step: contents, margin, then indent. The
    // result is compared with a pixmap, one line or a block of text.
    void checkLabel(const QLabel* label)
    {
        QRect room = label->contentsRect();
        const int margin = label->margin();
        room.adjust(margin, margin, -margin, -margin);
        // Leading alignment turns into right alignment in a right-to-left layout. The indent below
        // depends on the true side, so this comes first.
        const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
        if (!pixmap.isNull()) {
            // A pixmap's size counts device pixels: 64 x 64 at a ratio of 2 covers 32 x 32 here.
            // Scaled contents fill the room whatever their size.
            const QSize size = label->hasScaledContents() ? room.size() : pixmap.size() / pixmap.devicePixelRatio();
            checkInsideParents(label, QStyle::alignedRect(Qt::LeftToRight, alignment, size, room));
            return;
        }
        const QString text = label->text();
        if (text.isEmpty())
            return;
        // A negative indent leaves the choice to the label: half the width of an 'x' when it has a
        // frame (7 gives 3), otherwise none.
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        // The indent takes room only at the edge the text is aligned to, so centred text keeps the
        // full width or height.
        if (alignment & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (alignment & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (alignment & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (alignment & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
        // A label treats '&' as a shortcut mark only when it has a buddy; without one the
        // character is drawn and needs its width.
        const QString shown = label->buddy() ? withoutMnemonics(text) : text;
        if (!isRichText(label) && !label->wordWrap() && !shown.contains(QLatin1Char('\n'))) {
            // Only the glyphs' rectangle is passed on, so a label whose blank part reaches outside
            // a parent is not reported.
            checkInsideParents(label, fitLine(label, shown, alignment, room));
            return;
        }
        const int flags = Qt::TextExpandTabs | (label->wordWrap() ? Qt::TextWordWrap : 0);
        // When wrapping, the room's width is given and the height grows with the lines: three
        // lines of 17 need 51 and fail in a room 40 high.
        const QSize need = isRichText(label) ? richTextSize(label, room.width())
                                             : plainTextSize(label->fontMetrics(), shown, flags, room.width());
        if (fits(label, text, need, room))
            checkInsideParents(label, QStyle::alignedRect(Qt::LeftToRight, alignment, need, room));
    }

    // The text of a button (an icon beside it counts across); buttons that
    // show only an icon have no text to cut.
    void checkButton(const QAbstractButton* button)
    {
        // The style computes its rectangles from this option, so whatever can shift them (text,
        // icon, features) has to be set before the calls to subElementRect.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
        const bool check = radio || qobject_cast<const QCheckBox*>(button);
        const QString text = withoutMnemonics(button->text());
        QStyle* style = button->style();
        QRect indicator;
        // The whole button is the default room; check boxes, radio buttons and push buttons narrow
        // it below, other kinds keep it.
        QRect room = button->rect();
        if (check) {
            indicator = style->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                              &option, button);
            // The text runs from where the style starts it; the widget's edge is its limit.
            const QRect contents = style->subElementRect(
                radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
            // Only the left edge comes from the style. The full height is kept because fitLine
            // judges the rows by the widget, not by the room.
            room = QRect(contents.left(), 0, button->width() - contents.left(), button->height());
        } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
            // A style may set aside a border for the default mark on such a button, which narrows
            // the contents.
            if (push->autoDefault() || push->isDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            // Across, the text stays inside the button's frame.
            const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            room = QRect(contents.left(), 0, contents.width(), button->height());
        }
        if (text.isEmpty()) {
            // For a button without an indicator this rectangle is empty, and checkInsideParents
            // then does nothing.
            checkInsideParents(button, indicator);
            return;
        }
        // An icon counts with a gap of 4. Beside a check mark all of it comes off the left; on
        // other buttons it is split around the centred text. An icon 15 wide gives 19: 9 off the
        // left and 10 off the right, so the text loses exactly 19.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        room.setLeft(room.left() + (check ? icon : icon / 2));
        room.setRight(room.right() - (check ? 0 : icon - icon / 2));
        const QRect line =
            fitLine(button, text, check ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter, room);
        // The check mark and the text must both lie inside the parents, hence the union. A line
        // that failed above is empty and passes nothing on, which avoids a second report.
        checkInsideParents(button, line.isEmpty() ? QRect() : line.united(indicator));
    }

    void checkGroupBox(const QGroupBox* group)
    {
        if (group->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = Qt::Alignment(group->alignment());
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The check box pushes the title along, so the style has to know of it before it is asked
        // for the title's place.
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (group->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const int need = group->fontMetrics().horizontalAdvance(group->title());
        // The two tests catch different cuts: a title rectangle the style made narrower than the
        // text, and one that runs over the group's edge. The room reported goes from the title's
        // start to that edge: 92 for a title at 8 in a group 100 wide.
        if (title.width() < need || !group->rect().contains(title))
            report(group, QStringLiteral("title \"%1\" needs %2 across, has %3 from %4")
                              .arg(group->title())
                              .arg(need)
                              .arg(group->width() - title.left())
                              .arg(title.left()));
        else
            checkInsideParents(group, title);
    }

    void checkTabBar(const QTabBar* tabs)
    {
        QRect all;
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            // Tabs that do not fit are scrolled or pushed past the bar's edge. The first one found
            // ends the check, as those after it would mostly repeat the finding.
            if (!tabs->rect().contains(tab)) {
                report(tabs, QStringLiteral("tab \"%1\" lies outside the bar (%2 wide)")
                                 .arg(tabs->tabText(i))
                                 .arg(tabs->width()));
                return;
            }
            // The union of the tabs, not the bar's own rectangle, is what the parents must hold,
            // so an empty stretch of the bar does not count.
            all = all.united(tab);
        }
        checkInsideParents(tabs, all);
    }

    void checkComboBox(const QComboBox* combo)
    {
        QRect room = combo->rect();
        // An editable combo box can scroll its text, so only its outer rectangle is checked.
        if (!combo->isEditable()) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            option.frame = combo->hasFrame();
            option.currentText = combo->currentText();
            room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            // Every entry shows whole when chosen.
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                // Measured for each entry, not just the current one, with 2 added across: an entry
                // 98 wide needs a field of 100.
                const QSize need = combo->fontMetrics().size(Qt::TextSingleLine, text) + QSize(2, 0);
                if (!fits(combo, text, need, room))
                    return;
            }
        }
        checkInsideParents(combo, combo->rect());
    }

    void checkSpinBox(const QSpinBox* spin)
    {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.buttonSymbols = spin->buttonSymbols();
        option.frame = spin->hasFrame();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        // The arrows take width from the edit field, so they must be named before the style is
        // asked for it.
        if (spin->buttonSymbols() != QAbstractSpinBox::NoButtons)
            option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QRect room =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
        // The widest value it may show, with its prefix and suffix, and the cursor.
        for (int value : {spin->minimum(), spin->maximum()}) {
            // Both ends are tried because the minus sign can make the minimum the longer text:
            // with a range of -100 to 50 and the suffix " ms", "-100 ms" decides.
            const QString text = spin->prefix() + QString::number(value) + spin->suffix();
            const QSize need = spin->fontMetrics().size(Qt::TextSingleLine, text) + QSize(2, 0);
            if (!fits(spin, text, need, room))
                return;
        }
        checkInsideParents(spin, spin->rect());
    }

    // Reports the first parent, up to the window, that does not hold what
    // widget shows at content (in widget's coordinates).
    void checkInsideParents(const QWidget* widget, const QRect& content)
    {
        // An empty rectangle means there is nothing to show or that the caller has already
        // reported the widget.
        if (content.isEmpty())
            return;
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            // The content is moved into each parent's coordinates in turn. Content 20 wide at x 5
            // of a label placed at x 90 covers 95 to 114, which a parent 100 wide does not hold.
            const QRect inParent(widget->mapTo(parent, content.topLeft()), content.size());
            if (!parent->rect().contains(inParent)) {
                report(widget, QStringLiteral("reaches outside %1: %2 at (%3, %4) in %5")
                                   .arg(pathOf(parent), sizeText(inParent.size()))
                                   .arg(inParent.x())
                                   .arg(inParent.y())
                                   .arg(sizeText(parent->size())));
                return;
            }
            // The window itself is still compared before the climb ends, and nothing above it
            // matters.
            if (parent == m_window || parent->isWindow())
                return;
        }
    }

    // The root of the walk: visibility is asked relative to it, and paths and parent checks stop
    // at it. It is not owned and must outlive the walk.
    const QWidget* m_window;
};

} // namespace

// The window must not be null, as the walk reads it at once. An empty result means that no check
// failed.
std::vector<std::string> cutTexts(const QWidget* window)
{
    Walk walk(window);
    walk.visit(window);
    return walk.findings;
}

::testing::AssertionResult showsWholeTexts(const QWidget* window)
{
    const std::vector<std::string> cut = cutTexts(window);
    if (cut.empty())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // The message starts with the number of findings, such as "2 cut:", followed by one indented
    // line for each.
    failure << cut.size() << " cut:";
    for (const std::string& line : cut)
        failure << "\n  " << line;
    return failure;
}

} // namespace TestSupport
