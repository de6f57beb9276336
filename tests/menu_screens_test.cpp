// The menu screens' sprites and selection: what each builder puts on the
// screen, what it takes away, and where the selection lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/scenes.h"
#include "support/harness.h"
#include "ui/menu_screens.h"
#include "world/scenery.h"

namespace vv {
namespace {

using test::Harness;

// The live sprites of kind T, in creation order.
template <class T> std::vector<T*> Alive(TForm1& form) {
    // Children are walked in index order; dynamic_cast skips sprites of other kinds, and sprites
    // already marked dead but still children are left out, so the counts below reflect only what
    // stays on screen.
    std::vector<T*> out;
    TSpriteEngine& e = form.DXSpriteEngine1.Engine();
    for (int i = 0; i < e.ChildCount(); ++i)
        if (auto* s = dynamic_cast<T*>(e.Child(i)); s && !s->IsDead()) out.push_back(s);
    return out;
}

std::string PictureOf(const TImageSprite* s) {
    // A null sprite or one without an image gives an empty name, so a missing sprite fails the
    // comparison with its expected picture instead of crashing the test.
    return s && s->ImageItem ? s->ImageItem->Name() : std::string();
}

// Slots 1..7 whose highlight is on show.
std::vector<int> VisibleSlots(TForm1& form) {
    std::vector<int> v;
    // Slot 0 is never looked at; the list comes back in ascending slot order, so it compares
    // directly with expected vectors such as {7}.
    for (int i = 1; i <= 7; ++i)
        if (TMenuB* b = form.menu.MenuButtons[size_t(i)].get(); b && b->Visible && !b->IsDead())
            v.push_back(i);
    return v;
}

TEST(MainMenu, StartUpShowsTheSevenItemsWithTheLobbyItemSelected) {
    Harness h;
    EXPECT_EQ(h->Scene, scene::Menu);
    EXPECT_TRUE(h->world.SinglePlayer);
    EXPECT_TRUE(h->menu.ClickNeedsHover);
    EXPECT_EQ(h->menu.SelectedItem, 7);
    // Of the seven highlights only the selected item's is shown; at start-up that is slot 7, the
    // lobby item.
    EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{7});

    for (int i = 1; i <= 7; ++i) {
        const TMenuB* b = h->menu.MenuButtons[size_t(i)].get();
        ASSERT_NE(b, nullptr) << i;
        // kMainMenuItems is indexed 1..7 like MenuButtons, so each slot is checked against its own
        // picture and position.
        EXPECT_EQ(PictureOf(b), kMainMenuItems[i].picture);
        EXPECT_EQ(b->X, kMainMenuItems[i].x);
        EXPECT_EQ(b->Y, kMainMenuItems[i].y);
        EXPECT_EQ(b->Z(), 0);
        EXPECT_EQ(b->Width, 420); // the highlight art's size decides the hover boxes
    }
    const TImageSprite* sea = h->world.Background.get();
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(PictureOf(sea), "FonMenu");
    // At Z -10 the sea sits below the items at Z 0, and below the sub-screen panels at -5.
    EXPECT_EQ(sea->Z(), -10);
    // Start-up sets the Beep sound to volume -800.
    EXPECT_EQ(h->DXWaveList1.Items.Find("Beep").Volume(), -800);
}

// Each case gives the main-menu item that opens the screen, a pointer to its builder, the scene it
// enters, the panel picture, the item selected on entry, the item sprites by slot and the slots
// visible on entry.
TEST(SubScreens, EachBuilderLaysItsPanelAndItemsAndReturnsToTheItemThatOpenedIt) {
    struct Item {
        int slot;
        const char* picture;
        int x, y;
    };
    struct Case {
        int menuItem;
        void (TForm1::*build)();
        std::string_view scene;
        const char* panel;
        int selected;
        std::vector<Item> items;
        std::vector<int> visible; // slots shown on entry
    } cases[] = {
        {2, &TForm1::BuildOptions, scene::Options, "FonOpt", 5, {{1, "OptBack", 24, 466}}, {1}},
        {3,
         &TForm1::BuildHighScores,
         scene::HiScores,
         "FonHScr",
         3,
         {{1, "Clear", 21, 461}, {2, "World", 243, 459}, {3, "HScrBack", 24, 518}},
         {3}},
        {4,
         &TForm1::BuildHelp,
         scene::Help,
         "FonHelp",
         3,
         {{1, "Previos", 27, 462}, {2, "Next", 346, 465}, {3, "HelpBack", 24, 526}},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene));
        // A fresh harness per case keeps one screen's sprites out of the next case's counts.
        Harness h;
        // The builder reads the current selection as the item to come back to; MenuReturnItem must
        // equal it.
        h->menu.SelectedItem = c.menuItem;
        (h.form().*c.build)();
        h.frames(1); // the main menu's highlights are freed

        EXPECT_EQ(h->Scene, c.scene);
        // The selection on entry need not be a slot with a sprite: Options selects item 5 while it
        // has only one button, and the other two screens select 3, their Back item.
        EXPECT_EQ(h->menu.SelectedItem, c.selected);
        EXPECT_EQ(h->menu.MenuReturnItem, c.menuItem);
        const auto panels = Alive<TFonB>(h.form());
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(PictureOf(panels[0]), c.panel);
        EXPECT_EQ(panels[0]->X, 19);
        EXPECT_EQ(panels[0]->Y, 135);
        EXPECT_EQ(panels[0]->Z(), -5);
        // After the frame only this screen's own items are alive; none of the seven main-menu
        // highlights remain.
        EXPECT_EQ(Alive<TMenuB>(h.form()).size(), c.items.size());
        for (const Item& it : c.items) {
            const TMenuB* b = h->menu.MenuButtons[size_t(it.slot)].get();
            ASSERT_NE(b, nullptr) << it.picture;
            EXPECT_EQ(PictureOf(b), it.picture);
            EXPECT_EQ(b->X, it.x);
            EXPECT_EQ(b->Y, it.y);
        }
        EXPECT_EQ(VisibleSlots(h.form()), c.visible);

        // Going back restores the opener, e.g. Help opened from item 4 returns with item 4
        // selected and only slot 4 shown, while the panel and any help page are gone.
        h->BuildMainMenu();
        h.frames(1);
        EXPECT_EQ(h->Scene, scene::Menu);
        EXPECT_EQ(h->menu.SelectedItem, c.menuItem);
        EXPECT_EQ(VisibleSlots(h.form()), std::vector<int>{c.menuItem});
        EXPECT_TRUE(Alive<TFonB>(h.form()).empty());
        EXPECT_TRUE(Alive<THlp>(h.form()).empty());
        EXPECT_EQ(Alive<TMenuB>(h.form()).size(), 7u);
    }
}

