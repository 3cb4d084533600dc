/*
 * Lets the player build a recipe in three steps and judges it. While m_nState is 1, Update has
 * Hover turn the mouse position into m_nOption, and a mouse release passes that option to Choose,
 * which stores it and loads the next menu. The third choice sets state 10; the next Update shows
 * the dish and moves to 100, where a release closes the game.
 */
#include "games/event/Cooking.h"

#include "data/LanguageText.h"

namespace {

const std::string kCookingFolder = "UIData\\zoq\\cooking\\";

std::string CookingPath(const char* name) { return kCookingFolder + name; }

constexpr int kBarX = 517;
constexpr const char* kMenus[3] = {"sellect1.tgl", "sellect2.tgl", "sellect3.tgl"};
constexpr const char* kJoin = ">>> ";

enum : UINT { COOKING_TEXT_OPENING = 813, TEXT_STEP2 = 814, TEXT_STEP3 = 815, TEXT_FIRST_OPTION = 816 };

// The rows of the menu by the mouse's y: the bar's top, and the part of the row
// (from, to) that chooses it.
const struct {
  int barY;
  int from, to;
} kRows[4] = {{105, 105, 146}, {146, 146, 187}, {187, 187, 228}, {228, 228, 269}};

// a, b and c are the options of steps 1, 2 and 3, and all three must match.
const struct {
  int a, b, c;
  const char* dish;
  UINT text;
} kDishes[] = {
    {1, 2, 3, "roupai.tgl", 828},
    {2, 3, 2, "rouding.tgl", 829},
    {3, 4, 1, "niangao.tgl", 830},
    {4, 1, 4, "qingcai.tgl", 831},
};
constexpr const char* kFailedDish = "zaguocai.tgl";
constexpr UINT kFailedText = 832;

}  // namespace

CCooking::~CCooking() = default;

std::string CCooking::OptionText(int step, int option) {
  // Four texts a step, in order: step 2, option 3 is 816 + 4 + 2 = 822. The last one, step 3,
  // option 4, is 827, just below the first dish text.
  return LoadResString(TEXT_FIRST_OPTION + 4 * (step - 1) + (option - 1));
}

BOOL CCooking::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  m_Dish.Load(CookingPath("cook.tgl").c_str(), FALSE);
  m_Dish.MoveTo(74, 71, FALSE);
  m_Menu.Load(CookingPath(kMenus[0]).c_str(), FALSE);
  m_Menu.MoveTo(509, 97, FALSE);
  m_RecipeFrame.Load(CookingPath("kuang.tgl").c_str(), FALSE);
  m_RecipeFrame.MoveTo(74, 319, FALSE);
  m_Bar.Create(CookingPath("kuang.bmp").c_str(), kBarX, kRows[0].barY, FALSE);
  m_Bar.SetColorKey(0, 0, TRUE);
  m_Recipe.Create("", 700, 50, 0, 0, 0, nullptr);
  m_Recipe.MoveTo(55, 330, TRUE);
  m_Recipe.SetFont("Arial", 700, 24, 0);
  m_Recipe.SetAlign(TEXT_HCENTER);
  m_Recipe.SetTextColor(0);
  CreateLabel(COOKING_TEXT_OPENING, 24);
  m_nState = 1;
  return 1;
}

void CCooking::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  m_Result.Update(pElapsedMs);
  if (m_nState == 1) {
    Hover();
  } else if (m_nState == 10) {
    ShowDish();
    ShowPush(TRUE);
  }
}

// Inside the menu picture the mouse's y alone picks the row; the last row's bar
// reaches below the part that chooses.
void CCooking::Hover() {
  const POINT pt = EventGameMousePoint();
  RECT menu;
  m_Menu.GetBounds(&menu);
  if (!PtInRect(&menu, pt)) return;
  // Stopping at row 3 keeps kRows[row + 1] inside the table. A y of 150 passes 146 but not 187, so
  // it gives row 1 and option 2.
  int row = 0;
  while (row < 3 && pt.y >= kRows[row + 1].barY) ++row;
  m_Bar.MoveTo(kBarX, kRows[row].barY, TRUE);
  if (pt.y >= kRows[row].from && pt.y < kRows[row].to) m_nOption = row + 1;
}

void CCooking::Choose() {
  m_anChoice[m_nStep - 1] = m_nOption;
  // Hover has to set an option again before the next click counts. After the third step Hover no
  // longer runs, so the 0 stays and Choose is not entered again.
  m_nOption = 0;
  std::string recipe;
  for (int s = 1; s <= m_nStep; ++s) recipe += (s > 1 ? kJoin : "") + OptionText(s, m_anChoice[s - 1]);
  m_Recipe.SetText(recipe.c_str());
  if (m_nStep < 3) {
    SetLabel(m_nStep == 1 ? TEXT_STEP2 : TEXT_STEP3);
    // m_nStep counts from 1 and kMenus from 0, so before the increment it already indexes the next
    // step's menu.
    m_Menu.Load(CookingPath(kMenus[m_nStep]).c_str(), FALSE);
    ++m_nStep;
    return;
  }
  m_Bar.Show(FALSE);
  m_nState = 10;
}

void CCooking::ShowDish() {
  const char* dish = kFailedDish;
  UINT text = kFailedText;
  for (const auto& d : kDishes) {
    if (d.a != m_anChoice[0] || d.b != m_anChoice[1] || d.c != m_anChoice[2]) continue;
    dish = d.dish;
    text = d.text;
  }
  // Compares pointers, not text: dish still holds kFailedDish itself unless a row of the table
  // matched.
  const bool good = dish != kFailedDish;
  m_Result.Load(good ? "UIData\\zoq\\win.tgl" : "UIData\\zoq\\lose.tgl", FALSE);
  m_Result.MoveTo(156, 54, TRUE);
  m_Result.SetPlayFlags(0);
  m_Result.Play();
  m_Dish.Load(CookingPath(dish).c_str(), FALSE);
  SetLabel(text);
  SetResult(good ? "zuofan01" : "zuofan02");
  // Leaving state 10 makes this run once, so the result animation is not restarted every frame.
  m_nState = 100;
}

int CCooking::Draw() {
  if (!DrawStage()) return 0;
  m_Dish.Draw();
  m_Label.Draw();
  m_Menu.Draw();
  m_RecipeFrame.Draw();
  m_Bar.Draw();
  m_Recipe.Draw();
  m_Result.Draw();
  return 0;
}

void CCooking::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 100) EndGame();
  if (m_nOption != 0) Choose();
}
