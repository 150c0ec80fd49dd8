#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct soap;
class wsdovra__Policy;

namespace TestPeer {

// A script line that cannot be read: the message names the line.
class ScriptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ScriptedRole
{
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> isPublic; // the text sent as Public, if any
};

struct ScriptedProtocol
{
    int protocol = 0; // a wsdovra__SessionProtocol value
    int port = 0;
    std::optional<std::string> version;
};

// One resource assigned to a user, for the request without role (no role) or
// for the request with that role.
struct ScriptedAssignment
{
    std::string user;
    std::optional<std::string> role;
    std::optional<std::string> name, address, hostname, friendlyName, assignmentRole, fault;
    int port = 0; // the generation-1 RedirectPort
    int offsetX = 0, offsetY = 0, width = 0, height = 0;
    bool autoFullScreen = false, usbAllowed = false, usbDefault = false, commonPolicyDefault = false;
    int policyType = 0;
    int errorCode = 0;
    bool hasFaultInformation = false; // errorcode= or fault= given
    std::vector<std::string> dynamicPolicy;
    std::vector<ScriptedProtocol> protocols;
    wsdovra__Policy* policy = nullptr; // owned by the script's context
};

struct ScriptedUser
{
    std::string name;
    std::optional<std::string> password;
    bool admin = false;
    std::vector<ScriptedRole> roles;
};

// What the service answers in place of its canned answer.
struct ScriptedReply
{
    enum class Kind
    {
        Fault,    // a SOAP fault: code, text
        Http,     // an HTTP reply: status, content type, body
        Body,     // a SOAP 1.1 envelope around the given body content, status 200
        Gzip,     // the same, compressed with gzip (Content-Encoding: gzip)
        Envelope, // the given XML as the whole reply, status 200
        Close,    // the connection closed without a reply
        Delay,    // the canned answer after a pause
        Hold      // no answer until the service releases its held requests or stops
    };
    Kind kind = Kind::Fault;
    std::string operation; // "*" for every operation
    std::optional<std::string> user, role;
    int times = -1;        // -1: every matching request
    std::string code;      // Fault: the fault code as a QName
    std::string text;      // Fault: the fault string; Http, Body, Envelope: the body
    int status = 200;      // Http
    std::optional<uint64_t> announcedLength; // Http: the Content-Length sent, when not the body's
    std::string contentType = "text/html"; // Http
    int delayMs = 0;       // Delay
};

struct ScriptedLayout
{
    std::string serial; // "*" for every access device
    std::string name;
    bool isDefault = false;
};

struct ScriptedCommandResult
{
    int errorCode = 0;
    std::optional<std::string> description = std::string("OK");
    std::optional<std::string> message = std::string();
};

// The test allocation service's script: users, roles and assignments for the
// canned answers of all three generations, the management API's answers, and
// replies that replace the canned answer of an operation. Read from a small
// text, one directive per line (README.md of this folder lists them).
//
// The policies of the assignments are parsed into a SOAP context of the
// script's own, which lives as long as the script; the service reads them while
// it answers. A script is not changed after Parse; share it as
// std::shared_ptr<const AllocationScript>.
class AllocationScript final
{
public:
    // Throws ScriptError for a line it cannot read.
    static std::shared_ptr<AllocationScript> Parse(const std::string& text);
    static std::shared_ptr<AllocationScript> Load(const std::string& path);

    AllocationScript();
    ~AllocationScript();
    AllocationScript(const AllocationScript&) = delete;
    AllocationScript& operator=(const AllocationScript&) = delete;

    // The user of that name (named by any directive), or null.
    const ScriptedUser* FindUser(const std::string& name) const;
    // The assignments of a user for a role (none: the request without role).
    std::vector<const ScriptedAssignment*> AssignmentsFor(const std::string& user,
                                                          const std::optional<std::string>& role) const;
    bool ServesGeneration(int generation) const;

    std::vector<ScriptedLayout> layouts;
    std::map<std::string, ScriptedCommandResult> commandResults; // by operation name
    int saveLayoutErrorCode = 0;
    unsigned eventCode = 0;
    std::string eventDescription = "OK";
    std::vector<ScriptedReply> replies;

    // One word of a script line and where it starts on the line.
    struct Word;

private:
    void ReadLine(const std::vector<Word>& words);
    void ReadAssignment(const std::vector<Word>& words);
    void ReadReply(const std::vector<Word>& words);
    ScriptedUser& UserNamed(const std::string& name);
    wsdovra__Policy* ParsePolicy(const std::string& xml);

    std::vector<ScriptedUser> m_users;
    std::vector<ScriptedAssignment> m_assignments;
    std::vector<int> m_generations{1, 2, 3};
    std::string m_line; // the line being read, for directives that take its rest as written
    struct soap* m_soap;
};

} // namespace TestPeer