// The Options Back button lives in slot 1 yet stands for item 5, so its highlight shows for item 5
// and for no other.
TEST(SubScreens, OptionsBackHighlightFollowsItemFive) {
    Harness h;
    h->BuildOptions();
    for (int item : {1, 2, 3, 4, 5}) {
        h->menu.SelectedItem = item;
        h->ShowSelectedHighlight();
        EXPECT_EQ(h->menu.MenuButtons[1]->Visible, item == 5) << item;
    }
}

TEST(SubScreens, LobbyPanelSitsOnePixelHigher) {
    Harness h;
    // The canvas uses the form's own engine and image list; Spawn then places each panel at the Y
    // the builders use.
    const MenuCanvas c{&h->DXSpriteEngine1.Engine(), h->DXImageList1.Items};
    // FonMP is the one panel placed at Y 134 rather than 135.
    EXPECT_EQ(Spawn<TFonB>(c.root, c.pictures, "FonMP")->Y, 134);
    EXPECT_EQ(Spawn<TFonB>(c.root, c.pictures, "FonMP2")->Y, 135);
}

TEST(Help, OpensOnPageOneAndEachPageReplacesTheLast) {
    Harness::Options o;
    o.settings->HelpPages = 3;
    Harness h(o);
    h->BuildHelp();
    EXPECT_EQ(h->menu.HelpPage, 1);
    EXPECT_EQ(PictureOf(h->menu.HelpPageSprite.get()), "Hlp1");
    // The order 2, 3, 1 also covers going back to page one; each page shown must replace the last,
    // leaving exactly one THlp at 19,187.
    for (int page : {2, 3, 1}) {
        h->ShowHelpPage(page);
        h.frames(1);
        const auto pages = Alive<THlp>(h.form());
        ASSERT_EQ(pages.size(), 1u) << page;
        EXPECT_EQ(PictureOf(pages[0]), "Hlp" + std::to_string(page));
        EXPECT_EQ(pages[0]->X, 19);
        EXPECT_EQ(pages[0]->Y, 187);
        EXPECT_EQ(h->menu.HelpPage, page);
    }
}

