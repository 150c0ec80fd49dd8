#pragma once

// The process-wide services through which the client library and the worker
// threads reach the configuration, the user interface and the user. Posting is
// safe from any thread; the application owns and frees the posted events. The
// logging services (_g_SysLog, _g_SysLogText, _g_FileLog) are in DebugLog.h.

#include <QString>

#include <memory>
#include <string>

class IAssignmentQueue;
class IClientApplication;
class InternalSettings;
class SignalMonitor;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

// Set once by main (GUI thread) before the services are used.
void _g_SetConfiguration(ostrel_dovra_clientlib::CxConfiguration* configuration);
void _g_SetInternalSettings(InternalSettings* settings);
void _g_SetApplication(IClientApplication* application);
void _g_SetAssignmentQueue(std::unique_ptr<IAssignmentQueue> queue);
void _g_SetSignalMonitor(SignalMonitor* monitor);

ostrel_dovra_clientlib::CxConfiguration* _g_GetConfiguration();
InternalSettings* _g_GetInternalSettings();
// The process's queue for the GUI thread, which is where it is deleted; any
// other thread takes an AssignmentQueueHold. Setting another queue deletes
// the one before as the end does (closed, and once no thread holds it).
IAssignmentQueue* _g_GetAssignmentQueue();
// The SIGUSR1 monitor to which observers (the session bar) register.
SignalMonitor* _g_GetSignalMonitor();

// Reconnect flag and roles (atomic / locked copies: written on the GUI thread,
// read on the assignment lookup thread).
void _g_SetReconnecting(int unused);
void _g_ClearReconnecting();
bool _g_IsReconnecting();
void _g_SetForcedRole(const QString& role);
QString _g_GetForcedRole();
void _g_SetConnectionRole(const QString& role);
QString _g_GetConnectionRole();
// InternalSettings::SetInt, then SaveSettings. Any thread.
void _g_SetInternalSetting(const std::string& key, int value);

// Screen geometry from the application, under the process mutex.
void _g_GetVirtualScreenSize(unsigned* width, unsigned* height);
void _g_GetPhysicalScreenSize(int* width, int* height);
void _g_GetSessionScreenSize(int* width, int* height, int span);
void _g_GetWorkArea(int* x, int* y, int* width, int* height);

// Events posted to the application.
void _g_PostCancelEvent();
void _g_ShowStatusMessage(const QString& text);
void _g_ShowStatusMessage(const std::string& text);
void _g_HideStatusMessage();
void _g_ShowWaitStatus(bool show, int unused1 = 0, int unused2 = 0);
void _g_PostErrorEvent(const std::string& message);
void _g_PostConnectionStatus(int sessionId, const std::string& text, int status);
void _g_ShowConnectionStatusDialog();
void _g_ShowMessageBox(const std::string& text);
// Posts the pending connect-failure text as a message box first (if any), then
// ConnectionEndedEvent.
void _g_PostConnectionEnded(bool flag, int reason, int sessionId);

// The last connect failure reported by the receiver (process mutex).
void _g_SetConnectError(const std::string& text);
std::string _g_GetConnectError();
bool _g_HasConnectError();
void _g_ClearConnectError();
// The user text for a receiver failure code; "" for any other code.
std::string _g_GetConnectErrorText(int unused, int code);

// Asks the GUI thread for a user name and password and waits (without
// polling) for the answer; one request at a time. Not on the GUI thread.
void _g_GetCredentialsFromUser(const std::string& prompt, std::string& user, std::string& password);
// Stores the dialog's answer; called on the GUI thread before the completion
// is marked done.
void _g_SetCredentialsFromUser(const std::string& user, const std::string& password);
// Wipes the stored answer over its full length.
void _g_ClearCredentialsFromUser();

// Queued first-time connect and reconnect requests (GUI thread). Entries are
// kept as (host, user) pairs and compared whole.
void _g_AddPendingConnect(const std::string& host, const std::string& user);
bool _g_IsPendingConnect();
void _g_GetPendingConnect(std::string& host, std::string& user);
void _g_AddPendingReconnect(const std::string& host, const std::string& user);
bool _g_IsPendingReconnect();
void _g_GetPendingReconnect(std::string& host, std::string& user);

// The orderly end of the client (GUI thread): ends the running sessions and
// waits for their threads (IClientApplication::EndSessions: the receiver and
// rdesktop are left and ended, and nothing of theirs runs on), closes the
// system log, deletes the assignment queue (once no thread holds it), saves
// the main window position and the internal settings (then empties them),
// and asks the event loop to end with status 0. Only the last step runs again
// on later calls. Wakes a waiting credential request with an empty answer
// first, so that no session waits for the user while it is ended.
//
// A step that turns an event loop of its own (a management call, a dialog, a
// pause) may see the end run inside that loop: the loop then returns at once,
// and the step returns to the event loop at once too, touching nothing the
// end deleted (the assignment queue above all).
void _g_Shutdown();
// True from the first _g_Shutdown on. Any thread.
bool _g_IsShuttingDown();
