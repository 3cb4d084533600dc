// The board's command buttons end to end: the real program started headless on the
// test world with virtual time, played by a scripted player with the mouse and
// keys. From the title a new game reaches the board; each button of the status bar
// shows its caption, a click on it opens its screen (the job skills, the world map,
// the system menu, the deck, the job tree, the notebook), which shows with its
// pictures and without a box or a run-log line about a missing file, and Escape
// closes it back to the board. On the way the controls a newcomer presses are read
// off the screen: the deck's close button and its cards' tips beside its heading,
// the system menu's help (its page
// buttons, its rows readable on its pages) and hot keys (each key's action), the
// job tree's close button and a job's detail page over the tree, the notebook's
// values, close button and tabs, and the count buttons of the die control.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "app/SystemDialog.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/ActivityArt.h"
#include "fixtures/BoardButtonsWorld.h"
#include "fixtures/CardRoomArt.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/NotebookArt.h"
#include "fixtures/OccupationArt.h"
#include "fixtures/TestWorldTables.h"
#include "data/CardData.h"
#include "data/ZR5Data.h"
#include "platform/KeyCodes.h"
#include "services/CardTips.h"
#include "platform/System.h"
#include "screens/activity/HelpDialog.h"
#include "screens/activity/HotKeyDialog.h"
#include "screens/character/cards/RegulateUI.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "screens/character/jobs/RegulateListSkill.h"
#include "screens/character/jobs/WorkDetail.h"
#include "screens/character/notebook/PlayerInformation.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// Frames a screen is given to slide in and draw before it is looked at.
constexpr int kBoardButtonsSettle = 40;

std::uint16_t BoardButtonsPixel(int x, int y) { return g_lpDD->GetBackBuffer()->Row(y)[x]; }

// The colours a rectangle of the back buffer shows, as 5-6-5 pixels.
std::vector<std::uint16_t> BoardButtonsColours(const RECT& r) {
  std::vector<std::uint16_t> seen;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (std::find(seen.begin(), seen.end(), BoardButtonsPixel(x, y)) == seen.end())
        seen.push_back(BoardButtonsPixel(x, y));
  return seen;
}

bool BoardButtonsShows(const RECT& r, COLORREF c) {
  const std::vector<std::uint16_t> seen = BoardButtonsColours(r);
  return std::find(seen.begin(), seen.end(), g_lpDD->GetBackBuffer()->Format().FromColor(c)) != seen.end();
}

// A screen a button opens: whether it is on top, and whether it shows its pictures;
// the steps that look further at it before it is left.
struct ButtonScreen {
  int id;
  std::function<bool()> onTop;
  std::function<bool()> shows;
  void (*visit)(ScriptedPlayer&) = nullptr;
};

// The system menu's help and hot-key buttons; the job tree's list area and the up
// arrow of its scroll bar; the job tree's close button (a button of the world's
// size where the screen puts it).
constexpr POINT kSystemHelp{398, 393}, kSystemHotKeys{398, 353};
constexpr RECT kJobTreeList{64, 215, 514, 487};
constexpr POINT kJobTreeUp{541 + 7, 209 + 7};
constexpr RECT kJobTreeClose{688, 171, 688 + fixtures::kOccupationButtonW, 171 + fixtures::kOccupationButtonH};

// A button shows its own ground under its caption: the pixel inside its corner is
// not the screen's beside it (a picture keyed out but for its caption would leave
// the caption on whatever lies beneath).
bool ShowsItsGround(const RECT& r) {
  return support::ShownColour(POINT{r.left + 2, r.top + 2}) != support::ShownColour(POINT{r.left - 2, r.top + 2});
}
// A button says what it does, on its own ground.
void ExpectCaptioned(const C_BaseWnd& button, const char* caption) {
  const RECT r = support::ShownRect(button);
  EXPECT_TRUE(support::ReadsAs(r, caption)) << caption;
  EXPECT_TRUE(ShowsItsGround(r)) << caption;
}

// A text of the help screen reads on the page under it: the page's pixel at the
// text box's far corner (past the text) against the text's colour.
double HelpRowContrast(C_DXStaticText& row) {
  COLORREF text = 0;
  row.GetColors(&text, nullptr, nullptr);
  const RECT box = support::ShownRect(row);
  return support::Contrast(text, support::ShownColour(POINT{box.right - 1, box.bottom - 1}));
}

