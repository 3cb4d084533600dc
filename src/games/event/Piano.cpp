/*
 * Runs a piano game for two as a state machine in m_nState, moved on by Update, by clicks and by
 * the start button. The button sets 10, the toss leads to 15 or 25, and a click there opens the
 * player's turn (20) or the opponent's (30). Both sides press through Press, which works on the
 * shared list of unpressed keys and either passes the turn or ends in 50 or 60. Those two states
 * show the outcome until a click ends the game.
 */
#include "games/event/Piano.h"

#include <string>

#include "engine/BaseInput.h"
#include "platform/Rand.h"

namespace {

const std::string kPianoFolder = "UIData\\zoq\\piano\\";

std::string PianoPath(const char* name) { return kPianoFolder + name; }

constexpr int kKeyX = 298, kKeyPitch = 26;

enum : UINT {
  PIANO_TEXT_OPENING = 848, TEXT_OPPONENT_FIRST = 849, TEXT_PLAYER_FIRST = 850, TEXT_GO = 851, PIANO_TEXT_WON = 852,
  PIANO_TEXT_LOST = 853,
};

void LoadHidden(C_DXTGA& picture, const char* name, int x, int y) {
  picture.Load(PianoPath(name).c_str(), FALSE);
  picture.MoveTo(x, y, FALSE);
  picture.Show(FALSE);
}

}  // namespace

CPiano::~CPiano() = default;

// Neighbouring keys share an edge but no point, because PtInRect leaves out the right and bottom
// sides: key 0 takes x 298 to 323 and key 1 starts at 324.
RECT CPiano::KeyRect(int key) { return RECT{kKeyPitch * key + kKeyX, 205, kKeyPitch * key + kKeyX + 26, 270}; }

int CPiano::RandomKeyPosition() const {
  // The empty list is caught first, since % 0 is undefined; the 0 returned then is no valid
  // position.
  return m_anKeys.empty() ? 0 : plat::rand() % static_cast<int>(m_anKeys.size());
}

BOOL CPiano::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  m_Lid.Create(PianoPath("open.bmp").c_str(), 109, 67, FALSE);
  CreateButton(m_Start, ID_START, 330, 313, PianoPath("btn1.bmp").c_str());
  LoadHidden(m_Big, "big.tgl", 375, 297);
  LoadHidden(m_Small, "small.tgl", 375, 297);
  LoadHidden(m_First, "first.tgl", 374, 338);
  for (int k = 0; k < kKeys; ++k) {
    m_aStar[k].Load(PianoPath("star.tgl").c_str(), FALSE);
    m_aStar[k].MoveTo(kKeyX + kKeyPitch * k, 205, FALSE);
  }
  CreateLabel(PIANO_TEXT_OPENING, 36);
  m_nState = 1;
  m_nTrap = plat::rand() % kKeys;
  m_anKeys.clear();
  for (int k = 0; k < kKeys; ++k) m_anKeys.push_back(k);
  return 1;
}

void CPiano::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  for (C_DXTGA& star : m_aStar) star.Update(pElapsedMs);
  switch (m_nState) {
    case 10: TossCoin(); break;
    case 30: OpponentPresses(); break;
    case 50: ShowOutcome(PIANO_TEXT_LOST, "yachi02"); break;
    case 60: ShowOutcome(PIANO_TEXT_WON, "yachi01"); break;
    default: break;
  }
}

void CPiano::TossCoin() {
  m_Start.Show(FALSE);
  if (plat::rand() % 2 == 0) {
    m_First.Show(TRUE);
    m_Small.Show(TRUE);
    SetLabel(TEXT_PLAYER_FIRST);
    m_nState = 15;
  } else {
    m_Big.Show(TRUE);
    SetLabel(TEXT_OPPONENT_FIRST);
    m_nState = 25;
  }
  ShowPush(TRUE);
}

// The opponent picks among the keys left, the trap included, and the cursor jumps
// to the key it pressed.
void CPiano::OpponentPresses() {
  if (m_anKeys.empty()) return;  // never: the trap stays in the list until pressed
  const std::size_t at = static_cast<std::size_t>(RandomKeyPosition());
  const int key = m_anKeys[at];
  // The target lies inside the key's rectangle: key 3 gives x 383, between its edges 376 and 402.
  if (g_pInput) g_pInput->SetMousePos(kKeyPitch * key + 305, 240);
  Press(at, 60, 20);
}

void CPiano::Press(std::size_t at, int trapState, int nextState) {
  // Position and key differ once a key has gone: after key 0 is erased, position 0 holds key 1.
  // The key is read before the erase, which shifts the later entries.
  const int key = m_anKeys[at];
  if (key == m_nTrap) {
    m_nState = trapState;
    return;
  }
  m_aStar[key].Play();
  m_anKeys.erase(m_anKeys.begin() + static_cast<std::ptrdiff_t>(at));
  m_nState = nextState;
}

// Repeated every frame until the closing click.
void CPiano::ShowOutcome(UINT text, const char* result) {
  m_Lid.LoadFile(PianoPath("close.bmp").c_str(), FALSE);
  SetLabel(text);
  SetResult(result);
  ShowPush(TRUE);
}

void CPiano::ProcessMouse() {
  CDXDialog::ProcessMouse();
  m_Start.ProcessMouse();
}

int CPiano::Draw() {
  if (!DrawStage()) return 0;
  m_Lid.Draw();
  m_Start.Draw();
  m_Big.Draw();
  m_Small.Draw();
  m_First.Draw();
  m_Label.Draw();
  for (C_DXTGA& star : m_aStar) star.Draw();
  return 0;
}

void CPiano::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 15 || m_nState == 25) {
    ShowPush(FALSE);
    SetLabel(TEXT_GO);
    m_nState = m_nState == 15 ? 20 : 30;
  } else if (m_nState == 20) {
    const POINT pt = EventGameMousePoint();
    for (std::size_t i = 0; i < m_anKeys.size(); ++i) {
      const RECT key = KeyRect(m_anKeys[i]);
      if (!PtInRect(&key, pt)) continue;
      Press(i, 50, 30);
      // Press may have erased an entry of m_anKeys and passed the turn, so the walk over the list
      // must stop here.
      break;
    }
  } else if (m_nState >= 50) {
    EndGame();
  }
}

void CPiano::OnCommand(WPARAM* pW, LPARAM*) {
  if (LOWORD(*pW) == ID_START) m_nState = 10;
}
