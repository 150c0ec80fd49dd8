/*
 * Checks the key sequence that opens Setup Mode and decides what the panel and the display views
 * each receive. updateDomain and updateUi test the text separately and must choose alike: a valid
 * sequence is used as it is, an invalid one gives way to the default while the user may change it.
 * If the user may not, the views get an empty sequence and the panel shows the rejected text. Only
 * updateUi reports the problem, and updateProperty stores the text without checking it.
 */
#include "HotkeysSetupModeSequenceHandler.h"

#include "DisplayView.h"
#include "Error.h"
#include "HandlerSupport.h"
#include "VrxMainUI.h"
#include "Logger.h"
#include "QtString.h"
#include "QuasiSequence.h"
#include "SettingKeys.h"
#include "UIDirector.h"

namespace Receiver {

using namespace HandlerSupport;

namespace {

// Both limits are inclusive: two to five events pass, while one or six make the sequence invalid.
const unsigned kLeastEvents = 2;
const unsigned kMostEvents = 5;

// Whether the user may change the sequence: its group and its own flag.
bool isSequenceMutable()
{
    // Both flags must be true; a locked group overrides the setting's own flag.
    return boolSetting(Keys::HotkeysIsMutable, true) && isMutable(Keys::HotkeysSetupModeSequence);
}

} // namespace

HotkeysSetupModeSequenceHandler::HotkeysSetupModeSequenceHandler(UIDirector& director)
    : UIDirectorHandlerString(director),
      m_separator(QStringLiteral(", "))
{}

bool HotkeysSetupModeSequenceHandler::isValid(const QString& sequence) const
{
    // Any result other than Valid counts as a failure, and the particular reason is not kept.
    return QuasiSequence::validateSequence(sequence, m_separator, kLeastEvents, kMostEvents) ==
           QuasiSequence::Valid;
}

void HotkeysSetupModeSequenceHandler::updateProperty(QString sequence)
{
    ZLOG_DEBUG("in updateProperty with setupModeSequence: " << sequence);
    HandlerSupport::writeSetting(Keys::HotkeysSetupModeSequence, sequence);
}

void HotkeysSetupModeSequenceHandler::updateDomain(QString sequence)
{
    // Stays empty when the text is invalid and locked, which clears the sequence in every view.
    QString effective;
    if (isValid(sequence))
        effective = sequence;
    else if (isSequenceMutable())
        effective = defaultTextSetting(Keys::HotkeysSetupModeSequence);
    forEachView(m_director,
                [&effective](DisplayView& view) { view.slotSetQuasiSequence(effective); });
}

void HotkeysSetupModeSequenceHandler::updateUi(QString sequence)
{
    VrxMainUI& controls = panel(m_director);
    if (isValid(sequence)) {
        controls.setHotkeysSetupModeSequence(sequence);
    } else if (isSequenceMutable()) {
        ZLOG_WARN("Invalid setup mode sequence: " << sequence << "\n    Using default sequence");
        Error::error(Error::SetupModeSequenceReset, nullptr, true);
        // Only the editor changes here; the default is not written to the setting.
        controls.setHotkeysSetupModeSequence(defaultTextSetting(Keys::HotkeysSetupModeSequence));
    } else {
        ZLOG_ERROR("Invalid setup mode sequence: " << sequence
                                                   << "\n    Setup mode inaccessible via hotkey");
        Error::error(Error::SetupModeSequenceDisabled, nullptr, true);
        controls.setHotkeysSetupModeSequence(sequence);
    }
}

void HotkeysSetupModeSequenceHandler::enableUi(bool on)
{
    // While the group is locked the call is skipped, so the editor keeps the state it had.
    if (boolSetting(Keys::HotkeysIsMutable, true))
        panel(m_director).enableHotkeysSetupModeSequence(on);
}

} // namespace Receiver
