// Key translation on a real X server's keyboard map (an Xvfb of the test's own,
// US layout, with single keys remapped as the layouts in question have them):
// which record each key is sent as, and the character table behind it.

#include "PrivateX.h"

#include "Keysym2Ucs.h"
#include "X11KeybdMouseReceiverSessionIce.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

using namespace ZyrKeybdMouse;
using Session = X11KeybdMouseReceiverSessionIce;

// The ends of the table are pinned by value, and the loop covers what lies between. A changed
// entry count has to be changed here too.
TEST(Keysym2Ucs, character_table_is_sorted_without_repeats_and_holds_no_key_keysyms)
{
    ASSERT_EQ(758u, keysymtabSize);
    EXPECT_EQ(0x01a1, keysymtab[0].keysym);
    EXPECT_EQ(0x0104, keysymtab[0].ucs);
    EXPECT_EQ(0x20ac, keysymtab[keysymtabSize - 1].keysym);
    // Strictly less, so one pass rules out both a wrong order and a repeated keysym.
    for (std::size_t i = 1; i < keysymtabSize; ++i)
        ASSERT_LT(keysymtab[i - 1].keysym, keysymtab[i].keysym) << i;
    // The loop has shown that the keysyms rise, so a last one below 0xfe00 puts the whole table
    // below it.
    EXPECT_LT(keysymtab[keysymtabSize - 1].keysym, 0xfe00);
}

// Three ways to a character are covered with the values at their edges: Latin-1 keysyms stand for
// themselves (0x7e and 0xa0 do, 0x7f and 0x9f do not), keysyms from 0x01000000 up carry the code
// point in their lower bits (0x0100263a gives 0x263a), and the others need a table entry (0x06c1
// gives 0x0430).
TEST(Keysym2Ucs, maps_latin1_direct_code_points_and_table_keysyms)
{
    struct Case
    {
        unsigned long keysym;
        // -1 stands for a keysym without a character.
        long ucs;
    };
    // clang-format off
    const Case cases[] = {
        {0x1f, -1},          {0x20, 0x20},        {0x7e, 0x7e},          {0x7f, -1},         {0x9f, -1},
        {0xa0, 0xa0},        {0xff, 0xff},        {0x100, -1},           {0x01a1, 0x0104},   {0x06c1, 0x0430},
        {0x07e1, 0x03b1},    {0x0ef9, 0x11f0},    {0x13bc, 0x0152},      {0x20ac, 0x20ac},   {0x20ad, -1},
        // Where the correspondence and today's keysym header differ.
        {0x13a4, 0x20ac},    {0x06ad, -1},        {0x06bd, -1},          {0x0aac, -1},       {0x0abd, -1},
        {0x0ad5, -1},        {0x0bc2, 0x22a5},    {0x0bce, 0x22a4},      {0x0bdc, 0x22a2},   {0x0bfc, 0x22a3},
        {0x01000041, 0x41},  {0x0100263a, 0x263a}, {0x0101f600, 0x1f600}, {XK_KP_Equal, -1}, {XK_F1, -1},
        {XF86XK_AudioMute, -1},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.ucs, keysym2ucs(c.keysym)) << std::hex << c.keysym;
}

