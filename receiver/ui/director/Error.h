#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace Receiver {

// The catalogue of user messages: every message box that reports a failure or a
// rejected input. A caller names the message by id, the window it belongs to (or
// none) and whether it waits; the catalogue gives the rich text, the icon and the
// modality, and the box is always built and shown on the GUI thread.
class Error final
{
public:
    // Numbers are fixed: callers may pass them as plain ints.
    enum ErrorId {
        ConnectionLost = 0,
        UnableToConnect = 1,
        AuthenticationFailed = 2,
        DirectoryNotFound = 3,
        UserNotFoundInDirectory = 4,
        AuthorizationFailed = 6,
        EsAuthenticationFailed = 14,
        EsSessionNotCreated = 15,
        EsLookupFailed = 16,
        EsNoSystemsAssigned = 17,
        SetupModeSequenceTooShort = 18,
        SetupModeSequenceTooLong = 19,
        SetupModeSequenceBadKeys = 20,
        SetupModeSpaceWithoutModifier = 21,
        SetupModeSequenceReset = 22,
        SetupModeSequenceDisabled = 23,
        ConsoleEnabled = 24,
        BrowserNotFound = 25,
        InvalidBrowser = 26,
        BrowserNotStarted = 27,
        HelpFileNotFound = 28,
        DnsLookupFailed = 29,
        ConnectTimeout = 30,
        ResolutionNotMatched = 31,
        PasswordTooShort = 32,
        PasswordChangeRequired = 33,
        OldPasswordInvalid = 34,
        PasswordChangeFailed = 35,
        PasswordsDoNotMatch = 36,
    };

    Error() = delete;

    // The message's rich text, each sentence translated in the context QObject;
    // empty for an id the catalogue does not list. Any thread.
    static QString getErrorString(ErrorId id);
    // Gives box the message's icon and modality, a minimum width of 300 pixels
    // and its text. GUI thread.
    static void setupMessageBox(QMessageBox* box, ErrorId id);

    // Shows message id over parent (or on top of everything, with the program
    // icon, when parent is null). async: returns at once; otherwise returns once
    // the GUI thread has handled it (a modal box: once the user closed it). With
    // message dialogs off (Globals::isShowGuiDialogs) only 32 to 36 are shown;
    // the others are dropped without a word. Any thread; never throws. Nothing
    // is logged.
    static void error(ErrorId id, QWidget* parent, bool async);
};

} // namespace Receiver