// The help screen from the system menu: each page button says which page it shows,
// the close button says so, and the rows' texts read on the square kinds' and the
// spirits' pages. Then the hot keys: each row's action stands left of its key.
void VisitTheSystemMenu(ScriptedPlayer& p) {
  p.Then("the system menu before its help", [&p] { return Top<CSystemDialog>() && p.TopAge() >= 2; }, [&p] {
    // Each button says what it does, on its face (the reader checks that it reads).
    const RECT menu = support::ShownRect(*Top<CSystemDialog>());
    for (const char* button : {"Save", "New game", "Load", "Hot keys", "Help", "Leave"})
      EXPECT_TRUE(support::FindCaption(menu, button)) << button;
    p.Click(kSystemHelp);
  });
  p.Then("the help's squares", [&p] { return Top<CHelpDialog>() && Top<CHelpDialog>()->m_bReady && p.TopAge() >= 2; },
         [&p] {
           CHelpDialog& help = *Top<CHelpDialog>();
           C_DXButton* pages[3] = {&help.m_btnGrids, &help.m_btnSpirits, &help.m_btnGuides};
           for (int i = 0; i < 3; ++i)
             EXPECT_TRUE(support::ReadsAs(support::ShownRect(*pages[i]), fixtures::kHelpPageButtonCaptions[i])) << i;
           ExpectCaptioned(help.m_btnClose, "Back");
           ASSERT_TRUE(help.m_abGridRowShown[0]);
           EXPECT_GE(HelpRowContrast(help.m_atxtGridRow[0]), 4.5) << "a square kind's text on its page";
           p.Click(support::WindowMiddle(help.m_btnSpirits));
         });
  p.Then("the help's spirits",
         [&p] {
           return Top<CHelpDialog>() && Top<CHelpDialog>()->m_nPage == CHelpDialog::PAGE_SPIRITS && p.TopAge() >= 2;
         },
         [&p] {
           CHelpDialog& help = *Top<CHelpDialog>();
           ASSERT_TRUE(help.m_abSpiritRowShown[0]);
           EXPECT_GE(HelpRowContrast(help.m_atxtSpiritRow[0]), 4.5) << "a spirit's text on its page";
           p.Key(DIK_ESCAPE);
         });
  p.Then("the system menu before its hot keys", [&p] { return Top<CSystemDialog>() && p.TopAge() >= 2; },
         [&p] { p.Click(kSystemHotKeys); });
  p.Then("the hot keys", [&p] { return Top<CHotKeyDialog>() && p.TopAge() >= 2; }, [&p] {
    const CHotKeyDialog& keys = *Top<CHotKeyDialog>();
    for (int row = 0; row < CHotKeyDialog::kRows; ++row) {
      const RECT field = keys.m_arcKey[row];
      EXPECT_TRUE(support::FindCaption(RECT{field.left - 160, field.top - 4, field.left, field.bottom + 4},
                                       fixtures::kHotKeyActions[row]))
          << "row " << row;
    }
    p.Key(DIK_ESCAPE);
  });
}

// Each job's name in view on the tree reads on what lies under it, whichever state
// (and so colour) the job is in; a name that lies on its job's picture lies on it
// whole, none spilling over the picture's edge.
void ExpectTheJobNamesRead(C_List_Third_Dlg& tree) {
  int read = 0;
  for (int n = 0; n < tree.GetIconCount(); ++n) {
    C_DXStaticText& name = tree.Icon(n).name;
    RECT on{};
    const RECT r = support::ShownRect(name), list = kJobTreeList;
    if (name.GetText().empty() || !IntersectRect(&on, &r, &list) || !EqualRect(&on, &r)) continue;
    ++read;
    EXPECT_GE(support::TextContrast(name), 4.5) << "job " << n << " (state " << tree.Icon(n).state << "): " << name.GetText();
    const std::optional<RECT> word = support::FindLabelText(name);
    EXPECT_TRUE(word) << "job " << n << ": " << name.GetText() << " shows whole";
    const C_DXBitmap& picture = tree.Icon(n).icon;
    if (!word || !picture.IsVisible()) continue;
    const RECT under = support::ShownRect(picture);
    RECT shared{};
    if (IntersectRect(&shared, &*word, &under))
      EXPECT_TRUE(EqualRect(&shared, &*word)) << "job " << n << ": " << name.GetText() << " within its picture";
  }
  EXPECT_GT(read, 0);
}

