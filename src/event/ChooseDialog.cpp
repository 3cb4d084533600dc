/*
 * Lays a list of texts out as rows of labels, lets the mouse highlight and pick one, and uses that
 * to play out a phone call. Choose builds the labels and runs modally, while the mouse handlers
 * use HitTest to recolour a row or end the dialog with its index. SetGirl comes before Call, which
 * finds the phone data by the girl's index, runs the greeting event, offers the choices and runs
 * the matching answer.
 */
#include "event/ChooseDialog.h"

#include "services/Board.h"
#include "engine/DataPath.h"
#include "data/NpcData.h"
#include "event/CommandRunner.h"
#include "event/SceneChange.h"
#include "data/StoryServices.h"

CChooseDialog g_ChooseDialog;
int g_bApologyOffered = 0;

const char* const CCallGril::kGreet = "\xB0\xDD\xAD\xD4";
const char* const CCallGril::kApologise = "\xB9\x44\xBA\x70";
const char* const CCallGril::kDate = "\xAC\xF9\xB7\x7C";

namespace {

constexpr POINT kFramePos{20, 462};
constexpr int kLabelFontHeight = 18;

// The phone events that answer each choice.
constexpr struct {
  // The address of the text pointer, because a pointer that is const but not constexpr cannot be
  // read in a constant expression.
  const char* const* text;
  int event;
} kAnswers[] = {{&CCallGril::kGreet, 4}, {&CCallGril::kApologise, 5}, {&CCallGril::kDate, 3}};

constexpr int kGreetingEvent = 0;

}  // namespace

CChooseDialog::~CChooseDialog() = default;

BOOL CChooseDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_Frame.Load("UIData\\pvd\\comm_dialog\\duihuakuang.tgl", FALSE);
  m_Frame.MoveTo(kFramePos.x, kFramePos.y, FALSE);
  m_rcArea = RECT{135, 484, 756, 571};
  m_crNormal = RGB(255, 186, 76);
  m_crHighlight = RGB(155, 255, 114);
  return CUIDialog::Create(id, notify, x, y);
}

int CChooseDialog::Choose(const std::vector<std::string>& choices) {
  m_apLabel.clear();
  if (choices.empty()) return -1;
  // The division drops the remainder: the area is 87 pixels high, so three choices get 29 each,
  // and four get 21 with 3 left over at the bottom.
  const int rowHeight = (m_rcArea.bottom - m_rcArea.top) / static_cast<int>(choices.size());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto label = std::make_unique<C_DXStaticText>();
    label->Create(choices[i].c_str(), m_rcArea.right - m_rcArea.left, rowHeight, m_rcArea.left,
                  m_rcArea.top + static_cast<int>(i) * rowHeight, 0, this);
    label->SetTextColor(m_crNormal);
    label->SetSegmentColor(m_crHighlight, -1, TRUE, TRUE);
    label->SetFont("Arial", FW_BOLD, kLabelFontHeight, 0);
    m_apLabel.push_back(std::move(label));
  }
  // The old index belongs to labels that are gone; a 2 left from three choices would make
  // OnMouseMove index past the end of two.
  m_nHighlight = -1;
  Invalidate();
  return DoModal();
}

int CChooseDialog::HitTest(POINT pt) const {
  for (std::size_t i = 0; i < m_apLabel.size(); ++i) {
    const C_DXStaticText& label = *m_apLabel[i];
    const RECT rc{label.GetX(), label.GetY(), label.GetX() + label.m_nWidth, label.GetY() + label.m_nHeight};
    // PtInRect leaves out the right and bottom edges, so a point where two rows meet belongs to
    // the lower one.
    if (PtInRect(&rc, pt)) return static_cast<int>(i);
  }
  return -1;
}

void CChooseDialog::OnMouseMove(UINT*, POINT* pPoint) {
  const int hit = HitTest(*pPoint);
  if (hit == m_nHighlight) return;
  if (m_nHighlight >= 0) m_apLabel[static_cast<std::size_t>(m_nHighlight)]->SetTextColor(m_crNormal);
  m_nHighlight = hit;
  if (hit >= 0) m_apLabel[static_cast<std::size_t>(hit)]->SetTextColor(m_crHighlight);
}

// A click outside every choice does nothing; there is no key and no way back.
void CChooseDialog::OnLButtonUp(UINT*, POINT* pPoint) {
  const int hit = HitTest(*pPoint);
  if (hit >= 0) EndDialog(hit);
}

void CChooseDialog::Update(int* pElapsedMs) { CDXDialog::Update(pElapsedMs); }

void CChooseDialog::ProcessMouse() { CDXDialog::ProcessMouse(); }

int CChooseDialog::Draw() {
  CDXDialog::Draw();
  if (!m_bVisible) return 0;
  // Null after a background command without a file has deleted the picture.
  if (g_pEventBackground) g_pEventBackground->Draw();
  m_Frame.Draw();
  for (const auto& label : m_apLabel) label->Draw();
  return 0;
}

int CCallGril::SetGirl(int index) {
  m_nGirl = index;
  m_pGirl = index >= 0 && static_cast<std::size_t>(index) < g_apNpcData.size()
                ? g_apNpcData[static_cast<std::size_t>(index)].get()
                : nullptr;
  // With no girl the path is empty, which keeps the picture already loaded.
  LoadEventBackground(m_pGirl ? MakeDataPath(kEventBackgroundFolder, m_pGirl->m_strBackground) : std::string());
  return 1;
}

int CCallGril::Call(C_BaseWnd* window) {
  g_pEventWnd = window;
  ShowWindowChain(window, FALSE, 3);
  m_pPhone = g_AllEventPool.FindPhoneData(m_nGirl);
  if (m_pPhone) {
    m_pPhone->m_Event[kGreetingEvent].RunActions();
    ShowWindowChain(window, FALSE, 3);
    std::vector<std::string> choices{kGreet};
    if (!g_bApologyOffered) {
      // Offering it is enough to use it up, whether or not the player picks it.
      choices.push_back(kApologise);
      g_bApologyOffered = 1;
    }
    choices.push_back(kDate);
    // A background command can replace or delete the shared picture, so the girl's own is loaded
    // again before the choices show.
    LoadEventBackground(m_pGirl ? MakeDataPath(kEventBackgroundFolder, m_pGirl->m_strBackground) : std::string());
    const int chosen = g_ChooseDialog.Choose(choices);
    // Answers are matched by text because positions shift: the date is index 2 while the apology
    // is offered and index 1 afterwards.
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < choices.size())
      for (const auto& answer : kAnswers)
        if (choices[static_cast<std::size_t>(chosen)] == *answer.text) m_pPhone->m_Event[answer.event].RunActions();
  }
  ShowWindowChain(window, TRUE, 2);
  return 0;
}
