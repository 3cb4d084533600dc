#include "screens/activity/ConvertPropertyDlg.h"

#include <string>

#include "data/LanguageText.h"
#include "platform/KeyCodes.h"
#include "services/Board.h"
#include "screens/common/TradeNumberDialog.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"

namespace {

constexpr const char* kConvertFolder = "uidata\\pvd\\convertproperty_ui\\";
constexpr int kConvertRowStep = 50;
constexpr int kConvertTextWidth = 36, kConvertTextHeight = 13;
constexpr COLORREF kConvertNumberColour = 0x585858;
constexpr COLORREF kConvertNameColour = 0x0A343C;
constexpr UINT kConvertTargetNames[CConvertPropertyDlg::kRows] = {26, 27, 29, 30};

std::string ConvertPicture(const char* name) { return std::string(kConvertFolder) + name; }

int RowY(int row, int y) { return y + kConvertRowStep * row; }

// The player's attribute by its number in this screen's order.
int ConvertAttribute(int attribute) {
  switch (attribute) {
    case 0:
      return g_MainNpc.GetReputation();
    case 1:
      return g_MainNpc.GetStamina();
    case 2:
      return g_MainNpc.GetIntelligence();
    default:
      return g_MainNpc.GetCharm();
  }
}

void AddConvertAttribute(int attribute, int n) {
  switch (attribute) {
    case 0:
      g_MainNpc.AddReputation(n);
      break;
    case 1:
      g_MainNpc.AddStamina(n);
      break;
    case 2:
      g_MainNpc.AddIntelligence(n);
      break;
    default:
      g_MainNpc.AddCharm(n);
      break;
  }
}

// The largest cost a source allows: the source down to a multiple of three.
int CostLimit(int source) { return source > 0 ? source - source % 3 : 0; }

void MakeNumberText(C_DXStaticText& text, int x, int y) {
  text.Create("0", kConvertTextWidth, kConvertTextHeight, x, y, 0, nullptr);
  text.SetFont("fixedsys", 400, 12, 0);
  text.SetTextColor(kConvertNumberColour);
}

void ShowNumberText(C_DXStaticText& text, int value) {
  text.SetText(std::to_string(value).c_str());
  text.Invalidate();
}

bool ConvertHolds(const RECT& r, const POINT& p) { return PtInRect(&r, p) != 0; }

}  // namespace

RECT CConvertPropertyDlg::CostArea(int row) {
  return RECT{389, RowY(row, 224), 389 + kConvertTextWidth, RowY(row, 224) + kConvertTextHeight};
}

RECT CConvertPropertyDlg::GainArea(int row) {
  return RECT{512, RowY(row, 224), 512 + kConvertTextWidth, RowY(row, 224) + kConvertTextHeight};
}

BOOL CConvertPropertyDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  LoadBackground(ConvertPicture("ditu.bmp"));
  if (m_pBackground) m_pBackground->SetColorKey(0, 0, TRUE);
  MoveTo(257, 185, FALSE);
  ReadSources();
  const std::string up = ConvertPicture("icon-shang.bmp"), down = ConvertPicture("icon-down.bmp");
  for (int i = 0; i < kRows; ++i) {
    Row& row = m_aRow[i];
    MakeNumberText(row.source, 319, RowY(i, 224));
    MakeNumberText(row.cost, 389, RowY(i, 224));
    row.cost.SetAlign(1);
    MakeNumberText(row.gain, 512, RowY(i, 224));
    row.name.Create("", kConvertTextWidth, kConvertTextHeight, 463, RowY(i, 225), 0, nullptr);
    row.name.SetFont("Arial", 400, 12, 0);
    row.name.SetTextColor(kConvertNameColour);
    row.costUp.CreateButton(ID_COST_UP + i, this, 429, RowY(i, 221), up.c_str(), FALSE);
    row.costDown.CreateButton(ID_COST_DOWN + i, this, 429, RowY(i, 232), down.c_str(), FALSE);
    row.nextTarget.CreateButton(ID_NEXT_TARGET + i, this, 497, RowY(i, 221), up.c_str(), FALSE);
    row.prevTarget.CreateButton(ID_PREV_TARGET + i, this, 497, RowY(i, 232), down.c_str(), FALSE);
    ShowNumberText(row.source, m_anSource[i]);
    ShowTargetName(i);
    ShowRow(i, false);
  }
  m_btnConvert.CreateButton(ID_CONVERT, this, 456, 412, ConvertPicture("icon-zhuanhuan.bmp").c_str(), FALSE);
  m_btnExit.CreateButton(ID_EXIT, this, 509, 412, ConvertPicture("icon-tuichu.bmp").c_str(), FALSE);
  return 1;
}

void CConvertPropertyDlg::ReadSources() {
  for (int i = 0; i < kRows; ++i) m_anSource[i] = ConvertAttribute(i);
}

void CConvertPropertyDlg::ShowTargetName(int row) {
  m_aRow[row].name.SetText(LoadResString(kConvertTargetNames[m_anTarget[row]]).c_str());
  m_aRow[row].name.Invalidate();
}

void CConvertPropertyDlg::ShowRow(int row, bool recompute) {
  const int t = m_anTarget[row];
  if (recompute) m_anGain[row][t] = m_anCost[row][t] / 3 * 2;
  ShowNumberText(m_aRow[row].cost, m_anCost[row][t]);
  ShowNumberText(m_aRow[row].gain, m_anGain[row][t]);
}

