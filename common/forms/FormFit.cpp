#include "FormFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace FormFit {
namespace {

// The most of a gap to a neighbour or to the parent's edge that a grown widget
// keeps; a wider gap may shrink down to it before anything moves.
constexpr int KeptGap = 6;

// How a widget gets its place.
enum class Placement
{
    Top,      // root or a window: nobody places it
    Laid,     // by a layout of its parent (or a main window's central area)
    Owned,    // by its parent widget itself (a tab widget's pages, a scroll area's viewport)
    Scrolled, // what a scroll area shows: placed by its owner, larger than the area at will
    Placed    // by coordinates
};

bool inLayout(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && inLayout(item->layout(), widget)))
            return true;
    }
    return false;
}

Placement placementOf(const QWidget* widget, const QWidget* root)
{
    const QWidget* parent = widget->parentWidget();
    if (widget == root || widget->isWindow() || !parent)
        return Placement::Top;
    if (qobject_cast<const QMainWindow*>(parent))
        return Placement::Laid; // its own layout places every child
    if (parent->layout() && inLayout(parent->layout(), widget))
        return Placement::Laid;
    if (const auto* area = qobject_cast<const QScrollArea*>(parent->parentWidget()))
        if (area->viewport() == parent && area->widget() == widget)
            return Placement::Scrolled;
    if (qobject_cast<const QTabWidget*>(parent) || qobject_cast<const QAbstractScrollArea*>(parent)
        || qobject_cast<const QSplitter*>(parent))
        return Placement::Owned;
    return Placement::Placed;
}

// Controls whose children are their own parts: nothing inside them is fitted.
bool isCompound(const QWidget* widget)
{
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
           || (qobject_cast<const QAbstractScrollArea*>(widget) && !qobject_cast<const QScrollArea*>(widget));
}

// The least size a layout gives widget (the set minimum, else the hint as the
// size policy takes it, bounded by the largest size).
QSize leastInLayout(const QWidget* widget)
{
    const QSizePolicy policy = widget->sizePolicy();
    const QSize hint = widget->sizeHint();
    const QSize minimumHint = widget->minimumSizeHint();
    auto least = [](QSizePolicy::Policy p, int hinted, int minimumHinted) {
        if (p == QSizePolicy::Ignored)
            return 0;
        return (p & QSizePolicy::ShrinkFlag) ? minimumHinted : std::max(hinted, minimumHinted);
    };
    QSize size(least(policy.horizontalPolicy(), hint.width(), minimumHint.width()),
               least(policy.verticalPolicy(), hint.height(), minimumHint.height()));
    size = size.boundedTo(widget->maximumSize());
    if (widget->minimumWidth() > 0)
        size.setWidth(widget->minimumWidth());
    if (widget->minimumHeight() > 0)
        size.setHeight(widget->minimumHeight());
    return size.expandedTo(QSize(0, 0));
}

// Layout caches are refreshed on activation only; the fitter asks before.
void refresh(QLayout* layout)
{
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        item->invalidate();
        if (item->layout())
            refresh(item->layout());
    }
}

// Resizes widget to at least size; a dimension of fixed size stays fixed.
void resizeAtLeast(QWidget* widget, const QSize& size)
{
    const QSize now = widget->size().expandedTo(size);
    QSize minimum = widget->minimumSize();
    if (widget->minimumWidth() == widget->maximumWidth())
        minimum.setWidth(now.width());
    if (widget->minimumHeight() == widget->maximumHeight())
        minimum.setHeight(now.height());
    widget->setMaximumSize(widget->maximumSize().expandedTo(now));
    widget->setMinimumSize(minimum);
    widget->resize(now);
}

bool overlap(int start1, int length1, int start2, int length2)
{
    return start1 < start2 + length2 && start2 < start1 + length1;
}

QSize textSize(const QWidget* widget);

class Fitter
{
public:
    explicit Fitter(QWidget* root) : m_root(root) {}

    void fitTree(QWidget* widget)
    {
        if (!isCompound(widget)) {
            for (QObject* child : widget->children()) {
                auto* w = qobject_cast<QWidget*>(child);
                if (w && !w->isWindow())
                    fitTree(w);
            }
        }
        if (qobject_cast<QMainWindow*>(widget))
            widget->layout()->invalidate(); // its items are its own business
        else if (widget->layout())
            refresh(widget->layout());
        ensure(widget, textSize(widget).expandedTo(heldSize(widget)));
        holdShown(widget);
    }

private:
    // What a container's layout (or a tab widget's pages) needs.
    static QSize heldSize(const QWidget* widget)
    {
        if (widget->layout() || qobject_cast<const QTabWidget*>(widget))
            return widget->minimumSizeHint();
        return QSize(0, 0);
    }

