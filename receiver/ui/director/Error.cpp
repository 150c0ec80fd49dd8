#include "Error.h"

#include "Globals.h"
#include "Logger.h"
#include "ReceiverProgramInfo.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

namespace Receiver {

using ZyrUtilities::utf8;

const char* Error::text(int id)
{
    switch (id) {
    case DirectoryNotFound: return "Directory not found or can't access!";
    case UserNotFoundInDirectory: return "User not found in directory!";
    case EsSessionNotCreated: return "Could not create an Enterprise Directory Session!";
    case EsLookupFailed: return "Could not lookup the users systems on the Enterprise Directory Service!";
    case EsNoSystemsAssigned: return "No systems were assigned to the user in the Enterprise Directory Service!";
    default: return "";
    }
}

void Error::error(int id, QWidget* parent, bool async)
{
    const QString message = QCoreApplication::translate("Error", text(id));
    ZLOG_INFO("Error::error " << id << ": " << utf8(message.toStdString()));
    const bool alwaysShown = (id >= 32 && id <= 36) || (id >= 39 && id <= 41);
    if (!Globals::isShowGuiDialogs && !alwaysShown)
        return;
    if (!QCoreApplication::instance())
        return;
    QPointer<QWidget> owner(parent);
    auto show = [owner, message]() {
        QMessageBox::information(owner, ReceiverProgramInfo::Instance()->getProductName(), message);
    };
    if (async)
        QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::QueuedConnection);
    else
        show();
}

} // namespace Receiver
