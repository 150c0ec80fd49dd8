/*
 * Keeps the receiver's settings in a table of named, typed properties. The constructor fills it
 * from a fixed catalogue; a name outside it can join later only if it has a per-session part. A
 * setting may have a Bool companion, its own name plus ".IsMutable", which isPropertyMutable
 * reads; setProperty does not ask it. Text settings pass through parseProperty to setProperty, and
 * save writes the table as name=value lines without session passwords. addProperty, setProperty
 * and save hold m_tableLock while they work on the table.
 */
#include "UserProperties.h"

#include "FileWrite.h"
#include "Globals.h"
#include "Logger.h"
#include "SettingKeys.h"

#include <QObject>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Receiver {

using ZyrUtilities::InvalidDataException;
using ZyrUtilities::Property;
using ZyrUtilities::QProperty;

namespace {

// One built-in setting. The key lacks the "Tralvic." prefix, which the constructor adds through
// fullName.
struct CatalogueRow
{
    const char* key;
    Property::Type type;
    // The constructor tells null rows apart by name: the clipboard filter gets its joined list,
    // and any other null row gets the default log file.
    const char* defaultValue; // null: filled in by the constructor
    bool hasCompanion;
};

// Values for hasCompanion: a C row also gets an ".IsMutable" property that starts as "1", a Plain
// row gets none.
constexpr bool C = true;
constexpr bool Plain = false;

// Joined without a separator, so each part starts with "|" and only the last one ends with it;
// otherwise entries would run together or an empty one would appear.
const char* const clipboardFilterParts[] = {
    "|1|2|7|8|13|16|17",
    "|Ole Private Data|Object Descriptor|Link Source Descriptor",
    "|HTML Format|Rich Text Format|XML Spreadsheet|",
};

// The catalogue, in the order the table builds it.
const CatalogueRow catalogue[] = {
    {Keys::IsDisconnectWarningEnabled, Property::Bool, "0", Plain},
    {Keys::IsMenubarEnabled, Property::Bool, "1", Plain},
    {Keys::IsAutoMenubarEnabled, Property::Bool, "0", C},
    {Keys::IsBordersEnabled, Property::Bool, "1", C},
    {Keys::IsSnapEnabled, Property::Bool, "1", C},
    {Keys::Directory, Property::String, "directory.txt", C},
    {Keys::RecentSenders, Property::StringList, "", C},
    {Keys::RecentWindowPositions, Property::IntList, "10 10", C},
    {Keys::ConnectionWarningColor, Property::String, "0x0", C},
    {Keys::MaxImageUpdateRequests, Property::Int, "4", C},
    {Keys::ParentProcessId, Property::Int, "0", C},
    {Keys::IsMouseSyncEnabled, Property::Bool, "1", C},
    {Keys::MaxSenderListSize, Property::Int, "5", C},
    {Keys::IsAlwaysPromptCredentialsEnabled, Property::Bool, "0", C},
    {Keys::IsGlobalImageUpdateMutable, Property::Bool, "1", Plain},
    {Keys::IsGlobalImageUpdateEnabled, Property::Bool, "0", C},
    {Keys::IsMatchReceiverResolutionEnabled, Property::Bool, "0", C},
    {Keys::IsMatchReceiverPhysicalDisplaysEnabled, Property::Bool, "0", C},

    {Keys::BrowserIsMutable, Property::Bool, "1", Plain},
    {Keys::BrowserName, Property::String, "firefox", C},
    {Keys::ExperienceIsMutable, Property::Bool, "1", Plain},
    {Keys::ExperienceMode, Property::String, fixedImageQualityStr, C},
    {Keys::ExperienceMinImageQuality, Property::Int, "20", C},
    {Keys::ExperienceMinUpdateRate, Property::Int, "30", C},
    {Keys::ImageCodecIsMutable, Property::Bool, "1", Plain},
    {Keys::ImageCodecQuality, Property::Int, "65", C},
    {Keys::ImageCodecIsBoostEnabled, Property::Bool, "1", C},

    {Keys::AudioIsMutable, Property::Bool, "1", Plain},
    {Keys::AudioIsEnabled, Property::Bool, "1", C},
    {Keys::AudioIsInStereo, Property::Bool, "1", C},
    {Keys::AudioIsFollowsFocusEnabled, Property::Bool, "0", C},
    {Keys::AudioQuality, Property::Int, "1", C},
    {Keys::MicIsMutable, Property::Bool, "1", Plain},
    {Keys::MicIsEnabled, Property::Bool, "0", C},
    {Keys::UsbIsMutable, Property::Bool, "1", Plain},
    {Keys::UsbIsEnabled, Property::Bool, "1", C},
    {Keys::UsbActiveSession, Property::Int, "0", C},
    {Keys::IsInputMethodForPasswordFieldEnabled, Property::Bool, "0", C},

    {Keys::NetworkTimeoutIsMutable, Property::Bool, "1", Plain},
    {Keys::NetworkTimeoutIsGuiEnabled, Property::Bool, "1", Plain},
    {Keys::NetworkTimeoutError, Property::Int, "30000", C},
    {Keys::NetworkTimeoutWarning, Property::Int, "2000", C},
    {Keys::NetworkTimeoutDialog, Property::Int, "15000", C},
    {Keys::NetworkRouterIsEnabled, Property::Bool, "0", C},
    {Keys::NetworkRouterName, Property::String, "", C},

    {Keys::HotkeysIsMutable, Property::Bool, "1", Plain},
    {Keys::HotkeysIsSetupModeEnabled, Property::Bool, "1", Plain},
    {Keys::HotkeysIsGameModeEnabled, Property::Bool, "1", Plain},
    {Keys::HotkeysSetupModeSequence, Property::String, "Shift Down, Space Down, Space Up", C},
    {Keys::HotkeysIsSendCtrlAltEndAsCtrlAltDeleteEnabled, Property::Bool, "1", C},
    {Keys::HotkeysIsSendFirstKeyInSequenceEnabled, Property::Bool, "0", C},
    {Keys::HotkeysIsKeyRepeatEnabled, Property::Bool, "0", C},
    {Keys::HotkeysIsCtrlAltDeletePassThroughEnabled, Property::Bool, "0", C},

    {Keys::ClipboardIsMutable, Property::Bool, "1", Plain},
    {Keys::ClipboardIsEnabled, Property::Bool, "1", C},
    {Keys::ClipboardFilterString, Property::String, nullptr, C},
    {Keys::LogIsMutable, Property::Bool, "1", Plain},
    {Keys::LogIsFileLoggerEnabled, Property::Bool, "1", C},
    {Keys::LogLevel, Property::String, "INFO", C},
    {Keys::LogFilename, Property::String, nullptr, C},
    {Keys::LogMaxFileSize, Property::Int, "1024", C},
    {Keys::StatsIsMutable, Property::Bool, "1", Plain},
    {Keys::StatsIsColorizerEnabled, Property::Bool, "0", C},
    {Keys::AuthenticatorId, Property::String, "Default", C},
    {Keys::PluginsIsEnabled, Property::Bool, "1", C},
    {Keys::PluginsDirectory, Property::String, "plugins", C},
    {Keys::PluginsStartupTimeout, Property::Int, "10000", C},
    // The installation's files in "certs" under the working directory.
    {Keys::EnterpriseDirectoryCertAuthFile, Property::String, "cacert.pem", Plain},
    {Keys::EnterpriseDirectoryCertFile, Property::String, "c_rsa1024_pub.pem", Plain},
    {Keys::EnterpriseDirectoryKeyFile, Property::String, "c_rsa1024_priv.pem", Plain},
};

// Contains ".Is", so setProperty also takes a companion's name for a Bool.
const char* const companionSuffix = ".IsMutable";

// Names that may be created at run time: a per-session part anywhere in the name.
const QRegularExpression& perSessionName()
{
    static const QRegularExpression re(QStringLiteral("Session.[0-9]+."));
    return re;
}

// Never saved: the session's host, user, password, password format and
// connect-on-start-up, and the parent process id, each matched as a whole name.
const QRegularExpression& unsavedProperties()
{
    static const QRegularExpression re(QStringLiteral(
        "\\A(?:(Tralvic.Session\\.[0-9]+\\.(Hostname|Username|Password|PasswordFormat|IsConnectOnStartup))|"
        "(Tralvic.ParentProcessId))\\z"));
    return re;
}

// A session password is never written in the clear, whatever prefix its name
// has (a name without the prefix is also valid).
const QRegularExpression& sessionPasswordName()
{
    // The end anchor keeps "Session.3.PasswordFormat" out of this pattern; the open start lets
    // "Session.3.Password" match with or without "Tralvic." before it.
    static const QRegularExpression re(QStringLiteral("Session\\.[0-9]+\\.Password\\z"));
    return re;
}

// The naming rule that stands in for a type when only a name is known: setProperty picks Bool by
// it, and splitText picks "0" for a missing value.
bool containsIs(const std::string& name)
{
    return name.find(".Is") != std::string::npos;
}

} // namespace

