/*
 * Shows a stack of items one at a time, from the last in the list down to item 0, and closes when
 * the animation there ends. A first click or key sets m_bStarted; from then on either the tick
 * count in Update or further input calls Advance, which takes the shown item out and steps
 * m_nShown down. Items must therefore be added in reverse order of showing, and before DoModal. A
 * second, simpler panel shows a picture until a click.
 */
#include "games/timed/GamePrevInter.h"

#include "engine/DXFlic.h"
#include "engine/DirtyRect.h"
#include "engine/ImageList.h"

namespace {

constexpr const char* kPrevInterFolder = "data\\Event\\SGame\\game_prev\\";
constexpr COLORREF kPrevInterKeyed = 1;  // a non-zero key asks for the key at (0, 0)

}  // namespace

// ---------------------------------------------------------------------------
// CS_Game_PrevInter

BOOL CS_Game_PrevInter::Create(int id, C_BaseWnd* notify, int x, int y) {
  CS_Game_Head_Base::Create(id, notify, x, y);
  const std::string folder = kPrevInterFolder;
  AddFlic(folder + "go.flc", 308, 198, this, FALSE, FALSE);
  for (const char* number : {"dA1.bmp", "dA2.bmp", "dA3.bmp"})
    AddBitmap(folder + number, 349, 237, kPrevInterKeyed, 0, 0, nullptr);
  return 1;
}

void CS_Game_PrevInter::SetBackgroundPicture(const std::string& file, int x, int y, BOOL bKey, int keyX, int keyY) {
  auto* picture = new C_DXBitmap;
  picture->Create(file.c_str(), 0, 0, FALSE);
  SetBackground(picture);
  if (bKey) picture->SetColorKey(keyX, keyY, TRUE);
  MoveTo(x, y, FALSE);
}

int CS_Game_PrevInter::DoModal() {
  // With one instruction picture added after Create the list holds five items, so the showing
  // starts at 4 and counts down to 0.
  m_nShown = static_cast<int>(Items().size()) - 1;
  if (m_nShown < 0) return -1;
  return C_DXDialog::DoModal();
}

void CS_Game_PrevInter::Advance() {
  if (Items().empty()) {
    EndDialog(0);
    return;
  }
  // Taking the last item keeps the lower indexes valid, so the decrement lands on the next one to
  // show.
  if (std::unique_ptr<C_BaseWnd> item = TakeItem(m_nShown)) m_apTaken.push_back(std::move(item));
  --m_nShown;
  if (m_nShown == 0) {
    if (auto* go = dynamic_cast<C_ImageList*>(Items().front())) {
      go->SetFrame(0);
      go->Play();
      go->Show(TRUE);
    }
  }
  AddDirtyRect(nullptr);
}

void CS_Game_PrevInter::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (!m_bStarted) return;
  if (m_nShown != 0) {
    // Ticks 0 to 10 only count up; the update that finds 11 resets and advances, which makes 12
    // updates an item.
    if (m_nTicks <= kFramesPerItem - 2) {
      ++m_nTicks;
    } else {
      m_nTicks = 0;
      Advance();
    }
    // When Advance has just reached item 0, the animation gets its first update in this same pass.
    if (m_nShown != 0) return;
  }
  auto* go = Items().empty() ? nullptr : dynamic_cast<C_ImageList*>(Items().front());
  if (go && go->m_bCreated && go->GetFrameCount() > 0 && go->IsVisible() && go->GetPlayState() == IMAGELIST_PLAYING) {
    go->Update(pElapsedMs);
    return;
  }
  AddDirtyRect(nullptr);
  EndDialog(0);
}

int CS_Game_PrevInter::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  if (auto* opener = dynamic_cast<CDXDialog*>(m_pNotifyWnd)) {
    if (C_DXBitmap* background = opener->GetBackground()) background->Draw();
  }
  if (m_pNotifyWnd) m_pNotifyWnd->Draw();
  // The range test covers -1, which m_nShown takes when input during the animation removes item 0.
  if (m_nShown >= 0 && m_nShown < static_cast<int>(Items().size())) Items()[static_cast<std::size_t>(m_nShown)]->Draw();
  return 0;
}

void CS_Game_PrevInter::OnLButtonDown(UINT*, POINT*) {
  if (!m_bStarted)
    m_bStarted = 1;
  else
    Advance();
}

void CS_Game_PrevInter::OnKeyDown(UINT*, UINT*, UINT*) {
  if (!m_bStarted)
    m_bStarted = 1;
  else
    Advance();
}

void CS_Game_PrevInter::ProcessMouse() { CDXDialog::ProcessMouse(); }

// ---------------------------------------------------------------------------
// CS_Game_Head

BOOL CS_Game_Head::Create(int id, C_BaseWnd* notify, int x, int y) {
  AddBitmap("uidata\\pvd\\dig_ui\\guize.bmp", 0, 0, 0, 0, 0, nullptr);
  return CUIDialog::Create(id, notify, x, y);
}

int CS_Game_Head::Draw() {
  if (!m_bVisible) return 0;
  return CS_Game_Head_Base::Draw();
}

void CS_Game_Head::OnLButtonDown(UINT*, POINT*) { EndDialog(0); }
