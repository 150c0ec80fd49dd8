/*
 * Turns the text of a hot-key sequence into key event codes and matches typed events against them.
 * The constructor splits the text into parts, reads each as a key word and a direction, and looks
 * the pair up in one table; the codes found go into m_keys in text order. validateSequence runs
 * the same parse and compares counts to find parts that gave no code. The two state flags are set
 * by the caller and take no part in matching.
 */
#include "QuasiSequence.h"

#include <QRegularExpression>
#include <QStringList>

const QString QuasiSequence::upStr = QStringLiteral("UP");
const QString QuasiSequence::downStr = QStringLiteral("DOWN");
const QString QuasiSequence::lcontrolStr = QStringLiteral("LCTRL");
const QString QuasiSequence::laltStr = QStringLiteral("LALT");
const QString QuasiSequence::lshiftStr = QStringLiteral("LSHIFT");
const QString QuasiSequence::rcontrolStr = QStringLiteral("RCTRL");
const QString QuasiSequence::raltStr = QStringLiteral("RALT");
const QString QuasiSequence::rshiftStr = QStringLiteral("RSHIFT");
const QString QuasiSequence::shiftStr = QStringLiteral("SHIFT");
const QString QuasiSequence::altStr = QStringLiteral("ALT");
const QString QuasiSequence::ctrlStr = QStringLiteral("CTRL");
const QString QuasiSequence::spaceStr = QStringLiteral("SPACE");
const QString QuasiSequence::endStr = QStringLiteral("END");

namespace {

struct KeyWord {
    const QString& word;
    int down;
    int up;
};

// The code of a key word and direction, or -1.
int codeOf(const QString& key, const QString& direction)
{
    using Q = QuasiSequence;
    static const KeyWord words[] = {
        {Q::lcontrolStr, Q::LeftCtrlDown, Q::LeftCtrlUp},
        {Q::rcontrolStr, Q::RightCtrlDown, Q::RightCtrlUp},
        {Q::laltStr, Q::LeftAltDown, Q::LeftAltUp},
        {Q::raltStr, Q::RightAltDown, Q::RightAltUp},
        {Q::lshiftStr, Q::LeftShiftDown, Q::LeftShiftUp},
        {Q::rshiftStr, Q::RightShiftDown, Q::RightShiftUp},
        {Q::spaceStr, Q::SpaceDown, Q::SpaceUp},
        {Q::endStr, Q::EndDown, Q::EndUp},
        {Q::shiftStr, Q::EitherShiftDown, Q::EitherShiftUp},
        {Q::altStr, Q::EitherAltDown, Q::EitherAltUp},
        {Q::ctrlStr, Q::EitherCtrlDown, Q::EitherCtrlUp},
    };
    const bool down = direction == Q::downStr;
    // The comparison is exact, so the caller must pass upper-cased words. A direction that is
    // neither word is refused before the key is looked up, which also covers the empty pair of a
    // malformed part.
    if (!down && direction != Q::upStr)
        return -1;
    for (const KeyWord& w : words)
        if (key == w.word)
            return down ? w.down : w.up;
    return -1;
}

QStringList partsOf(const QString& text, const QString& separator)
{
    return text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

} // namespace

QuasiSequence::QuasiSequence(const QString& text, const QString& separator, int id) : m_id(id)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = partsOf(text, separator);
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList words = parts[i].split(blanks, Qt::SkipEmptyParts);
        QString key, direction;
        // Both words stay empty unless the part has exactly two, so "Shift" or "Left Shift Down"
        // finds no code and is skipped.
        if (words.size() == 2) {
            key = words[0].toUpper();
            direction = words[1].toUpper();
        }
        // A sequence may not start with Space or with a release.
        if (i == 0 && (key == spaceStr || direction == upStr))
            return;
        const int code = codeOf(key, direction);
        if (code >= 0)
            m_keys.push_back(code);
    }
}

unsigned QuasiSequence::validateSequence(const QString& text, const QString& separator,
                                         unsigned minEvents, unsigned maxEvents)
{
    const QuasiSequence sequence(text, separator, 0);
    const std::size_t parts = static_cast<std::size_t>(partsOf(text, separator).size());
    const std::size_t keys = sequence.m_keys.size();
    // The parser drops what it cannot read, so fewer keys than parts marks a bad part: split at a
    // comma, "Shift Down, Foo Down" gives 2 parts but 1 key. Testing this before the limits keeps
    // a bad text from being reported as too short.
    if (parts != keys)
        return UnrecognisedEvent;
    if (keys < minEvents)
        return TooFewEvents;
    if (keys > maxEvents)
        return TooManyEvents;
    return Valid;
}

void QuasiSequence::reset()
{
    m_isComposing = false;
    // This flag is cleared only here; setStateIsComposing leaves it as it is.
    m_isComposed = false;
}

void QuasiSequence::setStateIsComposing()
{
    m_isComposing = true;
}

void QuasiSequence::setStateIsComposed()
{
    m_isComposed = true;
    m_isComposing = false;
}

bool QuasiSequence::isFinalIndex(unsigned index) const
{
    // For an empty list size() - 1 would wrap round to the largest value, hence the empty test
    // first.
    return !m_keys.empty() && index == m_keys.size() - 1;
}

bool QuasiSequence::isSideIndependentKeyMatch(unsigned key, unsigned index) const
{
    if (index >= m_keys.size())
        return false;
    struct Either {
        int entry;
        unsigned left;
        unsigned right;
    };
    static const Either eithers[] = {
        {EitherShiftDown, LeftShiftDown, RightShiftDown}, {EitherShiftUp, LeftShiftUp, RightShiftUp},
        {EitherCtrlDown, LeftCtrlDown, RightCtrlDown},    {EitherCtrlUp, LeftCtrlUp, RightCtrlUp},
        {EitherAltDown, LeftAltDown, RightAltDown},       {EitherAltUp, LeftAltUp, RightAltUp},
    };
    // The first row for the entry settles the answer: EitherShiftDown (4) accepts 0 and 2 but
    // refuses 1. A one-sided entry has no row and is left to the equality test in isKey.
    for (const Either& e : eithers)
        if (m_keys[index] == e.entry)
            return key == e.left || key == e.right;
    return false;
}

bool QuasiSequence::isKey(unsigned key, unsigned index) const
{
    if (index >= m_keys.size())
        return false;
    return isSideIndependentKeyMatch(key, index) || static_cast<unsigned>(m_keys[index]) == key;
}