const std::string UserProperties::PropBaseName = "Tralvic.";

UserProperties::UserProperties()
{
    std::string clipboardFilter;
    for (const char* part : clipboardFilterParts)
        clipboardFilter += part;
    const std::string browserName = "firefox";

    for (const CatalogueRow& row : catalogue) {
        const std::string name = fullName(row.key);
        std::string defaultValue;
        if (row.defaultValue)
            defaultValue = row.defaultValue;
        else if (name == fullName(Keys::ClipboardFilterString))
            defaultValue = clipboardFilter;
        else
            defaultValue = Globals::defaultLogFile;
        // The parent process id describes this run only, so neither it nor its companion is marked
        // as saved.
        const bool saved = name != fullName(Keys::ParentProcessId);
        auto* property = new QProperty(name, defaultValue, row.type, true, saved);
        if (row.hasCompanion)
            addWithIsMutable(property);
        else
            add(property);
        // The companion was just created as "1"; setting it to false makes isPropertyMutable
        // answer false for the colorizer. The lookup result is used unchecked, so this row must
        // stay a C row.
        if (name == fullName(Keys::StatsIsColorizerEnabled))
            getProperty(idWithIsMutable(*property))->slotSetValueAsBool(false);
    }
    // Must follow the loop: both properties are looked up by name, and if either is absent nothing
    // is linked.
    handleDeprecatedProperties();
}

