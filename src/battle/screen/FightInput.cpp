// The battle screen's input: the notifications that reach its window procedure, the
// command buttons and their tips, the keyboard with the game's battle hot keys, and
// the left click, which starts the pre-battle item phase in the opening talk box,
// opens the result screen after the closing line and closes the battle on it.
#include "data/LanguageText.h"
#include "battle/screen/FightDialog2.h"
#include "data/GameDoc.h"
#include "engine/DialogList.h"
#include "platform/KeyCodes.h"

namespace {

constexpr UINT kPlayTipText = 416;
constexpr UINT kEscapeTipText = 422;
// The battle's hot keys are HotKey4 to HotKey16.
constexpr int kFirstBattleHotKey = 4;
constexpr int kBattleHotKeys = 13;
enum : int { HOTKEY_PLAY = 5, HOTKEY_ESCAPE = 11, HOTKEY_CHARGE = 12 };

}  // namespace

// ---------------------------------------------------------------------------
// Notifications and commands

BOOL CDXFightDialog2::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  switch (*pMsg) {
    case MSG_BUTTON_HOVER:
      ShowButtonTip(static_cast<int>(LOWORD(*pW)), *pL != 0);
      return 1;
    case MSG_IMAGELIST_EVENT: {
      const int id = static_cast<int>(LOWORD(*pW));
      const int frame = LOWORD(static_cast<DWORD>(*pL));
      const int count = HIWORD(static_cast<DWORD>(*pL));
      OnAnimFrame(id, frame, count);
      if (frame == count) OnAnimEnd(id);
      if (frame == count / 2 && id == FIGHTNPC_ID_ATTACK) ShowActionEffects();
      return 1;
    }
    case MSG_FIGHT_COMMAND:
      OnFightCommand(reinterpret_cast<const BYTE*>(*pL), static_cast<std::size_t>(*pW));
      return 1;
    case MSG_FIGHT_CARD_CHOSEN:
      if (IsOwnHandsChoice(*pW)) SelectCard(static_cast<int>(*pL));
      return 1;
    default:
      return C_BaseWnd::WindowProc(pMsg, pW, pL);
  }
}

void CDXFightDialog2::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_PLAY:
      OnPlayCard();
      break;
    case ID_ESCAPE:
      OnEscape();
      break;
    default:
      break;
  }
}

void CDXFightDialog2::ShowButtonTip(int id, BOOL bShow) {
  m_bmpTip.Show(bShow);
  m_txtTip.Show(bShow);
  if (!bShow) return;
  const std::string text = LoadResString(id == ID_PLAY ? kPlayTipText : kEscapeTipText);
  if (m_txtTip.GetText() != text) m_txtTip.SetText(text.c_str());
  const C_DXButton& button = id == ID_PLAY ? m_btnPlay : m_btnEscape;
  const int y = button.GetY() - m_bmpTip.m_nHeight;
  m_bmpTip.MoveTo(button.GetX(), y, TRUE);
  m_txtTip.MoveTo(button.GetX(), y, TRUE);
}

// A choice is the player's only when the player's own hand sent it: the opponent's
// hand shows the opponent's choices and never chooses for the player. The hand
// names its fighter by the fighter's window id; a hand that does not choose sends
// nothing, which also covers an opponent of the player's own type.
BOOL CDXFightDialog2::IsOwnHandsChoice(WPARAM w) const {
  const CFightNpc& self = m_anpcTwo[NPC_INDEX_SELF];
  return self.ChoosesCards() && static_cast<int>(w) == self.GetID();
}

void CDXFightDialog2::SelectCard(int slot) {
  // An online battle that is over takes no choice any more.
  if ((m_bRemote || m_bOnlineHost) && m_AttackEnd.m_byResult != 0) return;
  SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_SelectCard, 0, slot & 0xFF}.Write());
}

// ---------------------------------------------------------------------------
// Mouse and keys

void CDXFightDialog2::ProcessMouse() {
  if (m_nState == STATE_WAITING) return;
  CDXDialog::ProcessMouse();
  if (m_nState >= STATE_OPENING && m_nState <= STATE_CLOSING_TALK) return;
  m_btnPlay.ProcessMouse();
  m_btnEscape.ProcessMouse();
  for (CFightNpc& npc : m_anpcTwo) npc.ProcessMouse();
}

void CDXFightDialog2::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnMouseMove(pFlags, pPoint);
  if (m_nState == STATE_OPENING || m_nState == STATE_CLOSING_TALK || m_nState == STATE_RESULT ||
      m_nState == STATE_CLOSING)
    return;
  if (PtInRect(m_btnPlay.GetRect(), *pPoint))
    ShowButtonTip(ID_PLAY, TRUE);
  else if (PtInRect(m_btnEscape.GetRect(), *pPoint))
    ShowButtonTip(ID_ESCAPE, TRUE);
  else if (m_bmpTip.IsVisible())
    ShowButtonTip(ID_ESCAPE, FALSE);
}

int CDXFightDialog2::KeyToHotKey(UINT key) {
  key = static_cast<UINT>(plat::KeypadAsMainKey(static_cast<int>(key)));
  for (int i = 0; i < kBattleHotKeys; ++i)
    if (g_docGame.GetHotKey(kFirstBattleHotKey + i) == key) return i;
  return -1;
}

void CDXFightDialog2::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (g_pFocusWnd && g_pFocusWnd != this) return;
  const UINT key = *pKey;
  if (key == DIK_ESCAPE || key == DIK_RETURN || key == DIK_SPACE || key == DIK_NUMPADENTER) {
    UINT flags = 0;
    POINT corner{1, 1};
    OnLButtonUp(&flags, &corner);
  }
  if (m_nState == STATE_CARDS_PLAYED) return;
  const int h = KeyToHotKey(key);
  CFightNpc& self = m_anpcTwo[NPC_INDEX_SELF];
  if (h >= 0 && h < CFightNpc::kHandSlots) {
    SelectCard(h);
  } else if (h == HOTKEY_PLAY) {
    if (self.IsReady()) OnPlayCard();
  } else if (h == HOTKEY_ESCAPE) {
    if (self.CanAct()) OnEscape();
  } else if (h == HOTKEY_CHARGE) {
    OnCharge();
  }
}

void CDXFightDialog2::OnLButtonUp(UINT*, POINT* pPoint) {
  if (!m_pSetData || g_DialogList.GetTop() != this) return;
  if (pPoint && PtInRect(&m_rcWnd, *pPoint)) SetFocus(TRUE);
  switch (m_nState) {
    case STATE_CLOSING_TALK:
      ShowResultScreen();
      break;
    case STATE_RESULT: {
      SetState(STATE_CLOSING, 0, 0);
      ShowCardUpgrades();
      if (m_bRemote) {
        UINT msg = WM_COMMAND;
        WPARAM w = static_cast<WPARAM>(m_nID);
        LPARAM l = 0;
        SendNotify(&msg, &w, &l);
      }
      EndDialog(m_nEndCode);
      break;
    }
    case STATE_OPENING:
      RunItemPhase();
      break;
    default:
      break;
  }
}
