/*
 * Polls from a 20 ms timer for a visible modal role selection window and answers it with simulated
 * mouse clicks. The timer runs on the event loop, which the window's own modal loop keeps turning,
 * so the code that opened the window may be blocked meanwhile. Callers set choice beforehand and
 * read offered and answered afterwards.
 */
#include "RoleSelectionAnswer.h"

#include "RoleSelectionDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace AssignmentTest {

RoleSelectionAnswer::RoleSelectionAnswer() : m_timer(new QTimer)
{
    QObject::connect(m_timer, &QTimer::timeout, [this] { answerShownWindow(); });
    m_timer->start(20);
}

RoleSelectionAnswer::~RoleSelectionAnswer()
{
    delete m_timer;
}

void RoleSelectionAnswer::answerShownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<RoleSelectionDialog*>(w);
        if (!form || !form->isVisible() || !form->isModal())
            continue;
        QTreeWidget* list = form->listView_RoleSelection;
        offered.clear();
        bool picked = false;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            const std::string role = item->text(0).toStdString();
            offered.push_back({role, item->text(1).toStdString(), item->text(2).toStdString()});
            if (std::find(choice.begin(), choice.end(), role) == choice.end())
                continue;
            // visualItemRect() is in viewport coordinates, so the click goes to the viewport;
            // Control adds to the selection where a plain click replaces it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, picked ? Qt::ControlModifier : Qt::NoModifier,
                              list->visualItemRect(item).center());
            picked = true;
        }
        ++answered;
        QTest::mouseClick(picked ? form->pushButton_Ok : form->pushButton_Cancel, Qt::LeftButton);
        // The widget list was taken before the click, which may have closed windows in it, so one
        // tick answers at most one.
        return;
    }
}

} // namespace AssignmentTest
