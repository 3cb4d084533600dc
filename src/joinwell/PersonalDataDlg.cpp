/*
 * Runs the personal-data page of the registration wizard: it fills the fields from the main
 * window's stored data, lets the user pick a face with two scroll arrows, and checks the input
 * before it is stored. Back and finish both pass through SaveInput, which reads the numbers,
 * checks the texts and only then replaces the stored data. The arrows are painted and hit-tested
 * by the page itself: a press arms one, Update repeats the step while it is held, and the release
 * makes a last step. Their places follow the size of the face shown, so they are moved after each
 * change of it.
 */
#include <cerrno>
#include <cstdlib>

#include "engine/DataPath.h"
#include "engine/DXBitmap.h"
#include "engine/DXCommoBox.h"
#include "engine/DXTextEditer.h"
#include "engine/DirtyRect.h"
#include "joinwell/GifPicture.h"
#include "joinwell/JoinwellDlg.h"
#include "joinwell/JoinwellMessageBox.h"
#include "joinwell/JoinwellTemplates.h"
#include "joinwell/JoinwellText.h"
#include "platform/Surface.h"

namespace {

constexpr COLORREF kFaceKeyColour = RGB(0, 255, 0);
// The system's colours of a scroll arrow: its face, the two lighter and the two
// darker lines of its raised frame, and the glyph.
constexpr COLORREF kArrowFace = RGB(212, 208, 200), kArrowLight = RGB(212, 208, 200), kArrowHighlight = RGB(255, 255, 255),
                   kArrowShadow = RGB(128, 128, 128), kArrowDarkShadow = RGB(64, 64, 64), kArrowGlyph = RGB(0, 0, 0);
constexpr int kArrowSide = 10;
constexpr const char* kFaceFolder = "joinwell\\face";
// The number fields' own prompts, as the class library gives them.
constexpr const char* kPromptInteger = "請輸入一個整數。";
constexpr const char* kPromptUnsigned = "請輸入一個正整數。";

// A whole decimal number of the field, blanks around it allowed.
bool ParseWhole(const std::string& text, bool bSigned, long long low, long long high, long long& out) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  // strtoll accepts a minus sign even for an unsigned field. The range check would catch -5 but
  // let -0 through, so the sign itself is refused here; a leading plus is accepted.
  if (*p == '\0' || (!bSigned && *p == '-')) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Anything but blanks after the digits refuses the whole field, so "12a" is not read as 12. The
  // output stays untouched on every refusal.
  if (*end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// A scroll arrow of the system, kArrowSide pixels square: a raised frame round a
// small triangle pointing up or down; pressed, a flat frame of the shadow's colour
// with the triangle a pixel further right and down.
void PaintScrollArrow(C_DXBitmap& look, bool up, bool pressed) {
  plat::Surface* s = look.GetSurface();
  if (s == nullptr) return;
  const auto fill = [s](int x, int y, int w, int h, COLORREF c) {
    const RECT rc{x, y, x + w, y + h};
    plat::Fill(*s, &rc, s->Format().FromColor(c));
  };
  constexpr int n = kArrowSide;
  fill(0, 0, n, n, kArrowFace);
  if (pressed) {
    // The last two members of these rectangles hold a width and a height, not a right and bottom
    // edge, as fill takes them that way.
    for (const RECT& r : {RECT{0, 0, n, 1}, RECT{0, n - 1, n, 1}, RECT{0, 0, 1, n}, RECT{n - 1, 0, 1, n}})
      fill(r.left, r.top, r.right, r.bottom, kArrowShadow);
  } else {
    // The light lines stop one pixel short of the far edge, because the corners there belong to
    // the dark lines drawn last.
    fill(0, 0, n - 1, 1, kArrowLight);
    fill(0, 0, 1, n - 1, kArrowLight);
    fill(1, 1, n - 3, 1, kArrowHighlight);
    fill(1, 1, 1, n - 3, kArrowHighlight);
    fill(1, n - 2, n - 2, 1, kArrowShadow);
    fill(n - 2, 1, 1, n - 2, kArrowShadow);
    fill(0, n - 1, n, 1, kArrowDarkShadow);
    fill(n - 1, 0, 1, n, kArrowDarkShadow);
  }
  // Three rows of 1, 3 and 5 pixels, the point at the top for up.
  const int shift = pressed ? 1 : 0, centre = n / 2 - 1 + shift, top = n / 2 - 2 + shift;
  for (int row = 0; row < 3; ++row) {
    // Half the row's width beside the centre pixel. In a raised arrow pointing up the tip is the
    // pixel (4, 3) and the third row runs from x 2 to 6 at y 5; pointing down, the widest row
    // comes first.
    const int half = up ? row : 2 - row;
    fill(centre - half, top + row, 2 * half + 1, 1, kArrowGlyph);
  }
  look.Invalidate();
}

// The choice as the one byte the profile keeps: 255 stands for nothing chosen, so indexes above
// 254 become 255 too.
BYTE Selection(C_DXCommoBox* box) {
  const int sel = box ? box->GetCurSel() : -1;
  return sel < 0 || sel > 254 ? BYTE{255} : static_cast<BYTE>(sel);
}

}  // namespace

CPersonalDataDlg::CPersonalDataDlg(CJoinwellDlg* pMain) : m_pMain(pMain) {}
CPersonalDataDlg::~CPersonalDataDlg() = default;

// The order matters: CreatePage makes the items, the arrows are added next, and OnInitDialog comes
// last because it fills those items and places the arrows beside the face.
BOOL CPersonalDataDlg::Create() {
  if (!CreatePage(IDD_JW_PERSONAL)) return FALSE;
  SetTabOrder({IDC_JW_AGE, IDC_JW_STAR, IDC_JW_ICQ, IDC_JW_OICQ, IDC_JW_EMAIL, IDC_JW_INTRO, IDC_JW_FINISH, IDCANCEL,
               IDC_JW_BACK, IDC_JW_SHOWN_NAME, IDC_JW_GENDER});
  for (int i = 0; i < 2; ++i) {
    Arrow& a = m_Arrow[i];
    a.pLook = new C_DXBitmap();
    a.pLook->CreateEmpty(kArrowSide, kArrowSide, 0, 0, kArrowFace);
    AddChild(a.pLook, TRUE);
    DrawArrow(i, false);
  }
  OnInitDialog();
  return TRUE;
}

C_BaseWnd* CPersonalDataDlg::CreatePictureItem(int id, int x, int y, int width, int height) {
  if (id != IDC_JW_FACE) return CJoinwellDialog::CreatePictureItem(id, x, y, width, height);
  m_pFace = new CGifPicture();
  // A single pixel at the item's place until ShowFace loads a file; the arrows are placed by the
  // size the picture has then.
  m_pFace->CreateEmpty(1, 1, x, y, RGB(212, 208, 200));
  return m_pFace;
}

void CPersonalDataDlg::OnInitDialog() {
  const JOINWELL_PERSONAL& p = m_pMain->m_Personal;
  SetFieldText(IDC_JW_SHOWN_NAME, m_pMain->m_Account.strName);
  SetFieldText(IDC_JW_EMAIL, p.strEmail);
  SetFieldText(IDC_JW_ICQ, std::to_string(p.dwICQ));
  SetFieldText(IDC_JW_OICQ, std::to_string(p.dwOICQ));
  SetFieldText(IDC_JW_INTRO, p.strIntro);
  if (C_DXTextEditer* email = GetEdit(IDC_JW_EMAIL)) email->SetLimitText(static_cast<int>(kJwEmailField - 1));
  if (C_DXTextEditer* intro = GetEdit(IDC_JW_INTRO)) intro->SetLimitText(static_cast<int>(kJwIntroField - 1));
  m_nFace = 0;
  ShowFace(0);
  SetFieldText(IDC_JW_AGE, std::to_string(p.nAge));
  if (C_DXCommoBox* gender = GetComboBox(IDC_JW_GENDER)) {
    gender->AddString(JoinwellBig5("男").c_str(), 0, 0);
    gender->AddString(JoinwellBig5("女").c_str(), 1, 0);
    // A stored 255, the mark for no choice, is beyond the list and leaves the box without a
    // selection.
    if (p.byGender < gender->GetCount()) gender->SetCurSel(p.byGender);
  }
  if (C_DXCommoBox* star = GetComboBox(IDC_JW_STAR)) {
    for (std::size_t i = 0; i < m_pMain->m_aStars.size(); ++i)
      star->AddString(m_pMain->m_aStars[i].c_str(), static_cast<DWORD>(i), 0);
    // With fewer lines than the stored index nothing is chosen.
    if (p.byStar < star->GetCount()) star->SetCurSel(p.byStar);
  }
  PlaceArrows();
}

void CPersonalDataDlg::OnItemCommand(int id) {
  switch (id) {
    case IDC_JW_BACK:
      // Going back saves too, so wrong input keeps the user on this page; only cancelling leaves
      // without a check.
      if (SaveInput()) m_pMain->OnPersonalBack();
      break;
    case IDC_JW_FINISH:
      if (SaveInput()) m_pMain->SendProfile();
      break;
    case IDCANCEL:
      Show(FALSE);
      m_pMain->EndWizard();
      break;
    default: break;
  }
}

bool CPersonalDataDlg::ReadNumbers(JOINWELL_PERSONAL& out) {
  struct NumberField {
    int id;
    bool bSigned;
    long long low, high;
  };
  // The rows stand in the order in which values is read below. The limits are those of the stored
  // types: a signed 32-bit age and unsigned 32-bit numbers.
  static constexpr NumberField kFields[] = {
      {IDC_JW_AGE, true, -2147483648LL, 2147483647LL},
      {IDC_JW_ICQ, false, 0, 4294967295LL},
      {IDC_JW_OICQ, false, 0, 4294967295LL},
  };
  long long values[3] = {};
  for (int i = 0; i < 3; ++i) {
    const NumberField& f = kFields[i];
    if (!ParseWhole(FieldText(f.id), f.bSigned, f.low, f.high, values[i])) {
      // The box runs modally, so the focus goes to the refused field after it has been answered.
      // Only the first bad field is reported.
      JoinwellMessage(JoinwellBig5(f.bSigned ? kPromptInteger : kPromptUnsigned));
      if (C_DXTextEditer* edit = GetEdit(f.id)) edit->SetFocus(TRUE);
      return false;
    }
  }
  // Written only after all three fields have passed, so a refusal changes nothing in the caller's
  // data.
  out.nAge = static_cast<int>(values[0]);
  out.dwICQ = static_cast<DWORD>(values[1]);
  out.dwOICQ = static_cast<DWORD>(values[2]);
  return true;
}

BOOL CPersonalDataDlg::SaveInput() {
  // Works on a copy: a refused field leaves the stored data as it was, and members this page does
  // not edit keep their values.
  JOINWELL_PERSONAL p = m_pMain->m_Personal;
  if (!ReadNumbers(p)) return FALSE;
  p.strEmail = FieldText(IDC_JW_EMAIL);
  p.strIntro = FieldText(IDC_JW_INTRO);
  // The check returns the string number of its refusal, or 0 when the texts are acceptable.
  if (const UINT message = CheckPersonalInput(p)) {
    JoinwellMessage(JoinwellString(message));
    return FALSE;
  }
  p.byGender = Selection(GetComboBox(IDC_JW_GENDER));
  p.byStar = Selection(GetComboBox(IDC_JW_STAR));
  p.nFace = m_nFace;
  m_pMain->m_Personal = p;
  m_pMain->m_pPersonalDlg = this;
  return TRUE;
}

// ---------------------------------------------------------------------------
// The face selector

void CPersonalDataDlg::ShowFace(int index) {
  if (m_pFace == nullptr) return;
  const std::vector<std::string>& faces = m_pMain->m_aFaces;
  m_pFace->SetKeyColour(kFaceKeyColour);
  if (index < 0 || static_cast<std::size_t>(index) >= faces.size()) {
    m_pFace->Clear();  // beyond the list: nothing to show
  } else {
    m_pFace->LoadFile(MakeDataPath(kFaceFolder, faces[static_cast<std::size_t>(index)]));
    m_pFace->Show();
  }
  // Faces may differ in size, and the arrows hang on the right edge of the picture, so they move
  // after it has changed.
  PlaceArrows();
  AddDirtyRect(nullptr);
}

void CPersonalDataDlg::StepFace(int index) {
  // Wraps round at both ends by the fixed number of faces, not by the length of the list read. An
  // index past a shorter list stays chosen and shows an empty picture.
  if (index < 0) index = kJwFaceCount - 1;
  if (index >= kJwFaceCount) index = 0;
  m_nFace = index;
  ShowFace(index);
}

RECT CPersonalDataDlg::ArrowRect(int which) const {
  if (m_pFace == nullptr) return RECT{};
  const int l = m_pFace->GetX(), t = m_pFace->GetY();
  const SIZE size = m_pFace->GetSize();
  const int r = l + size.cx, b = t + size.cy;
  // Both arrows stand 10 pixels right of the face, one level with its top and one with its bottom.
  // A face of 40 by 40 at (14, 10) gives x 64 to 74, with y 10 to 20 for up and 40 to 50 for down.
  return which == 0 ? RECT{r + 10, t, r + 20, t + 10} : RECT{r + 10, b - 10, r + 20, b};
}

void CPersonalDataDlg::PlaceArrows() {
  for (int i = 0; i < 2; ++i) {
    if (m_Arrow[i].pLook == nullptr) continue;
    const RECT rc = ArrowRect(i);
    m_Arrow[i].pLook->MoveTo(rc.left, rc.top, TRUE);
  }
}

void CPersonalDataDlg::DrawArrow(int which, bool pressed) {
  if (C_DXBitmap* look = m_Arrow[which].pLook) PaintScrollArrow(*look, which == 0, pressed);
}

// A press only arms the arrow and draws it pressed; the face changes on release or when Update has
// counted a full interval.
void CPersonalDataDlg::OnLButtonDown(UINT*, POINT* pPoint) {
  for (int i = 0; i < 2; ++i) {
    const RECT rc = ArrowRect(i);
    if (!PtInRect(&rc, *pPoint)) continue;
    DrawArrow(i, true);
    m_Arrow[i].bPressed = m_Arrow[i].bInside = true;
    m_Arrow[i].nElapsed = 0;
  }
}

void CPersonalDataDlg::OnMouseMove(UINT*, POINT* pPoint) {
  for (int i = 0; i < 2; ++i) {
    Arrow& a = m_Arrow[i];
    if (!a.bPressed) continue;
    const RECT rc = ArrowRect(i);
    const bool inside = PtInRect(&rc, *pPoint) != 0;
    // Redraws only when the pointer crosses the edge. Leaving raises the arrow but keeps it armed,
    // so coming back with the button held goes on.
    if (inside == a.bInside) continue;
    DrawArrow(i, inside);
    a.bInside = inside;
  }
}

void CPersonalDataDlg::OnLButtonUp(UINT*, POINT*) {
  for (int i = 0; i < 2; ++i) {
    Arrow& a = m_Arrow[i];
    if (!a.bPressed) continue;
    const bool inside = a.bInside;
    a.bPressed = a.bInside = false;
    // Released outside, the arrow takes no step and needs no drawing, since the move that left it
    // has already raised it.
    if (!inside) continue;
    DrawArrow(i, false);
    StepFace(m_nFace + (i == 0 ? -1 : 1));
  }
}

void CPersonalDataDlg::Update(int* pElapsedMs) {
  CJoinwellDialog::Update(pElapsedMs);
  const int elapsed = pElapsedMs ? std::max(*pElapsedMs, 0) : 0;
  for (int i = 0; i < 2; ++i) {
    Arrow& a = m_Arrow[i];
    if (!a.bPressed) continue;
    a.nElapsed += elapsed;
    // A long frame can cover several intervals: two and a half of them make two steps and keep the
    // half for the next frame.
    while (a.nElapsed >= kStepMs) {
      a.nElapsed -= kStepMs;
      // Outside the arrow the time is still used up, so that returning to it does not set off the
      // missed steps at once.
      if (a.bInside) StepFace(m_nFace + (i == 0 ? -1 : 1));
    }
  }
}