UserProperties::~UserProperties() = default;

std::string UserProperties::fullName(const std::string& key)
{
    return PropBaseName + key;
}

// The companion takes over the saved flag of its property, so an unsaved setting does not leave a
// saved companion behind.
void UserProperties::addWithIsMutable(QProperty* property)
{
    add(property);
    add(new QProperty(idWithIsMutable(*property), "1", Property::Bool, true, property->isSaved()));
}

std::string UserProperties::idWithIsMutable(const QProperty& property) const
{
    return property.getId() + companionSuffix;
}

// A property is locked only by a companion that says so: a missing companion, or a lookup or read
// that throws, counts as mutable.
bool UserProperties::isPropertyMutable(const QProperty& property)
{
    try {
        const QProperty* companion = getProperty(idWithIsMutable(property));
        return companion ? companion->slotGetValueAsBool() : true;
    } catch (...) {
        return true;
    }
}

bool UserProperties::doesPropertyExist(const std::string& name)
{
    return getProperty(name) != nullptr;
}

// Puts n in place of the "#" and adds the prefix: "Session.#.Hostname" with 3 has ".#." at 7, so
// the character at 8 is replaced, giving "Tralvic.Session.3.Hostname". A template without ".#."
// comes back unchanged, with no prefix added.
std::string UserProperties::buildPerSessionPropertyName(const std::string& templ, int n)
{
    const std::size_t at = templ.find(".#.");
    if (at == std::string::npos)
        return templ;
    std::string name = templ;
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    name.replace(at + 1, 1, number);
    return PropBaseName + name;
}

// Makes sure the property and its companion exist. A property already in the table keeps its value
// and type, and the arguments for them are ignored. False means the name is neither known nor
// per-session.
bool UserProperties::addProperty(const std::string& name, const std::string& defaultValue,
                                 Type type)
{
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    QProperty* property = getProperty(name);
    if (!property) {
        if (!isPropertyNameValid(name))
            return false;
        property = new QProperty(name, defaultValue, type, true, isSaved(name));
        add(property);
    }
    // Done for existing properties too, since one created by setProperty has no companion yet.
    const std::string companion = idWithIsMutable(*property);
    // isSaved is asked about the property's name, not the companion's: its patterns match up to
    // the end of the name, so "Tralvic.Session.3.Password.IsMutable" would count as saved.
    if (!getProperty(companion))
        add(new QProperty(companion, "1", Property::Bool, true, isSaved(name)));
    return true;
}

bool UserProperties::addPerSessionProperty(const std::string& templ,
                                           const std::string& defaultValue, int n, Type type)
{
    return addProperty(buildPerSessionPropertyName(templ, n), defaultValue, type);
}