// Each skill a job's detail page names shows whole on its button, none cut at the
// button's edge.
void ExpectTheSkillNamesWhole(_WorkDetail& d) {
  int read = 0;
  for (C_DXButton& button : d.skillButton) {
    if (!button.IsVisible()) continue;
    ++read;
    C_DXStaticText& name = button.GetCaption();
    support::TextLook look;
    look.height = name.GetTextInfo().GetFontHeight();
    name.GetColors(&look.ink, nullptr, nullptr);
    EXPECT_TRUE(support::FindText(support::ShownRect(button), name.GetText(), look)) << name.GetText();
  }
  EXPECT_GT(read, 0);
}

// A row of tabs reads as one: each says its word, all in one size (their words
// stand as far below each tab's top and are as tall, to a row of pixels).
void ExpectTabsAlike(const std::vector<std::pair<const C_DXButton*, const char*>>& tabs) {
  std::vector<LONG> tops, heights;
  for (const auto& [tab, word] : tabs) {
    if (!tab->IsVisible()) continue;
    const RECT r = support::ShownRect(*tab);
    const std::optional<RECT> caption = support::FindCaption(r, word);
    ASSERT_TRUE(caption) << word;
    tops.push_back(caption->top - r.top);
    heights.push_back(caption->bottom - caption->top);
  }
  ASSERT_GE(tops.size(), 2u);
  for (const std::vector<LONG>* v : {&tops, &heights})
    EXPECT_LE(*std::max_element(v->begin(), v->end()) - *std::min_element(v->begin(), v->end()), 1)
        << "the tabs' words in one size";
}

// The job tree's close button and its heading, which says what a click on a job does;
// then, scrolled up to the jobs from the fourth on, a click on a job opens its detail
// page: its buttons say what they do, and its backdrop lies under every text it shows,
// so that none mixes with the tree's beneath; on it and on each page its next button
// turns to, the titles of the job's stages show whole.
void VisitTheJobTree(ScriptedPlayer& p) {
  p.Then("the job tree's close button", [&p] { return Top<C_List_Third_Dlg>() && p.TopAge() >= 2; }, [&p] {
    EXPECT_TRUE(support::FindCaption("Job tree: click a job to read about it"));
    EXPECT_TRUE(support::ReadsAs(kJobTreeClose, "Close"));
    EXPECT_TRUE(ShowsItsGround(kJobTreeClose));
    ExpectTheJobNamesRead(*Top<C_List_Third_Dlg>());
    for (int i = 0; i < 6; ++i) p.Click(kJobTreeUp);
  });
  // The arrow's last click scrolls the tree a frame after it is sent.
  auto settle = std::make_shared<int>(0);
  p.Then("a job of the tree in view", [&p, settle] {
    C_List_Third_Dlg* tree = Top<C_List_Third_Dlg>();
    if (!tree || ++*settle < 3) return false;
    for (int n = 3; n < tree->GetIconCount(); ++n) {
      const RECT r = tree->Icon(n).rect, list = kJobTreeList;
      if (r.left >= list.left && r.top >= list.top && r.right <= list.right && r.bottom <= list.bottom) {
        ExpectTheJobNamesRead(*tree);
        p.Click(support::RectMiddle(r));
        return true;
      }
    }
    return false;
  });
  p.Then("the job's detail page", [&p] { return Top<C_NewListInfo>() && p.TopAge() >= 2; }, [] {
    C_NewListInfo& page = *Top<C_NewListInfo>();
    ExpectCaptioned(page.PrevButton(), "Prev");
    ExpectCaptioned(page.NextButton(), "Next");
    ExpectCaptioned(page.ExitButton(), "Close");
    ASSERT_NE(page.GetBackground(), nullptr);
    const RECT back = support::ShownRect(*page.GetBackground());
    EXPECT_TRUE(support::FindCaption(back, "Job details"));
    _WorkDetail& d = page.Detail();
    std::vector<const C_BaseWnd*> shown = {&d.prerequisites, &page.PrevButton(), &page.NextButton()};
    for (int k = 0; k < 3; ++k) {
      for (const C_BaseWnd* w : {&d.skillText[k], &d.levelTitle[k], &d.levelValue[k]}) shown.push_back(w);
      for (int j = 0; j < 4; ++j) shown.push_back(&d.require[k][j]);
    }
    for (const C_BaseWnd* w : shown) {
      RECT on{};
      const RECT r = support::ShownRect(*w);
      EXPECT_TRUE(IntersectRect(&on, &r, &back) && EqualRect(&on, &r))
          << "a text or button of the page off its backdrop at " << r.left << ", " << r.top;
    }
    ExpectTheSkillNamesWhole(d);
  });
  // Next through the pages to the last: each stage's title reads whole.
  struct Walk {
    int work = -1, frames = 0;
  };
  auto walk = std::make_shared<Walk>();
  p.Then("every job's page after it",
         [&p, walk] {
           C_NewListInfo* page = Top<C_NewListInfo>();
           if (!page) return false;
           if (page->GetWork() != walk->work) *walk = Walk{page->GetWork(), 0};
           if (++walk->frames == 3) {
             for (C_DXStaticText& title : page->Detail().levelTitle)
               if (title.IsVisible() && !title.GetText().empty())
                 EXPECT_TRUE(support::FindLabelText(title)) << title.GetText() << " shows whole";
             p.Click(support::WindowMiddle(page->NextButton()));
           }
           return walk->frames > 30;
         },
         [&p] { p.Key(DIK_ESCAPE); });
}

