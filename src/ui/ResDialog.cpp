/*
 * Turns a dialog template into engine widgets on a plain face and leads their commands, Enter and
 * Escape to OnItemCommand. CreateFromTemplate places the window, then AddItem makes the widget of
 * an item, adds it as a child and records it under its id in m_aItems, which the lookups and
 * OnActivate search. SetFontCell has to come before that, because places and text heights are
 * worked out while the widgets are made. White grounds and frame lines stay out of m_aItems and
 * belong to m_apEditBack.
 */
#include "ui/ResDialog.h"

#include "engine/DXButton.h"
#include "engine/DXCommoBox.h"
#include "engine/DXListBox.h"
#include "engine/DXStaticText.h"
#include "engine/DXTextEditer.h"
#include "platform/KeyCodes.h"

namespace {

constexpr COLORREF kFaceColour = RGB(212, 208, 200);
constexpr COLORREF kEditColour = RGB(255, 255, 255);
constexpr COLORREF kFrameColour = RGB(128, 128, 128);
// A drop list's rows: dark on the field's white, the highlighted one on a pale blue.
constexpr COLORREF kListText = RGB(0, 0, 0), kListHighlight = RGB(153, 204, 255);
// Item styles beyond the plain ones.
constexpr DWORD kResGroupBox = 0x7, kResButtonKind = 0xF;
constexpr DWORD kResMultiLine = 0x4, kResPassword = 0x20, kResReadOnly = 0x800;
constexpr DWORD kResStaticKind = 0x1F, kResIcon = 0x3, kResBitmap = 0xE;
constexpr DWORD kResDisabled = 0x08000000;
// Rows of a drop-down list when it opens.
constexpr int kResDropRows = 6;
// A button's caption by state (normal, under the pointer, pressed, disabled): dark
// on the dialog's face, which shows through the caption.
constexpr COLORREF kButtonText = RGB(0, 0, 0), kButtonHoverText = RGB(0, 0, 160), kButtonPressedText = RGB(128, 0, 0),
                   kButtonDisabledText = RGB(85, 85, 85);

// The ground is the same in all four states, so that just the text colour changes. It has to match
// what lies under the button: the face, or the white of a combo box's field.
void ReadableCaption(C_DXButton& button, COLORREF ground) {
  button.SetTextColors(kButtonText, ground, kButtonHoverText, ground, kButtonPressedText, ground, kButtonDisabledText,
                       ground);
}

}  // namespace

BOOL CResDialog::CreateFromTemplate(const plat::DialogTemplate& t) {
  if (t.items.empty()) return FALSE;
  const int x = ToPixelsX(t.x), y = ToPixelsY(t.y);
  const int w = ToPixelsX(t.cx), h = ToPixelsY(t.cy);
  // The window needs its place before the items are made, since AddItem adds m_nX and m_nY to
  // theirs.
  if (!C_BaseWnd::Create(0, nullptr, x, y)) return FALSE;
  SetSize(w, h);
  m_Face.CreateEmpty(w, h, x, y, kFaceColour);
  // FALSE because the face is a member and not the child list's to delete; the widgets made with
  // new are added with TRUE.
  AddChild(&m_Face, FALSE);
  for (const plat::DialogItem& item : t.items) AddItem(item);
  Show(FALSE);
  return TRUE;
}

