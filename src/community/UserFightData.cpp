/*
 * Builds and fills two dialogs that show one player's fight record, a larger one and a tip, from
 * one shared set of parts. Each Init loads its own background and hands its own coordinates to
 * CreateParts, then adds the background and after it the parts as children. Numbers appear only
 * later, when SetRecord calls ShowRecord with the full bar width of that view. Init has to run
 * first, because ShowRecord compares the record with the name stored there and reuses the face
 * position set there.
 */
#include "community/UserFightData.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Pure green: pixels of this colour in a face picture are left out when it is drawn.
constexpr COLORREF kFightFaceKey = 0x00FF00;
constexpr int kFightBarHeight = 13;

}  // namespace

// ---------------------------------------------------------------------------
// The shared parts

void CFightRecordView::CreateBox(C_DXTextEditer& box, int width, int x, int y, C_BaseWnd* notify) {
  box.Create(width, 14, x, y, 0, notify, TRUE);
  box.SetSize(width, 14);
  box.SetFont("Arial", 400, 12, 0);
  box.SetTextColor(kTextColour);
  box.SetReadOnly(TRUE);
}

// Attributes count from 0 and the files from 1, so attribute 4 loads a5.bmp. The position is read
// back from the bitmap, which keeps the face where CreateParts put it.
void CFightRecordView::LoadFace(BYTE attribute) {
  const std::string face = "netd\\Net\\face\\a" + std::to_string(attribute + 1) + ".bmp";
  m_Face.Create(face.c_str(), m_Face.GetX(), m_Face.GetY(), TRUE);
  m_Face.SetColorKeyColor(kFightFaceKey, TRUE);
}

// The attribute is ignored here: a1.bmp holds the place until ShowRecord loads the right face. The
// level, the score and the rows stay without text until then too.
void CFightRecordView::CreateParts(C_BaseWnd* owner, const std::string& name, BYTE, int faceX, int faceY, int nameX,
                                   int nameY, int levelY, int nameWidth, int scoreX, int scoreY, int scoreWidth,
                                   const char* bar, int barX, int barY, int labelX, int labelWidth, int labelHeight,
                                   const int rowY[3], int leftX, int rightX, int rowWidth) {
  m_Face.Create("netd\\Net\\face\\a1.bmp", faceX, faceY, FALSE);
  m_Face.SetColorKeyColor(kFightFaceKey, TRUE);
  CreateBox(m_Name, nameWidth, nameX, nameY, owner);
  m_strName = name;
  m_Name.SetText(name.c_str());
  CreateBox(m_Level, nameWidth, nameX, levelY, owner);
  CreateBox(m_Score, scoreWidth, scoreX, scoreY, owner);
  m_Bar.Create(bar, barX, barY, FALSE);
  m_nBarWidth = 0;
  // A source part of width 0 shows no bar until a record comes.
  const RECT none = {0, 0, 0, kFightBarHeight};
  m_Bar.SetSrcRect(&none, FALSE, TRUE);
  m_HpLabel.Create("", labelWidth, labelHeight, labelX, barY, 0, owner);
  m_HpLabel.SetFont("Arial", 400, 12, 0);
  m_HpLabel.SetTextColor(kTextColour);
  for (int i = 0; i < kRows; ++i) CreateBox(m_aRows[i], rowWidth, i % 2 ? rightX : leftX, rowY[i / 2], owner);
}

void CFightRecordView::AddParts(C_DXDialog& dlg) {
  dlg.AddChild(&m_Face, FALSE);
  dlg.AddChild(&m_Name, FALSE);
  dlg.AddChild(&m_Level, FALSE);
  dlg.AddChild(&m_Score, FALSE);
  dlg.AddChild(&m_Bar, FALSE);
  dlg.AddChild(&m_HpLabel, FALSE);
  for (C_DXTextEditer& row : m_aRows) dlg.AddChild(&row, FALSE);
}

