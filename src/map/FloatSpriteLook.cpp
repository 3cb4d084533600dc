// The piece's looks: the animation sets of a character or work type, the choice of
// the animation for the direction and movement, the shadow, the change effect,
// placing and drawing on a map, the depth test and the hit test.
#include <cstdio>
#include <string>

#include "data/MainNpcData.h"
#include "data/NpcData.h"
#include "data/ZR5Data.h"
#include "engine/DirtyRect.h"
#include "map/FSGroup.h"
#include "map/FloatSpirit.h"
#include "map/FloatSprite.h"
#include "map/MapGeometry.h"
#include "map/ZRMap.h"
#include "platform/Rand.h"

namespace {

// The file names of one set of looks: the board's up and down pictures standing
// and walking, the square maps' five pictures (up-left, down-left, left, up, down)
// standing and walking, and the jump pictures up and down of the three phases.
struct LookFiles {
  // Indexed set * 2 + look, so entries 0 and 1 are standing and 2 and 3 walking.
  const std::string* board = nullptr;   // 4
  // Indexed set * 5 + look - 2; walking (set 1) with look 4 gives entry 7, the walking left
  // picture.
  const std::string* square = nullptr;  // 10
  // Indexed 2 * phase for up and 2 * phase + 1 for down.
  const std::string* jump = nullptr;    // 6
};

// The clip of the square maps' looks; the board looks and jump pictures are clipped to
// g_MapViewRect instead.
const RECT kWholeScreen{0, 0, 800, 600};

// An empty file name skips only the load: the clip, the flags and the restart still apply to
// whatever the player holds. A delay of 0 leaves the frame delay alone.
void LoadAnim(C_DXPlayer& anim, const std::string& file, BOOL mirror, const RECT& clip, int flags, int delay) {
  if (!file.empty()) anim.Load(file.c_str(), mirror);
  anim.SetArea(&clip);
  anim.SetFlags(flags);
  if (delay > 0) anim.SetFrameDelay(static_cast<unsigned>(delay));
  anim.Stop();
  anim.Play();
}

// An index outside the 36 entries gives 0, which LoadAnim takes as "keep the delay".
int DelayAt(const int (&table)[36], int index) { return index >= 0 && index < 36 ? table[index] : 0; }

// How a direction is shown: a look of a normal or mirrored group, or (board
// directions while jumping) a jump picture.
struct LookChoice {
  int look;       // within the group
  BOOL mirrored;  // a mirrored group
  int jumpSlot;   // up-left, down-left, up-right, down-right; -1 none
};
// Indexed by direction code. Right (7) has no picture of its own: it is look 4, the left one, from
// a mirrored group, so walking right ends at LookAnim(3, 4).
constexpr LookChoice kLooks[12] = {
    {0, FALSE, 0}, {0, TRUE, 2}, {1, FALSE, 1}, {1, TRUE, 3},   // board directions
    {2, FALSE, -1}, {2, TRUE, -1}, {4, FALSE, -1}, {4, TRUE, -1},  // up-left, up-right, left, right
    {3, FALSE, -1}, {3, TRUE, -1}, {5, FALSE, -1}, {6, FALSE, -1}, // down-left, down-right, up, down
};

// Fills the slots in the layout SelectLook reads: bit 0 of the group means walking, and groups 2
// and 3 hold the same files mirrored. The two numberings must change together.
void LoadLookFiles(CFloatSprite& piece, const LookFiles& files, int delayIndex) {
  for (int group = 0; group < CFloatSprite::LOOK_GROUPS; ++group) {
    const int set = group & 1;  // standing, walking
    const BOOL mirror = group >= 2;
    const int delay = DelayAt(set ? g_anWalkFrameDelay : g_anStandFrameDelay, delayIndex);
    for (int look = 0; look < 2; ++look)
      LoadAnim(piece.LookAnim(group, look), files.board[set * 2 + look], mirror, g_MapViewRect, IMAGELIST_LOOP, delay);
    for (int look = 2; look < CFloatSprite::LOOKS; ++look)
      LoadAnim(piece.LookAnim(group, look), files.square[set * 5 + look - 2], mirror, kWholeScreen, IMAGELIST_LOOP,
               delay);
  }
  // Slots 2 and 3 are the mirrored slots 0 and 1, in the order of jumpSlot in kLooks. Unlike the
  // looks, these are loaded without the loop flag.
  for (int phase = 0; phase < 3; ++phase) {
    const std::string& up = files.jump[2 * phase];
    const std::string& down = files.jump[2 * phase + 1];
    LoadAnim(piece.JumpAnim(phase, 0), up, FALSE, g_MapViewRect, 0, 0);
    LoadAnim(piece.JumpAnim(phase, 1), down, FALSE, g_MapViewRect, 0, 0);
    LoadAnim(piece.JumpAnim(phase, 2), up, TRUE, g_MapViewRect, 0, 0);
    LoadAnim(piece.JumpAnim(phase, 3), down, TRUE, g_MapViewRect, 0, 0);
  }
}

}  // namespace

