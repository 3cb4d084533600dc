#include "screens/common/GameHeadBase.h"

#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/BaseInput.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"

CS_Game_Head_Base::~CS_Game_Head_Base() {
  for (C_BaseWnd* item : m_aItem) delete item;
  for (CCardCalcData* card : m_aCard) delete card;
}

BOOL CS_Game_Head_Base::Create(int id, C_BaseWnd* notify, int x, int y) {
  const BOOL ok = CUIDialog::Create(id, notify, x, y);
  // As the top screen it takes a click or key anywhere.
  SetSize(g_rcScreen.right - g_rcScreen.left, g_rcScreen.bottom - g_rcScreen.top);
  return ok;
}

BOOL CS_Game_Head_Base::MoveTo(int x, int y, BOOL bRedraw) { return CDXDialog::MoveTo(x, y, bRedraw); }

void CS_Game_Head_Base::AddBitmap(const std::string& file, int x, int y, COLORREF colorKey, int keyX, int keyY,
                                  C_BaseWnd* notify) {
  auto* bitmap = new C_DXBitmap;
  bitmap->LoadFile(file.c_str(), FALSE);
  bitmap->MoveTo(x, y, FALSE);
  bitmap->SetNotifyWnd(notify);
  if (colorKey) bitmap->SetColorKey(keyX, keyY, TRUE);
  m_aItem.push_back(bitmap);
}

void CS_Game_Head_Base::AddBitmapAlpha(const std::string& file, int x, int y, COLORREF colorKey, int keyX, int keyY,
                                       int level, C_BaseWnd* notify) {
  AddBitmap(file, x, y, colorKey, keyX, keyY, notify);
  m_pBlended = static_cast<C_DXBitmap*>(m_aItem.back());
  m_nBlendLevel = level;
}

void CS_Game_Head_Base::AddShade(int width, int height, int x, int y, COLORREF colorKey, int keyX, int keyY,
                                 int level, COLORREF fill, C_BaseWnd* notify) {
  auto* shade = new C_DXBitmap;
  shade->CreateEmpty(width, height, x, y, fill);
  shade->SetNotifyWnd(notify);
  if (colorKey) shade->SetColorKey(keyX, keyY, TRUE);
  m_aItem.push_back(shade);
  m_pBlended = shade;
  m_nBlendLevel = level;
}

void CS_Game_Head_Base::AddFlic(const std::string& file, int x, int y, C_BaseWnd* notify, BOOL bLoop, BOOL bPlay) {
  auto* flic = new C_DXFlic;
  flic->Load(file.c_str(), FALSE);
  flic->MoveTo(x, y, FALSE);
  flic->SetPlayFlags(bLoop ? IMAGELIST_LOOP : 0);
  flic->SetNotifyWnd(notify);
  if (bPlay)
    flic->Play();
  else
    flic->Pause();
  m_aItem.push_back(flic);
}

void CS_Game_Head_Base::AddText(const std::string& text, int width, int height, int x, int y) {
  auto* label = new C_DXStaticText;
  label->Create(text.c_str(), width, height, x, y, 0, nullptr);
  m_aItem.push_back(label);
}

C_DXStaticText* CS_Game_Head_Base::LastText() const {
  return m_aItem.empty() ? nullptr : dynamic_cast<C_DXStaticText*>(m_aItem.back());
}

void CS_Game_Head_Base::SetTextColor(COLORREF colour) {
  if (C_DXStaticText* text = LastText()) text->SetTextColor(colour);
}

void CS_Game_Head_Base::SetTextFont(const char* face, int weight, int height, int width) {
  if (C_DXStaticText* text = LastText()) text->SetFont(face, weight, height, width);
}

void CS_Game_Head_Base::SetTextAlign(int flags) {
  if (C_DXStaticText* text = LastText()) text->SetAlign(flags);
}

void CS_Game_Head_Base::AddCard(const int& cardIndex, const int& levelCode, int x, int y) {
  auto* picture = new CCardBitmap;
  picture->Create(0, nullptr, x, y);
  auto* card = new CCardCalcData;
  card->SetCard(cardIndex, 0);
  card->SetLevel(levelCode % 99, levelCode / 99);
  picture->SetCard(card, 0);
  m_aCard.push_back(card);
  m_aItem.push_back(picture);
}

int CS_Game_Head_Base::AddButton(int id, C_BaseWnd* notify, int x, int y, const std::string& file, int keyX, int keyY,
                                 BOOL bColorKey, BOOL bCheckStyle) {
  auto* button = new C_DXButton;
  button->CreateButton(id, notify ? notify : this, x, y, file.c_str(), bCheckStyle);
  button->SetColorKey(bColorKey, keyX, keyY);
  m_aItem.push_back(button);
  const int had = m_bHasButtons;
  m_bHasButtons = 1;
  return had;
}

int CS_Game_Head_Base::IndexOfItem(C_BaseWnd* wnd) {
  for (std::size_t i = 0; i < m_aItem.size(); ++i)
    if (m_aItem[i] == wnd) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<C_BaseWnd> CS_Game_Head_Base::TakeItem(int index) {
  if (index < 0 || index >= static_cast<int>(m_aItem.size())) return nullptr;
  std::unique_ptr<C_BaseWnd> item(m_aItem[static_cast<std::size_t>(index)]);
  m_aItem.erase(m_aItem.begin() + index);
  if (item.get() == m_pBlended) m_pBlended = nullptr;
  return item;
}

void CS_Game_Head_Base::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (C_BaseWnd* item : m_aItem)
    if (item->m_bCreated && item->IsVisible()) item->Update(pElapsedMs);
}

void CS_Game_Head_Base::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_BaseWnd* item : m_aItem)
    if (item->m_bCreated && item->IsVisible()) item->ProcessMouse();
}

int CS_Game_Head_Base::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_nBlendedIndex = -1;
  if (m_pBlended) {
    const int index = IndexOfItem(m_pBlended);
    if (index >= 0) {
      if (g_lpDD && g_lpDD->GetBackBuffer()) m_pBlended->DrawAlpha(g_lpDD->GetBackDesc(), m_nBlendLevel);
      m_nBlendedIndex = index;
    }
  }
  for (std::size_t i = 0; i < m_aItem.size(); ++i) {
    C_BaseWnd* item = m_aItem[i];
    if (static_cast<int>(i) != m_nBlendedIndex && item->m_bCreated && item->IsVisible()) item->Draw();
  }
  return 0;
}

void CS_Game_Head_Base::Close(int code) {
  AddDirtyRect(nullptr);
  EndDialog(code);
  if (g_pInput) g_pInput->Poll();
}

void CS_Game_Head_Base::OnCommand(WPARAM* pW, LPARAM*) {
  if (m_bHasButtons) Close(pW ? LOWORD(*pW) : 0);
}

void CS_Game_Head_Base::OnLButtonDown(UINT*, POINT*) {
  if (!m_bHasButtons) Close(0);
}

void CS_Game_Head_Base::OnKeyDown(UINT*, UINT*, UINT*) {
  if (!m_bHasButtons) Close(0);
}
