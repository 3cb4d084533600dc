/*
 * Lets the player pick a heroine by tab and hands out what her route gives. BuildPage wires each
 * tab so that entering it calls SelectPage and clicking it calls Confirm. A click therefore acts
 * on m_nCurPage, the page last selected, and not on the id of the tab. StartLove reads kRoutes by
 * that page number, gives the rewards and ends the dialog. SelectPage keeps m_nCurPage and the
 * bVisible flags in step, so that one page shows at a time.
 */
#include "screens/activity/SelectGirlUI.h"

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/MainNpcData.h"
#include "engine/DirtyRect.h"
#include "data/Switch.h"
#include "screens/common/PlayPropertyAnimation.h"

namespace {

constexpr const char* kSelectGirlFolder = "uidata\\pvd\\select_girl_ui\\";

struct PageLook {
  const char* portrait;
  UINT caption;
  UINT text1, text2;
};
// Indexed by page, like kRoutes, so the first four rows of both tables must stay in the same
// order: page 2 shows texts 721 and 722 and starts kRoutes[2].
constexpr PageLook kPageLook[C_SelectGirl_UI::kPages] = {
    {"fenglin_feixiao.bmp", 274, 717, 718},   {"xiaoya_weixiao.bmp", 275, 719, 720},
    {"xiaowu_wubiaoqing.bmp", 276, 721, 722}, {"xiaolin_jiaoao.bmp", 277, 723, 724},
    {"shouhuo.bmp", 311, 725, 726},
};

struct ItemGroup {
  int id;
  int count;
};
// What a confirmed route gives, in the order it is handed out.
struct Route {
  const char* own;
  const char* others[3];
  unsigned attribute;  // the animation's kind bit, which also picks the attribute
  ItemGroup items[3];  // count 0: no group
  int cards[2];
  // Unlike an item group, a 0 here is not skipped: {0, 0, 1} calls AddTool twice with 0 and once
  // with 1.
  int tools[3];
};
constexpr Route kRoutes[4] = {
    {"A103w-go", {"lovestart02", "lovestart03", "lovestart04"}, PROPERTY_ANI_REPUTATION,
     {{20, 10}, {39, 5}, {18, 20}}, {13, 22}, {0, 0, 0}},
    {"B103w-go", {"lovestart01", "lovestart03", "lovestart04"}, PROPERTY_ANI_INTELLIGENCE,
     {{21, 5}, {32, 2}, {0, 0}}, {18, 22}, {0, 0, 1}},
    {"C104w-go", {"lovestart01", "lovestart02", "lovestart04"}, PROPERTY_ANI_STAMINA,
     {{22, 2}, {24, 2}, {4, 15}}, {19, 22}, {0, 0, 2}},
    {"D104x2-go", {"lovestart01", "lovestart02", "lovestart03"}, PROPERTY_ANI_CHARM,
     {{22, 2}, {24, 2}, {4, 15}}, {19, 22}, {0, 0, 2}},
};
constexpr int kRaise = 300;

// The same kind bit goes to the animation in StartLove, so the attribute raised and the one shown
// agree. Any other kind raises nothing.
void RaiseAttribute(unsigned kind) {
  switch (kind) {
    case PROPERTY_ANI_REPUTATION: g_MainNpc.AddReputation(kRaise); break;
    case PROPERTY_ANI_INTELLIGENCE: g_MainNpc.AddIntelligence(kRaise); break;
    case PROPERTY_ANI_STAMINA: g_MainNpc.AddStamina(kRaise); break;
    case PROPERTY_ANI_CHARM: g_MainNpc.AddCharm(kRaise); break;
    default: break;
  }
}

void SetupText(C_DXStaticText& text, UINT id, int width, int height, int x, int y, int align) {
  text.Create(LoadResString(id).c_str(), width, height, x, y, 0, nullptr);
  text.SetFont("Arial", 400, 12, 0);
  text.SetTextColor(0x7DFFFF);
  text.SetAlign(align);
  text.SetLineSpace(4);
}

}  // namespace

BOOL C_SelectGirl_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  CDXDialog::Create(id, notify, x, y);
  LoadBackground(std::string(kSelectGirlFolder) + "new_event_ditu.BMP");
  m_TalkFrame.Load((std::string(kSelectGirlFolder) + "duihua.tgl").c_str(), FALSE);
  m_TalkFrame.MoveTo(5, 390, FALSE);
  for (int i = 0; i < kPages; ++i) BuildPage(i);
  // The fifth tab never shows, and with it its page.
  m_aPage[kPages - 1].tab.Show(FALSE);
  m_nCurPage = 0;
  // Set by hand, because SelectPage(0) would return at once with m_nCurPage already 0.
  m_aPage[0].bVisible = 1;
  AddDirtyRect(nullptr);
  return 1;
}

