/*
 * Runs the game's modal boxes and records what was asked for. Plain messages go through one
 * function, which may hand the text to a notice sink, journals it, and then either returns a
 * preset answer or builds and runs the box. The fight result, the tool or card box and the timed
 * box build on the same base box and add their own contents. Those contents are placed from the
 * box's corner, so they are positioned after the box has been made and moved.
 */
#include "services/GameMessageBox.h"
#include "engine/CallLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "services/BeginData.h"
#include "data/LanguageText.h"
#include "data/GameDoc.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "services/MainWindow.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"

namespace {

constexpr std::size_t kJournalSize = 256;
int g_nMessageAnswer = 6;
NoticeSink g_NoticeSink;

template <class T>
void Remember(std::vector<T>& journal, T entry) {
  RecordCall(journal, std::move(entry), kJournalSize);
}

void Journal(const std::string& text, int x, int y, int type) { Remember(ShownMessages(), {text, x, y, type}); }

// Runs the box; a box that could not be made is not run.
int RunMessageBox(const std::string& text, int type, const POINT* at) {
  // Only a request of type 0 is offered to the sink. A text it takes is not journaled here, and
  // the caller goes on as if the box had been closed.
  if (type == 0 && g_NoticeSink.take && g_NoticeSink.take(g_NoticeSink.context, text)) return CDXMessageBox::ID_OK;
  const int boxType = type == 0 ? CDXMessageBox::TYPE_ANYINPUT : type;
  // Recorded before the checks below, so a box that cannot run still appears in the journal. Real
  // places are never negative, since ShowMessageAt raises them to 0, which keeps -1 free to mean
  // centred.
  Journal(text, at ? at->x : -1, at ? at->y : -1, boxType);
  if (g_DialogList.m_pfnIdle == nullptr) return g_nMessageAnswer;  // no frames could run it
  // Under the loading screen the frames take no input, so the box could never be
  // answered: the loading screen ends first.
  EndMainWindowLoading();
  CDXMessageBox box;
  if (!box.CreateBox(0, g_DialogList.GetTop(), 0, 0, text, boxType)) {
    WriteRunLogLine("ShowMessage(" + text + ")::CreateBox return false");
    // A question the player never saw counts as cancelled, not as agreed to.
    return boxType == CDXMessageBox::TYPE_OKCANCEL ? CDXMessageBox::ID_CANCEL : CDXMessageBox::ID_OK;
  }
  box.SetTextFont(g_szFontName, 400, 15, 0);
  // Without a place the box stays where CreateBox put it.
  if (at) box.MoveBox(at->x, at->y);
  return box.DoModal();
}

}  // namespace

std::vector<ShownMessage>& ShownMessages() {
  static std::vector<ShownMessage> shown;
  return shown;
}

void SetMessageAnswer(int answer) { g_nMessageAnswer = answer; }

// Handing back the old sink lets callers nest: each one restores what it found when it is done.
NoticeSink SetNoticeSink(NoticeSink sink) {
  const NoticeSink before = g_NoticeSink;
  g_NoticeSink = sink;
  return before;
}

int ShowMessage(const std::string& text, int type) { return RunMessageBox(text, type, nullptr); }

int ShowMessageAt(const std::string& text, int x, int y, int type) {
  const POINT at{std::max(x, 0), std::max(y, 0)};
  return RunMessageBox(text, type, &at);
}

// ---------------------------------------------------------------------------
// The fight result box

namespace {

// Each value line: its format texts (for a value of 0 or more, and below 0), its
// width (0: the box's) and its place in the box.
struct ValueLine {
  UINT positive, negative;
  int width;
  int dx, dy;
};
// The first row prints two values in one text and does not look at their signs, so both of its ids
// are 36. The last four rows form two columns, at 58 and 163.
constexpr ValueLine kValueLines[6] = {
    {36, 36, 0, 0, 33},     {41, 46, 0, 0, 63},      {37, 42, 96, 58, 93},
    {38, 43, 96, 58, 123},  {39, 44, 96, 163, 93},   {40, 45, 96, 163, 123},
};
constexpr COLORREF kValueColour = 0x7DFFFF;
constexpr const char* kFightSound = "Sound\\Fight\\ka01.wav";

bool IsCloseKeyPressed() {
  if (g_pInput == nullptr) return false;
  for (int key : {DIK_ESCAPE, DIK_RETURN, DIK_SPACE, DIK_NUMPADENTER})
    if (g_pInput->IsKeyPressed(key)) return true;
  return false;
}

}  // namespace

// The sound is only loaded here and is played when the box is activated. SetValues has to come
// after this call, because it needs the box's picture.
BOOL CZR5MessageBox::CreateWithSound(const std::string& text, int type) {
  m_Sound.Init(0, &g_DXSound, nullptr);
  m_Sound.SetVolume(g_docGame.m_nSoundVolume);
  m_Sound.LoadSound(kFightSound, 0);
  return CreateBox(0, nullptr, 0, 0, text, type);
}