void CConvertPropertyDlg::StepCost(int row, bool up) {
  const int s = m_anSource[row], t = m_anTarget[row];
  int cost = m_anCost[row][t] + (up ? 3 : -3);
  if (cost < 0) {
    cost = 0;
  } else {
    if (cost > s) cost = CostLimit(s);
    cost -= cost % 3;
  }
  m_anCost[row][t] = cost;
  ShowRow(row, true);
}

void CConvertPropertyDlg::StepTarget(int row, bool next) {
  int t = m_anTarget[row];
  do {
    t = next ? (t + 1) % kRows : (t + kRows - 1) % kRows;
  } while (t == row);
  m_anTarget[row] = t;
  ShowRow(row, false);
  ShowTargetName(row);
}

void CConvertPropertyDlg::Convert() {
  for (int i = 0; i < kRows; ++i) {
    const int t = m_anTarget[i];
    m_anCost[i][t] -= m_anCost[i][t] % 3;
    AddConvertAttribute(t, m_anGain[i][t]);
  }
  for (int i = 0; i < kRows; ++i) AddConvertAttribute(i, -m_anCost[i][m_anTarget[i]]);
  if (g_pMainProc) g_pMainProc->UpdateStatus();
  for (int i = 0; i < kRows; ++i)
    for (int t = 0; t < kRows; ++t) m_anCost[i][t] = m_anGain[i][t] = 0;
  ReadSources();
  for (int i = 0; i < kRows; ++i) {
    ShowRow(i, false);
    ShowNumberText(m_aRow[i].source, m_anSource[i]);
  }
  AddDirtyRect(nullptr);
}

// A typed number is bounded by the counter's maximum, which the source gives.
void CConvertPropertyDlg::TypeNumber(int row, bool gain) {
  const int limit = CostLimit(m_anSource[row]), t = m_anTarget[row];
  CChangeParamDlg counter;
  counter.Create(0, this, 0, 0);
  counter.m_nLimit = gain ? limit / 3 * 2 : limit;
  counter.m_fRate = gain ? 1.5f : 2.0f / 3.0f;
  const int typed = counter.DoModal();
  if (typed <= 0) return;
  if (gain) {
    m_anGain[row][t] = typed / 2 * 2;
    m_anCost[row][t] = typed / 2 * 3;
    ShowRow(row, false);
  } else {
    m_anCost[row][t] = typed - typed % 3;
    ShowRow(row, true);
  }
}

void CConvertPropertyDlg::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!pPoint) return;
  for (int i = 0; i < kRows; ++i) {
    if (ConvertHolds(CostArea(i), *pPoint)) return TypeNumber(i, false);
    if (ConvertHolds(GainArea(i), *pPoint)) return TypeNumber(i, true);
  }
}

void CConvertPropertyDlg::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = pW ? static_cast<int>(LOWORD(*pW)) : -1;
  if (id >= ID_PREV_TARGET && id < ID_PREV_TARGET + kRows) {
    StepTarget(id - ID_PREV_TARGET, false);
  } else if (id >= ID_NEXT_TARGET && id < ID_NEXT_TARGET + kRows) {
    StepTarget(id - ID_NEXT_TARGET, true);
  } else if (id >= ID_COST_DOWN && id < ID_COST_DOWN + kRows) {
    StepCost(id - ID_COST_DOWN, false);
  } else if (id >= ID_COST_UP && id < ID_COST_UP + kRows) {
    StepCost(id - ID_COST_UP, true);
  } else if (id == ID_CONVERT) {
    Convert();
  } else if (id == ID_EXIT) {
    EndDialog(0);
  }
}

// A held step button steps again every twelfth update.
void CConvertPropertyDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (int i = 0; i < kRows; ++i) {
    Row& row = m_aRow[i];
    for (C_DXButton* b : {&row.costUp, &row.costDown, &row.nextTarget, &row.prevTarget}) b->Update(pElapsedMs);
    if (m_anRepeat[i] <= kRepeatFrames) {
      ++m_anRepeat[i];
      continue;
    }
    m_anRepeat[i] = 0;
    if (row.costUp.GetState() == C_DXButton::STATE_PRESSED) StepCost(i, true);
    if (row.costDown.GetState() == C_DXButton::STATE_PRESSED) StepCost(i, false);
  }
  m_btnConvert.Update(pElapsedMs);
  m_btnExit.Update(pElapsedMs);
}

void CConvertPropertyDlg::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (Row& row : m_aRow)
    for (C_DXButton* b : {&row.costUp, &row.costDown, &row.nextTarget, &row.prevTarget}) b->ProcessMouse();
  m_btnConvert.ProcessMouse();
  m_btnExit.ProcessMouse();
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(0);
}

int CConvertPropertyDlg::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  for (Row& row : m_aRow) {
    row.name.Draw();
    row.source.Draw();
    row.costUp.Draw();
    row.costDown.Draw();
    row.gain.Draw();
    row.nextTarget.Draw();
    row.prevTarget.Draw();
    row.cost.Draw();
  }
  m_btnConvert.Draw();
  m_btnExit.Draw();
  return 0;
}