void CResDialog::AddItem(const plat::DialogItem& item) {
  // Item places are relative to the dialog and become screen pixels here. With the 8 by 16 cell,
  // 10 units across are 10 * 8 / 4 = 20 pixels and 10 units down are 10 * 16 / 8 = 20.
  const int x = m_nX + ToPixelsX(item.x), y = m_nY + ToPixelsY(item.y);
  const int w = ToPixelsX(item.cx), h = ToPixelsY(item.cy);
  const int id = static_cast<int>(item.id);
  const WORD kind = item.windowClass.isNumber ? item.windowClass.number : 0;
  C_BaseWnd* wnd = nullptr;
  // The button kind is a number in the low four bits, not a set of flags, so it is masked and
  // compared whole. This test must stay ahead of the plain button branch, which would take the
  // group box too.
  if (kind == plat::kDlgButton && (item.style & kResButtonKind) == kResGroupBox) {
    wnd = AddGroupBox(item, x, y, w, h);
  } else if (kind == plat::kDlgButton) {
    auto* button = new C_DXButton();
    button->CreateText(id, this, x, y, item.title.text.c_str(), w, h, FALSE);
    ReadableCaption(*button, kFaceColour);
    if (item.style & BS_DEFPUSHBUTTON) m_nDefaultId = id;
    if (item.style & kResDisabled) button->Enable(FALSE);
    wnd = button;
  } else if (kind == plat::kDlgEdit) {
    wnd = AddEdit(item, x, y, w, h);
  } else if (kind == plat::kDlgComboBox) {
    wnd = AddComboBox(item, x, y, w);
  } else if (kind == plat::kDlgStatic && ((item.style & kResStaticKind) == kResIcon ||
                                          (item.style & kResStaticKind) == kResBitmap)) {
    wnd = CreatePictureItem(id, x, y, w, h);
  } else if (kind == plat::kDlgStatic) {
    auto* label = new C_DXStaticText();
    label->Create(item.title.text.c_str(), w, h, x, y, id, this);
    if (m_nTextHeight) label->SetFont(nullptr, 400, m_nTextHeight, 0);
    // A text of several lines takes a line of the font's cell each: its glyphs
    // fill their height, and lines that height apart touch.
    if (m_nTextHeight && m_nCellH > m_nTextHeight) label->SetLineSpace(m_nCellH - m_nTextHeight);
    label->SetTextColor(RGB(0, 0, 0));
    label->SetTransparent(TRUE);
    wnd = label;
  }
  if (wnd == nullptr) return;  // a kind the game's templates do not use
  AddChild(wnd, TRUE);
  // Entries follow the template's order, which GetEdits and OnActivate rely on.
  m_aItems.push_back({id, wnd});
}

// Adds the white ground to the dialog at once, while the editor is returned for AddItem to add, so
// the ground comes before its editor among the children.
C_BaseWnd* CResDialog::AddEdit(const plat::DialogItem& item, int x, int y, int w, int h) {
  auto back = std::make_unique<C_DXBitmap>();
  back->CreateEmpty(w, h, x, y, kEditColour);
  AddChild(back.get(), FALSE);
  m_apEditBack.push_back(std::move(back));
  C_DXTextEditer* edit = CreateEditItem();
  // The text keeps two pixels free at the left and right of the ground.
  edit->Create(w - 4, h, x + 2, y, static_cast<int>(item.id), this, (item.style & kResMultiLine) ? FALSE : TRUE);
  if (m_nTextHeight) edit->SetFont(nullptr, 400, m_nTextHeight, 0);
  edit->SetTextColor(RGB(0, 0, 0));
  if (item.style & kResPassword) edit->SetPasswordChar('*');
  if (item.style & kResReadOnly) edit->SetReadOnly(TRUE);
  edit->SetText(item.title.text.c_str());
  return edit;
}

// The caption over a frame of four one-pixel lines.
C_BaseWnd* CResDialog::AddGroupBox(const plat::DialogItem& item, int x, int y, int w, int h) {
  // These RECTs hold x, y, width and height, so right and bottom are sizes here. The top line lies
  // 6 pixels down, behind the middle of the 14 pixel caption. A box of 100 by 40 at (10, 20) gets
  // its top line at y = 26, its bottom line at y = 59 and sides 34 high.
  const RECT lines[4] = {{x, y + 6, w, 1}, {x, y + h - 1, w, 1}, {x, y + 6, 1, h - 6}, {x + w - 1, y + 6, 1, h - 6}};
  for (const RECT& r : lines) {
    // A box no more than 6 pixels high has no room for its sides, and their height comes out zero
    // or negative.
    if (r.right <= 0 || r.bottom <= 0) continue;
    auto line = std::make_unique<C_DXBitmap>();
    line->CreateEmpty(r.right, r.bottom, r.left, r.top, kFrameColour);
    AddChild(line.get(), FALSE);
    m_apEditBack.push_back(std::move(line));
  }
  auto* label = new C_DXStaticText();
  label->Create(item.title.text.c_str(), w - 16, 14, x + 8, y, static_cast<int>(item.id), this);
  if (m_nTextHeight) label->SetFont(nullptr, 400, m_nTextHeight, 0);
  label->SetTextColor(RGB(0, 0, 0));
  label->SetTransparent(TRUE);
  return label;
}