    // A shown widget placed past its parent's right or bottom edge: the
    // parent grows to hold it. (A scroll area clips what it shows anyway; a
    // hidden widget is placed by whoever shows it.)
    void holdShown(QWidget* widget)
    {
        if (placementOf(widget, m_root) != Placement::Placed || widget->isHidden()
            || qobject_cast<QAbstractScrollArea*>(widget))
            return;
        QWidget* parent = widget->parentWidget();
        const int right = widget->x() + widget->width();
        const int bottom = widget->y() + widget->height();
        ensure(parent, QSize(right > parent->width() ? right : 0, bottom > parent->height() ? bottom : 0));
    }

    // Makes widget at least need (a 0 dimension asks nothing).
    void ensure(QWidget* widget, const QSize& need)
    {
        if (need.width() <= 0 && need.height() <= 0)
            return;
        switch (placementOf(widget, m_root)) {
        case Placement::Laid: {
            // A button's hints carry the style's wishes (a least width for
            // text buttons, room for the focus frame): a layout may take it
            // down to what its text needs, never below.
            const bool wishes = qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QToolButton*>(widget);
            const QSize least = leastInLayout(widget);
            if (need.width() > least.width() || (wishes && widget->minimumWidth() == 0))
                widget->setMinimumWidth(need.width());
            if (need.height() > least.height() || (wishes && widget->minimumHeight() == 0))
                widget->setMinimumHeight(need.height());
            widget->setMaximumSize(widget->maximumSize().expandedTo(need));
            break;
        }
        case Placement::Owned:
            break; // its parent sizes it from its hints
        case Placement::Top:
        case Placement::Scrolled:
            resizeAtLeast(widget, need);
            break;
        case Placement::Placed:
            grow(widget, need);
            break;
        }
    }

    void grow(QWidget* widget, const QSize& need)
    {
        const QRect old = widget->geometry();
        if (old.width() >= need.width() && old.height() >= need.height())
            return;
        resizeAtLeast(widget, need);
        std::vector<std::pair<QWidget*, QRect>> changed{{widget, old}};
        makeRoom(widget, old, changed);
        holdInParent(widget->parentWidget(), changed);
    }

    std::vector<QWidget*> placedSiblings(const QWidget* widget) const
    {
        std::vector<QWidget*> siblings;
        for (QObject* child : widget->parentWidget()->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && w != widget && !w->isWindow() && placementOf(w, m_root) == Placement::Placed)
                siblings.push_back(w);
        }
        return siblings;
    }

    // After widget grew from old: its column (row) mates grow with it, and
    // what lies beyond its old edge moves when widget would reach into it.
    void makeRoom(QWidget* widget, const QRect& old, std::vector<std::pair<QWidget*, QRect>>& changed)
    {
        const std::vector<QWidget*> siblings = placedSiblings(widget);
        const int dx = widget->width() - old.width();
        const int dy = widget->height() - old.height();
        auto isMate = [&](const QWidget* s, bool across) {
            return s->metaObject() == widget->metaObject()
                   && (across ? s->x() == old.x() && s->width() == old.width()
                              : s->y() == old.y() && s->height() == old.height());
        };
        if (dx > 0) {
            for (QWidget* s : siblings)
                if (isMate(s, true)) {
                    changed.emplace_back(s, s->geometry());
                    resizeAtLeast(s, QSize(s->width() + dx, 0));
                }
            shift(widget, siblings, old.x() + old.width(), true, changed);
        }
        if (dy > 0) {
            for (QWidget* s : siblings)
                if (isMate(s, false)) {
                    changed.emplace_back(s, s->geometry());
                    resizeAtLeast(s, QSize(0, s->height() + dy));
                }
            shift(widget, siblings, old.y() + old.height(), false, changed);
        }
    }

    // Moves every sibling that starts at or beyond edge (across: an x, else
    // a y) by what the nearest one in widget's row (column) must move.
    static void shift(const QWidget* widget, const std::vector<QWidget*>& siblings, int edge, bool across,
                      std::vector<std::pair<QWidget*, QRect>>& changed)
    {
        const QRect now = widget->geometry();
        const int reach = across ? now.x() + now.width() : now.y() + now.height();
        int by = 0;
        for (const QWidget* s : siblings) {
            const QRect r = s->geometry();
            const int start = across ? r.x() : r.y();
            const bool beside = across ? overlap(r.y(), r.height(), now.y(), now.height())
                                       : overlap(r.x(), r.width(), now.x(), now.width());
            if (start >= edge && beside)
                by = std::max(by, reach + std::min(start - edge, KeptGap) - start);
        }
        if (by <= 0)
            return;
        for (QWidget* s : siblings) {
            if ((across ? s->x() : s->y()) < edge)
                continue;
            changed.emplace_back(s, s->geometry());
            s->move(s->pos() + (across ? QPoint(by, 0) : QPoint(0, by)));
        }
    }

    // Grows parent where a changed child it held (old geometry inside its
    // right or bottom edge) now reaches past it, keeping the child's gap.
    void holdInParent(QWidget* parent, const std::vector<std::pair<QWidget*, QRect>>& changed)
    {
        if (!parent)
            return;
        QSize need(0, 0);
        for (const auto& [child, old] : changed) {
            const QRect now = child->geometry();
            const int oldRight = old.x() + old.width();
            const int oldBottom = old.y() + old.height();
            if (oldRight <= parent->width()) {
                const int right = now.x() + now.width() + std::min(parent->width() - oldRight, KeptGap);
                if (right > parent->width())
                    need.setWidth(std::max(need.width(), right));
            }
            if (oldBottom <= parent->height()) {
                const int bottom = now.y() + now.height() + std::min(parent->height() - oldBottom, KeptGap);
                if (bottom > parent->height())
                    need.setHeight(std::max(need.height(), bottom));
            }
        }
        ensure(parent, need);
    }

    QWidget* m_root;
};

