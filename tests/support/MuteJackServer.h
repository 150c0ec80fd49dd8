#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// A JACK server that takes connections and never answers, as one wedged by
// other clients does (libjack waits for the reply without a limit). It listens
// where libjack looks for the server named name() of this user, and makes
// itself the default server (JACK_DEFAULT_SERVER) of this process and of the
// programs it starts until it goes; it then puts the previous default back.
// One thread: made and destroyed by the test.
class MuteJackServer final
{
public:
    MuteJackServer();
    ~MuteJackServer();
    MuteJackServer(const MuteJackServer&) = delete;
    MuteJackServer& operator=(const MuteJackServer&) = delete;

    bool isUp() const { return m_isUp; }
    const std::string& name() const { return m_name; }
    // Waits until a client connects (at most timeoutMs, to end a would-be
    // hang), and keeps the connection open without answering: a client then
    // waits in libjack for the server, with all libjack made for it.
    bool waitForClient(int timeoutMs = 120000);

private:
    std::string m_name;
    std::string m_path;
    std::string m_previous; // JACK_DEFAULT_SERVER before, if it was set
    bool m_hadPrevious = false;
    int m_socket = -1;
    std::vector<int> m_clients; // connections taken, never answered
    bool m_isUp = false;
};

} // namespace TestSupport
