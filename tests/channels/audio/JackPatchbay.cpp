// An internal client loaded into the tests' own JACK servers: a patchbay that
// connects the "Left" and "Right" output ports of a client whose name begins
// with a given text to two given ports, the moment the server announces them
// (at the client's activation), as a sound server's auto-connect does.
// Its init text: "<client name prefix>,<left target>,<right target>".
// Runs inside jackd, which has no sanitizer runtime: built without one.
#include <jack/jack.h>

#include <cstring>
#include <string>

namespace {

jack_client_t* g_client = nullptr;
std::string g_prefix;
std::string g_targets[2];

void onPortRegistration(jack_port_id_t id, int registered, void*)
{
    if (!registered)
        return;
    const jack_port_t* port = jack_port_by_id(g_client, id);
    if (!port)
        return;
    const std::string name = jack_port_name(port);
    if (name.compare(0, g_prefix.size(), g_prefix) != 0)
        return;
    const std::string::size_type colon = name.find(':');
    const std::string shortName = colon == std::string::npos ? std::string() : name.substr(colon + 1);
    const int side = shortName == "Left" ? 0 : shortName == "Right" ? 1 : -1;
    if (side >= 0)
        jack_connect(g_client, name.c_str(), g_targets[side].c_str());
}

} // namespace

extern "C" int jack_initialize(jack_client_t* client, const char* init)
{
    g_client = client;
    const std::string text = init ? init : "";
    const std::string::size_type first = text.find(',');
    const std::string::size_type second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos)
        return 1;
    g_prefix = text.substr(0, first);
    g_targets[0] = text.substr(first + 1, second - first - 1);
    g_targets[1] = text.substr(second + 1);
    jack_set_port_registration_callback(client, onPortRegistration, nullptr);
    return jack_activate(client);
}

extern "C" void jack_finish(void*)
{
}
