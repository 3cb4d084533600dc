/*
 * Keeps enough data about a list cell's window to build it again after it has been deleted. Attach
 * copies the settings of a live bitmap, button or label into the record, and Create later makes a
 * new window from that record and hands it to Adopt. Release lets go of the window but leaves the
 * record, so release and creation can alternate. A button keeps its caption in a nested label
 * record, which shares Record and Apply with the plain label.
 */
#include "engine/LCItem.h"

#include <algorithm>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXStaticText.h"

CLCItem::C_Contain* CLCItem::MakeContain(int type) {
  switch (type) {
    case WNDTYPE_BITMAP: return new C_BmpContain;
    case WNDTYPE_BUTTON: return new C_BtnContain;
    case WNDTYPE_STATICTEXT: return new C_TxtContain;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// The common record

void CLCItem::C_Contain::Release() {
  // A window that was attached without ownership stays alive; the content just drops its pointer,
  // so Create can run again.
  if (m_bOwned) delete m_pWnd;
  m_pWnd = nullptr;
}

BOOL CLCItem::C_Contain::Attach(C_BaseWnd* wnd, BOOL bOwned) { return Take(wnd, bOwned); }

BOOL CLCItem::C_Contain::Take(C_BaseWnd* wnd, BOOL bOwned) {
  // The null test comes before the first write, so a refused call leaves the earlier record as it
  // was.
  if (wnd == nullptr) return 0;
  const SIZE size = wnd->GetSize();
  m_nX = wnd->GetX();
  m_nY = wnd->GetY();
  m_nWidth = size.cx;
  m_nHeight = size.cy;
  m_pNotifyWnd = wnd->GetNotifyWnd();
  m_nID = wnd->GetID();
  m_bOwned = bOwned;
  m_pWnd = wnd;
  return 1;
}

// The kinds call this as the last step of Create; a window made from the record belongs to the
// content even if the attached one did not.
void CLCItem::C_Contain::Adopt(C_BaseWnd* wnd) {
  m_pWnd = wnd;
  m_bOwned = 1;
}

// ---------------------------------------------------------------------------
// Pictures

BOOL CLCItem::C_BmpContain::Attach(C_BaseWnd* wnd, BOOL bOwned) {
  auto* bmp = dynamic_cast<C_DXBitmap*>(wnd);
  // Take stands last in the condition, so a window of another class or type changes nothing in the
  // record.
  if (bmp == nullptr || wnd->GetType() != m_nType || !Take(wnd, bOwned)) return 0;
  m_strFile = bmp->GetFileName();
  m_bColorKey = bmp->IsColorKey();
  return 1;
}

BOOL CLCItem::C_BmpContain::Create() {
  if (m_pWnd) return 0;
  auto* bmp = new C_DXBitmap;
  // On failure m_pWnd is still null, so a later Create may try again.
  if (!bmp->Create(m_strFile.c_str(), m_nX, m_nY, FALSE)) {
    delete bmp;
    return 0;
  }
  if (m_bColorKey) bmp->SetColorKey(0, 0, TRUE);
  bmp->SetID(m_nID);
  bmp->SetNotifyWnd(m_pNotifyWnd);
  Adopt(bmp);
  return 1;
}

// ---------------------------------------------------------------------------
// Text labels

BOOL CLCItem::C_TxtContain::Attach(C_BaseWnd* wnd, BOOL bOwned) {
  if (dynamic_cast<C_DXStaticText*>(wnd) == nullptr || wnd->GetType() != m_nType || !Take(wnd, bOwned)) return 0;
  Record(wnd);
  return 1;
}

// The cast is unchecked, so the argument must be a label: Attach tests it first, and the button
// passes its own caption.
void CLCItem::C_TxtContain::Record(C_BaseWnd* wnd) {
  auto* text = static_cast<C_DXStaticText*>(wnd);
  C_TextInfor& info = text->GetTextInfo();
  const LOGFONT& font = info.GetFont().GetLogFont();
  m_strText = text->GetText();
  m_strFace = font.lfFaceName;
  m_nWeight = font.lfWeight;
  m_nFontHeight = font.lfHeight;
  m_nFontWidth = font.lfWidth;
  m_nCharSpace = info.GetCharSpace();
  m_nLineSpace = info.GetLineSpace();
  m_bSingleLine = text->IsSingleLine();
  m_bTransparent = text->IsTransparent();
  text->GetColors(&m_crText, &m_crBack, &m_crSegment);
  // The base's m_nValue holds the alignment here, and Apply hands it back through SetAlign.
  m_nValue = info.GetAlign();
}

void CLCItem::C_TxtContain::Apply(C_BaseWnd* wnd) const {
  auto* text = static_cast<C_DXStaticText*>(wnd);
  text->SetFont(m_strFace.c_str(), m_nWeight, m_nFontHeight, m_nFontWidth);
  text->SetCharSpace(m_nCharSpace);
  text->SetLineSpace(m_nLineSpace);
  text->SetSingleLine(m_bSingleLine);
  text->SetAlign(m_nValue);
  text->SetTransparent(m_bTransparent);
  text->SetTextColor(m_crText);
  text->SetBkColor(m_crBack);
  text->SetSegmentColor(m_crSegment, -1, TRUE, TRUE);
}

BOOL CLCItem::C_TxtContain::Create() {
  if (m_pWnd) return 0;
  auto* text = new C_DXStaticText;
  if (!text->Create(m_strText.c_str(), m_nWidth, m_nHeight, m_nX, m_nY, m_nID, m_pNotifyWnd)) {
    delete text;
    return 0;
  }
  Apply(text);
  Adopt(text);
  return 1;
}

// ---------------------------------------------------------------------------
// Buttons

BOOL CLCItem::C_BtnContain::Attach(C_BaseWnd* wnd, BOOL bOwned) {
  auto* button = dynamic_cast<C_DXButton*>(wnd);
  if (button == nullptr || wnd->GetType() != m_nType || !Take(wnd, bOwned)) return 0;
  m_strFile = button->GetImageFile();
  m_bCheckStyle = button->IsCheckStyle();
  m_bColorKey = button->GetColorKeyFlag();
  button->GetTextColors(m_crCaption);
  // A caption with empty text counts as none, so Create then leaves out the whole caption step.
  m_bHasCaption = button->HasCaption() && !button->GetCaption().GetText().empty();
  if (m_bHasCaption) m_Caption.Record(&button->GetCaption());
  return 1;
}

BOOL CLCItem::C_BtnContain::Create() {
  if (m_pWnd) return 0;
  auto* button = new C_DXButton;
  // A recorded picture name decides the kind of button. The recorded width and height are passed
  // just for a text button.
  if (!m_strFile.empty())
    button->CreateButton(m_nID, m_pNotifyWnd, m_nX, m_nY, m_strFile.c_str(), m_bCheckStyle);
  else
    button->CreateText(m_nID, m_pNotifyWnd, m_nX, m_nY, m_Caption.GetText().c_str(), m_nWidth, m_nHeight,
                       m_bCheckStyle);
  button->SetColorKey(m_bColorKey, 0, 0);
  if (m_bHasCaption) {
    button->SetCaption(m_Caption.GetText().c_str());
    // The caption's text is set before its settings, since Apply does not touch the text.
    m_Caption.Apply(&button->GetCaption());
    const COLORREF* c = m_crCaption;
    button->SetTextColors(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  }
  Adopt(button);
  return 1;
}
