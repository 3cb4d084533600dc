/*
 * Turns a dialog template into engine widgets and routes their commands and keys to one handler,
 * which ends the dialog with the id. CreateFromTemplate makes the window and its face first, then
 * a widget for each known item, and leaves the dialog hidden. The id and pointer kept for each
 * widget serve the lookups and the choice of the first focus.
 */
#include "app/ResDialog.h"

#include "engine/DXButton.h"
#include "engine/DXStaticText.h"
#include "engine/DXTextEditer.h"
#include "platform/KeyCodes.h"

namespace {

constexpr COLORREF kFaceColour = RGB(212, 208, 200);
constexpr COLORREF kEditColour = RGB(255, 255, 255);

}  // namespace

BOOL CResDialog::CreateFromTemplate(const plat::DialogTemplate& t) {
  if (t.items.empty()) return FALSE;
  const int x = UnitsToX(t.x), y = UnitsToY(t.y);
  const int w = UnitsToX(t.cx), h = UnitsToY(t.cy);
  if (!C_BaseWnd::Create(0, nullptr, x, y)) return FALSE;
  SetSize(w, h);
  m_Face.CreateEmpty(w, h, x, y, kFaceColour);
  // FALSE for the face and the edit boxes, which this object holds itself; TRUE in AddItem hands a
  // widget to the children, which then own it.
  AddChild(&m_Face, FALSE);
  for (const plat::DialogItem& item : t.items) AddItem(item);
  Show(FALSE);
  return TRUE;
}

void CResDialog::AddItem(const plat::DialogItem& item) {
  // Item places are relative to the dialog: an item at 10 units in a dialog at pixel 100 starts at
  // 100 + 20 = 120.
  const int x = m_nX + UnitsToX(item.x), y = m_nY + UnitsToY(item.y);
  const int w = UnitsToX(item.cx), h = UnitsToY(item.cy);
  const int id = static_cast<int>(item.id);
  const WORD kind = item.windowClass.isNumber ? item.windowClass.number : 0;
  C_BaseWnd* wnd = nullptr;
  if (kind == plat::kDlgButton) {
    auto* button = new C_DXButton();
    button->CreateText(id, this, x, y, item.title.text.c_str(), w, h, FALSE);
    if (item.style & BS_DEFPUSHBUTTON) m_nDefaultId = id;
    wnd = button;
  } else if (kind == plat::kDlgEdit) {
    auto back = std::make_unique<C_DXBitmap>();
    back->CreateEmpty(w, h, x, y, kEditColour);
    AddChild(back.get(), FALSE);
    m_apEditBack.push_back(std::move(back));
    auto* edit = new C_DXTextEditer();
    // Two pixels of the white box stay free on each side: a box 100 wide holds an editor of 96.
    edit->Create(w - 4, h, x + 2, y, id, this, TRUE);
    edit->SetTextColor(RGB(0, 0, 0));
    wnd = edit;
  } else if (kind == plat::kDlgStatic) {
    auto* label = new C_DXStaticText();
    label->Create(item.title.text.c_str(), w, h, x, y, id, this);
    label->SetTextColor(RGB(0, 0, 0));
    label->SetTransparent(TRUE);
    wnd = label;
  }
  if (wnd == nullptr) return;  // a kind the game's templates do not use
  AddChild(wnd, TRUE);
  m_aItems.push_back({id, wnd});
}

C_BaseWnd* CResDialog::GetItem(int id) const {
  for (const Item& i : m_aItems)
    if (i.id == id) return i.wnd;
  return nullptr;
}

// Null both for an unknown id and for an item of another kind.
C_DXTextEditer* CResDialog::GetEdit(int id) const { return dynamic_cast<C_DXTextEditer*>(GetItem(id)); }
C_DXStaticText* CResDialog::GetLabel(int id) const { return dynamic_cast<C_DXStaticText*>(GetItem(id)); }

void CResDialog::OnActivate() {
  C_DXDialog::OnActivate();
  for (const Item& i : m_aItems) {
    if (i.wnd->GetType() == WNDTYPE_TEXTEDITER) {
      i.wnd->SetFocus(TRUE);
      break;
    }
  }
}

void CResDialog::OnCommand(WPARAM* pW, LPARAM*) { OnItemCommand(LOWORD(*pW)); }

void CResDialog::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (*pKey == DIK_ESCAPE) OnItemCommand(kCancel);
  if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) OnItemCommand(m_nDefaultId);
}

void CResDialog::OnItemCommand(int id) { EndDialog(id); }