// The text as shown where '&' marks a shortcut.
QString shownText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("&&"), QString(QChar(1)));
    shown.remove(QLatin1Char('&'));
    shown.replace(QChar(1), QLatin1Char('&'));
    return shown;
}

// The height in which one line of text shows all its glyphs when the style
// aligns the line's box in it (vertically centred unless top or bottom).
int lineHeight(const QFontMetrics& fm, const QString& text, Qt::Alignment alignment)
{
    const QRect ink = fm.tightBoundingRect(text);
    const int line = fm.height();
    const int top = fm.ascent() + ink.top();        // first row of ink in the line's box
    const int end = fm.ascent() + ink.bottom() + 1; // past its last row
    if (alignment & Qt::AlignTop)
        return end;
    if (alignment & Qt::AlignBottom)
        return line - top;
    return std::max({line - 2 * top, 2 * end - line, ink.height()});
}

// Buttons that show only an icon have no text to fit.
QSize pushButtonSize(const QPushButton* button)
{
    const QString text = shownText(button->text());
    if (text.isEmpty())
        return QSize(0, 0);
    const QFontMetrics fm = button->fontMetrics();
    QSize contents(fm.horizontalAdvance(text), lineHeight(fm, text, Qt::AlignVCenter));
    if (!button->icon().isNull())
        contents = QSize(contents.width() + button->iconSize().width() + 4,
                         std::max(contents.height(), button->iconSize().height()));
    // The style's frame all round and its margin across; the style's own
    // least width for text buttons is a preference, not a need.
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    if (button->autoDefault() || button->isDefault())
        frame += style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
    return contents + QSize(style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) + 2 * frame, 2 * frame);
}

QSize labelSize(const QLabel* label)
{
    if (!label->pixmap(Qt::ReturnByValue).isNull())
        return label->hasScaledContents() ? QSize(0, 0) : label->minimumSizeHint();
    const QString text = label->text();
    if (text.isEmpty() || label->wordWrap())
        return QSize(0, 0);
    const QSize hint = label->minimumSizeHint();
    if (text.contains(QLatin1Char('\n')) || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return hint;
    // One line: down, only what its glyphs need inside the frame and margins.
    const int around = 2 * (label->frameWidth() + label->margin());
    return QSize(hint.width(), around + lineHeight(label->fontMetrics(), text, label->alignment()));
}

// What widget needs to show its whole text with the style's frame, margins
// and indicator; an empty size for widgets that show no text of their own.
QSize textSize(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return labelSize(label);
    if (const auto* push = qobject_cast<const QPushButton*>(widget))
        return pushButtonSize(push);
    const bool radio = qobject_cast<const QRadioButton*>(widget) != nullptr;
    if (radio || qobject_cast<const QCheckBox*>(widget)) {
        // Across as the button asks; down only the text or the indicator.
        QStyleOption option;
        option.initFrom(widget);
        const int indicator = widget->style()->pixelMetric(
            radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &option, widget);
        const auto* button = static_cast<const QAbstractButton*>(widget);
        const QString text = shownText(button->text());
        const int line = text.isEmpty() ? 0 : lineHeight(widget->fontMetrics(), text, Qt::AlignVCenter);
        return QSize(widget->sizeHint().width(), std::max(line, indicator));
    }
    if (qobject_cast<const QToolButton*>(widget))
        return widget->sizeHint();
    if (qobject_cast<const QGroupBox*>(widget))
        return widget->minimumSizeHint();
    if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
        QStyleOption option;
        option.initFrom(widget);
        const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, widget);
        return QSize(tabs->tabBar()->sizeHint().width() + 2 * frame, 0);
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable() ? QSize(0, 0) : QSize(combo->sizeHint().width(), 0);
    if (qobject_cast<const QAbstractSpinBox*>(widget))
        return QSize(widget->minimumSizeHint().width(), 0);
    return QSize(0, 0);
}

} // namespace

void fitTexts(QWidget* root)
{
    Fitter(root).fitTree(root);
}

} // namespace FormFit
