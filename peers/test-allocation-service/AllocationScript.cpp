/*
 * Turns a text script into the users, assignments, replies and settings that a test allocation
 * service answers from. Parse cuts the text into lines and words, folds in here-documents and
 * gives each directive to ReadLine, which fills the script's members or passes on to
 * ReadAssignment, ReadReply and ParsePolicy. Any mistake throws a ScriptError, to which Parse adds
 * the line number, so no half-read script is returned. Order matters in places: a policy belongs
 * to the assignment before it. Policies live in the script's SOAP context and are valid only as
 * long as the script.
 */
#include "AllocationScript.h"

#include "AllocationH.h"
#include "AllocationNamespaces.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TestPeer {

// One word of a line and where it starts, so that a directive can take the rest
// of the line as it is written.
struct AllocationScript::Word
{
    std::string text;
    size_t start;
};

namespace {

using Word = AllocationScript::Word;

// Splits at blanks; double quotes group blanks into a word and are dropped; a
// backslash inside quotes takes the next character as it is.
std::vector<Word> splitWords(const std::string& line)
{
    // For example, user "Ann Lee" password="a b" gives three words: user, Ann Lee and password=a
    // b. Quotes may open in the middle of a word.
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        // The start is the place in the raw line, before an opening quote, because restOf cuts the
        // line there.
        Word word{std::string(), i};
        bool quoted = false;
        for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
            const char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (quoted && c == '\\' && i + 1 < line.size())
                word.text += line[++i];
            else
                word.text += c;
        }
        if (quoted)
            throw ScriptError("unclosed quote");
        // A word is kept even when its text is empty, so "" can stand for an empty value.
        words.push_back(word);
    }
    return words;
}