// Only keys with a value of their own are found here. XK_a gives KeyNone, since letters are sent
// as characters, while the space is a special key. A keypad key shares the value of its twin on
// the main block, as XK_KP_Down and XK_Down do, and XK_F24 + 1 checks that the function keys end
// where they should.
TEST(KeyTable, special_keys_and_their_neighbours)
{
    struct Case
    {
        unsigned long keysym;
        int value;
    };
    // clang-format off
    const Case cases[] = {
        {XK_space, KeySpace},         {XK_KP_Space, KeySpace},        {XK_KP_Tab, KeyTab},
        {XK_KP_Begin, KeyClear},      {XK_Multi_key, KeyRightMeta},   {XK_KP_Left, KeyArrowLeft},
        {XK_Down, KeyArrowDown},      {XK_KP_Down, KeyArrowDown},     {XK_KP_F1, KeyF1},
        {XK_KP_F4, KeyF4},            {XK_KP_Delete, KeyDelete},      {XK_KP_0, KeyPad0},
        {XK_KP_9, KeyPad9},           {XK_F1, KeyF1},                 {XK_F24, KeyF24},
        {XK_Meta_L, KeyLeftMeta},     {XK_Super_R, KeyRightMeta},     {XK_Alt_R, KeyRightAlt},
        {XK_dead_acute, KeyDeadAcute}, {XK_dead_circumflex, KeyDeadCircumflex},
        {XK_KP_Equal, KeyNone},       {XK_Help, KeyNone},             {XK_Mode_switch, KeyNone},
        {XK_dead_grave, KeyNone},     {XK_F24 + 1, KeyNone},          {XK_a, KeyNone},
        {XK_Hyper_L, KeyNone},        {XK_Shift_Lock, KeyNone},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Session::translateKeySym(c.keysym)) << std::hex << c.keysym;
}

// The tests below remap keys on the server of their own process; two test
// programs starting at once pick the same free number, and each must still end
// up on a server of its own (not remapping keys under the other's feet).
TEST(PrivateServer, servers_started_at_once_get_displays_of_their_own)
{
    const std::vector<std::string> arguments = {"-screen", "0", "64x64x24", "-nolisten", "tcp"};
    std::unique_ptr<TestSupport::XvfbServer> servers[3];
    std::vector<std::thread> starts;
    // Each thread fills a slot of its own in the array, so the pointers need no lock.
    for (auto& server : servers)
        starts.emplace_back([&] { server.reset(new TestSupport::XvfbServer(arguments)); });
    // The joins come before anything reads the slots, and before the skip below: destroying a
    // std::thread that is still joinable ends the program.
    for (std::thread& start : starts)
        start.join();
    if (InputTest::privateDisplayName().empty())
        GTEST_SKIP() << "Xvfb is not available";
    // Checked before the names, since those say something only about servers that run.
    for (auto& server : servers)
        ASSERT_TRUE(server->running());
    EXPECT_NE(servers[0]->name(), servers[1]->name());
    EXPECT_NE(servers[0]->name(), servers[2]->name());
    EXPECT_NE(servers[1]->name(), servers[2]->name());
}

// One key of the table below: a keycode remapped first (0 for none), the key
// pressed (by keysym, or by keycode when keysym is 0), the modifier state and
// the tracked Num Lock, and the record expected.
struct KeyCase
{
    const char* name;
    int remapKeycode; // -1: a spare key code
    // The keysyms put on the key, the unshifted one first. Some cases turn on the second one:
    // backslash is sent as U+005F when underscore is above it.
    std::vector<unsigned long> remap;
    bool shiftLevel; // Shift chooses the second keysym (KeymapChange)
    unsigned long keysym;
    int keycode; // with keysym 0; -1: the remapped key
    // Goes into the event, while numLock is handed to the translation separately. The table keeps
    // the two in step: Mod2 is set just where numLock is true.
    unsigned int state;
    bool numLock;
    KeyInputEventValueType valueType;
    // Values are 16 bits wide: keysym 0x0101f600 is expected as 0xf600, and XF86XK_AudioMute as
    // 0xff12.
    int value;
    bool keypad;
};

class KeyTranslation : public ::testing::TestWithParam<KeyCase>
{
};

