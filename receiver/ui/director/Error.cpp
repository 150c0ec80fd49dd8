/*
 * Turns a message id into its text, icon and modality, and decides whether the message is shown at
 * all. The text is put together from literal sentences by small helpers that translate each piece
 * and add the HTML around it. Error::error is the way in: it filters by id and passes the message
 * to ErrorHandler, which later calls back into setupMessageBox to fill the box it has made. The
 * text switch and the presentation switch are separate, so a new id has to be considered in both.
 */
#include "Error.h"

#include "ErrorHandler.h"
#include "Globals.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

#include <initializer_list>

namespace Receiver {

namespace {

// The English literal is itself the lookup key, so changing even a blank in it loses its
// translation. When no translation is found Qt returns the literal unchanged.
QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// Sentences of one paragraph or list item: translated one by one, joined by two blanks.
QString sentences(std::initializer_list<const char*> texts)
{
    // {"A.", "B."} gives "A.  B."; a single sentence gets no blanks added.
    QStringList parts;
    for (const char* text : texts)
        parts << tr(text);
    return parts.join(QStringLiteral("  "));
}

// A heading, "<p>" and a body of sentences.
QString headed(const char* heading, std::initializer_list<const char*> body)
{
    // The heading is translated as a key of its own, so messages with the same heading share one
    // translation. The result is markup: a literal or translation that needs a "<" must write it
    // as an entity.
    return tr(heading) + QStringLiteral("<p>") + sentences(body);
}

// A numbered list of items, each made of sentences.
QString numbered(std::initializer_list<std::initializer_list<const char*>> items)
{
    // Each inner list becomes one "<li>" element, and its sentences stay together in that element;
    // the numbers themselves come from the HTML renderer.
    QString list = QStringLiteral("<ol>");
    for (const auto& item : items)
        list += QStringLiteral("<li>") + sentences(item) + QStringLiteral("</li>");
    return list + QStringLiteral("</ol>");
}

QString connectionLost()
{
    // Commas decide the structure here. Literals that follow each other without a comma are joined
    // by the compiler into one sentence with one translation key, while a comma starts a new
    // sentence. Adding or dropping one changes the keys and breaks the lookup of existing
    // translations.
    return headed("Connection Lost!", {"Possible reasons include the following:"}) +
           numbered({
               {"The Sender may have explicitly closed your connection.",
                "For example, if the remote desktop is logged out the connection may be closed."},
               {"If you connected to a desktop that was not logged in and another user logged in your connection "
                "will be disconnected."},
               {"If you were connected to a logged in desktop and the logged-in user disconnects your connection "
                "will be disconnected too."},
               {"The network may have been disconnected, closed, or temporarily disrupted."},
               {"The Sender service/daemon may have been stopped, re-started, or killed."},
               {"The Sender system may have been stopped/shutdown, or re-started."},
               {"If connecting to a UNIX system the X Server may have been stopped or re-started."},
               {"The Sender or X Server may have experienced a failure."},
           });
}

// The longest text: each item names a cause first and, where there is one, the check or remedy in
// sentences of the same item, so that they stay under one number.
QString unableToConnect()
{
    return headed("Unable to connect to Sender!", {"There are several possibilities:"}) +
           numbered({
               {"The hostname or IP address that you entered is incorrect or invalid.",
                "Verify that the hostname or IP address that you entered is correct."},
               {"A firewall is blocking incoming connections on the Sender or Receiver system.",
                "You may need to disable or configure your firewall to allow incoming connections.",
                "Note that Windows XP SP2 and RedHat Enterprise Linux enable a firewall by default.",
                "Please consult the README.txt and User's Guide for the most recent information on configuring "
                "firewalls."},
               {"A Sender is not running on the system you are attempting to connect to.",
                "Verify that the Sender is running on the system that you are trying to connect to."},
               {"The Sender system is not started or connected to the network. You could try a basic connectivity "
                "test, such as ping."},
               {"The network is not configured correctly.",
                "For example, DNS may not have resolved the name of the Sender system correctly or your /etc/hosts "
                "file, if using UNIX, does not have the proper IP address mapped to the hostname.",
                "Try entering the IP address of the Sender."},
               {"The Sender is started and listening on a different network interface than the one you are "
                "attempting to connect to.",
                "This could be the case if the Sender system has multiple NICs, it is a multi-homed system, or "
                "there is a virtual ethernet device installed.",
                "If this is true you may need to specify the binding order of hostnames to IP address."},
               {"If you are attempting to connect to a UNIX system you may have entered an incorrect screen number."},
               {"The Sender system has changed networks and been assigned a new IP address after the Sender was "
                "started.",
                "If this is the case you'll need to re-start the Sender service/daemon."},
           });
}

QString authenticationFailed()
{
    // The closing advice is translated separately and added after "</ol>", so it stands below the
    // list and not as a further item.
    return headed("Authentication failed!", {"Possible reasons include the following:"}) +
           numbered({
               {"The authentication credentials that you entered, such as domain name, user name and password, are "
                "not valid or recognized by the Sender system."},
               {"The Sender's authentication is not configured appropriately."},
           }) +
           tr("Please consult the User's manual and README.txt for the latest directions and issues with respect to "
              "configuring authentication.");
}

// Icon and modality of a message; unlisted ids are modal information boxes.
struct Presentation
{
    // Chooses only the symbol; it has no effect on whether the caller waits.
    QMessageBox::Icon icon;
    // Decides how ErrorHandler shows the box: a modal one runs until the user closes it, a
    // modeless one is shown and control returns at once. A synchronous caller therefore waits for
    // the user only when this is true.
    bool modal;
};

// Works from the id alone, so one message looks the same wherever it is raised.
Presentation presentationOf(Error::ErrorId id)
{
    // The groups pair icon and modality independently: SetupModeSequenceReset is critical yet
    // modeless, while PasswordTooShort is only a warning but modal.
    switch (id) {
    case Error::EsSessionNotCreated:
    case Error::ConsoleEnabled:
    case Error::BrowserNotStarted:
    case Error::HelpFileNotFound:
    case Error::PasswordChangeRequired:
    case Error::PasswordChangeFailed:
        return {QMessageBox::Critical, true};
    case Error::SetupModeSequenceReset:
    case Error::SetupModeSequenceDisabled:
    case Error::BrowserNotFound:
        // These box do not hold up the user: even a synchronous call returns while the box is
        // still open.
        return {QMessageBox::Critical, false};
    case Error::InvalidBrowser:
        return {QMessageBox::Information, false};
    case Error::SetupModeSequenceTooShort:
    case Error::SetupModeSequenceTooLong:
    case Error::SetupModeSequenceBadKeys:
    case Error::SetupModeSpaceWithoutModifier:
    case Error::PasswordTooShort:
    case Error::OldPasswordInvalid:
    case Error::PasswordsDoNotMatch:
        // Rejected input: the box is modal, so a synchronous caller goes on only after the user
        // has closed it.
        return {QMessageBox::Warning, true};
    default:
        // ConnectionLost and UnableToConnect, among others, end here, and so does a plain int that
        // matches no enumerator.
        return {QMessageBox::Information, true};
    }
}

// The password-change messages (32 to 36), shown even while message dialogs are off.
bool isAlwaysShown(Error::ErrorId id)
{
    // A range test, which works because these ids are numbered without gaps: 33 passes, 31 and 37
    // do not. Another id that must be shown even then needs a number in this range or a test of
    // its own.
    return id >= Error::PasswordTooShort && id <= Error::PasswordsDoNotMatch;
}

} // namespace

QString Error::getErrorString(ErrorId id)
{
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // that has no text. Unlisted numbers fall through to the return at the end.
    switch (id) {
    case ConnectionLost: return connectionLost();
    case UnableToConnect: return unableToConnect();
    case AuthenticationFailed: return authenticationFailed();
    case DirectoryNotFound: return tr("Directory not found or can't access!");
    case UserNotFoundInDirectory: return tr("User not found in directory!");
    case AuthorizationFailed:
        // Three sentences in one paragraph, without a numbered list, because they describe one
        // procedure and not alternative causes.
        return headed("Authorization failed!",
                      {"When you attempt to connect to another user's desktop a dialog is displayed on the Sender "
                       "desktop asking the logged in user to allow your connection.",
                       "A user is not allowed to connect to another user's desktop unless they are explicitly "
                       "allowed/authorized.",
                       "Either you were not granted access or the dialog timed-out and you were implicitly denied "
                       "access."});
    case EsAuthenticationFailed: return tr("Authentication to the Enterprise Directory Service failed!");
    case EsSessionNotCreated: return tr("Could not create an Enterprise Directory Session!");
    case EsLookupFailed: return tr("Could not lookup the users systems on the Enterprise Directory Service!");
    case EsNoSystemsAssigned: return tr("No systems were assigned to the user in the Enterprise Directory Service!");
    case SetupModeSequenceTooShort: return tr("Setup Mode hotkey sequence too short.");
    case SetupModeSequenceTooLong: return tr("Setup Mode hotkey sequence too long.");
    case SetupModeSequenceBadKeys:
        // The rule has two parts, what keys are allowed and how they are pressed, and each is a
        // translation key of its own.
        return sentences({"Setup Mode hotkey sequence may only consist of Ctrl, Alt, Shift and Space.",
                          "The sequence must start with Ctrl, Alt or Shift, and the first key pressed must be held "
                          "down through the entire sequence."});
    case SetupModeSpaceWithoutModifier: return tr("A space may only be entered after Ctrl, Alt or Shift is pressed");
    case SetupModeSequenceReset:
        return sentences({"Setup Mode hotkey sequence is invalid.", "The sequence has been reset to the default."});
    case SetupModeSequenceDisabled:
        return sentences({"Setup Mode hotkey sequence is invalid.", "The sequence has been disabled."});
    case ConsoleEnabled:
        return headed("Connection denied!",
                      {"The Rask remote console is enabled on the remote system you are trying to connect to.",
                       "The Rask remote console must be disabled by re-configuring the system in User Mode before a "
                       "connection is allowed."});
    case BrowserNotFound:
        return headed("Browser not found.",
                      {"Specified browser not found.", "Unable to find a suitable default.",
                       "Help system unavailable."});
    case InvalidBrowser: return headed("Invalid browser specified.", {"Using default browser."});
    case BrowserNotStarted: return headed("Unable to start browser.", {"Help system unavailable."});
    case HelpFileNotFound:
        return headed("Help file not found.",
                      {"Reinstall the Lumo Receiver software to restore the documentation files."});
    case DnsLookupFailed:
        // The same heading as for UnableToConnect and ConnectTimeout; only the body tells the user
        // that name resolution was the step that failed.
        return headed("Unable to connect to Sender!",
                      {"The Receiver was unable to resolve the specified hostname or IP Address.",
                       "Verify that you entered the value correctly."});
    case ConnectTimeout:
        // Unlike the lookup failure above, this text says that the name was resolved and the
        // Sender did not answer.
        return headed("Unable to connect to Sender!",
                      {"The Receiver resolved the specified hostname or IP address, but cannot connect to the Sender.",
                       "Verify that the system is accessible on your network and that the Lumo Sender service has "
                       "been started.",
                       "Be sure the Sender is listening on a public IP address and is not blocked by a firewall."});
    case ResolutionNotMatched:
        return sentences({"The Sender was unable to match the requested Receiver resolution.",
                          "Connection is proceeding using the current Sender resolution."});
    case PasswordTooShort:
        // The two blanks at the end belong to the first key. They separate it from the remark in
        // parentheses, since these parts are joined with a plain + and not by sentences.
        return tr("The password is shorter than required.  ") +
               tr("(The password could also be too long, be too recent in its change history, not have enough "
                  "unique characters, or not meet another password policy requirement.)");
    case PasswordChangeRequired: return tr("You must change your password before logging on.");
    case OldPasswordInvalid:
        // Both sentences form one literal and so one translation key, with the two blanks inside
        // it.
        return tr("The User name or old password is incorrect.  Letters in passwords must be typed using the "
                  "correct case.");
    case PasswordChangeFailed: return tr("Failed to change your password.");
    case PasswordsDoNotMatch:
        return tr("The passwords you typed do not match.  Type the new password in both text boxes.");
    }
    // Reached for a number without an enumerator, such as 5; the caller gets a null string and the
    // box would have no text.
    return QString();
}

void Error::setupMessageBox(QMessageBox* box, ErrorId id)
{
    // The box must already exist and be set to rich text by the caller, because this function does
    // not set the text format.
    const Presentation presentation = presentationOf(id);
    box->setIcon(presentation.icon);
    // Must be set before the box is shown: ErrorHandler reads it back from the box to choose
    // between waiting and returning.
    box->setModal(presentation.modal);
    box->setMinimumWidth(300);
    box->setText(getErrorString(id));
}

// The filter comes before the handler is fetched, so a dropped message creates no GUI object. With
// dialogs off, id 0 ends here while id 32 goes on.
void Error::error(ErrorId id, QWidget* parent, bool async)
{
    // Dropped with dialogs off: no box and no log line either.
    if (!Globals::isShowGuiDialogs && !isAlwaysShown(id))
        return;
    ErrorHandler* handler = ErrorHandler::instance();
    // The asynchronous path posts an event and returns; the synchronous path blocks in the
    // handler.
    if (async)
        handler->displayAsyncMessage(id, parent);
    else
        handler->displaySyncMessage(id, parent);
}

} // namespace Receiver