// "<<TAG", TAG made of letters, digits and underscores.
bool isHereDocument(const std::string& word)
{
    // At least one character has to follow the two signs, so a bare "<<" is an ordinary word.
    if (word.size() < 3 || word.compare(0, 2, "<<") != 0)
        return false;
    for (size_t i = 2; i < word.size(); ++i) {
        const char c = word[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

int toInt(const std::string& text, const std::string& what)
{
    // strtol reports overflow through errno but does not clear it on success, so an old value has
    // to be wiped first.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own check, because strtol then stops at the ending null just as
    // after a whole number. A remainder as in "12x" is refused, and so is a value that fits a long
    // but not an int.
    if (text.empty() || *end || errno || value < INT_MIN || value > INT_MAX)
        throw ScriptError(what + " is no number: \"" + text + "\"");
    return static_cast<int>(value);
}

uint64_t toLength(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull takes a minus sign and wraps the value, so "-1" would become the largest length; it
    // is refused by its first character.
    if (text.empty() || text[0] == '-' || *end || errno)
        throw ScriptError("length is no number: \"" + text + "\"");
    return value;
}

bool toBool(const std::string& text, const std::string& what)
{
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    throw ScriptError(what + " is not true or false: \"" + text + "\"");
}

struct ProtocolName
{
    const char* name;
    int value;
};

const ProtocolName ProtocolNames[] = {
    {"Automatic", 0}, {"MsRdp", 1}, {"MsRdp6", 2}, {"OstrelLumo", 3}, {"Console", 4}, {"MsICA", 5},
};

int protocolValue(const std::string& text)
{
    for (const ProtocolName& p : ProtocolNames) {
        if (text == p.name)
            return p.value;
    }
    // A name not in the table is read as a number, so a script can also give values that have no
    // name here.
    return toInt(text, "protocol");
}

// "OstrelLumo:42966[:version],MsRdp:3389"
std::vector<ScriptedProtocol> parseProtocols(const std::string& text)
{
    // "OstrelLumo:42966:7,MsRdp" gives protocol 3 with port 42966 and version 7, then protocol 1
    // with port 0. An empty text gives an empty list.
    std::vector<ScriptedProtocol> protocols;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        std::stringstream parts(item);
        std::string name, port, version;
        std::getline(parts, name, ':');
        std::getline(parts, port, ':');
        ScriptedProtocol p;
        p.protocol = protocolValue(name);
        p.port = port.empty() ? 0 : toInt(port, "protocol port");
        // This getline has no delimiter, so the version takes the rest of the item, further colons
        // included. It is set only when something follows the second colon.
        if (std::getline(parts, version))
            p.version = version;
        protocols.push_back(p);
    }
    return protocols;
}

// "X,Y"
void parsePair(const std::string& text, int* first, int* second, const std::string& what)
{
    // The text is cut at the first comma only: "1024,768" gives 1024 and 768, while "1,2,3" fails
    // because "2,3" is no number.
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw ScriptError(what + " wants two numbers: \"" + text + "\"");
    *first = toInt(text.substr(0, comma), what);
    *second = toInt(text.substr(comma + 1), what);
}

// key=value options after the fixed words of a directive.
class Options
{
public:
    // Sorts the words into values and bare flags. A directive takes out the ones it knows and then
    // calls Finish, which objects to whatever is left.
    Options(const std::vector<Word>& words, size_t from)
    {
        for (size_t i = from; i < words.size(); ++i) {
            const std::string& w = words[i].text;
            // The first equals sign divides key from value, so a value may hold more of them:
            // name=a=b has the value a=b.
            const size_t eq = w.find('=');
            if (eq == std::string::npos)
                m_flags.push_back(w);
            else
                m_values.emplace_back(w.substr(0, eq), w.substr(eq + 1));
        }
    }

    // Removes and returns the first value for the key. If a key that is taken once was given
    // twice, the second stays behind and makes Finish throw.
    std::optional<std::string> Take(const std::string& key)
    {
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            if (it->first == key) {
                std::string value = it->second;
                m_values.erase(it);
                return value;
            }
        }
        return std::nullopt;
    }

    std::vector<std::string> TakeAll(const std::string& key)
    {
        std::vector<std::string> all;
        // Each round removes one entry, so the loop ends, and the values keep the order of the
        // line.
        while (auto v = Take(key))
            all.push_back(*v);
        return all;
    }

    bool TakeFlag(const std::string& flag)
    {
        auto it = std::find(m_flags.begin(), m_flags.end(), flag);
        if (it == m_flags.end())
            return false;
        m_flags.erase(it);
        return true;
    }

    // Every option was known.
    void Finish() const
    {
        if (!m_values.empty())
            throw ScriptError("unknown option " + m_values.front().first);
        if (!m_flags.empty())
            throw ScriptError("unknown word " + m_flags.front());
    }

private:
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_flags;
};

void need(const std::vector<Word>& words, size_t count, const char* usage)
{
    // The count includes the directive itself, so 2 asks for one word after it.
    if (words.size() < count)
        throw ScriptError(std::string("usage: ") + usage);
}

// The rest of the line from word i on, as written (quotes kept).
std::string restOf(const std::string& line, const std::vector<Word>& words, size_t i)
{
    return i < words.size() ? line.substr(words[i].start) : std::string();
}

} // namespace

AllocationScript::AllocationScript()
    : m_soap(soap_new())
{
}

AllocationScript::~AllocationScript()
{
    // The C++ objects and then the other data of the context are released before the context
    // itself, since both belong to it. The policies that the assignments point to go with them.
    soap_destroy(m_soap);
    soap_end(m_soap);
    soap_free(m_soap);
}

