#pragma once

#include <QAbstractButton>

// The option pages keep a check box's state as the settings' 0 or 1.
inline void check(QAbstractButton* box, int value)
{
    box->setChecked(value != 0);
}

inline int checked(const QAbstractButton* box)
{
    return box->isChecked() ? 1 : 0;
}
