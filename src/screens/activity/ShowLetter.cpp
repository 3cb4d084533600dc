/*
 * Shows one of three texts on a letter picture, between an opening and a closing animation. Create
 * picks the first tab and fills the text; a click on a tab arrives in OnCommand, which moves the
 * check mark and has ShowTab rebuild the text from the global game data. Update watches the
 * animations: the end of the first sets m_bOpened, which lets the picture, the tabs and Escape
 * take part, and the end of the second ends the modal run. A visible m_flicClose is the sign,
 * shared by the methods, that closing has begun.
 */
#include "screens/activity/ShowLetter.h"

#include "data/LanguageText.h"
#include "data/EventTables.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "engine/ImageList.h"
#include "platform/KeyCodes.h"

namespace {

constexpr const char* kShowLetterFolder = "uidata\\pvd\\task_ui\\";
constexpr UINT kAcceptedNow = 746, kTurnsLeft = 585, kNothing = 380, kDefaultName = 16;
constexpr COLORREF kTextColour = 0x880A14;
constexpr POINT kAnimationAt{700, 395};
// A work's letter marks where the work's name goes by a full-width left parenthesis
// (Big5 A1 5D) and "<".
const std::string kWorkMark = "\xA1\x5D<";

std::string ShowLetterPath(const char* name) { return std::string(kShowLetterFolder) + name; }

template <class T>
const T* Record(const std::vector<std::unique_ptr<T>>& table, int index) {
  // A negative index, one past the end and an empty slot all give null, so callers can test the
  // result once and leave their text empty.
  return index >= 0 && static_cast<std::size_t>(index) < table.size() ? table[static_cast<std::size_t>(index)].get()
                                                                        : nullptr;
}

// The turn count line of a letter: accepted in this turn, else the turns given.
std::string TurnsLine(int startBout, int turnsLeft) {
  if (g_MainNpc.m_nBout == startBout) return LoadResString(kAcceptedNow);
  return FormatResText(LoadResString(kTurnsLeft), {static_cast<long long>(turnsLeft)});
}

bool IsPlaying(C_ImageList& animation) {
  // An animation that was not created counts as finished, so Update opens the letter at once
  // instead of waiting for it.
  return animation.m_bCreated && animation.GetPlayState() == IMAGELIST_PLAYING;
}

}  // namespace

std::string ReplaceOnce(const std::string& text, const std::string& pattern, const std::string& replacement) {
  if (pattern.empty()) return text;
  std::string out;
  std::size_t from = 0;
  // The search resumes behind the match in the source text and does not look at the output.
  // ShowTab depends on this: it replaces "(<" by a text that itself starts with "(<", which would
  // otherwise match again without end.
  for (std::size_t at; (at = text.find(pattern, from)) != std::string::npos; from = at + pattern.size())
    out.append(text, from, at - from).append(replacement);
  return out.append(text, from, std::string::npos);
}

CShowLetter::CShowLetter() = default;
CShowLetter::~CShowLetter() = default;

C_DXButton* CShowLetter::TabButton(int tab) {
  switch (tab) {
    case ID_TASK: return &m_btnTask;
    case ID_WORK: return &m_btnWork;
    case ID_LETTER: return &m_btnLetter;
    default: return nullptr;
  }
}