std::shared_ptr<AllocationScript> AllocationScript::Load(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw ScriptError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

std::shared_ptr<AllocationScript> AllocationScript::Parse(const std::string& text)
{
    auto script = std::make_shared<AllocationScript>();
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Files with Windows line ends would otherwise keep a carriage return in their last word,
        // and a closing tag would not match.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    for (size_t n = 0; n < lines.size(); ++n) {
        // Kept from before a here-document moves n, so an error names the line with the directive.
        const int lineNumber = static_cast<int>(n + 1);
        try {
            std::vector<Word> words = splitWords(lines[n]);
            // The first word may have empty text; reading index 0 of an empty std::string gives
            // the null character, so the comparison is still valid.
            if (words.empty() || words[0].text[0] == '#')
                continue;
            // A last word "<<TAG" stands for the following lines up to TAG.
            std::string line = lines[n];
            if (isHereDocument(words.back().text)) {
                const std::string tag = words.back().text.substr(2);
                std::string document;
                size_t end = n + 1;
                // The closing line has to equal the tag exactly, without blanks around it. Each
                // text line gets its line break back.
                for (; end < lines.size() && lines[end] != tag; ++end)
                    document += lines[end] + "\n";
                if (end == lines.size())
                    throw ScriptError("no line " + tag + " ends the text");
                // The document takes the place of the tag word in the line too, at the same start,
                // so restOf finds it there just as text written on the line.
                line = line.substr(0, words.back().start) + document;
                words.back().text = document;
                n = end;
            }
            script->m_line = line;
            script->ReadLine(words);
        } catch (const ScriptError& e) {
            throw ScriptError("script line " + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return script;
}

void AllocationScript::ReadLine(const std::vector<Word>& words)
{
    const std::string& directive = words[0].text;
    if (directive == "user") {
        need(words, 2, "user NAME [password=TEXT] [admin]");
        Options o(words, 2);
        // The user may exist already through a role or assignment line. A second user line keeps
        // the old password unless it gives a new one, but sets admin anew, so leaving the word out
        // clears it.
        ScriptedUser& user = UserNamed(words[1].text);
        if (auto p = o.Take("password"))
            user.password = *p;
        user.admin = o.TakeFlag("admin");
        o.Finish();
    } else if (directive == "role") {
        need(words, 3, "role USER NAME [description=TEXT] [public=TEXT]");
        Options o(words, 3);
        ScriptedRole role;
        role.name = words[2].text;
        role.description = o.Take("description");
        role.isPublic = o.Take("public");
        // Runs after all known options are taken; called earlier, it would refuse valid ones.
        o.Finish();
        UserNamed(words[1].text).roles.push_back(role);
    } else if (directive == "assignment") {
        need(words, 2, "assignment USER [role=ROLE] name=TEXT address=TEXT ...");
        ReadAssignment(words);
    } else if (directive == "policy") {
        // The policy is stored in the latest assignment, so one has to exist; back() on an empty
        // list is undefined.
        if (m_assignments.empty())
            throw ScriptError("policy before any assignment");
        need(words, 2, "policy <Policy ...>...</Policy>");
        // The raw line is used because splitting drops the double quotes that XML attributes need.
        m_assignments.back().policy = ParsePolicy(restOf(m_line, words, 1));
    } else if (directive == "generations") {
        need(words, 2, "generations N...");
        // The line replaces the list rather than adding to it, so the last generations line
        // decides.
        m_generations.clear();
        for (size_t i = 1; i < words.size(); ++i)
            m_generations.push_back(toInt(words[i].text, "generation"));
    } else if (directive == "layout") {
        need(words, 3, "layout SERIAL NAME [default]");
        Options o(words, 3);
        layouts.push_back(ScriptedLayout{words[1].text, words[2].text, o.TakeFlag("default")});
        o.Finish();
    } else if (directive == "command") {
        need(words, 3, "command OPERATION ERRORCODE [description=TEXT] [message=TEXT]");
        Options o(words, 3);
        ScriptedCommandResult result;
        result.errorCode = toInt(words[2].text, "error code");
        if (auto d = o.Take("description"))
            result.description = *d;
        if (auto m = o.Take("message"))
            result.message = *m;
        o.Finish();
        // Results are kept by operation name; a later line for the same operation replaces the
        // earlier one.
        commandResults[words[1].text] = result;
    } else if (directive == "savelayout") {
        need(words, 2, "savelayout ERRORCODE");
        saveLayoutErrorCode = toInt(words[1].text, "error code");
    } else if (directive == "event") {
        need(words, 3, "event CODE DESCRIPTION");
        eventCode = static_cast<unsigned>(toInt(words[1].text, "code"));
        eventDescription = words[2].text;
    } else if (directive == "on") {
        ReadReply(words);
    } else {
        throw ScriptError("unknown directive " + directive);
    }
}

void AllocationScript::ReadAssignment(const std::vector<Word>& words)
{
    Options o(words, 2);
    ScriptedAssignment a;
    a.user = words[1].text;
    // Called only for its effect: it enters the user if no line has named it yet, so FindUser
    // knows everyone who has an assignment.
    UserNamed(a.user);
    // Without role= the role stays unset, and AssignmentsFor then finds the assignment only when
    // asked without a role.
    a.role = o.Take("role");
    a.name = o.Take("name");
    a.address = o.Take("address");
    a.hostname = o.Take("hostname");
    a.friendlyName = o.Take("friendly");
    a.assignmentRole = o.Take("assignmentrole");
    a.fault = o.Take("fault");
    if (auto v = o.Take("port"))
        a.port = toInt(*v, "port");
    if (auto v = o.Take("protocols"))
        a.protocols = parseProtocols(*v);
    if (auto v = o.Take("offset"))
        parsePair(*v, &a.offsetX, &a.offsetY, "offset");
    if (auto v = o.Take("size"))
        parsePair(*v, &a.width, &a.height, "size");
    if (auto v = o.Take("autofullscreen"))
        a.autoFullScreen = toBool(*v, "autofullscreen");
    if (auto v = o.Take("usballowed"))
        a.usbAllowed = toBool(*v, "usballowed");
    if (auto v = o.Take("usbdefault"))
        a.usbDefault = toBool(*v, "usbdefault");
    if (auto v = o.Take("commonpolicydefault"))
        a.commonPolicyDefault = toBool(*v, "commonpolicydefault");
    // Dynamic stands for 1 and Legacy for 0; other text has to be a number.
    if (auto v = o.Take("policytype"))
        a.policyType = *v == "Dynamic" ? 1 : *v == "Legacy" ? 0 : toInt(*v, "policytype");
    if (auto v = o.Take("errorcode"))
        a.errorCode = toInt(*v, "errorcode");
    // A fault text, even an empty one, or a nonzero error code turns fault information on;
    // errorcode=0 alone does not.
    a.hasFaultInformation = a.fault || a.errorCode != 0;
    // dynamic= is the one option that may be repeated, so all its values are collected.
    a.dynamicPolicy = o.TakeAll("dynamic");
    o.Finish();
    m_assignments.push_back(a);
}

void AllocationScript::ReadReply(const std::vector<Word>& words)
{
    const char* usage = "on OPERATION|* [user=NAME] [role=NAME] [times=N] fault|http|body|gzip|envelope|close|delay|hold ...";
    need(words, 3, usage);
    ScriptedReply r;
    r.operation = words[1].text;
    size_t i = 2;
    // The filters may come in any order. The first word that is none of them ends the loop and is
    // taken as the kind of reply, so filters have to stand before it.
    for (; i < words.size(); ++i) {
        const std::string& w = words[i].text;
        if (w.compare(0, 5, "user=") == 0)
            r.user = w.substr(5);
        else if (w.compare(0, 5, "role=") == 0)
            r.role = w.substr(5);
        else if (w.compare(0, 6, "times=") == 0)
            r.times = toInt(w.substr(6), "times");
        else
            break;
    }
    // If the line ends after its filters, i equals the number of words; this check keeps the next
    // line from reading past the end.
    need(words, i + 1, usage);
    const std::string kind = words[i].text;
    if (kind == "fault") {
        need(words, i + 3, "on ... fault CODE TEXT");
        r.kind = ScriptedReply::Kind::Fault;
        r.code = words[i + 1].text;
        r.text = words[i + 2].text;
    } else if (kind == "http") {
        need(words, i + 2, "on ... http STATUS [length=N] [CONTENT-TYPE [BODY]]");
        r.kind = ScriptedReply::Kind::Http;
        r.status = toInt(words[i + 1].text, "status");
        // In "on * http 200 length=10 text/plain hi", i goes from 2 to 4; the length moves it to
        // 5, so words 5 and 6 are the content type and the body. Without a length i stays at 4,
        // and the other two are looked for from there.
        i += 2;
        if (words.size() > i && words[i].text.compare(0, 7, "length=") == 0)
            r.announcedLength = toLength(words[i++].text.substr(7));
        if (words.size() > i)
            r.contentType = words[i].text;
        // The body is a single word, so blanks in it need quotes or a here-document, unlike the
        // XML kinds below, which take the rest of the line.
        r.text = words.size() > i + 1 ? words[i + 1].text : std::string();
    } else if (kind == "body" || kind == "gzip" || kind == "envelope") {
        need(words, i + 2, "on ... body|gzip|envelope XML");
        r.kind = kind == "body"   ? ScriptedReply::Kind::Body
                 : kind == "gzip" ? ScriptedReply::Kind::Gzip
                                  : ScriptedReply::Kind::Envelope;
        // Taken from the raw line to keep the quotes in the XML; splitting would drop them.
        r.text = restOf(m_line, words, i + 1);
    } else if (kind == "close") {
        r.kind = ScriptedReply::Kind::Close;
    } else if (kind == "delay") {
        need(words, i + 2, "on ... delay MILLISECONDS");
        r.kind = ScriptedReply::Kind::Delay;
        r.delayMs = toInt(words[i + 1].text, "delay");
    } else if (kind == "hold") {
        r.kind = ScriptedReply::Kind::Hold;
    } else {
        throw ScriptError("unknown reply " + kind);
    }
    // Replies keep the order of the script.
    replies.push_back(r);
}

ScriptedUser& AllocationScript::UserNamed(const std::string& name)
{
    // Names are compared exactly, case included. A new user starts without password, admin right
    // or roles, and a later user or role line fills them in.
    for (ScriptedUser& u : m_users) {
        if (u.name == name)
            return u;
    }
    m_users.push_back(ScriptedUser{name, std::nullopt, false, {}});
    return m_users.back();
}

wsdovra__Policy* AllocationScript::ParsePolicy(const std::string& xml)
{
    const std::string open = "<Policy";
    const size_t start = xml.find_first_not_of(" \t\n");
    // The opening tag is checked because the namespace is put in right behind it, at a fixed
    // distance from its start.
    if (start == std::string::npos || xml.compare(start, open.size(), open) != 0)
        throw ScriptError("a policy starts with <Policy");
    // The children are written without prefix in the allocation namespace.
    const std::string document = open + " xmlns=\"" + AllocationSoap::AllocationServiceNamespace() + "\""
        + xml.substr(start + open.size());
    // The context only borrows this local stream, so the pointer has to be cleared before the
    // method returns or throws.
    std::istringstream stream(document);
    m_soap->is = &stream;
    wsdovra__Policy* policy = nullptr;
    if (soap_begin_recv(m_soap) == SOAP_OK)
        policy = soap_get_wsdovra__Policy(m_soap, nullptr, "wsdovra:Policy", nullptr);
    // Ends the reading without freeing the policy. soap_destroy and soap_end wait for the
    // destructor, as they would also free the policies of earlier assignments.
    soap_end_recv(m_soap);
    m_soap->is = nullptr;
    if (!policy)
        throw ScriptError("the policy cannot be read (SOAP error " + std::to_string(m_soap->error) + ")");
    return policy;
}

const ScriptedUser* AllocationScript::FindUser(const std::string& name) const
{
    // Unlike UserNamed, this adds nothing and returns null for an unknown name. The pointer leads
    // into the script, which has to outlive it.
    for (const ScriptedUser& u : m_users) {
        if (u.name == name)
            return &u;
    }
    return nullptr;
}

std::vector<const ScriptedAssignment*> AllocationScript::AssignmentsFor(const std::string& user,
                                                                      const std::optional<std::string>& role) const
{
    std::vector<const ScriptedAssignment*> found;
    for (const ScriptedAssignment& a : m_assignments) {
        // Two unset roles are equal, but an unset role differs from an empty one, so asking
        // without a role does not find an assignment written with role=. Matches come back in
        // script order.
        if (a.user == user && a.role == role)
            found.push_back(&a);
    }
    return found;
}

bool AllocationScript::ServesGeneration(int generation) const
{
    return std::find(m_generations.begin(), m_generations.end(), generation) != m_generations.end();
}

} // namespace TestPeer
