/*
 * Moves queued commands from a pending to a finished table, plays an animation for money gained
 * and counts a number label toward a target. The three classes share no data. A command enters
 * through Add and changes tables in Run; the money dialog blocks in Play while Update advances its
 * two animations and ends the modal loop after the closing message. The number label needs
 * CreateNumber, SetValues, SetDuration and Start in that order, after which each Update hands the
 * elapsed time to Step until the time or the amount has run out.
 */
#include "app/ShellWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "services/GameMessageBox.h"
#include "engine/DXSound.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "engine/WndWatch.h"

// CCommandCenter ----------------------------------------------------------------

CCommandCenter::CCommandCenter() { WriteRunLogLine("nCommandCenter create."); }

CCommandCenter::~CCommandCenter() {
  for (Command*& c : m_apFinished) {
    delete c;
    c = nullptr;
  }
  for (Command*& c : m_apPending) {
    delete c;
    c = nullptr;
  }
  WriteRunLogLine("nCommandCenter destroyed.");
}

int CCommandCenter::Init() {
  WriteRunLogLine("nCommandCenter init successfully");
  return 1;
}

BOOL CCommandCenter::Add(Command* command) {
  for (int i = 0; i < kSlots; ++i) {
    if (m_apPending[i] != nullptr) continue;
    m_apPending[i] = command;
    // Run leaves the flag set on a slot it has emptied; uncleared, it would make Run pass over the
    // new command for good.
    m_abDone[i] = FALSE;
    return TRUE;
  }
  return FALSE;
}

void CCommandCenter::Execute(Command*) {}

BOOL CCommandCenter::AddFinished(Command* command) {
  for (Command*& slot : m_apFinished) {
    if (slot != nullptr) continue;
    slot = command;
    return TRUE;
  }
  return FALSE;
}

// Run never empties the finished table, so with its 100 slots full each further command is
// deleted.
int CCommandCenter::Run() {
  for (int i = 0; i < kSlots; ++i) {
    Command* command = m_apPending[i];
    if (command == nullptr || m_abDone[i]) continue;
    Execute(command);
    // A command that finds no finished slot is not kept: it goes now, or it would
    // be lost with its slot.
    if (!AddFinished(command)) delete command;
    m_apPending[i] = nullptr;
    m_abDone[i] = TRUE;
  }
  return 1;
}

// CMoneyMotion ------------------------------------------------------------------

namespace {

constexpr POINT kMoneyMotionAt{270, 140};

// The limits belong to the smaller animation: 1000 gives lv1, 1001 gives lv2 and 3501 gives lv4.
const char* MoneyAnimationFor(int amount) {
  if (amount <= 1000) return "uidata\\pvd\\comm_dialog\\lv1.TGL";
  if (amount <= 2400) return "uidata\\pvd\\comm_dialog\\lv2.TGL";
  if (amount <= 3500) return "uidata\\pvd\\comm_dialog\\lv3.TGL";
  return "uidata\\pvd\\comm_dialog\\lv4.TGL";
}

void StartMoneyAnimation(C_DXTGA& tga, C_BaseWnd* notify, const char* file) {
  tga.Create(0, notify, 0, 0);
  tga.Load(file, FALSE);
  tga.SetPlayFlags(0);
  tga.MoveTo(kMoneyMotionAt.x, kMoneyMotionAt.y, TRUE);
  tga.Play();
}

bool MoneyAnimationRuns(C_DXTGA& tga) { return tga.GetData() != nullptr && tga.GetPlayState() == IMAGELIST_PLAYING; }

}  // namespace

BOOL CMoneyMotion::Create(int id, C_BaseWnd* notify, int x, int y) { return CUIDialog::Create(id, notify, x, y); }

int CMoneyMotion::Play(int amount) {
  char text[64];
  // "金錢增加" and the amount, in the game's code page.
  std::snprintf(text, sizeof text, "\xAA\xF7\xBF\xFA\xBC\x57\xA5\x5B%d", amount);
  m_strText = text;
  Show(TRUE);
  // Cleared before DoModal, because Update starts no ending while it is set and a second Play
  // would never end.
  m_bDone = FALSE;
  StartMoneyAnimation(m_tgaLevel, this, MoneyAnimationFor(amount));
  StartMoneyAnimation(m_tgaOverlay, this, "uidata\\pvd\\comm_dialog\\faxinf.TGL");
  return DoModal();
}