BOOL CShowLetter::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bmpLetter.Create(ShowLetterPath("letter_b.bmp").c_str(), 260, 160, FALSE);
  m_bmpLetter.SetColorKey(0, 0, TRUE);
  // For now only a preference, 1 for the work tab and 0 for the others; it becomes a tab id
  // further down if a tab is selected.
  m_nTab = id == 0 || id == 1 ? 1 : 0;

  const bool tasks = !g_apEventContent.empty(), works = !g_apWorkContent.empty();
  const bool letter = !g_MainNpc.m_strLetter.empty();
  struct TabDef {
    C_DXButton& button;
    int id;
    const char* picture;
    int y;
    bool enabled;
  };
  const TabDef tabs[] = {{m_btnLetter, ID_LETTER, "BUT_3C.bmp", 357, letter},
                         {m_btnTask, ID_TASK, "BUT_1C.bmp", 378, tasks},
                         {m_btnWork, ID_WORK, "BUT_2C.bmp", 399, works}};
  for (const TabDef& t : tabs) {
    t.button.CreateButton(t.id, this, 421, t.y, ShowLetterPath(t.picture).c_str(), TRUE);
    t.button.SetColorKey(TRUE, 0, 0);
    t.button.Enable(t.enabled);
  }
  int first = 0;
  // A preferred work tab without any work falls through to the letter text and then to the task,
  // so a disabled tab is not selected.
  if (m_nTab == 1 && works)
    first = ID_WORK;
  else if (letter)
    first = ID_LETTER;
  else if (tasks)
    first = ID_TASK;
  // With no tab selected m_nTab stays 0 or 1. Neither equals a tab id, so OnCommand treats the
  // first click on a tab as a change.
  if (first) {
    TabButton(first)->SetCheck(TRUE);
    m_nTab = first;
  }

  m_bmpStop.Create(ShowLetterPath("letter_STOP.bmp").c_str(), kAnimationAt.x, kAnimationAt.y, FALSE);
  m_bmpStop.SetColorKey(0, 0, TRUE);
  m_flicOpen.Create(0, this, kAnimationAt.x, kAnimationAt.y);
  if (m_flicOpen.Load(kAnimation, FALSE)) m_flicOpen.MoveTo(kAnimationAt.x, kAnimationAt.y, TRUE);
  m_flicOpen.SetPlayFlags(0);
  m_flicOpen.Play();
  m_flicClose.Create(0, this, kAnimationAt.x, kAnimationAt.y);
  if (m_flicClose.Load(kAnimation, FALSE)) m_flicClose.MoveTo(kAnimationAt.x, kAnimationAt.y, TRUE);
  // The same file as the opening, played backwards. It waits paused and hidden, because its
  // visibility tells StartClosing, Update and Draw that closing has begun.
  m_flicClose.SetPlayFlags(IMAGELIST_REVERSE);
  m_flicClose.Pause();
  m_flicClose.Show(FALSE);
  m_txtText.Create("", 200, 200, 280, 220, 0, this);
  m_txtText.SetFont("Arial", 700, 15, 0);
  m_txtText.SetTextColor(kTextColour);
  m_txtText.SetLineSpace(5);
  m_txtText.SetAlign(0);

  // The checked tab's text, the tabs asked in this order; none checked shows that
  // there is nothing.
  int shown = 0;
  for (int tab : {ID_LETTER, ID_TASK, ID_WORK})
    if (!shown && TabButton(tab)->GetCheck()) shown = tab;
  ShowTab(shown);

  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 1;
  return 1;
}

void CShowLetter::ShowTab(int tab) {
  std::string text;
  const std::string name = g_MainNpc.GetName();
  switch (tab) {
    case ID_TASK:
      if (g_apEventContent.empty()) break;
      if (const CEventContent& t = *g_apEventContent.back(); const CMonsterExplore* r = Record(g_apMonsterExplore, t.m_nExplore)) {
        text = "  " + r->m_strText1;
        // Turns given minus turns passed: a task of 10 turns accepted in turn 5 shows 10 - (8 - 5)
        // = 7 in turn 8.
        text += TurnsLine(t.m_nStartBout, t.m_nBouts - (g_MainNpc.m_nBout - t.m_nStartBout));
        text = ReplaceOnce(text, "(<", "(<" + r->m_strName + "--");
      }
      break;
    case ID_WORK:
      if (g_apWorkContent.empty()) break;
      if (const CWorkContent& w = *g_apWorkContent.back(); const CWorkEvent* e = Record(g_apWorkEvent, w.m_nEvent)) {
        text = "  " + e->m_strLetter;
        // A work counts the current turn as well: 10 turns accepted in turn 5 show 10 - (8 - 5) +
        // 1 = 8 in turn 8.
        text += TurnsLine(w.m_nStartBout, w.m_nBouts - (g_MainNpc.m_nBout - w.m_nStartBout) + 1);
        text = ReplaceOnce(text, kWorkMark, kWorkMark + e->m_strName + "--");
      }
      break;
    case ID_LETTER:
      if (g_MainNpc.m_strLetter.empty()) break;
      // One pass only: two line breaks become one, but four in a row still leave two.
      text = ReplaceOnce(g_MainNpc.m_strLetter, "\n\n", "\n");
      text = ReplaceOnce(text, LoadResString(kDefaultName), name);
      break;
    default:
      break;
  }
  // Catches an empty source, a record missing from its table and an unknown tab alike, so the
  // letter is not left blank.
  if (text.empty()) text = LoadResString(kNothing);
  m_txtText.SetText(text.c_str());
  m_txtText.Invalidate();
}

