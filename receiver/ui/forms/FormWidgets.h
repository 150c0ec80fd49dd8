#pragma once

#include <QBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace Receiver {

// What the panel's two forms share when they build their widgets: a widget of a
// class with its object name, a box layout with its name, spacing and margin,
// and a label with its alignment. GUI thread only; the parent owns what is made.
class FormWidgets final
{
public:
    FormWidgets() = delete;

    template <class W>
    static W* named(QWidget* parent, const char* name)
    {
        auto* widget = new W(parent);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    // A box of that direction; margin -1 keeps the style's margin.
    template <class L>
    static L* box(const char* name, int spacing, int margin = -1)
    {
        auto* layout = new L();
        layout->setObjectName(QString::fromLatin1(name));
        layout->setSpacing(spacing);
        if (margin >= 0)
            layout->setContentsMargins(margin, margin, margin, margin);
        return layout;
    }

    static QLabel* label(QWidget* parent, const char* name, Qt::Alignment alignment = Qt::Alignment(),
                         bool wordWrap = false)
    {
        auto* widget = named<QLabel>(parent, name);
        if (alignment)
            widget->setAlignment(alignment);
        widget->setWordWrap(wordWrap);
        return widget;
    }
};

} // namespace Receiver