// The lines of a card's tip that name the card and its values (the last says what
// the card does, in words of its own colour).
constexpr int kCardTipValueLines = C_Card_Tips::kLines - 1;
// The deck: with the pointer on a card of the deck's top row (whose tip opens above
// it) and then on one of the strip along the top (whose tip opens below it), the
// tip shows each of its lines whole, none a word that waits for its value (a
// "Name:" without the name), and the screen's heading reads whole beside it.
void VisitTheDeck(ScriptedPlayer& p) {
  const auto firstCard = [](const std::vector<int>& list) {
    const auto card = std::find_if(list.begin(), list.end(), [](int c) { return c >= 0; });
    return card == list.end() ? -1 : *card;
  };
  const std::pair<const char*, std::vector<int> C_Regulate_UI::*> rows[] = {
      {"the deck's first card", &C_Regulate_UI::m_aDeck}, {"the strip's first card", &C_Regulate_UI::m_aStrip}};
  for (const auto& r : rows) {
    const char* what = r.first;
    std::vector<int> C_Regulate_UI::*row = r.second;
    auto card = std::make_shared<int>(-1);
    p.Then(std::string("the pointer on ") + what, [&p] { return Top<C_Regulate_UI>() && p.TopAge() >= 2; },
           [&p, card, firstCard, row, what] {
             C_Regulate_UI& deck = *Top<C_Regulate_UI>();
             *card = firstCard(deck.*row);
             const CCardBitmap* picture = deck.Picture(*card);
             ASSERT_NE(picture, nullptr) << what;
             p.Move(support::WindowMiddle(*picture));
           });
    auto frames = std::make_shared<int>(0);
    p.Then(std::string("the tip of ") + what,
           [card, frames] {
             C_Regulate_UI* deck = Top<C_Regulate_UI>();
             CCardBitmap* picture = deck ? deck->Picture(*card) : nullptr;
             return picture && picture->Tip().IsShown() && ++*frames >= 3;
           },
           [card, what] {
             C_Card_Tips& tip = Top<C_Regulate_UI>()->Picture(*card)->Tip();
             EXPECT_TRUE(support::FindCaption(fixtures::kDeckHeading)) << "the heading whole beside " << what << "'s tip";
             int read = 0;
             for (int i = 0; i < kCardTipValueLines; ++i) {
               C_DXStaticText& line = *tip.GetLine(i);
               const std::string text = line.GetText();
               if (text.empty()) continue;
               ++read;
               EXPECT_TRUE(support::FindLabelText(line)) << what << ": " << text << " shows whole";
               EXPECT_NE(text.back(), ':') << what << ": " << text << " without its value";
             }
             EXPECT_GT(read, 0) << what;
           });
  }
  // Every card of the world, at every stage, names itself and its kind on one line
  // of its tip (a second would not show).
  p.Then("every card's tip", [] { return Top<C_Regulate_UI>() != nullptr; }, [] {
    for (int index = 0; index < static_cast<int>(g_ZR5Data.m_apCardInfor.size()); ++index)
      for (const int exp : {0, g_nCardStage1Exp, g_nCardStage2Exp}) {
        CCardCalcData card;
        card.SetCard(index, exp);
        C_Card_Tips tip;
        tip.SetCardData(&card);
        tip.FillTexts();
        for (int i = 0; i < 2; ++i)
          if (!tip.GetLine(i)->GetText().empty())
            EXPECT_EQ(tip.GetLine(i)->GetTextInfo().GetLineCount(), 1)
                << "card " << index << " stage " << card.GetStage() << ": " << tip.GetLine(i)->GetText();
      }
  });
}