void CShowLetter::CheckTab(int tab) {
  // Disabled tabs are passed over, so clearing the check marks does not touch their state.
  for (C_DXButton* b : {&m_btnTask, &m_btnWork, &m_btnLetter})
    if (b->GetState() != C_DXButton::STATE_DISABLED) b->SetCheck(FALSE);
  if (C_DXButton* b = TabButton(tab)) b->SetCheck(TRUE);
}

void CShowLetter::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  C_DXButton* button = TabButton(id);
  if (!button) return;
  // The tabs work as a radio group: a click on the tab already shown must leave it checked, and
  // its text need not be rebuilt.
  if (id == m_nTab) {
    button->SetCheck(TRUE);
    return;
  }
  m_nTab = id;
  CheckTab(id);
  ShowTab(id);
}

// ---------------------------------------------------------------------------
// Opening and closing

void CShowLetter::StartClosing() {
  // A further request while the closing animation shows is ignored; otherwise each right click
  // would start it again from the beginning.
  if (m_flicClose.IsVisible()) return;
  AddDirtyRect(nullptr);
  if (!m_flicClose.m_bCreated) {
    EndDialog(0);
    return;
  }
  m_flicClose.Show(TRUE);
  m_flicClose.Stop();
  m_flicClose.Play();
}

void CShowLetter::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_flicOpen.Update(pElapsedMs);
  m_flicClose.Update(pElapsedMs);
  if (!m_bOpened && !IsPlaying(m_flicOpen)) {
    m_bOpened = 1;
    AddDirtyRect(nullptr);
  }
  // Visibility has to be tested too: before closing starts the animation is paused, and "not
  // playing" alone would end the run at once. The m_bEndModal test keeps EndDialog from being
  // called a second time.
  if (m_flicClose.m_bCreated && m_flicClose.IsVisible() && !IsPlaying(m_flicClose) && !m_bEndModal) {
    Show(FALSE);
    EndDialog(0);
    AddDirtyRect(nullptr);
  }
}

void CShowLetter::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (!m_bOpened || m_bEndModal) return;
  for (C_DXButton* b : {&m_btnLetter, &m_btnTask, &m_btnWork}) {
    b->ProcessMouse();
    // The remaining tabs and Escape are skipped if the run ended while a button was handling the
    // mouse.
    if (m_bEndModal) return;
  }
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) StartClosing();
}

void CShowLetter::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (m_bOpened && PtInRect(&m_rcClose, *pPoint)) StartClosing();
}

void CShowLetter::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  StartClosing();
}

int CShowLetter::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_flicClose.Draw();
  // Closing is tested before opening, so a right click during the opening animation switches
  // straight to the closing one and the letter itself does not appear.
  if (m_flicClose.IsVisible()) return 0;
  if (!m_bOpened) {
    m_flicOpen.Draw();
    return 0;
  }
  m_bmpLetter.Draw();
  m_bmpStop.Draw();
  m_btnTask.Draw();
  m_btnWork.Draw();
  m_btnLetter.Draw();
  m_txtText.Draw();
  return 0;
}
