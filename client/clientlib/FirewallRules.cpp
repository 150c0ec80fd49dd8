/*
 * Reads a firewall start script as text, without running it, and answers whether a port is dropped
 * in a chain. Parse walks the lines of the start section and passes appended rules to handleRule
 * and policy lines to handlePolicy, which fill a port map and a drop flag for each of the three
 * chains. The queries look in the chain's map first and fall back to its flag. They see the script
 * as it was at the last Parse, which the constructor runs once.
 */
#include "FirewallRules.h"

#include "StringUtils.h"

#include <fstream>
#include <vector>

namespace {

// Lines (or a line joined with its continuation) of this length or more are
// skipped, as the working buffer of the rule reader holds 1023 characters.
constexpr size_t WorkingBufferSize = 1024;

// Runs of spaces count as one separator and give no empty tokens; tabs do not separate.
std::vector<std::string> splitOnSpaces(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string::npos)
            break;
        const size_t end = text.find(' ', start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        pos = end == std::string::npos ? text.size() : end;
    }
    return tokens;
}

bool same(const std::string& a, const char* b)
{
    return CompareNoCase(a, b) == 0;
}

// The first three tokens of a rule or policy line are valid.
bool validHead(const std::vector<std::string>& t)
{
    return t.size() >= 3 && !t[0].empty() && t[0][0] != '#';
}

} // namespace

FirewallRules::FirewallRules(const std::string& scriptPath) : m_ScriptPath(scriptPath)
{
    Parse();
}

void FirewallRules::Parse()
{
    // Everything is cleared before the file is opened, so an unreadable script leaves no results
    // from an earlier Parse.
    m_InputRules.clear();
    m_OutputRules.clear();
    m_ForwardRules.clear();
    m_InputPolicyDrop = m_OutputPolicyDrop = m_ForwardPolicyDrop = false;
    std::ifstream script(m_ScriptPath);
    if (!script)
        return;
    bool inStart = false;
    std::string line;
    while (std::getline(script, line)) {
        if (line.empty() || line.size() >= WorkingBufferSize || line[0] == '#')
            continue;
        if (line.find("start)") != std::string::npos)
            inStart = true;
        else if (line.find("stop)") != std::string::npos)
            inStart = false;
        if (!inStart)
            continue;
        if (line.find("--append") != std::string::npos) {
            std::string text = line;
            // A backslash joins the rule with the one line after it and becomes a space, so that
            // it is not a token of its own. At the end of the file the joined part is empty.
            if (text.find('\\') != std::string::npos) {
                std::string next;
                std::getline(script, next);
                text += " " + next;
                text[text.find('\\')] = ' ';
                if (text.size() >= WorkingBufferSize)
                    continue;
            }
            handleRule(text);
        } else if (line.find("--policy") != std::string::npos) {
            handlePolicy(line);
        }
    }
}

int FirewallRules::chainIndex(const std::string& chain)
{
    static const char* const Chains[] = {"INPUT", "OUTPUT", "FORWARD"};
    for (int i = 0; i < 3; ++i)
        if (same(chain, Chains[i]))
            return i;
    return -1;
}

FirewallRules::Rules* FirewallRules::chainRules(const std::string& chain)
{
    Rules* const rules[] = {&m_InputRules, &m_OutputRules, &m_ForwardRules};
    const int i = chainIndex(chain);
    return i < 0 ? nullptr : rules[i];
}

bool* FirewallRules::chainPolicy(const std::string& chain)
{
    bool* const policies[] = {&m_InputPolicyDrop, &m_OutputPolicyDrop, &m_ForwardPolicyDrop};
    const int i = chainIndex(chain);
    return i < 0 ? nullptr : policies[i];
}

void FirewallRules::handleRule(const std::string& text)
{
    // A rule with --match is left out, so its port gets the chain's policy unless another rule
    // names it.
    if (text.find("--match") != std::string::npos)
        return;
    const std::vector<std::string> t = splitOnSpaces(text);
    if (!validHead(t))
        return;
    Rules* rules = chainRules(t[2]);
    if (!rules)
        return;
    std::string port;
    bool dropped = false;
    // Options are walked in pairs after the chain name. In "iptables --append INPUT --protocol tcp
    // --destination-port 80 --jump DROP", i is 3 and then 5, where t[6] gives port 80 and t[8] the
    // target DROP.
    for (size_t i = 3; i + 1 < t.size(); i += 2) {
        if (!same(t[i], "--destination-port"))
            continue;
        port = t[i + 1];
        // A port without a target after it is still recorded, as not dropped.
        if (i + 3 >= t.size())
            break;
        if (same(t[i + 3], "DROP"))
            dropped = true;
        i += 2; // the jump option and its target
    }
    // emplace keeps the first rule for a port; a later one for the same port changes nothing.
    if (!port.empty())
        rules->emplace(port, dropped);
}

void FirewallRules::handlePolicy(const std::string& text)
{
    const std::vector<std::string> t = splitOnSpaces(text);
    if (!validHead(t) || t.size() < 4)
        return;
    bool* policy = chainPolicy(t[2]);
    if (!policy)
        return;
    // A target other than DROP or ACCEPT leaves the flag as it was, and the last policy line with
    // one of these two decides for the chain.
    if (same(t[3], "DROP"))
        *policy = true;
    else if (same(t[3], "ACCEPT"))
        *policy = false;
}

bool FirewallRules::FindRule(const std::map<std::string, bool>& rules, const std::string& port, bool def)
{
    const auto it = rules.find(port);
    return it == rules.end() ? def : it->second;
}

bool FirewallRules::IsOutboundBlocked(const std::string& port) const
{
    return FindRule(m_OutputRules, port, m_OutputPolicyDrop);
}

bool FirewallRules::IsInboundBlocked(const std::string& port) const
{
    return FindRule(m_InputRules, port, m_InputPolicyDrop);
}

bool FirewallRules::IsForwardBlocked(const std::string& port) const
{
    return FindRule(m_ForwardRules, port, m_ForwardPolicyDrop);
}

bool FirewallRules::IsOutboundBlocked(int port) const
{
    // The number is looked up as decimal text, so 443 finds a rule written "443" but not "0443".
    return IsOutboundBlocked(std::to_string(port));
}

bool FirewallRules::IsInboundBlocked(int port) const
{
    return IsInboundBlocked(std::to_string(port));
}

bool FirewallRules::IsForwardBlocked(int port) const
{
    return IsForwardBlocked(std::to_string(port));
}
