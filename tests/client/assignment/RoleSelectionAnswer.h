#pragma once

// Answers the role selection window of an assignment lookup as a user would,
// whenever it shows (also inside its modal loop): records the rows it offers,
// clicks the roles named in choice (the first plainly, the others with
// Control held) and Ok, or Cancel when choice names none of the rows. GUI
// thread; lives as long as the object. Needs a QApplication on a display.

#include <string>
#include <vector>

class QTimer;

namespace AssignmentTest {

class RoleSelectionAnswer
{
public:
    RoleSelectionAnswer();
    ~RoleSelectionAnswer();
    RoleSelectionAnswer(const RoleSelectionAnswer&) = delete;
    RoleSelectionAnswer& operator=(const RoleSelectionAnswer&) = delete;

    std::vector<std::string> choice;                  // the roles the user picks
    std::vector<std::vector<std::string>> offered;    // rows of the last window: role, description, public
    int answered = 0;                                 // windows answered so far

private:
    void answerShownWindow();

    QTimer* m_timer;
};

} // namespace AssignmentTest
