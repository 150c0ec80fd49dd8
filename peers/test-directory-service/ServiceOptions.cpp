/*
 * Turns the command line into a ServiceOptions and from that into the DirectoryScript the service
 * starts with. parse() walks the arguments once, sets plain switches itself and passes options
 * that take a value to applyValue, which checks and stores it. The first bad argument ends the
 * walk with a message in error, and options then keeps whatever was set before it. script()
 * finally joins the behaviour flags with the one account that the account options filled in.
 */
#include "ServiceOptions.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace TestPeer {

namespace {

// Leaves port untouched unless the whole text is a number in range, so a refused value never
// replaces the default.
bool toPort(const std::string& text, int& port)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno and never resets it, so it is cleared first; otherwise
    // an older error would refuse a good number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // "80x" stops at the x and fails the end check; "0" and "65536" fail the range check.
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > 65535)
        return false;
    port = static_cast<int>(parsed);
    return true;
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and a trailing separator adds an empty last
// part. An empty text would give one empty part, which is why --systems handles that case before
// calling.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        // Without a further separator end is npos, and the oversized count makes substr take the
        // rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Stores the value of an option that takes one; false with error set when it is malformed.
bool applyValue(const std::string& name, const std::string& value, ServiceOptions& options, std::string& error)
{
    if (name == "--port") {
        if (!toPort(value, options.port)) {
            error = "--port needs a number from 1 to 65535";
            return false;
        }
    } else if (name == "--material") {
        options.material = value;
    } else if (name == "--user") {
        // "LAB\ann" splits at index 3 into domain "LAB" and user "ann". The first backslash
        // counts, so any later one belongs to the user name.
        const std::string::size_type slash = value.find('\\');
        // Without a backslash the domain is emptied as well, so a repeated --user leaves nothing
        // of the earlier one behind.
        options.account.domain = slash == std::string::npos ? std::string() : value.substr(0, slash);
        options.account.user = slash == std::string::npos ? value : value.substr(slash + 1);
    } else if (name == "--password") {
        options.account.password = value;
    } else if (name == "--systems") {
        options.account.systems = value.empty() ? std::vector<std::string>() : split(value, ',');
    } else if (name == "--setting") {
        // Cut at the first equals sign: "a=b=c" stores "b=c" under "a". "a=" stores an empty
        // value, while "=b" is refused because the name is empty. A repeated name keeps its last
        // value.
        const std::string::size_type equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "--setting needs NAME=VALUE";
            return false;
        }
        options.account.settings[value.substr(0, equals)] = value.substr(equals + 1);
    }
    return true;
}

} // namespace

std::string ServiceOptions::usage()
{
    return "usage: test-directory-service [--port N] [--material DIR] [--certificate]\n"
           "                              [--user [DOMAIN\\]USER --password P] [--systems H1,H2,...]\n"
           "                              [--setting NAME=VALUE]... [--refuse-logins]\n"
           "                              [--fail-lookups] [--impostor] [--commands]\n"
           "A loopback stand-in for the enterprise directory service. It serves\n"
           "\"enterpriseservice\" on ssl at 127.0.0.1, port 42964 unless --port says\n"
           "otherwise, logs each call on standard output and ends on SIGINT or SIGTERM.\n"
           "  --material DIR   make (or reuse) the SSL files in DIR with openssl\n"
           "                   (default ./ssl-material); clients verify with DIR/ca.pem\n"
           "  --certificate    serve with DIR/server.pem (default: anonymous DH)\n"
           "  --user, --password  the one account; DOMAIN may be left out (any domain)\n"
           "  --systems        the sender hosts of the account, comma-separated\n"
           "  --setting        a stored setting of the account (repeatable)\n"
           "  --refuse-logins  refuse every login\n"
           "  --fail-lookups   fail every host lookup\n"
           "  --impostor       serve an object of another type as \"enterpriseservice\"\n"
           "  --commands       read commands from standard input, one a line:\n"
           "                     refuse-logins on|off, fail-lookups on|off,\n"
           "                     forget-sessions, quit\n"
           "                   each answered with \"ok: LINE\" or \"error: LINE\"\n";
}

bool ServiceOptions::parse(int argc, const char* const* argv, ServiceOptions& options, std::string& error)
{
    // These names must match the branches of applyValue: a name listed here without a branch there
    // would be accepted and its value dropped.
    static const std::set<std::string> withValue = {"--port", "--material", "--user", "--password",
                                                    "--systems", "--setting"};
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Parsing goes on after a help request, so a bad argument further on still makes parse
        // fail.
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--certificate") {
            options.certificate = true;
        } else if (name == "--refuse-logins") {
            options.flags.refuseLogins = true;
        } else if (name == "--fail-lookups") {
            options.flags.failLookups = true;
        } else if (name == "--impostor") {
            options.flags.impostor = true;
        } else if (name == "--commands") {
            options.commands = true;
        } else if (withValue.count(name)) {
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like: after "--password",
            // the text "--port" becomes the password.
            if (!applyValue(name, argv[++i], options, error))
                return false;
        } else {
            error = "unknown argument " + name;
            return false;
        }
    }
    return true;
}

DirectoryScript ServiceOptions::script() const
{
    // The flags supply the behaviour switches, and the account list is rebuilt from account alone.
    // With no user name the list stays empty, so authenticate finds no match and refuses every
    // login, even if a password or systems were given.
    DirectoryScript script = flags;
    script.accounts.clear();
    if (!account.user.empty())
        script.accounts.push_back(account);
    return script;
}

} // namespace TestPeer
