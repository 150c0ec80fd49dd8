#pragma once

#include <string>
#include <vector>

namespace Receiver {

// Loads, on a thread of its own, the Qt plug-ins the start will load anyway:
// the X11 platform plug-in with its twenty-odd libraries, the input context it
// picks and the image formats Qt tries on the first picture; then it reads
// fontconfig's configuration, which Qt reads at its first text. That is some
// fifteen milliseconds of the start, done meanwhile. Nothing is loaded that
// Qt would not load: the platform plug-ins only when the platform is X11.
class QtPluginsAhead
{
public:
    // Starts the loading (once; a second call does nothing). Call it on the
    // main thread: it makes that thread Qt's main thread.
    static void start();
    // Waits for the plug-ins: before the Qt application is made, so that no
    // library initialises while Qt sets up. fontconfig's configuration may
    // still be read meanwhile (fontconfig takes the first one read).
    static void waitForPlugins();
    // Waits for the whole loading: before the program ends.
    static void finish();

    // The plug-in files to load from `pluginsDir` for the environment given
    // (QT_QPA_PLATFORM and QT_IM_MODULE, null when unset); image formats are
    // every library in their folder.
    static std::vector<std::string> pluginFiles(const std::string& pluginsDir, const char* platform,
                                                const char* inputModule);
};

} // namespace Receiver
