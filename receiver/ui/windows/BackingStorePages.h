#pragma once

class QWidget;

namespace Receiver {

// Gives a shown top-level window its backing store now, at the window's size,
// with its memory present. Qt makes the store at the window's first paint and
// fills it then, a page fault for every 4 KB written (some 2,000 for a
// full-screen window, each costing on a virtual machine several times the
// page's share of the one system call that makes them all present here). Qt
// keeps the store it finds at the right size, so its first paint writes into
// this one. Does nothing for a hidden window or a store that is not an image.
void makeBackingStorePresent(QWidget& window);

} // namespace Receiver
