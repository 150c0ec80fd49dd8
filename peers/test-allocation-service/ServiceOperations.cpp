// The operations that the generated server skeleton (AllocationServer.cpp)
// calls, one per request element. Each names its request to the service and
// says how its canned answer is built; TestAllocationService::Answer decides
// whether that answer or a scripted reply goes out.
//
// Runs on the service's thread.

#include "AllocationH.h"
#include "CannedAnswers.h"
#include "TestAllocationService.h"

using TestPeer::CannedAnswers;
using TestPeer::IncomingRequest;

namespace {

// The skeleton passes optional elements as pointers; an absent one becomes an empty string here.
std::string textOf(const std::string* text)
{
    return text ? *text : std::string();
}

// Unlike textOf, this keeps an absent element apart from an empty one: null gives no value, while
// a pointer to "" gives a value that is empty. Script matching on the role depends on that
// difference.
std::optional<std::string> optionalOf(const std::string* text)
{
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Finds the service through the connection's context, so these free functions need no global. fill
// runs inside this call or not at all, which is why the callers' lambdas may capture locals by
// reference. When a scripted reply, a wrong path or an unserved generation ends the request first,
// fill is skipped and the response object stays untouched.
int answer(struct soap* soap, const IncomingRequest& request, const std::function<void(CannedAnswers&)>& fill)
{
    return TestPeer::TestAllocationService::ServiceOf(soap).Answer(soap, request, fill);
}

// A generation from 1 to 3 makes Answer check that the script serves it. Because management stays
// false, the request is accepted on the client and resource paths and not on the management path.
IncomingRequest assignmentRequest(const char* operation, int generation, const std::string* uid,
                                  const std::string* role)
{
    IncomingRequest r;
    r.operation = operation;
    r.generation = generation;
    r.user = textOf(uid);
    r.role = optionalOf(role);
    return r;
}

// Works for any request type whose UserId and Password are string pointers. A null request still
// gives a valid record with an empty user and no password, so it can be recorded and matched by
// operation.
template <typename Request>
IncomingRequest commandRequest(const char* operation, const Request* request)
{
    IncomingRequest r;
    r.operation = operation;
    r.management = true;
    if (request) {
        r.user = textOf(request->UserId);
        r.password = optionalOf(request->Password);
    }
    return r;
}

// For management operations whose user, if there is one, sits elsewhere in the message; the caller
// fills that in afterwards. Generation stays 0, so the generation check is passed over.
IncomingRequest managementRequest(const char* operation)
{
    IncomingRequest r;
    r.operation = operation;
    r.management = true;
    return r;
}

} // namespace

// The operation has no role element, so r.role stays without a value, and a scripted reply that
// asks for a role cannot match it.
int __wsdovra__RequestRedirectL(struct soap* soap, _wsdovra__RequestRedirectL* in,
                                _wsdovra__RequestRedirectLResponse* out)
{
    const IncomingRequest r = assignmentRequest("RequestRedirectL", 1, in ? in->Uid : nullptr, nullptr);
    return answer(soap, r, [&](CannedAnswers& a) { out->RequestRedirectLResult = a.RedirectV1(r.user, r.role); });
}

// Differs from RequestRedirectL in passing the role on, both to the script matching and to the
// canned answer.
int __wsdovra__RequestRedirectByRoleL(struct soap* soap, _wsdovra__RequestRedirectByRoleL* in,
                                      _wsdovra__RequestRedirectByRoleLResponse* out)
{
    const IncomingRequest r = assignmentRequest("RequestRedirectByRoleL", 1, in ? in->Uid : nullptr,
                                                in ? in->Role : nullptr);
    return answer(soap, r,
                  [&](CannedAnswers& a) { out->RequestRedirectByRoleLResult = a.RedirectV1(r.user, r.role); });
}

// The 2 given here must go with RedirectV2 below: the number decides whether the script serves the
// call, and the method builds the matching result type.
int __wsdovra__RequestRedirectL2(struct soap* soap, _wsdovra__RequestRedirectL2* in,
                                 _wsdovra__RequestRedirectL2Response* out)
{
    const IncomingRequest r = assignmentRequest("RequestRedirectL2", 2, in ? in->Uid : nullptr, nullptr);
    return answer(soap, r, [&](CannedAnswers& a) { out->RequestRedirectL2Result = a.RedirectV2(r.user, r.role); });
}

// Second generation with a role; a missing Role element reaches RedirectV2 as no value, just as in
// RequestRedirectL2.
int __wsdovra__RequestRedirectByRoleL2(struct soap* soap, _wsdovra__RequestRedirectByRoleL2* in,
                                       _wsdovra__RequestRedirectByRoleL2Response* out)
{
    const IncomingRequest r = assignmentRequest("RequestRedirectByRoleL2", 2, in ? in->Uid : nullptr,
                                                in ? in->Role : nullptr);
    return answer(soap, r,
                  [&](CannedAnswers& a) { out->RequestRedirectByRoleL2Result = a.RedirectV2(r.user, r.role); });
}

int __wsdovra__RequestRedirectL3(struct soap* soap, _wsdovra__RequestRedirectL3* in,
                                 _wsdovra__RequestRedirectL3Response* out)
{
    // Not const, because the password is added from the nested Auth element, which may itself be
    // absent. It has to be set before answer() runs, since the request is recorded there.
    IncomingRequest r = assignmentRequest("RequestRedirectL3", 3, in ? in->Uid : nullptr, nullptr);
    if (in && in->Auth)
        r.password = optionalOf(in->Auth->Password);
    return answer(soap, r, [&](CannedAnswers& a) {
        // Passes the password and true, where the by-role variant passes no password and false.
        out->RequestRedirectL3Result = a.RedirectV3(r.user, r.role, r.password, true);
    });
}

int __wsdovra__RequestRedirectByRoleL3(struct soap* soap, _wsdovra__RequestRedirectByRoleL3* in,
                                       _wsdovra__RequestRedirectByRoleL3Response* out)
{
    // No password is taken from this message, so the recorded request has none either.
    const IncomingRequest r = assignmentRequest("RequestRedirectByRoleL3", 3, in ? in->Uid : nullptr,
                                                in ? in->Role : nullptr);
    return answer(soap, r, [&](CannedAnswers& a) {
        out->RequestRedirectByRoleL3Result = a.RedirectV3(r.user, r.role, std::nullopt, false);
    });
}

// The result carries nothing to fill in, so the lambda is empty and the response goes out as the
// skeleton made it. With generation 0 and management false, it is accepted on the client and
// resource paths whatever generations the script serves.
int __wsdovra__Reconfigure(struct soap* soap, _wsdovra__Reconfigure*, _wsdovra__ReconfigureResponse*)
{
    IncomingRequest r;
    r.operation = "Reconfigure";
    return answer(soap, r, [](CannedAnswers&) {});
}

// The message's content is not looked at; user and role stay empty in the record, though the raw
// bytes are still kept there.
int __wsdovra__RegisterEventL(struct soap* soap, _wsdovra__RegisterEventL*, _wsdovra__RegisterEventLResponse* out)
{
    IncomingRequest r;
    r.operation = "RegisterEventL";
    return answer(soap, r, [&](CannedAnswers& a) { out->RegisterEventLResult = a.EventResult(); });
}

// Same handling as RegisterEventL under its own operation name, so a script can answer the two
// differently.
int __wsdovra__RegisterEventL2(struct soap* soap, _wsdovra__RegisterEventL2*,
                               _wsdovra__RegisterEventL2Response* out)
{
    IncomingRequest r;
    r.operation = "RegisterEventL2";
    return answer(soap, r, [&](CannedAnswers& a) { out->RegisterEventL2Result = a.EventResult(); });
}

// The operation name serves three purposes: it is recorded, matched against the script and handed
// to CommandResult.
int __tarnixapi__DoCommandLogoff(struct soap* soap, _tarnixapi__DoCommandLogoff* in,
                                 _tarnixapi__DoCommandLogoffResponse* out)
{
    const IncomingRequest r = commandRequest("DoCommandLogoff", in);
    return answer(soap, r, [&](CannedAnswers& a) { out->DoCommandLogoffResult = a.CommandResult(r.operation); });
}

// Follows the same path as DoCommandLogoff; only the operation name and the result member differ.
int __tarnixapi__DoCommandReboot(struct soap* soap, _tarnixapi__DoCommandReboot* in,
                                 _tarnixapi__DoCommandRebootResponse* out)
{
    const IncomingRequest r = commandRequest("DoCommandReboot", in);
    return answer(soap, r, [&](CannedAnswers& a) { out->DoCommandRebootResult = a.CommandResult(r.operation); });
}

// The name given here must be spelled as scripts spell it, since matching compares the whole
// string.
int __tarnixapi__DoCommandPowercycle(struct soap* soap, _tarnixapi__DoCommandPowercycle* in,
                                     _tarnixapi__DoCommandPowercycleResponse* out)
{
    const IncomingRequest r = commandRequest("DoCommandPowercycle", in);
    return answer(soap, r,
                  [&](CannedAnswers& a) { out->DoCommandPowercycleResult = a.CommandResult(r.operation); });
}

// Nothing is read from the message, so the user is empty and a scripted reply for a named user
// does not match.
int __tarnixapi__AccessRestriction(struct soap* soap, _tarnixapi__AccessRestriction*,
                                   _tarnixapi__AccessRestrictionResponse* out)
{
    const IncomingRequest r = managementRequest("AccessRestriction");
    return answer(soap, r, [&](CannedAnswers& a) { out->AccessRestrictionResult = a.CommandResult(r.operation); });
}

int __tarnixapi__RequestMonitorLayoutIDs(struct soap* soap, _tarnixapi__RequestMonitorLayoutIDs* in,
                                         _tarnixapi__RequestMonitorLayoutIDsResponse* out)
{
    const IncomingRequest r = managementRequest("RequestMonitorLayoutIDs");
    // Both the request and its AccessDevice may be null. The serial number goes only to Layouts
    // and is not a field of the recorded request, so scripted replies cannot select on it.
    const std::string serial = in && in->AccessDevice ? textOf(in->AccessDevice->SerialNumber) : std::string();
    return answer(soap, r, [&](CannedAnswers& a) { out->RequestMonitorLayoutIDsResult = a.Layouts(serial); });
}

int __tarnixapi__RequestSaveLayoutInformation(struct soap* soap, _tarnixapi__RequestSaveLayoutInformation* in,
                                              _tarnixapi__RequestSaveLayoutInformationResponse* out)
{
    IncomingRequest r = managementRequest("RequestSaveLayoutInformation");
    // The user is nested in the layout; without a layout it stays empty and the request is
    // answered all the same.
    if (in && in->Layout)
        r.user = textOf(in->Layout->UserID);
    return answer(soap, r, [&](CannedAnswers& a) { out->RequestSaveLayoutInformationResult = a.SaveLayout(); });
}

int __tarnixapi__RequestValidateCredentials(struct soap* soap, _tarnixapi__RequestValidateCredentials* in,
                                            _tarnixapi__RequestValidateCredentialsResponse* out)
{
    // Credentials are optional as a whole and field by field, and what is present is copied before
    // the request is recorded.
    IncomingRequest r = managementRequest("RequestValidateCredentials");
    if (in && in->Credentials) {
        r.user = textOf(in->Credentials->UserID);
        r.password = optionalOf(in->Credentials->Password);
    }
    return answer(soap, r, [&](CannedAnswers& a) {
        // Credentials takes a plain string, so a missing password is checked as an empty one here,
        // while the record still shows that it was missing.
        out->RequestValidateCredentialsResult = a.Credentials(r.user, r.password.value_or(std::string()));
    });
}
