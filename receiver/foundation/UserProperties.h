#pragma once

#include "Properties.h"
#include "QProperty.h"

#include <QString>

#include <string>

namespace Receiver {

// The receiver's one table of named settings: the settings table filled with the
// complete catalogue (every key with its type, default and mutability companion),
// the per-session naming scheme, the rule of which names are never saved, and the
// receiver's own text parser.
// Process-wide instance: ZyrUtilities::Singleton<Receiver::UserProperties>::Instance(),
// built on the GUI thread at start-up after initGlobals (Log.Filename's default is
// Globals::defaultLogFile). Tests may build tables of their own.
// Lookup: getProperty(UserProperties::fullName(Keys::LogLevel)) gives the setting or
// null, and never adds anything. Threads: see Properties; a setting created at run
// time off the GUI thread is moved to the GUI thread (QProperty).
class UserProperties : public ZyrUtilities::Properties<ZyrUtilities::QProperty>
{
public:
    using QProperty = ZyrUtilities::QProperty;
    using Type = ZyrUtilities::Property::Type;

    // The prefix of every name: "Tralvic.".
    static const std::string PropBaseName;

    // Builds the catalogue.
    UserProperties();
    ~UserProperties() override;

    // PropBaseName followed by key.
    static std::string fullName(const std::string& key);

    // Writes value into the setting name, first creating a valid per-session name
    // (boolean when the name contains ".Is", text otherwise; no companion). Returns
    // false for a name that is neither present nor valid. Throws InvalidDataException
    // when the value does not fit the setting's type; the value then stays.
    bool setProperty(std::string name, std::string value) override;
    // Writes "name=value\n" for every setting, in name order, except the session
    // passwords: a settings file is no place for a secret. A new file is made for
    // its owner only. A file that cannot be opened is not written and not reported.
    // Any thread (under the table lock).
    void save(const std::string& path) override;
    // Applies one "[-]name[=value]" text (a line of the settings file, an argument, a
    // restored value); true when consumed as a setting. A refused value is logged
    // and gives false, so is a text that names nothing (left for Ice and Qt).
    bool parseProperty(const QString& text) override;

    // Adds the setting (the table owns it) and its ".IsMutable" companion.
    virtual void addWithIsMutable(QProperty* property);
    // The companion's value as a boolean; true without a companion or when it fails.
    virtual bool isPropertyMutable(const QProperty& property);
    virtual bool doesPropertyExist(const std::string& name);
    // "Tralvic." + the template with the "#" of its first ".#." replaced by n;
    // a template without ".#." is returned unchanged.
    virtual std::string buildPerSessionPropertyName(const std::string& templ, int n);
    // Makes sure the setting and its companion exist; an existing setting keeps its
    // type, default and value. False when the name is neither present nor valid.
    virtual bool addProperty(const std::string& name, const std::string& defaultValue, Type type);
    virtual bool addPerSessionProperty(const std::string& templ, const std::string& defaultValue,
                                       int n, Type type);
    // The name followed by ".IsMutable".
    virtual std::string idWithIsMutable(const QProperty& property) const;
    // True when the name exists or is a per-session name ("Session.<digits>.").
    virtual bool isPropertyNameValid(const std::string& name);
    // True for a session's stored password ("Session.<n>.Password"): never written
    // to a settings file and never handed out to a controlling program.
    static bool isSessionPassword(const std::string& name);
    // False for the names that are never saved: session host, user, password,
    // password format and connect-on-start-up, and the parent process id.
    virtual bool isSaved(const std::string& name) const;
    // Keeps the deprecated IsGlobalImageUpdateMutable and its successor
    // IsGlobalImageUpdateEnabled.IsMutable equal. Called by the constructor.
    virtual void handleDeprecatedProperties();
};

} // namespace Receiver
