/*
 * Turns the command line into a ProgramOptions and that into the script the sender starts from.
 * parse walks the arguments once, storing values as it goes, and checks rules that join two
 * options only after the last argument. It stops at the first error, so on false the options may
 * be partly filled. script then picks the logon, codec list and display size out of the result;
 * the other options stay with the caller.
 */
#include "ProgramOptions.h"

#include "TestPattern.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace TestPeer {

namespace {

// Takes the whole text as one decimal number within low and high, both included. On failure value
// keeps what it had. As strtol does the reading, leading blanks and a plus sign are accepted.
bool toInt(const std::string& text, long low, long high, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno but never resets it, so an old error would otherwise
    // refuse a good number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // end must have reached the terminator: "80a" stops at the "a", and "abc" stops at its start,
    // so both are refused.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

bool ProgramOptions::parseSize(const std::string& text, int& width, int& height)
{
    // The text is split at the first "x": "1024x768" splits at index 4 into "1024" and "768".
    // "1024x768x2" fails because "768x2" is not a number, and "x768" because its width is empty.
    // With "800x0" width is already 800 when the height is refused, so callers should use neither
    // value on false.
    const std::string::size_type x = text.find('x');
    return x != std::string::npos && toInt(text.substr(0, x), 1, 8192, width) &&
           toInt(text.substr(x + 1), 1, 8192, height);
}

std::string ProgramOptions::usage()
{
    return "usage: test-sender [--port N] [--user U [--domain D] --password P] [--pattern NAME]\n"
           "                   [--codec raw|jpegls [--payload FILE]] [--fps F] [--size WxH]\n"
           "                   [--still] [--oneway-strips] [--commands]\n"
           "A loopback stand-in for the remote sender. It listens on ssl (anonymous\n"
           "Diffie-Hellman) at 127.0.0.1, port 42966 unless --port says otherwise, logs\n"
           "each call on standard output and ends on SIGINT or SIGTERM.\n"
           "  --user, --password  offer the user/domain/password logon for this account;\n"
           "                      without --user the sender offers anonymous logon\n"
           "  --pattern NAME      bars, gradient, checker or solid (default bars)\n"
           "  --codec raw|jpegls  jpegls offers JPEG-LS as well as RAW; when the receiver\n"
           "                      chooses it, the pattern goes out coded in lossless\n"
           "                      JPEG-LS bands (default raw: RAW only)\n"
           "  --payload FILE      with --codec jpegls: send this JPEG-LS payload (a whole\n"
           "                      frame of --size, as the receiver decodes it) for every\n"
           "                      frame in place of the coded pattern\n"
           "  --fps F             frames per second at most (default 10); 0 answers\n"
           "                      each of the receiver's requests at once\n"
           "  --size WxH          the sender's desktop size (default 1024x768)\n"
           "  --still             send frame 0 of the pattern every time (no motion)\n"
           "  --oneway-strips     send each frame as one-row strips, one-way calls back\n"
           "                      to back (RAW only), as a sender may\n"
           "  --commands          read commands from standard input, one a line:\n"
           "                        pattern NAME   draw another pattern\n"
           "                        size WxH       change the desktop size\n"
           "                        hold NAME      hold back the answers to the\n"
           "                                       receiver's calls of operation NAME\n"
           "                        release NAME   answer them again\n"
           "                        quit           stop as on SIGTERM\n"
           "                      each answered with \"ok: LINE\" or \"error: TEXT\"\n";
}

bool ProgramOptions::parse(int argc, const char* const* argv, ProgramOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Help is only noted and parsing goes on, so a bad argument after it still makes parse
        // return false.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--still") {
            options.still = true;
            continue;
        }
        if (name == "--oneway-strips") {
            options.onewayStrips = true;
            continue;
        }
        if (name == "--commands") {
            options.commands = true;
            continue;
        }
        // From here on an argument needs a value. The list of names only chooses the message for a
        // last argument without one, so a new option that takes a value belongs both here and in
        // the chain below.
        if (i + 1 >= argc) {
            error = name == "--port" || name == "--user" || name == "--domain" || name == "--password" ||
                            name == "--pattern" || name == "--codec" || name == "--payload" || name == "--fps" ||
                            name == "--size"
                        ? "missing value for " + name
                        : "unknown argument " + name;
            return false;
        }
        // The next argument is taken as the value whatever it looks like: in "--port --still" the
        // port's text is "--still", which the number check refuses.
        const std::string value = argv[++i];
        if (name == "--port") {
            if (!toInt(value, 1, 65535, options.port)) {
                error = "--port takes a number from 1 to 65535";
                return false;
            }
        } else if (name == "--user") {
            options.user = value;
        } else if (name == "--domain") {
            options.domain = value;
        } else if (name == "--password") {
            options.password = value;
        } else if (name == "--pattern") {
            if (!TestPattern::isKnown(value)) {
                error = "unknown pattern " + value;
                return false;
            }
            options.pattern = value;
        } else if (name == "--codec") {
            if (value != "raw" && value != "jpegls") {
                error = "--codec takes raw or jpegls";
                return false;
            }
            options.codec = value;
        } else if (name == "--payload") {
            options.payloadFile = value;
        } else if (name == "--fps") {
            char* end = nullptr;
            options.fps = std::strtod(value.c_str(), &end);
            // strtod leaves end at the terminator for an empty text and also reads "inf" and
            // "nan", so these need checks of their own. A nan would pass the test for being below
            // 0.
            if (value.empty() || *end != '\0' || !std::isfinite(options.fps) || options.fps < 0) {
                error = "--fps takes a number, 0 or more (0: as fast as the receiver asks)";
                return false;
            }
        } else if (name == "--size") {
            if (!parseSize(value, options.width, options.height)) {
                error = "--size takes WxH, each from 1 to 8192";
                return false;
            }
        } else {
            error = "unknown argument " + name;
            return false;
        }
    }
    // Checked after the loop so that --payload may come before --codec.
    if (!options.payloadFile.empty() && options.codec != "jpegls") {
        error = "--payload needs --codec jpegls";
        return false;
    }
    // An empty password counts as a missing one. A domain or password without a user passes, and
    // script leaves both out.
    if (!options.user.empty() && options.password.empty()) {
        error = "--user needs --password";
        return false;
    }
    return true;
}

SenderScript ProgramOptions::script() const
{
    SenderScript script;
    if (user.empty()) {
        script.methods = {SecurityNS::Anonymous};
    } else {
        script.methods = {SecurityNS::UserDomainPassword};
        script.user = user;
        script.domain = domain;
        script.password = password;
    }
    // RAW is in the list either way; jpegls puts JPEG-LS ahead of it.
    script.codecs = codec == "jpegls" ? ZyrCodec::CodecList{ZyrCodec::CodecJpegLs, ZyrCodec::CodecRaw}
                                      : ZyrCodec::CodecList{ZyrCodec::CodecRaw};
    script.width = width;
    script.height = height;
    return script;
}

} // namespace TestPeer
