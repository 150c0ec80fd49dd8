#pragma once

#include <QString>

namespace Utilities {

// The program's description: product name, version texts, build date, legal
// notice and born-on date. Read-only after construction; any thread.
class ProgramInfo
{
public:
    ProgramInfo();
    virtual ~ProgramInfo();

    // The product name through Qt's translation: "Ostrel Lumo" untranslated.
    virtual QString getProductName() const;
    virtual QString getReceiverVersion() const;
    virtual QString getSenderVersion() const;
    // The build date as "Mmm dd yyyy" (the day right-aligned in two characters).
    virtual QString getDateCode() const;
    // The legal notice through Qt's translation.
    virtual QString getCopyright() const;
    virtual QString getBornOnDate() const;

private:
    QString m_productName;
    QString m_receiverVersion;
    QString m_senderVersion;
    QString m_dateCode;
    QString m_copyright;
    QString m_bornOnDate;
};

} // namespace Utilities
