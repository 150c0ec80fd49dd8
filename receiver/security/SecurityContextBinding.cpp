/*
 * Wires a context's six prompt signals to the user interface and its four phase signals to the
 * session's listener, if there is one. An emit in the context then works like a plain function
 * call: the handler runs to its end before the emitting code goes on. Calling bind twice on one
 * context would add a second set of handlers, so every prompt would appear twice.
 */
#include "SecurityContextBinding.h"

#include "ISecurityPrompts.h"
#include "ISecurityStatusListener.h"
#include "ReceiverSecurityContext.h"

namespace SecurityNS {

void SecurityContextBinding::bind(ReceiverSecurityContext& context, ISecurityPrompts& prompts,
                                  ISecurityStatusListener* listener)
{
    using C = ReceiverSecurityContext;
    ISecurityPrompts* p = &prompts;
    // The direct type is named because Qt's automatic choice would queue the call whenever the
    // emitting thread is not the context's own. The emitter reads result, user and password right
    // after the emit, so the answers must be written by then.
    QObject::connect(
        &context, &C::signalGetUsernamePassword, &context,
        [p](std::string host, bool& result, std::string& user, std::string& password) {
            p->getUsernamePassword(host, result, user, password);
        },
        Qt::DirectConnection);
    // User, old and new password are all std::string&, so swapping two of them would still
    // compile; keep the order equal in signal, lambda and prompt.
    QObject::connect(
        &context, &C::signalGetNewPassword, &context,
        [p](std::string host, bool& result, std::string& user, std::string& oldPassword, std::string& newPassword) {
            p->getNewPassword(host, result, user, oldPassword, newPassword);
        },
        Qt::DirectConnection);
    QObject::connect(&context, &C::signalPasswordChangeRequired, &context, [p] { p->passwordChangeRequired(); },
                     Qt::DirectConnection);
    QObject::connect(&context, &C::signalPasswordChangeFailure, &context, [p] { p->passwordChangeFailure(); },
                     Qt::DirectConnection);
    QObject::connect(&context, &C::signalNewPasswordTooShort, &context, [p] { p->newPasswordTooShort(); },
                     Qt::DirectConnection);
    QObject::connect(&context, &C::signalOldPasswordInvalid, &context, [p] { p->oldPasswordInvalid(); },
                     Qt::DirectConnection);
    // Must stay below the prompt connections, which are needed without a listener too. The lambdas
    // below use the pointer unchecked.
    if (!listener)
        return;
    QObject::connect(&context, &C::signalStatusAuthenticating, &context, [listener] { listener->statusAuthenticating(); },
                     Qt::DirectConnection);
    QObject::connect(&context, &C::signalStatusAuthorizing, &context, [listener] { listener->statusAuthorizing(); },
                     Qt::DirectConnection);
    QObject::connect(&context, &C::signalStatusAuthenticated, &context, [listener] { listener->statusAuthenticated(); },
                     Qt::DirectConnection);
    QObject::connect(&context, &C::signalStatusAuthorized, &context, [listener] { listener->statusAuthorized(); },
                     Qt::DirectConnection);
}

} // namespace SecurityNS