void CZR5MessageBox::SetValues(int a, int b, int c, int d, int e, int f, int g) {
  if (m_pBackground == nullptr || !m_pBackground->m_bCreated) return;
  const int frameWidth = m_pBackground->GetSize().cx;
  // Rows 1 to 5 take c to g. With d = -5, row 2 picks its negative text, 42, and prints 5: the
  // wording carries the sign, not the number.
  const int signedValues[5] = {c, d, e, f, g};
  for (int i = 0; i < 6; ++i) {
    const ValueLine& line = kValueLines[i];
    std::string text;
    if (i == 0) {
      text = FormatResText(LoadResString(line.positive), {a, b});
    } else {
      // Widened first, so that the lowest int still has a positive counterpart.
      const long long v = signedValues[i - 1];
      text = FormatResText(LoadResString(v >= 0 ? line.positive : line.negative), {std::llabs(v)});
    }
    C_DXStaticText& t = m_aValue[i];
    t.Create(text.c_str(), line.width ? line.width : frameWidth, 14, 0, 0, 0, nullptr);
    t.SetFont(g_szFontName, 400, 15, 0);
    t.SetTextColor(kValueColour);
    t.SetTransparent(TRUE);
  }
  PlaceValues();
}

// Lines not yet created are skipped, so the box may be moved before SetValues. With the box at
// (200, 150), row 3 goes to (258, 273).
void CZR5MessageBox::PlaceValues() {
  for (int i = 0; i < 6; ++i)
    if (m_aValue[i].m_bCreated) m_aValue[i].MoveTo(m_nX + kValueLines[i].dx, m_nY + kValueLines[i].dy, TRUE);
}

BOOL CZR5MessageBox::MoveBox(int x, int y) {
  // The base call comes first because it may settle on another place than the one asked for; the
  // lines follow the box's actual corner.
  const BOOL moved = CDXMessageBox::MoveBox(x, y);
  PlaceValues();
  return moved;
}

int CZR5MessageBox::Draw() {
  if (!m_bVisible) return 0;
  CDXMessageBox::Draw();
  for (C_DXStaticText& t : m_aValue) t.Draw();
  return 0;
}

// The keys are tested before the box's own handling of the frame.
void CZR5MessageBox::ProcessMouse() {
  if (m_bVisible && IsCloseKeyPressed()) {
    EndDialog(ID_OK);
    // The box has been ended, so the base must not handle this frame as well.
    return;
  }
  CDXMessageBox::ProcessMouse();
}

void CZR5MessageBox::OnRButtonDown(UINT*, POINT*) { EndDialog(ID_OK); }
void CZR5MessageBox::OnLButtonDown(UINT*, POINT*) { EndDialog(ID_OK); }

void CZR5MessageBox::OnActivate() {
  CDXMessageBox::OnActivate();
  m_Sound.Play(FALSE, FALSE);
}

// ---------------------------------------------------------------------------
// The tool and card box

namespace {

constexpr POINT kPictureAt{30, 36};
constexpr POINT kMessageAt{106, 48};
constexpr SIZE kMessageSize{164, 32};
constexpr DWORD kAutoCloseMs = 3000;
constexpr UINT kGainText = 320, kLossText = 594;

bool IsToolKind(int kind) { return kind == 0 || kind == 1 || kind == 3 || kind == 4; }

}  // namespace

// The dialog owns both pictures; each pointer may still be null.
CMessageDialog::~CMessageDialog() {
  delete m_pTool;
  delete m_pCard;
}

// The box itself gets an empty text, because m_Message draws the words. SetAutoClose has to be
// called before this, since the flag decides the place. A 300 x 200 box that closes itself goes to
// (400 - 150, 300 - 100) = (250, 200).
BOOL CMessageDialog::CreateText(const std::string& text, int) {
  if (!CreateBox(0, this, 0, 0, "", TYPE_ANYINPUT)) return FALSE;
  if (m_bAutoClose) {
    MoveBox(400 - m_nWidth / 2, 300 - m_nHeight / 2);
  } else if (m_pBackground && m_pBackground->m_bCreated) {
    // Half of the screen and the box together does not fit: the box is centred.
    const SIZE frame = m_pBackground->GetSize();
    // A 300 wide frame gives x = 550 and a right edge of 850, past the 800 wide screen.
    MoveBox((800 + frame.cx) / 2, (600 + frame.cy) / 2);
  } else {
    MoveBox(325, 225);
  }
  m_Message.Create(text.c_str(), kMessageSize.cx, kMessageSize.cy, m_nX + kMessageAt.x, m_nY + kMessageAt.y, 0,
                   nullptr);
  m_Message.SetTextColor(0x7DFFFF);
  m_Message.SetTransparent(TRUE);
  return TRUE;
}