bool UserProperties::isPropertyNameValid(const std::string& name)
{
    if (getProperty(name))
        return true;
    return perSessionName().match(QString::fromUtf8(name.c_str())).hasMatch();
}

bool UserProperties::isSessionPassword(const std::string& name)
{
    return sessionPasswordName().match(QString::fromUtf8(name.c_str())).hasMatch();
}

bool UserProperties::isSaved(const std::string& name) const
{
    const QString text = QString::fromUtf8(name.c_str());
    return !unsavedProperties().match(text).hasMatch() && !sessionPasswordName().match(text).hasMatch();
}

// Changes a known property or creates a per-session one, without a companion. Returns false for a
// name that is not allowed, and throws InvalidDataException when a new property's value does not
// fit its guessed type.
bool UserProperties::setProperty(std::string name, std::string value)
{
    std::unique_lock<std::recursive_mutex> guard(m_tableLock);
    QProperty* property = getProperty(name);
    if (!property) {
        if (!isPropertyNameValid(name))
            return false;
        // "Tralvic.Session.2.IsExample" becomes a Bool and "Tralvic.Session.2.Example" a String; a
        // caller that needs an Int must call addProperty first.
        const Type type = containsIs(name) ? Property::Bool : Property::String;
        // A value that does not fit the guessed type creates nothing.
        if (!Property::isValidText(type, value))
            throw InvalidDataException();
        property = new QProperty(name, value, type, true, isSaved(name));
        add(property);
    }
    // Setting the value can run slots connected to signalModified, so the table lock is given up
    // first. The pointer is used after that, which relies on the entry staying in the table.
    guard.unlock();
    property->slotSetValue(value);
    return true;
}

void UserProperties::save(const std::string& path)
{
    std::string text;
    {
        // The lock covers only the building of the text; file work comes after it, so a slow disk
        // does not hold up other users of the table.
        std::lock_guard<std::recursive_mutex> guard(m_tableLock);
        for (const auto& entry : *this) {
            if (!isSessionPassword(entry.first))
                text += entry.second->getId() + "=" + entry.second->valueText() + "\n";
        }
    }
    // Mode 0600 keeps a new file private to its owner; a file that already exists keeps its mode
    // and loses its old content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ZyrUtilities::writeWhole(fd, text);
    ::close(fd);
}

namespace {

// The name and value of one "name[=value]" text, already trimmed and without its
// leading "-"; false for a text that names nothing.
bool splitText(const QString& text, std::string& name, std::string& value)
{
    // Empty parts are skipped, so "name=" and "name" both yield one part and get the default value
    // below: "0" for a name with ".Is", otherwise an empty text.
    const QStringList parts = text.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    name = parts[0].trimmed().toUtf8().toStdString();
    if (parts.size() == 1)
        value = containsIs(name) ? "0" : "";
    else
        value = parts[1].trimmed().toUtf8().toStdString();
    return true;
}

} // namespace

// False covers text that names nothing, a name that is not allowed and a value that does not fit;
// only the last is logged, because setProperty reports it by throwing.
bool UserProperties::parseProperty(const QString& input)
{
    QString text;
    std::string name;
    std::string value;
    if (!settingText(input, text) || !splitText(text, name, value))
        return false;
    try {
        return setProperty(name, value);
    } catch (const InvalidDataException& e) {
        ZLOG_ERROR("UserProperties::parseProperty: " << e.what());
        return false;
    }
}

// Keeps the old mutability setting and the companion of its successor equal, whichever of them
// changes. Both start as "1", so no first copy is needed.
void UserProperties::handleDeprecatedProperties()
{
    QProperty* deprecated = getProperty(fullName(Keys::IsGlobalImageUpdateMutable));
    QProperty* successor = getProperty(fullName(Keys::IsGlobalImageUpdateEnabled) + companionSuffix);
    if (!deprecated || !successor)
        return;
    // slotSetValue is overloaded, so the version that takes a property has to be picked by its
    // parameter type.
    const auto copyFrom = qOverload<const QProperty&>(&QProperty::slotSetValue);
    // The two connections form a ring, which comes to rest only if setting an equal value raises
    // no further signalModified.
    QObject::connect(successor, &QProperty::signalModified, deprecated, copyFrom);
    QObject::connect(deprecated, &QProperty::signalModified, successor, copyFrom);
}

} // namespace Receiver