// The character sent is that of the key without modifiers: a with Shift or Caps Lock is still
// U+0061, because those travel as a key and a lock state of their own.
TEST_P(KeyTranslation, sends_the_key_as)
{
    const KeyCase& c = GetParam();
    // Declared before the keymap change that works through it, so it is closed only after that
    // change is destroyed.
    std::unique_ptr<Display, int (*)(Display*)> control(InputTest::openPrivateDisplay(),
                                                        XCloseDisplay);
    if (!control)
        GTEST_SKIP() << "Xvfb is not available";
    // 0 leaves the keymap as it is, and -1 takes a spare key so that no ordinary key is disturbed.
    int remapped = c.remapKeycode == -1 ? InputTest::spareKeycode(control.get()) : c.remapKeycode;
    std::unique_ptr<InputTest::KeymapChange> change;
    if (remapped > 0)
        change.reset(new InputTest::KeymapChange(control.get(), remapped, c.remap, c.shiftLevel));
    // Opened after the remapping on purpose. Xlib reads the keyboard map once per connection and
    // keeps it, so a new connection is certain to look the key up in the changed map.
    std::unique_ptr<Display, int (*)(Display*)> display(InputTest::openPrivateDisplay(),
                                                        XCloseDisplay);
    ASSERT_TRUE(display);
    // Case "a" looks its key up by keysym, "keycode_115_without_keysym" uses 115 as given, and
    // "f20" has neither, so it presses the key remapped above.
    const unsigned int keycode =
        c.keysym ? XKeysymToKeycode(display.get(), c.keysym)
                 : static_cast<unsigned int>(c.keycode == -1 ? remapped : c.keycode);
    // XKeysymToKeycode gives 0 when no key carries the keysym.
    ASSERT_NE(0u, keycode);

    // Press and release must yield the same value, or the sender could not match the key going up
    // with the one that went down.
    for (bool press : {true, false}) {
        XEvent event = InputTest::keyEvent(display.get(), press, keycode, c.state);
        unsigned long keysym = 0;
        const IKeyInputEvent key = Session::translateKeyEvent(&event, c.numLock, keysym);
        EXPECT_EQ(press ? KeyPressed : KeyReleased, key.type);
        EXPECT_EQ(c.valueType, key.valueType);
        EXPECT_EQ(c.value, key.value);
        EXPECT_EQ(c.keypad, key.keypad);
        EXPECT_EQ(c.state, event.xkey.state) << "the event's state is put back";
    }
}

