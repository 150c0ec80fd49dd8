#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace TestSupport {

// The object names of the widgets a Tab walks through from first (widgets
// that take no focus skipped), one per step.
inline std::vector<std::string> tabChain(QWidget* first, int steps)
{
    std::vector<std::string> names;
    QWidget* w = first;
    for (int i = 0; i < steps; ++i) {
        w = w->nextInFocusChain();
        while (w && w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        names.push_back(w ? w->objectName().toStdString() : "");
    }
    return names;
}

} // namespace TestSupport