// The second and third picture sets are swapped on the way in: m_astrWorkPic3 holds the square-map
// files and m_astrWorkPic2 the jump files.
void CFloatSprite::LoadLook(CMainNpcData* character) {
  if (!character) return;
  LoadLookFiles(*this, LookFiles{character->m_astrWorkPic1, character->m_astrWorkPic3, character->m_astrWorkPic2},
                character->GetIndex());
}

void CFloatSprite::LoadWorkLook(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= g_ZR5Data.m_apWorkType.size()) return;
  const CWorkTypeInfor& type = *g_ZR5Data.m_apWorkType[static_cast<std::size_t>(index)];
  LoadLookFiles(*this, LookFiles{type.m_astrDT, type.m_astrYD, type.m_astrTY}, index);
}

// Changes the look at once, without the change effect. The busy flag is clear on return, whatever
// it was before.
int CFloatSprite::ChangeWorkLook(int index, C_Map* map) {
  g_bPieceBusy = 1;
  LoadWorkLook(index);
  Stop(map);
  g_bPieceBusy = 0;
  return 1;
}

int CFloatSprite::Appear(CMainNpcData* character, C_Map* map) {
  if (!character) return 0;
  m_pSpirit = nullptr;
  // In state 5 DrawItem shows the effect alone, so the piece stays hidden at first.
  BeginEffect(5);
  LoadLook(character);
  m_nMoveMode = MOVE_STAND;
  // Comes after the load and the move mode, because SelectLook picks standing or walking by that
  // mode.
  UpdateLook(map);
  std::snprintf(m_szName, sizeof m_szName, "%s", character->GetName().c_str());
  return 1;
}

// Fills only LookAnim(0, 0) and (0, 1), without the loop flag: UpdateItem acts when a picture has
// stopped playing. An empty file name leaves its slot untouched.
int CFloatSprite::LoadNpcLook(CNpcData* character, int dir) {
  if (!character) return 0;
  m_nDir = dir;
  for (int look = 0; look < 2; ++look)
    if (!character->m_astrWalk[look].empty())
      LoadAnim(LookAnim(0, look), character->m_astrWalk[look], FALSE, kWholeScreen, 0, 0);
  std::snprintf(m_szName, sizeof m_szName, "%s", character->GetName().c_str());
  return 1;
}

// Null detaches the spirit. Otherwise its foot point is set 100 above the piece's.
void CFloatSprite::AttachSpirit(CFloatSpirit* spirit) {
  m_pSpirit = spirit;
  if (spirit && spirit->GetItem()) {
    const POINT at = ItemPos();
    spirit->GetItem()->m_ptFoot = POINT{at.x, Wrap32(0LL + at.y - 100)};
  }
}

