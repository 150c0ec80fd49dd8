#pragma once

#include <string>

namespace TestSupport {

// Moves the calling process into a mount namespace of its own, whose mounts
// reach no other process (propagation private). A process that may mount
// (root) gets a plain one. Any other user gets one inside a user namespace of
// its own, where the kernel allows that: there the process keeps its own user
// and group ids (each mapped to itself), so that the files it makes, the
// processes it signals and the ownership checks of the programs it starts see
// the real user. Of the rights the new namespace gives it, it keeps the one to
// mount (and, held back, the one overlays need: mountOverlay), so that files
// keep their permissions for it; every program it starts holds the right to
// mount and no other, so that one process there may read what another runs
// (the kernel asks for every right the other holds) and a program may make a
// mount namespace of its own in the same user namespace (own-folders). The
// mounts a process may make there are a user's: binds (recursive where
// something is mounted below), tmpfs and overlays. The machine's root and every other user that is
// not mapped own nothing there: their files show as the overflow user's
// (nobody), and the process may not change them.
//
// The calling process must have a single thread (a namespace entered later
// holds the calling thread only, and the kernel refuses a user namespace to a
// process of several). Programs started afterwards inherit the namespace.
// Returns empty on success; else why none can be had here.
std::string enterOwnMountNamespace();

// Mounts at point an overlay of the folder lower with the layer upper (and the
// overlay's work folder work, on the same file system as upper); errno says
// why not when it answers false. In a user namespace of
// enterOwnMountNamespace the process holds the right to pass over file
// permissions only while it mounts: the overlay needs it for its own work and
// keeps it for that, while the process's own accesses stay a user's. Any
// thread of the process that entered the namespace.
bool mountOverlay(const std::string& lower, const std::string& upper, const std::string& work,
                  const std::string& point);

} // namespace TestSupport
