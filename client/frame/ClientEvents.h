#pragma once

// The event classes of the client frame and its process-wide services. Payload
// fields are public. The classes of the assignment management, the main window
// and the session bar are declared with those parts, apart from the three of
// theirs that carry nothing and that nothing posts (end of this file).

#include "CustomEvent.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// Asks the running assignment lookup to stop.
class CancelEvent : public CustomEvent<CancelEvent>
{
};

// Sets (hide false) or hides (hide true) the status dialog's text.
class MessageEvent : public CustomEvent<MessageEvent>
{
public:
    MessageEvent(const std::string& text_, bool hide_) : text(text_), hide(hide_) {}
    std::string text;
    bool hide;
};

// Opens the error dialog (queued).
class ErrorEvent : public CustomEvent<ErrorEvent>
{
public:
    explicit ErrorEvent(const std::string& message_) : message(message_) {}
    std::string message;
};

// Opens the message dialog (queued).
class ShowMessageBoxEvent : public CustomEvent<ShowMessageBoxEvent>
{
public:
    explicit ShowMessageBoxEvent(const std::string& text_) : text(text_) {}
    std::string text;
};

// Reports a failed assignment (queued).
class AssignmentFailedEvent : public CustomEvent<AssignmentFailedEvent>
{
public:
    explicit AssignmentFailedEvent(const std::string& message_) : message(message_) {}
    std::string message;
};

class ShowDisclaimerEvent : public CustomEvent<ShowDisclaimerEvent>
{
}; // queued
class ShowMainFormEvent : public CustomEvent<ShowMainFormEvent>
{
}; // queued
class HideMainFormEvent : public CustomEvent<HideMainFormEvent>
{
}; // queued
class ShowStatusDialogEvent : public CustomEvent<ShowStatusDialogEvent>
{
}; // queued
class HideStatusDialogEvent : public CustomEvent<HideStatusDialogEvent>
{
}; // queued

// The answer to one credential request, shared by the waiting worker and the
// event: the GUI thread stores the answer (_g_SetCredentialsFromUser), then
// calls MarkDone; the worker wakes up (no polling) and reads it.
class CredentialsCompletion
{
public:
    void MarkDone();
    // Waits until MarkDone; false when the wait was abandoned (shutdown).
    bool WaitDone();
    void Abandon();

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_isDone = false;
    bool m_abandoned = false;
};

// Asks the GUI thread for a user name and password (credentials dialog).
class GetCredentialsEvent : public CustomEvent<GetCredentialsEvent>
{
public:
    GetCredentialsEvent(const std::string& prompt_, std::shared_ptr<CredentialsCompletion> completion_)
        : prompt(prompt_), completion(std::move(completion_))
    {
    }
    GetCredentialsEvent(const GetCredentialsEvent&) = default;
    GetCredentialsEvent& operator=(const GetCredentialsEvent&) = delete;
    // A request that goes unanswered (no application to take it, or one
    // already torn down) releases its worker with no answer; after an answer
    // this changes nothing. The event is handled at once, never queued, so
    // no copy of it outlives the original.
    ~GetCredentialsEvent() override
    {
        if (completion)
            completion->Abandon();
    }
    std::string prompt;
    std::shared_ptr<CredentialsCompletion> completion;
};

// A connection status report; nothing acts on it.
class ConnectionStatusEvent : public CustomEvent<ConnectionStatusEvent>
{
public:
    ConnectionStatusEvent(int sessionId_, const std::string& text_, int status_, bool flag_)
        : sessionId(sessionId_), text(text_), status(status_), flag(flag_)
    {
    }
    int sessionId;
    std::string text;
    int status;
    bool flag;
};

class ShowConnectionStatusDialogEvent : public CustomEvent<ShowConnectionStatusDialogEvent>
{
};

// Shows or hides the application's main user interface.
class UiVisibleEvent : public CustomEvent<UiVisibleEvent>
{
public:
    explicit UiVisibleEvent(bool visible_) : visible(visible_) {}
    bool visible;
};

// A connect failed or a session ended.
class ConnectionEndedEvent : public CustomEvent<ConnectionEndedEvent>
{
public:
    ConnectionEndedEvent(bool flag_, int reason_, int sessionId_)
        : flag(flag_), reason(reason_), sessionId(sessionId_)
    {
    }
    bool flag;
    int reason;
    int sessionId;
};

// One delivered operating-system signal, on the GUI thread (SignalMonitor).
class SignalEvent : public CustomEvent<SignalEvent>
{
};

// Asks the application to run the modal event queue.
class InvokeCustomEvents : public CustomEvent<InvokeCustomEvents>
{
};

// Classes of the assignment management (a connect ended, a connect failed)
// and of the main window (print the connection threads) that carry nothing;
// nothing in the client posts them. Each has its type number all the same.
class ConnectTerminatedEvent : public CustomEvent<ConnectTerminatedEvent>
{
};
class ConnectErrorEvent : public CustomEvent<ConnectErrorEvent>
{
};
class PrintEvent : public CustomEvent<PrintEvent>
{
};
