/*
 * Holds a file path and its own clone of a file viewer, to which naming, checking and showing are
 * passed on.
 */
#include "HelpViewer.h"

#include "FileViewer.h"

#include <QDir>

namespace ZyrUtilities {

HelpViewer::HelpViewer(const QString& helpFile, const FileViewer& viewer)
    : m_viewer(viewer.clone()), m_helpFile(helpFile)
{
}

HelpViewer::~HelpViewer()
{
    delete m_viewer;
}

void HelpViewer::setViewer(const FileViewer& viewer)
{
    // Cloned before the old one is deleted, so a throwing clone leaves m_viewer intact and the
    // current viewer itself may be passed.
    FileViewer* copy = viewer.clone();
    delete m_viewer;
    m_viewer = copy;
}

void HelpViewer::setHelpFile(const QString& path)
{
    m_helpFile = path;
}

QString HelpViewer::getViewerName() const
{
    return QDir::toNativeSeparators(m_viewer->getName());
}

bool HelpViewer::validate() const
{
    return m_viewer->validate(m_helpFile);
}

void HelpViewer::showViewer()
{
    m_viewer->showFile(m_helpFile);
}

UnixHelpViewer::~UnixHelpViewer() = default;

HelpViewer* HelpViewerFactory::createHelpViewer()
{
    // A local is enough: the HelpViewer constructor clones it before this function returns.
    const HtmlViewer browser("/usr/bin/mozilla");
    return new UnixHelpViewer(QDir::currentPath() + "/doc/html/en_ww/userguide.html", browser);
}

FileViewer* HelpViewerFactory::createFileViewer(const QString& browser)
{
    return new HtmlViewer(browser);
}

} // namespace ZyrUtilities