void C_SelectGirl_UI::BuildPage(int i) {
  // EnterPage needs its page number at compile time, while i is known only at run time. The table
  // bridges the two: entry 2 makes a callback to EnterPage<2>. A further page needs a further
  // entry.
  static constexpr callback_base* (*kEnter[kPages])(C_SelectGirl_UI*) = {
      [](C_SelectGirl_UI* s) { return make_callback(s, &C_SelectGirl_UI::EnterPage<0>); },
      [](C_SelectGirl_UI* s) { return make_callback(s, &C_SelectGirl_UI::EnterPage<1>); },
      [](C_SelectGirl_UI* s) { return make_callback(s, &C_SelectGirl_UI::EnterPage<2>); },
      [](C_SelectGirl_UI* s) { return make_callback(s, &C_SelectGirl_UI::EnterPage<3>); },
      [](C_SelectGirl_UI* s) { return make_callback(s, &C_SelectGirl_UI::EnterPage<4>); },
  };
  const PageLook& look = kPageLook[i];
  Page& page = m_aPage[i];
  page.portrait.Create((std::string(kSelectGirlFolder) + look.portrait).c_str(), 101, -56, FALSE);
  page.portrait.SetColorKey(0, 0, TRUE);
  C_DXButton& tab = page.tab;
  // The tabs stand 40 pixels apart: page 3 has its tab at y = 258.
  tab.CreateText(i, this, 535, 138 + 40 * i, LoadResString(look.caption).c_str(), 50, 30, FALSE);
  tab.GetCaption().SetFont("Arial", 400, 18, 0);
  tab.GetCaption().SetAlign(5);
  tab.SetTextColors(0xDCFBFF, 0, 0x0000FF, 0, 0xDCFBFF, 0, 0x0E0E0E, 0);
  tab.SetHoverNotify(1);
  tab.SetEnterCallback(kEnter[i](this));
  // One action serves all the tabs, since entering a tab has already made its page current.
  tab.SetCallback(make_callback(this, &C_SelectGirl_UI::Confirm));
  SetupText(page.text1, look.text1, 319, 168, 29, 397, 4);
  SetupText(page.text2, look.text2, 249, 167, 521, 399, 5);
  page.bCreated = 1;
}

void C_SelectGirl_UI::InvalidatePage(int i) {
  Page& page = m_aPage[i];
  page.portrait.Invalidate();
  page.text1.Invalidate();
  page.text2.Invalidate();
}

void C_SelectGirl_UI::SelectPage(int i) {
  // Entering the tab of the page already shown changes nothing and causes no redraw.
  if (i < 0 || i >= kPages || i == m_nCurPage) return;
  m_aPage[m_nCurPage].bVisible = 0;
  // The page being left is invalidated as well as the new one, so that its portrait and texts do
  // not stay on the screen.
  InvalidatePage(m_nCurPage);
  m_nCurPage = i;
  m_aPage[i].bVisible = 1;
  InvalidatePage(i);
}

void C_SelectGirl_UI::Confirm() {
  // Any answer but 6, the yes, leaves the screen open with nothing given.
  if (ShowMessage(LoadResString(782), 4) == 6) StartLove(m_nCurPage);
}

void C_SelectGirl_UI::StartLove(int page) {
  // kRoutes has four rows, so this test also keeps the index inside the table.
  if (page >= 0 && page < 4) {
    const Route& route = kRoutes[page];
    SetSwitchByName(route.own, 1);
    for (const char* other : route.others) SetSwitchByName(other, 0);

    RaiseAttribute(route.attribute);
    {
      // The inner block destroys the animation before the gift announcements begin.
      C_PlayPropertyAnimation anim;
      anim.Create(0, this, 0, 0);
      anim.AddProperty(route.attribute, 1, kRaise);
      anim.DoModal();
    }

    CMessageDialog box;
    // This box is never run itself; it only serves the ShowToolEffect calls below.
    box.CreateText("", 0);
    for (const ItemGroup& group : route.items) {
      if (group.count == 0) continue;
      // AddUnit is called once per piece, but the announcement comes once per group: {20, 10}
      // means ten calls and one effect.
      for (int n = 0; n < group.count; ++n) g_MainNpc.AddUnit(group.id);
      box.ShowToolEffect(group.id, 0, 1);
    }
    for (int card : route.cards) g_MainNpc.AddCard(card, 0, TRUE);
    for (int tool : route.tools) g_MainNpc.AddTool(tool, TRUE);
  }
  // Comes after the rewards, so that the status is refreshed with the new values.
  if (g_pMainProc) g_pMainProc->UpdateStatus();
  EndDialog(0);
  AddDirtyRect(nullptr);
}

void C_SelectGirl_UI::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_TalkFrame.Update(pElapsedMs);
  for (Page& page : m_aPage)
    if (page.bCreated) page.tab.Update(pElapsedMs);
}

void C_SelectGirl_UI::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (Page& page : m_aPage) {
    if (m_bEndModal) return;  // a confirmed choice ended the screen
    if (!page.bCreated) continue;
    page.tab.ProcessMouse();
    // The tabs of hidden pages still take the mouse, or no other page could be reached; only the
    // contents are skipped.
    if (!page.bVisible) continue;
    page.portrait.ProcessMouse();
    page.text1.ProcessMouse();
    page.text2.ProcessMouse();
  }
}

int C_SelectGirl_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  // The order sets the layers: the portrait lies under the talk frame, and the texts are drawn
  // over it.
  m_aPage[m_nCurPage].portrait.Draw();
  m_TalkFrame.Draw();
  for (Page& page : m_aPage) {
    if (!page.bCreated) continue;
    page.tab.Draw();
    if (page.bVisible) {
      page.text1.Draw();
      page.text2.Draw();
    }
  }
  return 0;
}