void CFightRecordView::ShowRecord(const ROOM_PROFILE& record, int barFull) {
  // The name may fill its whole field without a closing zero, so its length is bounded by the
  // field size.
  const std::string name(record.sender.name, strnlen(record.sender.name, sizeof(record.sender.name)));
  if (name != m_strName) return;  // another player's record
  LoadFace(record.sender.attribute);
  m_Name.SetText(name.c_str());
  const long long level = record.level, won = record.won, notWon = record.notWon;
  m_Level.SetText(std::to_string(level).c_str());
  // Fights not won count as much as wins: level 10 with 4 won and 2 not won gives 55 + 12 + 6 =
  // 73.
  m_Score.SetText(std::to_string(level * (level + 1) / 2 + 3 * won + 3 * notWon).c_str());
  // Hit points beyond the maximum or below 0 keep the bar inside its picture.
  long long width = record.maxHP > 0 ? static_cast<long long>(record.curHP) * barFull / record.maxHP : 0;
  // With barFull 82, 50 of 200 hit points give 4100 / 200 = 20 pixels. A maximum of 0 or less
  // gives an empty bar and never reaches the division.
  width = width < 0 ? 0 : width > barFull ? barFull : width;
  m_nBarWidth = static_cast<int>(width);
  const RECT part = {0, 0, m_nBarWidth, kFightBarHeight};
  m_Bar.SetSrcRect(&part, FALSE, TRUE);
  char hp[32];
  // The text keeps the received values, so it can read 250/200 beside a bar that is just full.
  std::snprintf(hp, sizeof(hp), "%d/%d", static_cast<int>(record.curHP), static_cast<int>(record.maxHP));
  m_HpLabel.SetText(hp);
  m_aRows[kAttack].SetText(std::to_string(record.attack).c_str());
  m_aRows[kDefence].SetText(std::to_string(record.defence).c_str());
  m_aRows[kWins].SetText(std::to_string(won).c_str());
  m_aRows[kNotWon].SetText(std::to_string(notWon).c_str());
  m_aRows[kTotal].SetText(std::to_string(won + notWon).c_str());
  char rate[32];
  // Without any fights the rate is a plain 100%, which also avoids dividing by zero. Otherwise 3
  // won of 8 shows as 37.50%.
  if (won + notWon == 0)
    std::snprintf(rate, sizeof(rate), "%d%%", 100);
  else
    std::snprintf(rate, sizeof(rate), "%.2f%%", static_cast<double>(won) * 100.0 / static_cast<double>(won + notWon));
  m_aRows[kRate].SetText(rate);
}

// ---------------------------------------------------------------------------
// The viewer

CUserFightData::~CUserFightData() = default;

// The last two parameters are ignored: the dialog is centred on an 800 by 600 screen by the size
// of its background, which must therefore be loaded first.
int CUserFightData::Init(C_BaseWnd* parent, const std::string& name, BYTE attribute, int, int) {
  SetNotifyWnd(parent);
  m_Back.Load("netd\\chat\\fightdata\\diban.tgl", FALSE);
  const int x = (800 - m_Back.m_nWidth) / 2, y = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(x, y, FALSE);
  const int rows[3] = {y + 113, y + 138, y + 163};
  CreateParts(this, name, attribute, x + 64, y + 36, x + 176, y + 36, y + 62, 64, x + 71, y + 88, 58,
              "netd\\chat\\fightdata\\xuetiao.bmp", x + 158, y + 88, x + 158, 82, 12, rows, x + 71, x + 182, 58);
  m_btnReturn.CreateButton(IDC_RETURN, this, x + 93, y + 189, "netd\\chat\\fightdata\\ic-fanhui.tgl", FALSE);
  AddChild(&m_Back, FALSE);
  AddParts(*this);
  AddChild(&m_btnReturn, FALSE);
  return 1;
}

void CUserFightData::OnCommand(WPARAM* pW, LPARAM*) {
  if (LOWORD(*pW) == IDC_RETURN) EndDialog(0);
}

// ---------------------------------------------------------------------------
// The tip

CUserFightDataTip::~CUserFightDataTip() = default;

// Unlike the larger view, the tip stands where the caller puts it: x and y are its top left corner
// and all parts are offsets from them.
int CUserFightDataTip::Init(C_BaseWnd* parent, const std::string& name, BYTE attribute, int x, int y) {
  SetNotifyWnd(parent);
  m_Frame.Create("netd\\Net\\single\\lutavent\\wanjia.bmp", x, y, FALSE);
  const int rows[3] = {y + 101, y + 119, y + 137};
  CreateParts(this, name, attribute, x + 64, y + 24, x + 162, y + 26, y + 44, 72, x + 64, y + 65, 170,
              "netd\\Net\\single\\lutavent\\xuetiao.bmp", x + 64, y + 83, x + 100, 170, 13, rows, x + 64, x + 173, 61);
  AddChild(&m_Frame, FALSE);
  AddParts(*this);
  return 1;
}

// The text boxes name this dialog as their notify window, but the tip has no button, so every
// command is dropped.
void CUserFightDataTip::OnCommand(WPARAM*, LPARAM*) {}
