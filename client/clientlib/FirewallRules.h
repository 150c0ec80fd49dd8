#pragma once

#include <map>
#include <string>

// What the access device's firewall start script drops: per chain (INPUT,
// OUTPUT, FORWARD) the destination ports of "--append" rules in the script's
// "start)" section, with whether each drops, and each chain's "--policy".
// Port texts are kept as written ("https" is not 443). Built, asked and
// deleted by one thread within one connection attempt.
class FirewallRules final
{
public:
    explicit FirewallRules(const std::string& scriptPath);

    // (Re)reads the script; an unreadable script gives no rules and ACCEPT policies.
    void Parse();

    bool IsOutboundBlocked(const std::string& port) const;
    bool IsInboundBlocked(const std::string& port) const;
    bool IsForwardBlocked(const std::string& port) const;
    bool IsOutboundBlocked(int port) const;
    bool IsInboundBlocked(int port) const;
    bool IsForwardBlocked(int port) const;

    // The value of the entry whose key equals port exactly, else def.
    static bool FindRule(const std::map<std::string, bool>& rules, const std::string& port, bool def);

private:
    using Rules = std::map<std::string, bool>;
    void handleRule(const std::string& text);
    void handlePolicy(const std::string& text);
    static int chainIndex(const std::string& chain); // 0 INPUT, 1 OUTPUT, 2 FORWARD, -1
    Rules* chainRules(const std::string& chain);
    bool* chainPolicy(const std::string& chain);

    Rules m_InputRules;
    Rules m_OutputRules;
    Rules m_ForwardRules;
    bool m_InputPolicyDrop = false;
    bool m_OutputPolicyDrop = false;
    bool m_ForwardPolicyDrop = false;
    std::string m_ScriptPath;
};
