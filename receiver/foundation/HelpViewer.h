#pragma once

#include <QString>

namespace ZyrUtilities {

class FileViewer;

// Shows the user guide with a file viewer of its own (a clone, owned here).
// GUI thread.
class HelpViewer
{
public:
    HelpViewer(const QString& helpFile, const FileViewer& viewer);
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;
    virtual ~HelpViewer();

    // Replaces the viewer by a clone of viewer.
    virtual void setViewer(const FileViewer& viewer);
    virtual void setHelpFile(const QString& path);
    // The viewer's name with the platform's directory separators.
    virtual QString getViewerName() const;
    // The viewer's validate() on the help file.
    virtual bool validate() const;
    virtual void showViewer();

private:
    FileViewer* m_viewer;
    QString m_helpFile;
};

// The help viewer of this platform.
class UnixHelpViewer final : public HelpViewer
{
public:
    using HelpViewer::HelpViewer;
    ~UnixHelpViewer() override;
};

// Makes the help viewer and file viewers; the caller owns what it returns.
// Process-wide: ZyrUtilities::Singleton<HelpViewerFactory>::Instance(). No data.
class HelpViewerFactory
{
public:
    // The user guide "doc/html/en_ww/userguide.html" under the working directory.
    HelpViewer* createHelpViewer();
    FileViewer* createFileViewer(const QString& browser);
};

} // namespace ZyrUtilities