template <class T>
bool BackgroundShown() {
  const T* screen = Top<T>();
  return screen && screen->GetBackground() && screen->GetBackground()->GetBmp();
}

// The job skills: the player's and the work's names at the top, and every skill
// button's caption ("?" for a skill not learned) read on what lies under them.
bool JobSkillsRead() {
  C_Regulate_ListSkill_UI& skills = *Top<C_Regulate_ListSkill_UI>();
  EXPECT_GE(support::TextContrast(skills.PlayerNameText()), 4.5) << skills.PlayerNameText().GetText();
  EXPECT_GE(support::TextContrast(skills.WorkNameText()), 4.5) << skills.WorkNameText().GetText();
  int read = 0;
  for (int skill = 0; skill < 64; ++skill) {
    C_DXButton* button = skills.ShownButton(skill);
    if (!button || !button->IsVisible()) continue;
    ++read;
    EXPECT_GE(support::TextContrast(button->GetCaption()), 4.5) << "skill " << skill << ": " << button->GetCaption().GetText();
  }
  EXPECT_GT(read, 0);
  return BackgroundShown<C_Regulate_ListSkill_UI>();
}

class BoardButtonsRun : public support::WorldRun {
 protected:
  BoardButtonsRun() {
    RunUntilClosed();
  }

  void Start() {
    ASSERT_TRUE(StartPlaying(m_Player, {}));
  }

  ScriptedPlayer m_Player;
};