// The character counts only in state 0, where it is stored; the later calls use the stored one.
// During the teleport and appearing states (1 to 5) nothing changes and 0 is returned.
int CFloatSprite::ChangeLookStep(CMainNpcData* character, C_Map* map) {
  switch (m_nEffectState) {
    case 0:
      g_pPendingLookNpc = character;
      BeginEffect(6);
      return 1;
    case 6: {
      // From here DrawItem draws only the effect, which covers the exchange of the pictures.
      m_nEffectState = 7;
      CMainNpcData* pending = g_pPendingLookNpc;
      if (!pending) return 0;
      LoadLook(pending);
      Stop(map);
      std::snprintf(m_szName, sizeof m_szName, "%s", pending->GetName().c_str());
      g_pPendingLookNpc = nullptr;
      return 1;
    }
    case 7:
      m_nEffectState = 0;
      g_bPieceBusy = 0;
      AddDirtyRect(nullptr);
      return 1;
    default:
      return 0;
  }
}

// Also sets m_bMirrored. Direction 1 while standing gives group 2, look 0; in the air it gives
// JumpAnim(1, 2).
C_DXPlayer* CFloatSprite::SelectLook(int* shadowClip) {
  const int dir = m_nDir >= 0 && m_nDir < 12 ? m_nDir : 0;
  *shadowClip = dir < 4 ? 0 : 1;
  const LookChoice& choice = kLooks[dir];
  m_bMirrored = choice.mirrored;
  // Only board directions have a jump slot; a jump in a square-map direction falls through to the
  // ordinary looks.
  if (choice.jumpSlot >= 0 && m_nJumpPhase != JUMP_NONE && m_nJumpPhase >= 0 && m_nJumpPhase < 3)
    return &JumpAnim(m_nJumpPhase, choice.jumpSlot);
  const int moving = m_nMoveMode != MOVE_STAND ? 1 : 0;
  return &LookAnim((choice.mirrored ? 2 : 0) + moving, choice.look);
}

void CFloatSprite::UpdateLook(C_Map* map) {
  if (!m_pItem || !map) return;
  // A direction without a shadow picture keeps the previous shadow.
  if (m_nDir >= 0 && m_nDir < 12 && g_aShadowBmp[m_nDir].GetSurface()) {
    m_Shadow.AttachBmp(&g_aShadowBmp[m_nDir]);
    m_Shadow.SetColorKey(0, 0, TRUE);
  }
  C_DXPlayer* next;
  int screenClip = 1;
  // An item with a chip is a person's piece, which has just its two standing pictures, so the
  // direction is not consulted.
  if (m_pItem->m_nChip != 0) {
    next = &LookAnim(0, 0);
  } else {
    next = SelectLook(&screenClip);
  }
  m_Shadow.SetArea(screenClip ? &kWholeScreen : &g_MapViewRect);
  // Restarts only on a real change; otherwise repeated calls during a walk would keep throwing the
  // animation back to its start.
  if (next != m_pCurAnim) {
    m_pCurAnim = next;
    next->Stop();
    next->Play();
  }
  m_Shadow.SetShadow(TRUE);
  // Must follow the choice of animation: PlaceItem takes its offset from the current picture's
  // width and moves only that picture.
  PlaceItem(*m_pItem, map);
}

void CFloatSprite::BindItem(ZRSprite* item) {
  m_pItem = item;
  if (item) item->m_pOwner = this;
}

