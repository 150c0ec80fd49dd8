#include "QtPluginsAhead.h"

#include <QDir>
#include <QLibraryInfo>
#include <QThread>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace Receiver {

namespace {

std::mutex g_mutex;
// Never freed while it runs: a program that ends by exit() while the loader
// still reads fontconfig's configuration must not end in std::terminate.
std::thread* g_loader = nullptr;
bool g_started = false;
// Set by the loader once the plug-ins are in (fontconfig may still be read).
std::promise<void> g_pluginsIn;
std::shared_future<void> g_pluginsLoaded;

void loadAll()
{
    const std::string dir = QLibraryInfo::location(QLibraryInfo::PluginsPath).toStdString();
    for (const std::string& file : QtPluginsAhead::pluginFiles(dir, std::getenv("QT_QPA_PLATFORM"),
                                                               std::getenv("QT_IM_MODULE"))) {
        // Kept loaded for good, as Qt keeps its plug-ins; one that does not
        // load is Qt's to report when it tries.
        dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    }
    g_pluginsIn.set_value();
    // The X11 platform reads fontconfig's configuration at its first text:
    // tens of files, read here instead. fontconfig came in with the platform.
    if (void* fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
        if (auto* init = reinterpret_cast<int (*)()>(dlsym(fontconfig, "FcInit")))
            init();
        dlclose(fontconfig);
    }
}

} // namespace

std::vector<std::string> QtPluginsAhead::pluginFiles(const std::string& pluginsDir,
                                                     const char* platform, const char* inputModule)
{
    std::vector<std::string> files;
    const bool x11 = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0;
    if (x11) {
        files.push_back(pluginsDir + "/platforms/libqxcb.so");
        // Without QT_IM_MODULE the X11 platform takes the compose input context.
        if (!inputModule || !*inputModule || std::strcmp(inputModule, "compose") == 0)
            files.push_back(pluginsDir +
                            "/platforminputcontexts/libcomposeplatforminputcontextplugin.so");
    }
    const QDir formats(QString::fromStdString(pluginsDir + "/imageformats"));
    for (const QString& name : formats.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
        files.push_back(formats.filePath(name).toStdString());
    return files;
}

void QtPluginsAhead::start()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_started)
        return;
    g_started = true;
    // Qt takes the first thread that uses it for its main thread, and the loader
    // uses Qt: this thread claims it first. Otherwise, once the loader ended,
    // the next thread to use Qt would be taken, and when that thread's last
    // object went here Qt would drop this thread's own data with it.
    QThread::currentThread();
    try {
        g_pluginsLoaded = g_pluginsIn.get_future().share();
        g_loader = new std::thread(loadAll);
    } catch (const std::system_error&) {
        // No thread: Qt loads them itself, as it would anyway.
    }
}

void QtPluginsAhead::waitForPlugins()
{
    std::shared_future<void> loaded;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_loader)
            return;
        loaded = g_pluginsLoaded;
    }
    loaded.wait();
}

void QtPluginsAhead::finish()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_loader)
        return;
    g_loader->join();
    delete g_loader;
    g_loader = nullptr;
}

} // namespace Receiver