// A field one text line high with a drop button at its right; the list opens below
// on a ground of its own, dark entries on the field's white.
C_BaseWnd* CResDialog::AddComboBox(const plat::DialogItem& item, int x, int y, int w) {
  // 16 stands in when no text height was set; a height of 12 gives a field of 16 pixels.
  const int lineH = (m_nTextHeight ? m_nTextHeight : 16) + 4;
  auto back = std::make_unique<C_DXBitmap>();
  back->CreateEmpty(w, lineH, x, y, kEditColour);
  AddChild(back.get(), FALSE);
  m_apEditBack.push_back(std::move(back));
  C_DXCommoBox* box = CreateComboItem();
  // The editor ends where the button begins: with w = 100 and lineH = 20 it runs from x + 2 for 78
  // pixels, and the button starts at x + 80.
  box->Create(static_cast<int>(item.id), x + 2, y, w - lineH - 2, lineH, this, FALSE);
  if (m_nTextHeight) box->GetEdit().SetFont(nullptr, 400, m_nTextHeight, 0);
  box->SetEditTextColor(RGB(0, 0, 0));
  auto* button = new C_DXButton();
  // The button takes the id after the item's and the list the one after that. Neither goes into
  // m_aItems, so GetItem does not find them as parts of the box.
  button->CreateText(static_cast<int>(item.id) + 1, nullptr, x + w - lineH, y, "v", lineH, lineH, FALSE);
  ReadableCaption(*button, kEditColour);
  C_DXListBox* list = CreateDropListItem();
  list->SetSize(w, lineH * kResDropRows);
  list->Create(static_cast<int>(item.id) + 2, nullptr, nullptr, x, y + lineH, kResDropRows, 0, 0, nullptr);
  if (m_nTextHeight) list->SetFont(nullptr, 400, m_nTextHeight, 0);
  // From here on the list belongs to the box, and AddItem gets just the box to add.
  box->SetDropControls(button, list);
  list->SetGroundColor(kEditColour);
  list->SetItemColor(kListText, -1);
  list->SetSelTextColor(kListText);
  list->SetSelBkColor(kListHighlight);
  box->SetSize(w, lineH);
  return box;
}

C_BaseWnd* CResDialog::CreatePictureItem(int, int x, int y, int w, int h) {
  auto* box = new C_DXBitmap();
  // An item without width or height still gets a bitmap of one pixel.
  box->CreateEmpty(std::max(w, 1), std::max(h, 1), x, y, kFaceColour);
  return box;
}

C_DXTextEditer* CResDialog::CreateEditItem() { return new C_DXTextEditer(); }
C_DXCommoBox* CResDialog::CreateComboItem() { return new C_DXCommoBox(); }
C_DXListBox* CResDialog::CreateDropListItem() { return new C_DXListBox(); }

// The editor inside a combo box is not among these, because m_aItems holds the box itself.
std::vector<C_DXTextEditer*> CResDialog::GetEdits() const {
  std::vector<C_DXTextEditer*> edits;
  for (const Item& i : m_aItems)
    if (auto* edit = dynamic_cast<C_DXTextEditer*>(i.wnd)) edits.push_back(edit);
  return edits;
}

// When several items share an id, the first in the template's order is returned.
C_BaseWnd* CResDialog::GetItem(int id) const {
  for (const Item& i : m_aItems)
    if (i.id == id) return i.wnd;
  return nullptr;
}

// Null both for an unknown id and for an item of another class, as a dynamic_cast of null is null;
// the same holds for the next two.
C_DXTextEditer* CResDialog::GetEdit(int id) const { return dynamic_cast<C_DXTextEditer*>(GetItem(id)); }
C_DXStaticText* CResDialog::GetLabel(int id) const { return dynamic_cast<C_DXStaticText*>(GetItem(id)); }
C_DXCommoBox* CResDialog::GetComboBox(int id) const { return dynamic_cast<C_DXCommoBox*>(GetItem(id)); }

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
  if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) {
    // A disabled default button is not pressed by Enter.
    const auto* button = dynamic_cast<const C_DXButton*>(GetItem(m_nDefaultId));
    // If the default id belongs to no text button the cast gives null and the command is still
    // sent, so Enter ends a dialog without a default button with kOK.
    if (button == nullptr || button->GetState() != C_DXButton::STATE_DISABLED) OnItemCommand(m_nDefaultId);
  }
}

void CResDialog::OnItemCommand(int id) { EndDialog(id); }
