/*
 * Plays one cast whose result depends on a random weather and the chosen bait. Create draws the
 * weather and waits in state 1; a bait button makes OnCommand store the bait and set state 10. The
 * next Update shows the catch through CatchOf and moves to 20, from where a mouse release closes
 * the game.
 */
#include "games/event/Fishing.h"

#include <string>

#include "platform/Rand.h"

namespace {

const std::string kFishingFolder = "UIData\\zoq\\fishing\\";

std::string FishingPath(const std::string& name) { return kFishingFolder + name; }

// One row a bait, one column a weather. The third bait brings rubbish in every weather.
constexpr int kCatch[CFishing::kBaits][3] = {
    {CFishing::CATCH_SMALL, CFishing::CATCH_BIG, CFishing::CATCH_RUBBISH},
    {CFishing::CATCH_BIG, CFishing::CATCH_RUBBISH, CFishing::CATCH_SMALL},
    {CFishing::CATCH_RUBBISH, CFishing::CATCH_RUBBISH, CFishing::CATCH_RUBBISH},
    {CFishing::CATCH_RUBBISH, CFishing::CATCH_SMALL, CFishing::CATCH_BIG},
};

enum : UINT { FISHING_TEXT_OPENING = 807, TEXT_BIG = 808, TEXT_SMALL = 809 };

// The rubbish, by a draw of 0 to 2.
const struct {
  const char* picture;
  UINT text;
} kRubbish[3] = {{"shoe.tgl", 810}, {"kele.tgl", 811}, {"bingxiang.tgl", 812}};

}  // namespace

CFishing::~CFishing() = default;

int CFishing::CatchOf(int bait, int weather) {
  // Values outside the table count as rubbish, including the 0 that m_nBait holds before a choice.
  if (bait < 1 || bait > kBaits || weather < 1 || weather > 3) return CATCH_RUBBISH;
  return kCatch[bait - 1][weather - 1];
}

BOOL CFishing::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  m_Catch.Load(FishingPath("begin.tgl").c_str(), FALSE);
  m_Catch.MoveTo(83, 67, FALSE);
  // 1 to 3: the number names the weather picture and later picks the column of kCatch.
  m_nWeather = plat::rand() % 3 + 1;
  m_Weather.Create(FishingPath("weather" + std::to_string(m_nWeather) + ".bmp").c_str(), 557, 67, FALSE);
  for (int i = 0; i < kBaits; ++i)
    CreateButton(m_aBait[i], i + 1, 557, 160 + 49 * i, FishingPath(std::to_string(i + 1) + ".bmp").c_str());
  CreateLabel(FISHING_TEXT_OPENING, 36);
  m_nState = 1;
  return 1;
}

void CFishing::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  if (m_nState == 10) {
    ShowCatch();
    // The step to 20 keeps ShowCatch to a single run; otherwise the rubbish would be drawn anew
    // and the picture reloaded every frame.
    m_nState = 20;
  } else if (m_nState == 20) {
    ShowPush(TRUE);
  }
}

void CFishing::ShowCatch() {
  switch (CatchOf(m_nBait, m_nWeather)) {
    case CATCH_BIG:
      m_Catch.Load(FishingPath("bfish.tgl").c_str(), FALSE);
      SetLabel(TEXT_BIG);
      SetResult("diaoyu01");
      break;
    case CATCH_SMALL:
      m_Catch.Load(FishingPath("sfish.tgl").c_str(), FALSE);
      SetLabel(TEXT_SMALL);
      SetResult("diaoyu02");
      break;
    default: {
      SetResult("diaoyu03");
      const auto& rubbish = kRubbish[plat::rand() % 3];
      m_Catch.Load(FishingPath(rubbish.picture).c_str(), FALSE);
      SetLabel(rubbish.text);
      break;
    }
  }
}

void CFishing::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& bait : m_aBait) bait.ProcessMouse();
}

int CFishing::Draw() {
  if (!DrawStage()) return 0;
  m_Catch.Draw();
  m_Weather.Draw();
  m_Label.Draw();
  for (C_DXButton& bait : m_aBait) bait.Draw();
  return 0;
}

void CFishing::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  // States 1 and 10 are left out, so a release before the catch is shown does not close the game.
  if (m_nState >= 20) EndGame();
}

void CFishing::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id < 1 || id > kBaits) return;
  m_nBait = id;
  m_nState = 10;
  // The bait is final: another command would set the state back to 10 and show a second catch.
  for (C_DXButton& bait : m_aBait) bait.SetState(C_DXButton::STATE_DISABLED);
}
