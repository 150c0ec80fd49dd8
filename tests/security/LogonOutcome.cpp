/*
 * Runs one logon through CreateSenderProxy and turns a proxy or a caught exception into a
 * LogonOutcome, so that a test can compare either ending with a single expected value.
 */
#include "LogonOutcome.h"

#include "AuthenticationCancelledException.h"
#include "BadSenderSecurityContextException.h"
#include "NotAuthenticatedException.h"
#include "NotAuthorizedException.h"

namespace SecurityTest {

using namespace SecurityNS;

LogonOutcome runLogon(ReceiverSecurityContext& context, const Receiver::IReceiverIntfPrx& receiver)
{
    LogonOutcome result;
    try {
        result.proxy = context.CreateSenderProxy(receiver);
        result.what = "proxy";
    } catch (const NotAuthenticatedException& e) {
        // The status comes from the exception; the cancelled and unexpected cases carry no status
        // and keep the default -1, with the exception's text in what instead.
        result = outcome("NotAuthenticated", e.getSecurityStatus());
    } catch (const NotAuthorizedException& e) {
        result = outcome("NotAuthorized", e.getSecurityStatus());
    } catch (const BadSenderSecurityContextException& e) {
        result = outcome("BadSenderSecurityContext", e.getSecurityStatus());
    } catch (const AuthenticationCancelledException& e) {
        result = outcome(std::string("Cancelled:") + e.what());
    } catch (const std::exception& e) {
        result = outcome(std::string("unexpected:") + e.what());
    }
    return result;
}

} // namespace SecurityTest