// Derives the picture's corner from the foot point: foot (500, 400) gives (410, 270), or (392,
// 193) for an animation wider than 200.
void CFloatSprite::PlaceItem(ZRSprite& item, C_Map* map) {
  if (!map) return;
  const bool wide = m_pCurAnim && m_pCurAnim->GetWidth() > 200;
  item.m_ptPic = POINT{Wrap32(0LL + item.m_ptFoot.x - (wide ? 108 : 90)), Wrap32(0LL + item.m_ptFoot.y - (wide ? 207 : 130))};
  // From map to screen coordinates: the view's and buffer's offsets go off, the map clip's corner
  // is added.
  const int x = ScreenCoord(0LL + item.m_ptPic.x + g_rcMapClip.left - map->m_rcView.left - map->m_rcBuffer.left);
  const int y = ScreenCoord(0LL + item.m_ptPic.y + g_rcMapClip.top - map->m_rcView.top - map->m_rcBuffer.top);
  // Both standing pictures move, since UpdateItem swaps them without placing the piece again.
  if (item.m_nChip != 0) {
    LookAnim(0, 0).MoveTo(x, y, TRUE);
    LookAnim(0, 1).MoveTo(x, y, TRUE);
  } else if (m_pCurAnim) {
    m_pCurAnim->MoveTo(x, y, TRUE);
  }
  m_Shadow.MoveTo(x, y, TRUE);
  if (g_pChangeEffect) g_pChangeEffect->MoveTo(x - 79, y - 125, TRUE);
  if (m_pSpirit && m_pSpirit->GetItem()) m_pSpirit->PlaceItem(*m_pSpirit->GetItem(), map);
}

void CFloatSprite::DrawItem(ZRSprite& item) {
  const int state = m_nEffectState;
  // In these states the effect replaces the piece; in the other non-zero states it is drawn over
  // it.
  if (state == 2 || state == 5 || state == 7) {
    if (g_pChangeEffect) g_pChangeEffect->Draw();
    return;
  }
  m_Shadow.Draw();
  if (m_pCurAnim) m_pCurAnim->Draw();
  if (m_pSpirit) m_pSpirit->DrawAnim();
  if (state != 0 && g_pChangeEffect) g_pChangeEffect->Draw();
}

void CFloatSprite::DrawItemTo(ZRSprite& item, LPDIRECTDRAWSURFACE7 surface) {
  if (m_pCurAnim) m_pCurAnim->DrawToSurface(surface);
}

int CFloatSprite::UpdateItem(int ms) {
  if (m_pCurAnim) {
    m_pCurAnim->Update(&ms);
    // A person's piece turns between its two standing pictures now and then.
    if (m_pItem && m_pItem->m_nChip != 0 && !m_pCurAnim->IsPlaying()) {
      // The count falls once per finished playing, not per call. A drawn 4 swaps the picture at
      // the fourth end; 0 and 1 both swap at the next.
      if (--m_nIdleCount < 1) {
        m_pCurAnim = m_pCurAnim == &LookAnim(0, 0) ? &LookAnim(0, 1) : &LookAnim(0, 0);
        m_nIdleCount = static_cast<SHORT>(plat::rand() % 10);
      }
      m_pCurAnim->Stop();
      m_pCurAnim->Play();
    }
  }
  if (m_pSpirit) m_pSpirit->UpdateItem(ms);
  if (m_nEffectState != 0 && g_pChangeEffect) g_pChangeEffect->Update(&ms);
  return 1;
}

// Between two moving pieces the one with the smaller foot y is behind; at equal y neither is.
BOOL CFloatSprite::IsBehind(const ZRSprite& a, CSprite& s, const ZRSprite& b) {
  if (s.IsMovingPiece()) return a.m_ptFoot.y < b.m_ptFoot.y;
  return IsBehindFootLine(a, s, b);
}

// The point must be in the map coordinates of m_ptPic. The whole picture rectangle counts,
// transparent parts included, but only where it lies in the visible part of the map.
BOOL CFloatSprite::HitTestItem(POINT point, C_Map* map, const ZRSprite& item) {
  if (!map || !m_pCurAnim) return FALSE;
  const RECT anim{item.m_ptPic.x, item.m_ptPic.y, Wrap32(0LL + item.m_ptPic.x + m_pCurAnim->GetWidth()),
                  Wrap32(0LL + item.m_ptPic.y + m_pCurAnim->GetHeight())};
  const RECT visible = MapVisibleRect(map);
  RECT inside;
  return IntersectRect(&inside, &anim, &visible) && PtInRect(&inside, point);
}

SIZE CFloatSprite::GetAnimSize() {
  return m_pCurAnim ? SIZE{m_pCurAnim->GetWidth(), m_pCurAnim->GetHeight()} : SIZE{0, 0};
}