TEST_F(BoardButtonsRun, EachButtonOfTheBoardOpensItsScreenWhichShowsAndClosesBackToTheBoard) {
  const std::vector<ButtonScreen> screens = {
      {9, [] { return Top<C_Regulate_ListSkill_UI>() != nullptr; }, JobSkillsRead},
      {10, [] { return Top<CMapDialog>() != nullptr; }, [] { return true; }},
      {11, [] { return Top<CSystemDialog>() != nullptr; }, BackgroundShown<CSystemDialog>, VisitTheSystemMenu},
      // The deck's button that keeps the deck and closes it says so.
      {12, [] { return Top<C_Regulate_UI>() != nullptr; },
       [] {
         return support::ReadsAs(support::ShownRect(Top<C_Regulate_UI>()->m_btnOK),
                                 fixtures::kArrangementDoneCaption);
       },
       VisitTheDeck},
      // The job tree slides in before it takes keys. Every work's name fits its label
      // on one line (a second line shows only its top under the first's place).
      {13, [] { return Top<C_List_Third_Dlg>() && Top<C_List_Third_Dlg>()->IsArrived(); },
       [] {
         C_List_Third_Dlg& tree = *Top<C_List_Third_Dlg>();
         for (int n = 0; n < tree.GetIconCount(); ++n) {
           C_DXStaticText& label = tree.Icon(n).name;
           EXPECT_EQ(label.GetTextInfo().GetLineCount(), 1) << "work " << n << ": " << label.GetTextInfo().GetText();
         }
         return BackgroundShown<C_List_Third_Dlg>();
       },
       VisitTheJobTree},
      // The notebook slides in too; its page's picture is its background, which
      // names each value the page shows left of it; its close button says so.
      {14, [] { return Top<CPlayer_Information>() && Top<CPlayer_Information>()->m_bOpen; },
       [] {
         CPlayer_Information& book = *Top<CPlayer_Information>();
         const C_DXStaticText* values[11] = {&book.m_txtInfo[0], &book.m_txtInfo[1], &book.m_txtAttack,
                                             &book.m_txtDefence, &book.m_txtInfo[2], &book.m_txtInfo[3],
                                             &book.m_txtInfo[5], &book.m_txtInfo[6], &book.m_txtInfo[7],
                                             &book.m_txtInfo[8], &book.m_txtInfo[9]};
         const RECT page = support::ShownRect(book.m_bmpInfoBack);
         for (int i = 0; i < 11; ++i) {
           const RECT v = support::ShownRect(*values[i]);
           const RECT left{page.left, v.top - 4, v.left, v.bottom + 4};
           EXPECT_TRUE(support::FindCaption(left, fixtures::kNotebookValueNames[i]))
               << fixtures::kNotebookValueNames[i];
         }
         ExpectCaptioned(book.m_btnClose, "Back");
         ExpectTabsAlike({{&book.m_btnInfo, "You"}, {&book.m_btnGoods, "Goods"}, {&book.m_btnNotebook, "Notes"}});
         return book.m_bmpInfoBack.GetBmp() != nullptr;
       }},
  };
  ASSERT_EQ(screens.size(), std::size(fixtures::kBoardButtons));
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  support::CloseEnteredScreens(p);
  p.Whenever([&p] { return Top<CDXMessageBox>() && p.TopAge() >= 2; }, [&p] { p.Key(DIK_RETURN); });
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });

  std::vector<std::string> opened, captioned;
  for (std::size_t n = 0; n < screens.size(); ++n) {
    const fixtures::BoardButton& button = fixtures::kBoardButtons[n];
    const ButtonScreen& screen = screens[n];
    ASSERT_EQ(button.id, screen.id);
    p.Then(std::string("the board before ") + button.caption, [&p] { return BoardWaits() && p.TopAge() >= 2; },
           [&p, &button, &captioned] {
             // The button shows in its colour with a caption of another.
             if (BoardButtonsShows(button.rect, button.colour) && BoardButtonsColours(button.rect).size() >= 2)
               captioned.push_back(button.caption);
             p.Click(POINT{(button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2});
           });
    p.Then(std::string("the screen of ") + button.caption,
           [&p, &screen] { return screen.onTop() && p.TopAge() >= kBoardButtonsSettle; },
           [&p, &screen, &button, &opened] {
             EXPECT_TRUE(screen.shows()) << button.caption;
             opened.push_back(button.caption);
             if (!screen.visit) p.Key(DIK_ESCAPE);
           });
    if (screen.visit) {
      screen.visit(p);
      p.Then(std::string("leaving ") + button.caption, [&p, &screen] { return screen.onTop() && p.TopAge() >= 2; },
             [&p] { p.Key(DIK_ESCAPE); });
    }
  }
  // The die control a spirit gives: the count buttons show their counts, and the
  // frame under them says what they are for.
  p.Then("the board at the end", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [] { PriestShenTou(1); });
  p.Then("the count buttons", [&p] { return BoardWaits() && MainProc()->m_bDieControl && p.TopAge() >= 4; }, [] {
    EXPECT_TRUE(support::FindCaption(RECT{377, 523, 627, 563}, fixtures::kBoardCountChoiceCaption));
    for (int k = 0; k < 8; ++k)
      EXPECT_TRUE(support::ReadsAs(support::ShownRect(MainProc()->m_btnCount[k]), std::to_string(k + 1))) << k;
    PriestShenTou(0);
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  std::vector<std::string> all;
  for (const fixtures::BoardButton& b : fixtures::kBoardButtons) all.push_back(b.caption);
  EXPECT_EQ(opened, all);
  EXPECT_EQ(captioned, all);
  EXPECT_EQ(plat::MessageBoxLog(), std::vector<std::string>{});
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

}  // namespace
