#pragma once

class QWidget;

namespace Receiver {

// The catalogue of user messages, in its first form: the messages the start-up
// shows. The UI director work adds the rest of the catalogue behind the same call.
class Error final
{
public:
    enum ErrorId {
        DirectoryNotFound = 3,
        UserNotFoundInDirectory = 4,
        EsSessionNotCreated = 15,
        EsLookupFailed = 16,
        EsNoSystemsAssigned = 17,
    };

    // The catalogue text of id; empty for an id not in the catalogue.
    static const char* text(int id);

    // Shows the message of id (an information box), posted to the GUI thread when
    // async is set, at once otherwise (GUI thread then). With message dialogs off
    // (Globals::isShowGuiDialogs) only ids 32 to 36 and 39 to 41 are shown. The
    // text is also logged at INFO.
    static void error(int id, QWidget* parent, bool async);
};

} // namespace Receiver
