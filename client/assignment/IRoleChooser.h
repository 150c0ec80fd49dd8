#pragma once

// The role selection dialog as the assignment lookup uses it: a list of
// offered roles from which the user confirms one or more. The main window's
// dialog implements it (and leaves out roles that already have an active
// assignment, ending as a cancel with a warning when no row is left); tests
// use a scripted chooser. GUI thread only.

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QWidget;

class IRoleChooser
{
public:
    virtual ~IRoleChooser() = default;

    virtual void ClearRoles() = 0;
    // row: role name, description, "Yes" or "No" (public).
    virtual void AddRole(const std::vector<std::string>& row) = 0;
    virtual void Show() = 0;
    // Runs the choice modally (a nested event loop) until it is confirmed or
    // cancelled.
    virtual void Exec() = 0;
    // True only after a confirmation with at least one chosen role.
    virtual bool IsChosen() const = 0;
    // The chosen role names in list order, read one after the other from the
    // first (UTF-8); NextRole is only called while HasNextRole.
    virtual bool HasNextRole() const = 0;
    virtual std::string NextRole() = 0;
};

// Makes the role chooser of the lookup: the first time a role list arrives,
// once per lookup object. GUI thread.
class IRoleChooserFactory
{
public:
    virtual ~IRoleChooserFactory() = default;
    virtual std::unique_ptr<IRoleChooser> CreateRoleChooser(QWidget* parent, const QString& caption) = 0;
};