BOOL CMessageDialog::MoveTo(int x, int y, BOOL bRedraw) {
  const BOOL moved = CDXMessageBox::MoveTo(x, y, bRedraw);
  m_Message.MoveTo(m_nX + kMessageAt.x, m_nY + kMessageAt.y, bRedraw);
  return moved;
}

// Moves the message text but not the tool or card picture, which takes its place from the box's
// corner when it is built. Move the box before ShowToolEffect.
BOOL CMessageDialog::MoveBox(int x, int y) {
  const BOOL moved = CDXMessageBox::MoveBox(x, y);
  m_Message.MoveTo(m_nX + kMessageAt.x, m_nY + kMessageAt.y, TRUE);
  return moved;
}

void CMessageDialog::BuildTool(int index) {
  // An index outside the table leaves picture and text as they were.
  if (index < 0 || index >= static_cast<int>(g_ZR5Data.m_apUint.size())) return;
  const CUnitInfor& item = *g_ZR5Data.m_apUint[static_cast<std::size_t>(index)];
  if (!IsToolKind(item.m_nKind)) {
    char text[64];
    std::snprintf(text, sizeof text, "tool's type is unknown,type is %d", item.m_nKind);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
    return;
  }
  // The previous picture goes first, so the same dialog can show several tools in turn.
  delete m_pTool;
  m_pTool = new C_DXBitmap();
  m_pTool->Create(item.m_astrExtra[0].c_str(), m_nX + kPictureAt.x, m_nY + kPictureAt.y, FALSE);
  m_pTool->SetColorKey(0, 0, TRUE);
  m_Message.SetText(FormatResText(LoadResString(m_bGain == 1 ? kGainText : kLossText), {item.m_strName}).c_str());
}

void CMessageDialog::BuildCard(int index, int level) {
  delete m_pCard;
  m_pCard = new CCardBitmap();
  m_pCard->Create(0, this, m_nX + kPictureAt.x, m_nY + kPictureAt.y);
  // The level is turned into experience at 100 a level, so level 7 becomes 700. The card is a
  // member because the picture keeps a pointer to it while it is shown.
  m_Card.SetCard(index, level * 100);
  m_pCard->SetCard(&m_Card, 0);
  std::string name;
  // An unknown index leaves the name empty; the stage is clamped to the three names a card has.
  if (index >= 0 && index < static_cast<int>(g_ZR5Data.m_apCardInfor.size()))
    name = g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(index)]->m_astrName[std::clamp(m_Card.GetStage(), 0, 2)];
  m_Message.SetText(FormatResText(LoadResString(m_bGain == 1 ? kGainText : kLossText), {name}).c_str());
}

std::vector<ShownToolEffect>& ShownToolEffects() {
  static std::vector<ShownToolEffect> shown;
  return shown;
}

// Set m_bGain before calling: it goes into the journal and chooses between the gain and loss
// texts.
int CMessageDialog::ShowToolEffect(int index, int level, int isTool) {
  Remember(ShownToolEffects(), {index, level, isTool, m_bGain});
  if (!m_bCreated || g_DialogList.m_pfnIdle == nullptr) return ID_OK;
  if (isTool)
    BuildTool(index);
  else
    BuildCard(index, level);
  // Started just before the box runs, so building the picture does not use up the three seconds.
  if (m_bAutoClose) m_Timer.Create(1, this, kAutoCloseMs, FALSE);
  return DoModal();
}

void CMessageDialog::Update(int* pElapsedMs) {
  CDXMessageBox::Update(pElapsedMs);
  if (m_bAutoClose) m_Timer.Update(pElapsedMs);
}

int CMessageDialog::Draw() {
  if (!m_bCreated) return 0;
  CDXMessageBox::Draw();
  if (!m_bVisible) return 0;
  if (m_pTool) m_pTool->Draw();
  if (m_pCard) m_pCard->Draw();
  m_Message.Draw();
  return 0;
}

void CMessageDialog::OnTimer(UINT*) { EndDialog(0); }

void CMessageDialog::Dismiss(UINT* pFlags, POINT* pPoint) {
  CDXMessageBox::OnLButtonDown(pFlags, pPoint);
  EndDialog(0);
}

// ---------------------------------------------------------------------------

void CShitBox::Update(int* pElapsedMs) {
  CDXMessageBox::Update(pElapsedMs);
  m_nElapsed += pElapsedMs ? *pElapsedMs : 0;
  // Exactly 2000 is not enough: four frames of 500 keep the box open and the fifth ends it. The
  // count is not reset here, so a box object used again needs m_nElapsed set back to 0.
  if (m_nElapsed > 2000) EndDialog(0);
}