constexpr unsigned int kShift = ShiftMask;
constexpr unsigned int kLock = LockMask;
// Num Lock has no fixed mask in X; Mod2 is where the usual keymaps put it.
constexpr unsigned int kNumLock = Mod2Mask;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, KeyTranslation,
    ::testing::Values(
        KeyCase{"a", 0, {}, false, XK_a, 0, 0, false, UnicodeValue, 0x61, false},
        KeyCase{"a_with_shift", 0, {}, false, XK_a, 0, kShift, false, UnicodeValue, 0x61, false},
        KeyCase{"a_with_caps_lock", 0, {}, false, XK_a, 0, kLock, false, UnicodeValue, 0x61, false},
        KeyCase{"digit_with_shift", 0, {}, false, XK_1, 0, kShift, false, UnicodeValue, 0x31, false},
        KeyCase{"shift", 0, {}, false, XK_Shift_L, 0, 0, false, SpecialKeyValue, KeyLeftShift, false},
        KeyCase{"f10", 0, {}, false, XK_F10, 0, 0, false, SpecialKeyValue, 41, false},
        KeyCase{"f20", -1, {XK_F20}, false, 0, -1, 0, false, SpecialKeyValue, 51, false},
        KeyCase{"f24", -1, {XK_F24}, false, 0, -1, 0, false, SpecialKeyValue, 55, false},
        KeyCase{"kp_equal", 0, {}, false, XK_KP_Equal, 0, 0, false, KeysymValue, 0xffbd, true},
        KeyCase{"kp_f1", -1, {XK_KP_F1}, false, 0, -1, 0, false, SpecialKeyValue, KeyF1, true},
        KeyCase{"keypad_7_base_keysym_under_num_lock", 0, {}, false, XK_KP_Home, 0, kNumLock, true, SpecialKeyValue, KeyHome,
                true},
        KeyCase{"keypad_5", 0, {}, false, XK_KP_Begin, 0, 0, false, SpecialKeyValue, KeyClear, true},
        KeyCase{"euro", -1, {XK_EuroSign}, false, 0, -1, 0, false, UnicodeValue, 0x20ac, false},
        KeyCase{"cyrillic_a", -1, {XK_Cyrillic_a, XK_Cyrillic_A}, false, 0, -1, kShift, false, UnicodeValue, 0x0430, false},
        KeyCase{"code_point_keysym_above_ffff", -1, {0x0101f600}, false, 0, -1, 0, false, UnicodeValue, 0xf600, false},
        KeyCase{"vendor_keysym", -1, {XF86XK_AudioMute}, false, 0, -1, 0, false, KeysymValue, 0xff12, false},
        KeyCase{"keycode_115_without_keysym", 115, {}, false, 0, 115, 0, false, SpecialKeyValue, KeyLeftMeta, false},
        KeyCase{"keycode_116_without_keysym", 116, {}, false, 0, 116, 0, false, SpecialKeyValue, KeyRightMeta, false},
        KeyCase{"keycode_117_without_keysym", 117, {}, false, 0, 117, 0, false, SpecialKeyValue, KeyMenu, false},
        KeyCase{"other_keycode_without_keysym", -1, {}, false, 0, -1, 0, false, KeysymValue, 0, false},
        KeyCase{"us_apostrophe", 0, {}, false, XK_apostrophe, 0, 0, false, UnicodeValue, 0x27, false},
        KeyCase{"apostrophe_shifted_to_grave", -1, {XK_apostrophe, XK_grave}, false, 0, -1, 0, false, SpecialKeyValue,
                KeyDeadAcute, false},
        KeyCase{"us_backslash", 0, {}, false, XK_backslash, 0, 0, false, UnicodeValue, 0x5c, false},
        KeyCase{"backslash_shifted_to_underscore", -1, {XK_backslash, XK_underscore}, false, 0, -1, 0, false, UnicodeValue,
                0x5f, false},
        KeyCase{"yen_shifted_to_bar", -1, {XK_yen, XK_bar}, false, 0, -1, 0, false, UnicodeValue, 0x7c, false},
        KeyCase{"caps_lock_shifted_to_eisu_toggle", -1, {XK_Caps_Lock, XK_Eisu_toggle}, false, 0, -1, 0, false,
                KeysymValue, 0xff30, false},
        KeyCase{"keycode_91_comma_under_num_lock", 91, {XK_KP_Delete, XK_comma}, true, 0, 91, kNumLock, true,
                SpecialKeyValue, KeyPadSeparator, true},
        KeyCase{"keycode_91_comma_without_num_lock", 91, {XK_KP_Delete, XK_comma}, true, 0, 91, 0, false,
                SpecialKeyValue, KeyDelete, true},
        KeyCase{"other_keycode_with_kp_delete_and_comma", -1, {XK_KP_Delete, XK_comma}, true, 0, -1, kNumLock, true,
                SpecialKeyValue, KeyDelete, true},
        KeyCase{"dead_circumflex", -1, {XK_dead_circumflex}, false, 0, -1, 0, false, SpecialKeyValue, KeyDeadCircumflex,
                false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(KeypadAdjustment, num_lock_turns_navigation_keys_into_digits_and_leaves_others)
{
    struct Case
    {
        unsigned long keysym;
        int before;
        int after;
    };
    // clang-format off
    const Case cases[] = {{XK_KP_Insert, KeyInsert, KeyPad0}, {XK_KP_Home, KeyHome, KeyPad7},
                          {XK_KP_Begin, KeyClear, KeyPad5},   {XK_KP_Prior, KeyPageUp, KeyPad9},
                          {XK_KP_Delete, KeyDelete, KeyPadDecimal}, {XK_KP_Separator, KeyPadSeparator, KeyPadSeparator},
                          {XK_KP_Enter, KeyPadEnter, KeyPadEnter}};
    // clang-format on
    for (const Case& c : cases) {
        // The value starts as the plain translation leaves it. In the table above, XK_KP_Home
        // stays KeyHome even under Num Lock, so the digit has to come from this separate step.
        IKeyInputEvent key{KeyPressed, SpecialKeyValue, c.before, true};
        // Changes the record in place, going by the keysym: XK_KP_Home turns KeyHome into KeyPad7,
        // while XK_KP_Enter has no second meaning and keeps its value.
        Session::adjustKeypadKey(c.keysym, key);
        EXPECT_EQ(c.after, key.value) << std::hex << c.keysym;
    }
}

} // namespace
