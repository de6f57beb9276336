/*
 * Tests three parts of the UI: pointer hit-testing, up/down menu navigation and the rules for
 * typed text. Each test is table-driven. A case picks a screen and, for hit tests, per-item
 * picture sizes in an ItemSizes array whose slot 0 stays empty. It then calls HitTest,
 * NavigateUp/NavigateDown, TypeInto, TypeNameInto, KeepsNameChar or RoundFieldChar and compares
 * the new selection, the raised HoverState flag, the beep or the field's bytes. HitTest writes its
 * flags into a caller-owned HoverState, so reusing one across calls shows whether flags from an
 * earlier point are cleared.
 */
#include <gtest/gtest.h>

#include "ui/hit_boxes.h"
#include "ui/menu_nav.h"
#include "ui/text_entry.h"

namespace vv {
namespace {

// Gives all seven main-menu slots a 420x52 picture. The edge cases below show item 1's box is open
// on both sides: x 190 and 608 hit, but 189 and 609 miss, i.e. 189 < x < 189 + 420.
ItemSizes MenuSizes() {
    ItemSizes s{};
    for (int i = 1; i <= 7; ++i)
        s[std::size_t(i)] = {420, 52};
    return s;
}
// Three items of unequal width, used for the high-score and question screens and for Other. The
// comma expressions on the next line assign slots 1 to 3 from left to right.
ItemSizes ThreeItems() {
    ItemSizes s{};
    s[1] = {200, 46}, s[2] = {270, 46}, s[3] = {170, 46};
    return s;
}
// Only slot 1 is sized. The Options cases still select rows 2 to 4, so those boxes do not take
// their size from this array.
ItemSizes OptionsSizes() {
    ItemSizes s{};
    s[1] = {170, 46}; // the back item, held in slot 1
    return s;
}

// Which hover flag a case expects to find raised (besides the item flags).
enum class Flag { None, Item, Yes, No, Windowed, FullScreen, MusicOn, MusicOff, SoundOn, SoundOff, AddText };

// For Flag::None it demands that no hover flag at all is up. For Flag::Item it reads HoverItem at
// the expected selection index. Every other value reads one named box flag and ignores `item`. The
// final return is reached only for a value outside the enum.
bool FlagSet(const HoverState& f, Flag flag, int item) {
    switch (flag) {
    case Flag::None:
        return !AnyHover(f);
    case Flag::Item:
        return f.HoverItem[item];
    case Flag::Yes:
        return f.HoverYes;
    case Flag::No:
        return f.HoverNo;
    case Flag::Windowed:
        return f.HoverWindowed;
    case Flag::FullScreen:
        return f.HoverFullScreen;
    case Flag::MusicOn:
        return f.HoverMusicOn;
    case Flag::MusicOff:
        return f.HoverMusicOff;
    case Flag::SoundOn:
        return f.HoverSoundOn;
    case Flag::SoundOff:
        return f.HoverSoundOff;
    case Flag::AddText:
        return f.HoverAddText;
    }
    return false;
}

// Each case probes one pixel on either side of a box edge. An expected selection of 0 means no box
// caught the point, because every call starts from selection 0.
TEST(HitBoxes, EdgesOfEveryScreensBoxes) {
    struct Case {
        Screen screen;
        int x, y;
        int selected; // 0: the selection stays (starts at 0)
        Flag flag;
    } cases[] = {
        // Main menu: open boxes 189 < X < 189 + W, top < Y < top + H.
        {Screen::Menu, 190, 187, 1, Flag::Item},
        {Screen::Menu, 189, 187, 0, Flag::None},
        {Screen::Menu, 190, 186, 0, Flag::None},
        {Screen::Menu, 608, 237, 1, Flag::Item},
        {Screen::Menu, 609, 237, 0, Flag::None},
        {Screen::Menu, 300, 238, 0, Flag::None}, // the gap between items 1 and 2
        {Screen::Menu, 300, 130, 7, Flag::Item},
        {Screen::Menu, 300, 180, 7, Flag::Item},
        {Screen::Menu, 300, 181, 0, Flag::None},
        {Screen::Menu, 300, 500, 6, Flag::Item},
        {Screen::Menu, 300, 415, 5, Flag::Item},
        // High scores: boxes 20 pixels wider than the pictures on the left.
        {Screen::HiScores, 2, 442, 1, Flag::Item},
        {Screen::HiScores, 1, 442, 0, Flag::None},
        {Screen::HiScores, 240, 526, 1, Flag::Item}, // 41 + 200 reaches over x 240
        {Screen::HiScores, 532, 460, 2, Flag::Item},
        {Screen::HiScores, 533, 460, 0, Flag::None},
        {Screen::HiScores, 213, 543, 3, Flag::Item},
        {Screen::HiScores, 214, 543, 0, Flag::None},
        // Help: "Next" answers on the Y range of "Previos".
        {Screen::Help, 327, 443, 2, Flag::Item},
        {Screen::Help, 327, 442, 0, Flag::None},
        {Screen::Help, 100, 507, 3, Flag::Item},
        {Screen::Help, 100, 506, 1, Flag::Item}, // still inside item 1's box
        {Screen::Help, 213, 591, 3, Flag::Item},
        // Options: closed boxes, a later box wins where they overlap.
        {Screen::Options, 157, 196, 1, Flag::Windowed},
        {Screen::Options, 297, 252, 1, Flag::Windowed},
        {Screen::Options, 298, 252, 0, Flag::None},
        {Screen::Options, 313, 200, 1, Flag::FullScreen},
        {Screen::Options, 549, 252, 1, Flag::FullScreen},
        {Screen::Options, 167, 261, 2, Flag::MusicOn},
        {Screen::Options, 224, 317, 2, Flag::MusicOn},
        {Screen::Options, 230, 290, 2, Flag::None}, // between the two words
        {Screen::Options, 242, 261, 2, Flag::MusicOff},
        {Screen::Options, 324, 300, 2, Flag::MusicOff},
        {Screen::Options, 167, 321, 3, Flag::SoundOn},
        {Screen::Options, 300, 377, 4, Flag::AddText}, // sound row and add-text frame overlap
        {Screen::Options, 300, 370, 3, Flag::SoundOff},
        {Screen::Options, 260, 371, 4, Flag::AddText},
        {Screen::Options, 455, 434, 4, Flag::AddText},
        {Screen::Options, 456, 434, 0, Flag::None},
        {Screen::Options, 259, 400, 0, Flag::None},
        {Screen::Options, 5, 447, 5, Flag::None},
        {Screen::Options, 173, 531, 5, Flag::None},
        {Screen::Options, 174, 500, 0, Flag::None}, // narrower than the other back boxes
        {Screen::Options, 4, 500, 0, Flag::None},
        // Questions.
        {Screen::Question, 316, 306, 1, Flag::Yes},
        {Screen::Question, 359, 342, 1, Flag::Yes},
        {Screen::Question, 360, 320, 0, Flag::None},
        {Screen::Question, 391, 306, 2, Flag::No},
        {Screen::Question, 439, 342, 2, Flag::No},
        {Screen::Question, 439, 343, 0, Flag::None},
        // No boxes at all in the game.
        {Screen::Other, 300, 200, 0, Flag::None},
    };
    // Help gets two 200-wide items and a 170-wide third. Every screen other than Menu, Options and
    // Help falls through to ThreeItems, whose values do not matter for Question or Other.
    for (const Case& c : cases) {
        const ItemSizes sizes = c.screen == Screen::Menu      ? MenuSizes()
                                : c.screen == Screen::Options ? OptionsSizes()
                                : c.screen == Screen::Help ? ItemSizes{{{}, {200, 46}, {200, 46}, {170, 46}}}
                                                           : ThreeItems();
        HoverState flags;
        // The previous selection is 0, so a result of 0 can only mean the selection was kept.
        const HitResult r = HitTest(c.screen, c.x, c.y, sizes, 0, flags);
        // Labels any failure below with the screen number and the probed point.
        SCOPED_TRACE(testing::Message() << int(c.screen) << " at " << c.x << "," << c.y);
        EXPECT_EQ(r.selected, c.selected);
        EXPECT_TRUE(FlagSet(flags, c.flag, c.selected));
    }
}

// Starting from selection 5, the point 200,300 lands in the music-on box and selects row 2. Moving
// to 700,580 hits nothing: the selection stays 2, but every flag is dropped. So HitTest recomputes
// flags on each call instead of only raising them.
TEST(HitBoxes, BoxFlagsDropWhenThePointerLeavesAndTheSelectionStays) {
    HoverState flags;
    HitResult r = HitTest(Screen::Options, 200, 300, OptionsSizes(), 5, flags);
    EXPECT_EQ(r.selected, 2);
    EXPECT_TRUE(flags.HoverMusicOn);
    r = HitTest(Screen::Options, 700, 580, OptionsSizes(), r.selected, flags);
    EXPECT_EQ(r.selected, 2);
    EXPECT_FALSE(AnyHover(flags));

    // The question screen is given an empty ItemSizes, yet its Yes box still hits, so those boxes
    // have fixed sizes.
    HitTest(Screen::Question, 320, 320, {}, 2, flags);
    EXPECT_TRUE(flags.HoverYes);
    r = HitTest(Screen::Question, 10, 10, {}, 1, flags);
    EXPECT_FALSE(flags.HoverYes);
    EXPECT_EQ(r.selected, 1);
}

TEST(HitBoxes, ItemsWithoutAPictureCannotBeHovered) {
    HoverState flags;
    // With all sizes zero, the point that hits item 1 under MenuSizes misses, and the prior
    // selection 4 is returned untouched.
    const HitResult r = HitTest(Screen::Menu, 190, 187, ItemSizes{}, 4, flags);
    EXPECT_EQ(r.selected, 4);
    EXPECT_FALSE(AnyHover(flags));
}

// The table encodes each screen's rules. Menu (7 items) and Options (5 items) wrap at both ends.
// Help and Question stop at their ends without a beep. On HiScores, up lands on 1 and down on 3
// from each listed start, and a move from 3 down does not beep. Other never moves or beeps.
TEST(MenuKeys, UpAndDownOnEveryScreenWithTheirWrapArounds) {
    struct Case {
        Screen screen;
        int from;
        bool up;
        int to;
        bool beep;
    } cases[] = {
        {Screen::Menu, 7, false, 1, true},
        {Screen::Menu, 1, false, 2, true},
        {Screen::Menu, 6, false, 7, true},
        {Screen::Menu, 7, true, 6, true},
        {Screen::Menu, 1, true, 7, true},
        {Screen::Menu, 4, true, 3, true},
        {Screen::Options, 5, false, 1, true},
        {Screen::Options, 1, true, 5, true},
        {Screen::Options, 3, false, 4, true},
        {Screen::Options, 3, true, 2, true},
        {Screen::HiScores, 3, true, 1, true},
        {Screen::HiScores, 1, true, 1, true},
        {Screen::HiScores, 1, false, 3, true},
        {Screen::HiScores, 2, false, 3, true},
        {Screen::HiScores, 3, false, 3, false},
        {Screen::Help, 2, true, 1, true},
        {Screen::Help, 3, false, 3, false},
        {Screen::Question, 1, false, 2, true},
        {Screen::Question, 2, false, 2, false},
        {Screen::Question, 2, true, 1, true},
        {Screen::Question, 1, true, 1, false},
        {Screen::Other, 3, true, 3, false},
        {Screen::Other, 3, false, 3, false},
        // A selection left out of range by some other screen comes back into it.
        {Screen::Menu, 0, true, 7, true},
        {Screen::Menu, 0, false, 1, true},
        {Screen::Options, 7, false, 1, true},
    };
    for (const Case& c : cases) {
        // One call per case, in the direction the case names.
        const NavStep step = c.up ? NavigateUp(c.screen, c.from) : NavigateDown(c.screen, c.from);
        SCOPED_TRACE(testing::Message() << int(c.screen) << " from " << c.from << (c.up ? " up" : " down"));
        EXPECT_EQ(step.selected, c.to);
        EXPECT_EQ(step.beep, c.beep);
    }
}

// Space, '!', '/', 13 and 27 are all refused, so the field stays empty.
TEST(TextEntry, TypedCharactersKeptDroppedAndErased) {
    ShortString<10> field;
    for (uint8_t ch : {uint8_t(' '), uint8_t('!'), uint8_t('/'), uint8_t(13), uint8_t(27)})
        TypeInto(field, ch);
    EXPECT_TRUE(field.Empty());
    TypeInto(field, kBackspaceChar); // erasing nothing leaves nothing
    EXPECT_TRUE(field.Empty());

    // Digits, ':', lowercase letters and the high bytes listed are all kept as raw bytes.
    for (uint8_t ch : {uint8_t('0'), uint8_t(':'), uint8_t('z'), uint8_t(0xC2), uint8_t(0xFF), uint8_t(0xA8)})
        TypeInto(field, ch);
    EXPECT_EQ(field, std::string_view("0:z\xC2\xFF\xA8"));

    // Six bytes are already stored, so of these eight letters only four fit before the field
    // reaches its ten-byte limit. The rest are dropped silently.
    for (char c : std::string("abcdefgh"))
        TypeInto(field, uint8_t(c));
    EXPECT_EQ(field, std::string_view("0:z\xC2\xFF\xA8"
                                      "abcd")); // full at ten
    // Backspace frees the tenth byte, which the next character then fills.
    TypeInto(field, kBackspaceChar);
    TypeInto(field, 'X');
    EXPECT_EQ(field, std::string_view("0:z\xC2\xFF\xA8"
                                      "abcX"));
}

TEST(TextEntry, NameFieldsKeepLettersOfBothAlphabetsAndDigits) {
    struct Case {
        uint8_t ch;
        bool kept;
    } cases[] = {
        {'A', true},   {'z', true},   {'0', true},   {'9', true},  {0xC0, true},
        {0xFF, true},  {0xA8, true},  {0xB8, true}, // А я Ё ё
        {0xB2, true},  {0xBF, true},                // І ї
        {' ', false},  {'.', false},  {':', false},  {'@', false}, {'_', false},
        {0xAB, false}, {0xB9, false}, {0x96, false}, {13, false},  {0x7F, false}, // « № – Enter Delete
    };
    // Checks the filter alone before it is used through TypeNameInto.
    for (const Case& c : cases)
        EXPECT_EQ(KeepsNameChar(c.ch), c.kept) << int(c.ch);

    ShortString<10> name;
    // The space and '-' are refused, leaving five bytes. Backspace then removes the last byte.
    for (char c : std::string("Ab1 \xC6\xB8-"))
        TypeNameInto(name, uint8_t(c));
    EXPECT_EQ(name, std::string_view("Ab1\xC6\xB8"));
    TypeNameInto(name, kBackspaceChar);
    EXPECT_EQ(name, std::string_view("Ab1\xC6"));
    // Twelve more letters are typed after four bytes, but only six fit: 4 + 6 = 10.
    for (int i = 0; i < 12; ++i)
        TypeNameInto(name, 0xDF);
    EXPECT_EQ(name.Length(), 10u) << "ten bytes, as stored and sent";
}

// Key codes '0' to '9' and 0x60 to 0x69 both map to the digits '0' to '9'. Every other code,
// including 0x5F and 0x6A next to that range, maps to 0.
TEST(TextEntry, RoundFieldKeys) {
    struct Round {
        int key;
        char expected;
    } rounds[] = {{'0', '0'}, {'9', '9'}, {0x60, '0'}, {0x69, '9'}, {0x6A, 0}, {'A', 0}, {0x5F, 0}};
    for (const Round& r : rounds)
        EXPECT_EQ(RoundFieldChar(r.key), r.expected) << r.key;
}

} // namespace
} // namespace vv