void CMoneyMotion::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_bDone) return;
  for (C_DXTGA* tga : {&m_tgaLevel, &m_tgaOverlay})
    if (MoneyAnimationRuns(*tga)) tga->Update(pElapsedMs);
  // An animation that failed to load counts as ended: nothing else would end the
  // run.
  if (MoneyAnimationRuns(m_tgaLevel) || MoneyAnimationRuns(m_tgaOverlay)) return;
  // Set before the message, so an Update that arrives while it is open does not show it again, and
  // Draw drops the finished animations.
  m_bDone = TRUE;
  // The dialog may be destroyed while the message is open; the watch keeps EndDialog from touching
  // a dead object.
  const C_WndWatch watch(this);
  ShowMessage(m_strText, 0);
  if (!watch.Gone()) EndDialog(0);
}

int CMoneyMotion::Draw() {
  CDXDialog::Draw();
  if (!m_bDone) {
    m_tgaLevel.Draw();
    m_tgaOverlay.Draw();
  }
  return 0;
}

// CNumberAct --------------------------------------------------------------------

CNumberAct::CNumberAct() = default;
CNumberAct::~CNumberAct() = default;

int CNumberAct::CreateNumber(int id, C_BaseWnd* notify, int x, int y, int width, int height, int value, int delta,
                             BOOL bIncrease) {
  m_nID = id;
  m_pTick = std::make_unique<C_DXSoundBuffer>();
  // Sound is optional: when the buffer cannot be set up the pointer is dropped and Step counts
  // silently.
  if (m_pTick->Init(0, &g_DXSound, this))
    m_pTick->LoadSound("sound\\tyyxyy01.wav", 0);
  else
    m_pTick.reset();
  m_nValue = value;
  m_nDelta = delta;
  m_bIncrease = bIncrease;
  m_rcText = RECT{x, y, x + width, y + height};
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  m_text.Create(text, width, height, x, y, id, notify);
  return 1;
}

void CNumberAct::ShowValue(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  m_text.SetText(text);
}

void CNumberAct::SetValues(int start, int delta, BOOL bIncrease) {
  m_nValue = start;
  m_nDelta = delta;
  m_bIncrease = bIncrease;
  m_nTarget = bIncrease ? start + delta : start - delta;
  ShowValue(m_nValue);
  AddDirtyRect(&m_rcText);
}

int CNumberAct::SetDuration(int ms) {
  if (ms <= 0) return ms;
  m_nTimeLeft = ms;
  // Uses the delta of the moment, so SetValues comes first: 50 over 500 ms gives 0.1 per
  // millisecond.
  m_fRate = static_cast<float>(m_nDelta) / static_cast<float>(ms);
  return ms;
}

void CNumberAct::SetFont(const char* face, int weight, int height, int width, COLORREF colour) {
  m_text.SetFont(face, weight, height, width);
  m_text.SetTextColor(colour);
}

void CNumberAct::SetAlign(int flags) { m_text.SetAlign(flags); }

BOOL CNumberAct::MoveTo(int x, int y, BOOL) {
  m_nX = x;
  m_nY = y;
  return TRUE;
}

int CNumberAct::Draw() {
  C_BaseWnd::Draw();
  m_text.Draw();
  return 0;
}

void CNumberAct::Update(int* pElapsedMs) {
  C_BaseWnd::Update(pElapsedMs);
  if (!m_bRunning) return;
  if (m_nTimeLeft <= 0) {
    m_bRunning = FALSE;
    return;
  }
  const int elapsed = pElapsedMs ? *pElapsedMs : 0;
  m_nTimeLeft -= elapsed;
  Step(static_cast<unsigned>(elapsed));
}

// The products in double precision, then truncated toward zero; the value never
// passes the target.
void CNumberAct::Step(unsigned ms) {
  if (m_nDelta <= 0) {
    m_bRunning = FALSE;
    ShowValue(m_nTarget);
  } else {
    const double change = static_cast<double>(ms) * static_cast<double>(m_fRate);
    // Clamped first, because converting a double outside the range of int is undefined.
    const auto truncated = [](double v) { return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)); };
    if (m_bIncrease)
      m_nValue = std::min(truncated(m_nValue + change), m_nTarget);
    else
      m_nValue = std::max(truncated(m_nValue - change), m_nTarget);
    ShowValue(m_nValue);
    // Both results are truncated, so when counting up the delta falls faster than the value rises:
    // from 100 with delta 50 and a change of 3.3, the first step gives 103 and 46. Once the delta
    // is used up, the next step shows the exact target, 150.
    m_nDelta = truncated(m_nDelta - change);
    if (m_pTick) m_pTick->Play(FALSE, FALSE);
  }
  if (!IsRectEmpty(&m_rcText)) AddDirtyRect(&m_rcText);
}
