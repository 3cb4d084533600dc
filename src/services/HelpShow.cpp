/*
 * Plays an illustrated help as a series of numbered animation pages with looping guide figures on
 * top. Create picks the folder, page count and guide place by kind and starts page 1; Update
 * advances the animations and Draw layers background, page and guides. A click or key press first
 * completes a page that is still playing, and the next one turns it. The kind is also the window's
 * id, which Draw and NextPage test later.
 */
#include "services/HelpShow.h"

#include <cstdio>

#include "services/Board.h"
#include "engine/DataPath.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"

namespace {

struct HelpKind {
  const char* folder;
  int pages;
  POINT keyAt;    // the page's pixel that gives the transparent colour
  POINT guideAt;  // where the guide stands
  bool tiled;     // the background tile behind the pages
};
// The index is the kind. Each folder must hold 1.FLC up to the page count given here.
constexpr HelpKind kKinds[] = {
    {"uiData\\help\\STAR\\", 11, {0, 0}, {65, 265}, false},
    {"uiData\\help\\tiao\\", 17, {0, 0}, {50, 235}, true},
    {"uiData\\help\\zhan\\", 22, {0, 0}, {75, 215}, true},
    {"uiData\\help\\zhiji\\", 16, {35, 120}, {57, 87}, true},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
constexpr int kTileStep = 150;
constexpr POINT kSecondGuideAt{545, 385};
// Kind 1 swaps its guides at this page; kind 3 moves its guide at two pages.
constexpr int kSwapGuidePage = 4;
struct GuideMove {
  int page;
  POINT to;
};
constexpr GuideMove kKind3Moves[] = {{3, {360, 85}}, {7, {55, 77}}};

std::string HelpFile(const std::string& folder, const char* name) { return MakeDataPath(folder, name); }

void StartLooping(CDXFlic& flic) {
  flic.SetPlayFlags(IMAGELIST_LOOP);
  flic.Stop();
  flic.Play();
}

}  // namespace

// The page object exists from the start, because Update, Draw and NextPage use it unchecked, even
// for an unknown kind.
CDXHelpShow::CDXHelpShow() : m_pPage(std::make_unique<CDXFlic>()) {}

CDXHelpShow::~CDXHelpShow() = default;

BOOL CDXHelpShow::Create(int kind, C_BaseWnd* notify, int x, int y) {
  C_BaseWnd::Create(kind, notify, x, y);
  m_flcIntro.Init(HelpFile("uiData\\help", "002.FLC").c_str());
  m_flcIntro.SetColorKeyPoint(0, 0);
  m_flcIntro.SetPlayFlags(IMAGELIST_LOOP);
  m_nPage = 1;
  m_nPageCount = 0;
  const bool known = kind >= 0 && kind < kKindCount;
  if (known) {
    const HelpKind& k = kKinds[kind];
    m_strFolder = k.folder;
    m_nPageCount = k.pages;
    LoadPage();
    // The transparent colour is read from page 1 and kept for the later pages. LoadPage ran before
    // it was known, so it is set on the page again below.
    m_pPage->GetPixelColor(&m_clrKey, k.keyAt.x, k.keyAt.y);
    m_flcIntro.MoveTo(k.guideAt.x, k.guideAt.y, FALSE);
  }
  if (kind == 1) {
    m_flcExtra.Init(HelpFile("uiData\\help", "003.FLC").c_str());
    m_flcExtra.MoveTo(kSecondGuideAt.x, kSecondGuideAt.y, FALSE);
    m_flcExtra.SetColorKeyPoint(0, 0);
    // Hidden until NextPage reaches the page where the guides change places.
    m_flcExtra.Show(FALSE);
    StartLooping(m_flcExtra);
  }
  if (known && kKinds[kind].tiled) m_bmpTile.Create(kTile, 0, 0, FALSE);
  if (known) {
    m_pPage->SetColorKey(m_clrKey);
    m_pPage->Stop();
    m_pPage->Play();
  }
  StartLooping(m_flcIntro);
  return 1;
}

// Builds a new animation from m_nPage, so page 3 loads 3.FLC; the caller starts it.
void CDXHelpShow::LoadPage() {
  char name[32];
  std::snprintf(name, sizeof name, "%d.FLC", m_nPage);
  m_pPage = std::make_unique<CDXFlic>();
  m_pPage->Init(HelpFile(m_strFolder, name).c_str());
  m_pPage->SetColorKey(m_clrKey);
  m_pPage->MoveTo(0, 0, FALSE);
  // No loop flag: a page has to come to its end, since NextPage turns it only when it is not
  // playing.
  m_pPage->SetPlayFlags(0);
  m_pPage->SetFrameDelay(kPageDelayMs);
}

void CDXHelpShow::Update(int* pElapsedMs) {
  m_flcIntro.Update(pElapsedMs);
  m_flcExtra.Update(pElapsedMs);
  m_pPage->Update(pElapsedMs);
}

int CDXHelpShow::Draw() {
  if (m_nID != 0) {
    // Six columns by four rows of 150 cover 900 x 600; five columns would end at 750, short of an
    // 800 wide screen.
    for (int y = 0; y < 4 * kTileStep; y += kTileStep)
      for (int x = 0; x < 6 * kTileStep; x += kTileStep) {
        m_bmpTile.MoveTo(x, y, FALSE);
        m_bmpTile.Draw();
      }
  } else if (g_pMainProc) {
    g_pMainProc->Show(TRUE);
    g_pMainProc->Draw();
  } else if (g_lpDD) {
    g_lpDD->FillBackBuf(nullptr, 255);
  }
  C_DXDialog::Draw();
  m_pPage->Draw();
  m_flcIntro.Draw();
  m_flcExtra.Draw();
  return 0;
}

void CDXHelpShow::Leave(int code) {
  EndDialog(code);
  AddDirtyRect(nullptr);
}

void CDXHelpShow::NextPage() {
  CDXFlic& page = *m_pPage;
  if (page.GetPlayState() == IMAGELIST_PLAYING) {
    // The rest of the page at once.
    page.Stop();
    // FLC frames store changes from the frame before, so none may be skipped. From frame 10 of 40
    // this sets 11 to 39.
    for (int frame = page.GetCurrentFrame() + 1; frame < page.GetFrameCount(); ++frame) page.SetFrame(frame);
    page.SetColorKey(m_clrKey);
    // A press during the last page ends the help with 0; once that page has played out, a press
    // ends it with 1.
    if (m_nPage == m_nPageCount) EndDialog(0);
    return;
  }
  if (m_nPage >= m_nPageCount) {
    Leave(1);
    return;
  }
  ++m_nPage;
  LoadPage();
  m_pPage->Stop();
  m_pPage->Play();
  AddDirtyRect(nullptr);
  if (m_nID == 1 && m_nPage == kSwapGuidePage) {
    m_flcIntro.Show(FALSE);
    m_flcExtra.Show(TRUE);
    // The second guide has been looping unseen since Create, so it is restarted from its first
    // frame.
    m_flcExtra.Stop();
    m_flcExtra.SetFrame(0);
    m_flcExtra.Play();
  } else if (m_nID == 3) {
    // The guide stays put between the listed pages: from page 3 it stands at (360, 85), from page
    // 7 at (55, 77).
    for (const GuideMove& move : kKind3Moves)
      if (m_nPage == move.page) m_flcIntro.MoveTo(move.to.x, move.to.y, TRUE);
  }
}

// The confirming keys act like a left click and Escape like a right click.
void CDXHelpShow::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  switch (*pKey) {
    case DIK_RETURN:
    case DIK_SPACE:
    case DIK_NUMPADENTER:
      NextPage();
      break;
    case DIK_ESCAPE:
      Leave(0);
      break;
    default:
      break;
  }
}

void CDXHelpShow::OnRButtonUp(UINT*, POINT*) { Leave(0); }

void CDXHelpShow::OnLButtonUp(UINT*, POINT*) { NextPage(); }
