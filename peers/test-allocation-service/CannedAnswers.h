#pragma once

#include "AllocationScript.h"

#include <functional>
#include <optional>
#include <string>

struct soap;
class wsdovra__RedirectDocument;
class wsdovra__RedirectDocument2;
class wsdovra__RedirectDocument3;
class wsdovra__GenericResult;
class tarnixapi__TApiGenericReturnList;
class tarnixapi__MLOInformationList;
class tarnixapi__SaveLayoutResult;
class tarnixapi__CredentialsResult;

namespace TestPeer {

// The canned answers of the test allocation service, built from its script on
// the context of the connection they answer on (the context owns what they
// make; the policies stay the script's).
//
// An assignment request finds its user (every user a directive names; else an
// error document "Unknown user: UID"); generation 3 without role checks the
// password of a user that has one against the request's Auth ("Invalid
// credentials"); a request without role gets the user's roles when there are
// any, else the assignments scripted without role; a request with a role the
// assignments of that role ("Unknown role: ROLE" when the user lacks it).
// Generations 1 and 2 name the first assignment ("No resource is assigned to
// UID" when there is none), generation 3 lists them all.
//
// Runs on the service's thread, one connection at a time.
class CannedAnswers final
{
public:
    CannedAnswers(struct soap* soap, const AllocationScript& script);

    wsdovra__RedirectDocument* RedirectV1(const std::string& uid, const std::optional<std::string>& role);
    wsdovra__RedirectDocument2* RedirectV2(const std::string& uid, const std::optional<std::string>& role);
    // password: the Auth password of a request without role, if it had one.
    wsdovra__RedirectDocument3* RedirectV3(const std::string& uid, const std::optional<std::string>& role,
                                           const std::optional<std::string>& password, bool checkPassword);

    // The Returns of a session command or of AccessRestriction: one entry, the
    // scripted result of that operation (ErrorCode 0, "OK", "" unless scripted).
    tarnixapi__TApiGenericReturnList* CommandResult(const std::string& operation);
    // The layouts scripted for this access device's serial number or for "*".
    tarnixapi__MLOInformationList* Layouts(const std::string& serial);
    tarnixapi__SaveLayoutResult* SaveLayout();
    // Authenticated when the user is known and has this password; administrator
    // when also scripted "admin".
    tarnixapi__CredentialsResult* Credentials(const std::string& user, const std::string& password);
    wsdovra__GenericResult* EventResult();

private:
    struct Lookup;
    Lookup LookUp(const std::string& uid, const std::optional<std::string>& role,
                  const std::optional<std::string>& password, bool checkPassword) const;
    // Generations 1 and 2: the role list, the first assignment as the target
    // (target() adds what the generation has beyond the common fields), or an
    // error document.
    template <typename Document>
    void FillTarget(Document* document, const std::string& uid, const std::optional<std::string>& role,
                    const std::function<void(const ScriptedAssignment&)>& target);
    std::string* Text(const std::string& text);
    std::string* Text(const std::optional<std::string>& text);

    struct soap* m_soap;
    const AllocationScript& m_script;
};

} // namespace TestPeer