// The settings claim nine pages, but the image list has a picture for page 6 and none for page 7.
TEST(Help, APageTheSettingsPromiseButThePackageLacksKeepsTheLastOne) {
    Harness::Options o;
    o.settings->HelpPages = 9;
    Harness h(o);
    h->BuildHelp();
    h->ShowHelpPage(6);
    h->ShowHelpPage(7);
    h.frames(1);
    // Asking for the missing page leaves page 6 both shown and recorded, and shows no message box.
    EXPECT_EQ(h->menu.HelpPage, 6);
    const auto pages = Alive<THlp>(h.form());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(PictureOf(pages[0]), "Hlp6");
    EXPECT_TRUE(h.shell().boxes.empty());
}

TEST(Questions, AskingOpensOneDialogWithYesSelected) {
    Harness h;
    h->menu.SelectedItem = 4;
    // Asking resets the selection from 4 to 1, the Yes item.
    h->AskQuestion(scene::Exit);
    h->AskQuestion(scene::Exit); // a second ask never stacks a second dialog
    h.frames(1);
    EXPECT_EQ(h->Scene, scene::Exit);
    EXPECT_EQ(h->menu.SelectedItem, 1);
    const auto dialogs = Alive<TAsk>(h.form());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(PictureOf(dialogs[0]), "Qtns");
    EXPECT_EQ(dialogs[0]->X, 210);
    EXPECT_EQ(dialogs[0]->Y, 170);
    // Z 11 keeps the dialog above the panels at -5 and the items at 0.
    EXPECT_EQ(dialogs[0]->Z(), 11);
    h->RemoveQuestionDialog();
    h.frames(1);
    EXPECT_TRUE(Alive<TAsk>(h.form()).empty());
}

TEST(MainMenu, BuildingFromAQuestionSceneLeavesTheCallersSpritesAlone) {
    // For these scenes the question is owned by whoever asked it, so building the main menu must
    // not kill it.
    for (std::string_view from : {scene::Send, scene::EnterIP, scene::ExitGame}) {
        Harness h;
        h->AskQuestion(from);
        h->BuildMainMenu();
        h.frames(1);
        EXPECT_EQ(Alive<TAsk>(h.form()).size(), 1u) << from; // its caller removes it
        EXPECT_EQ(Alive<TMenuB>(h.form()).size(), 7u) << from;
    }
}

TEST(MainMenu, BuildingClearsEditFlagsAndTheKeySum) {
    Harness h;
    // Every edit and hover flag is set to true, and the key sum is set to a nonzero value, so that
    // the assertions below can only pass if BuildMainMenu clears each one.
    h->text.EditAddText = h->text.EditSessionName = h->text.EditPlayerName = h->text.EditRounds = true;
    h->hover.HoverYes = h->hover.HoverMusicOn = h->hover.HoverAddText = h->hover.OptionsBack = true;
    h->text.KeySum = 188;
    h->world.SinglePlayer = false;
    h->menu.ClickNeedsHover = false;
    h->BuildMainMenu();
    EXPECT_FALSE(h->text.EditAddText || h->text.EditSessionName || h->text.EditPlayerName ||
                 h->text.EditRounds);
    EXPECT_FALSE(h->hover.HoverYes || h->hover.HoverMusicOn || h->hover.HoverAddText || h->hover.OptionsBack);
    // BuildMainMenu also puts the game back into single-player mode and makes clicks need a hover
    // again.
    EXPECT_EQ(h->text.KeySum, 0u);
    EXPECT_TRUE(h->world.SinglePlayer);
    EXPECT_TRUE(h->menu.ClickNeedsHover);
}

// A close request over a question leaves exactly the main menu and one "Exit?" dialog.
TEST(CloseRequest, OverAQuestionLeavesNoOldDialogOrScreenBehind) {
    Harness h;
    h->menu.SelectedItem = 3;
    h->BuildHighScores();
    // Set-up: the high-score screen is open with its Clear question pending when the close request
    // arrives.
    h->AskQuestion(scene::Clear);
    h.close();
    h.frames(1);
    EXPECT_EQ(h->Scene, scene::Exit);
    EXPECT_EQ(Alive<TAsk>(h.form()).size(), 1u);
    // The close tears down both the Clear dialog and the high-score panel, rebuilds the seven
    // main-menu items and asks Exit.
    EXPECT_TRUE(Alive<TFonB>(h.form()).empty());
    EXPECT_EQ(Alive<TMenuB>(h.form()).size(), 7u);

    h.close(); // asked already
    h.frames(1);
    // A second close while the Exit dialog is up adds no second dialog and leaves the menu as it
    // was.
    EXPECT_EQ(Alive<TAsk>(h.form()).size(), 1u);
    EXPECT_EQ(Alive<TMenuB>(h.form()).size(), 7u);
}

} // namespace
} // namespace vv
