/*
 * Keeps the program's fixed texts and translates the product name and legal notice on each
 * request, so a translator installed after construction still takes effect.
 */
#include "ProgramInfo.h"

#include <QCoreApplication>

namespace Utilities {

namespace {
// Set once when the program starts.
const char* const ProductName = QT_TRANSLATE_NOOP("ProgramInfo", "Ostrel Lumo");
const char* const ReceiverVersion = "Version 5.4.5";
// Fixed when this file is compiled: a build that reuses its old object file keeps the old date.
const char* const DateCode = __DATE__;
const char* const Copyright = QT_TRANSLATE_NOOP(
    "ProgramInfo",
    "Copyright (c) Ostrel. All rights reserved.\n"
    "This product is protected by copyright law and international treaties.\n"
    "It uses ZeroC Ice (GPL v2), the Qt toolkit (LGPL v3), Xlib and its\n"
    "extensions (MIT licence) and OpenSSL (Apache licence 2.0).");
} // namespace

// The sender version copies m_receiverVersion, so the header must go on declaring that member
// first.
ProgramInfo::ProgramInfo()
    : m_productName(ProductName),
      m_receiverVersion(ReceiverVersion),
      m_senderVersion(m_receiverVersion),
      m_dateCode(DateCode),
      m_copyright(Copyright),
      m_bornOnDate("2010.0415")
{
}

ProgramInfo::~ProgramInfo() = default;

QString ProgramInfo::getProductName() const
{
    // The stored English text is the lookup key; with no matching translation it comes back
    // unchanged.
    return QCoreApplication::translate("ProgramInfo", m_productName.toUtf8().constData());
}

QString ProgramInfo::getReceiverVersion() const { return m_receiverVersion; }
QString ProgramInfo::getSenderVersion() const { return m_senderVersion; }
QString ProgramInfo::getDateCode() const { return m_dateCode; }

QString ProgramInfo::getCopyright() const
{
    return QCoreApplication::translate("ProgramInfo", m_copyright.toUtf8().constData());
}

QString ProgramInfo::getBornOnDate() const { return m_bornOnDate; }

} // namespace Utilities
