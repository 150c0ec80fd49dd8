#pragma once

namespace DirectorTest {

// The display the focus tests run on (OwnDisplayMain.cpp): an Xvfb of the
// program's own, managed by openbox when the program was started with
// --window-manager. Read on the GUI thread, after main() set it up.
enum class WindowManager
{
    NotAsked,   // the bare X server
    Running,    // openbox frames the windows
    Missing,    // asked for, but openbox is not installed
    FailedToStart
};
WindowManager ownDisplayWindowManager();

} // namespace DirectorTest
