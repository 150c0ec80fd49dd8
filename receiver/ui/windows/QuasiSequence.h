#pragma once

#include <QString>

#include <vector>

// One hot-key sequence such as "Shift Down, Space Down, Space Up": the key
// event codes it stands for, parsed from its text, and how far it has been
// typed. A value type; the filter keeps copies. GUI thread only.
class QuasiSequence
{
public:
    // Key event codes. Both the sequences and the filter's classification of
    // key events use them. The "Either..." codes occur only in sequences (they
    // match the left or the right key); MouseButtonPressed only in the filter.
    enum KeyEventCode {
        LeftShiftDown = 0,
        LeftShiftUp = 1,
        RightShiftDown = 2,
        RightShiftUp = 3,
        EitherShiftDown = 4,
        EitherShiftUp = 5,
        SpaceDown = 6,
        SpaceUp = 7,
        MouseButtonPressed = 8,
        LeftCtrlDown = 9,
        LeftCtrlUp = 10,
        RightCtrlDown = 11,
        RightCtrlUp = 12,
        EitherCtrlDown = 13,
        EitherCtrlUp = 14,
        LeftAltDown = 15,
        LeftAltUp = 16,
        RightAltDown = 17,
        RightAltUp = 18,
        EitherAltDown = 19,
        EitherAltUp = 20,
        EndDown = 21,
        EndUp = 22,
    };

    // What validateSequence answers.
    enum Validity : unsigned {
        Valid = 0,
        TooFewEvents = 1,
        TooManyEvents = 2,
        UnrecognisedEvent = 3,
    };

    // The key words of the text form (compared upper-cased).
    static const QString upStr;
    static const QString downStr;
    static const QString lcontrolStr;
    static const QString laltStr;
    static const QString lshiftStr;
    static const QString rcontrolStr;
    static const QString raltStr;
    static const QString rshiftStr;
    static const QString shiftStr;
    static const QString altStr;
    static const QString ctrlStr;
    static const QString spaceStr;
    static const QString endStr;

    // Parts of the text are split at exactly `separator`; inside a part the
    // two words (key, direction) may carry any case and white space. A part
    // that is not a key event adds nothing; a text whose first part is a Space
    // or a release gives no keys at all. A sequence with no keys never matches.
    QuasiSequence(const QString& text, const QString& separator, int id);

    // Valid, TooFewEvents, TooManyEvents or UnrecognisedEvent (some part of
    // the text is not a key event, or the text starts with Space or a release).
    static unsigned validateSequence(const QString& text, const QString& separator,
                                     unsigned minEvents, unsigned maxEvents);

    bool getIsComposing() const { return m_isComposing; }
    bool getIsComposed() const { return m_isComposed; }
    int getId() const { return m_id; }

    void reset();
    void setStateIsComposing();
    void setStateIsComposed();

    // Whether entry `index` accepts the key event code `key` (an "either"
    // entry accepts both sides); false past the end.
    bool isKey(unsigned key, unsigned index) const;
    bool isSideIndependentKeyMatch(unsigned key, unsigned index) const;
    bool isFinalIndex(unsigned index) const;

private:
    std::vector<int> m_keys;
    bool m_isComposing = false;
    bool m_isComposed = false;
    int m_id;
};
