#pragma once

#include <functional>

namespace TestSupport {

// Runs attempt until one runs while the JACK server answers the clients this
// process opens, at most attempts times; true when the last one did. A loaded
// server turns a new client away when the client misses the server's own
// limits of a few seconds, and libjack reports that ("Cannot open NAME
// client"): an attempt during which that happened proves nothing about the
// code under test, so it runs again once a client of the test's own has opened
// on the server. libjack's other reports (no server at all among them) change
// nothing, and every report still reaches stderr. The process's libjack error
// function is this helper's from the first call on.
//
// The receiver's own question whether there is audio waits a few seconds for
// the server and then answers no, with an ERROR line, while the question itself
// goes on in the background (later questions answer no at once until it ends).
// An attempt during which such a question ran out its bound proves nothing
// either: before the next one, the helper waits until the receiver's question
// is answered yes again, and answers false when it never is (libjack can wedge
// a process for good; the caller then skips). The process's logger callback is
// this helper's too.
bool whileJackAnswers(const std::function<void()>& attempt, int attempts = 20);

// The answer question gave when asked so (false when it never was).
bool askWhileJackAnswers(const std::function<bool()>& question, int attempts = 20);

} // namespace TestSupport
