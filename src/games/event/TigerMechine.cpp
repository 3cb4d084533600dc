/*
 * Scrolls two strips of two pictures each upward through a window one picture high. Update turns
 * elapsed time into calls of Step, which moves the strips, refills one that has left the window
 * and records which picture is coming in. That record, m_nCurrent with m_nSnapStrip and
 * m_nSnapHalf, is what the key notification reports and what GetResult and StopAt align the strips
 * to. MoveTo has to follow Create, since it places the strips and gives them the window as their
 * area.
 */
#include "games/event/TigerMechine.h"

#include "platform/Rand.h"

namespace {

constexpr const char* kReelMoveFolder = "UIData\\zoq\\boxing\\new\\";
constexpr const char* kReelMoveNames[C_TigerMechine::kMoves] = {"fengyunzhang.tgl", "tuliebo.tgl", "shuiwendao.tgl",
                                                                "huoyanquan.tgl"};

}  // namespace

std::string BoxingMovePicture(int move) {
  // A move outside 0 to 3 gives an empty path.
  if (move < 0 || move >= C_TigerMechine::kMoves) return {};
  return std::string(kReelMoveFolder) + kReelMoveNames[move];
}

C_TigerMechine::C_TigerMechine() = default;
C_TigerMechine::~C_TigerMechine() = default;

BOOL C_TigerMechine::Create(int id, C_BaseWnd* notify, int x, int y) {
  C_BaseWnd::Create(id, notify, x, y);
  for (int i = 0; i < kMoves; ++i) m_aMove[i].Load(BoxingMovePicture(i).c_str(), FALSE);
  m_nMoveWidth = m_aMove[0].m_bCreated ? m_aMove[0].GetFrameWidth() : 0;
  m_nMoveHeight = m_aMove[0].m_bCreated ? m_aMove[0].GetFrameHeight() : 0;
  // Strip size, window size and snapping all derive from these two values, so they must be
  // positive even when the first picture did not load.
  if (m_nMoveWidth <= 0 || m_nMoveHeight <= 0) {
    m_nMoveWidth = kDefaultWidth;
    m_nMoveHeight = kDefaultHeight;
  }
  for (int i = 0; i < 2; ++i) {
    m_aStrip[i].CreateEmpty(m_nMoveWidth, 2 * m_nMoveHeight, 0, 0, 0);
    FillStrip(i);
  }
  m_nReelID = id;
  return 1;
}

void C_TigerMechine::FillStrip(int strip) {
  // The two draws are independent, so a strip can hold the same move twice.
  const int upper = plat::rand() % kMoves;
  const int lower = plat::rand() % kMoves;
  m_anContent[strip][0] = upper;
  m_anContent[strip][1] = lower;
  C_DXBitmap& picture = m_aStrip[strip];
  if (C_DibBmp* bmp = picture.GetBmp()) bmp->Fill(0, nullptr, 0);
  if (LPDIRECTDRAWSURFACE7 surface = picture.GetSurface()) {
    m_aMove[upper].DrawTo(surface, 0, 0);
    m_aMove[lower].DrawTo(surface, 0, m_aMove[upper].m_nHeight);
  }
  // The strip goes below the other one wherever that stands now, so the pair keeps rolling without
  // end.
  const C_DXBitmap& other = m_aStrip[1 - strip];
  picture.MoveTo(other.GetX(), other.GetY() + other.m_nHeight, TRUE);
}

BOOL C_TigerMechine::MoveTo(int x, int y, BOOL bRedraw) {
  C_BaseWnd::MoveTo(x, y, bRedraw);
  m_nWindowX = x;
  m_nWindowY = y;
  m_ptLastStrip = POINT{x, y};
  const RECT window{x, y, x + m_nMoveWidth, y + m_nMoveHeight};
  // Moving the window also resets the scroll: strip 0 fills it with its upper half and strip 1
  // waits right below. The contents of the strips stay.
  m_aStrip[0].MoveTo(x, y, bRedraw);
  m_aStrip[1].MoveTo(x, y + 2 * m_nMoveHeight, bRedraw);
  for (C_DXBitmap& strip : m_aStrip) strip.SetArea(&window);
  return 1;
}

void C_TigerMechine::Update(int* pElapsedMs) {
  C_BaseWnd::Update(pElapsedMs);
  if (!m_bRunning) return;
  m_nTimeToStep -= pElapsedMs ? *pElapsedMs : 0;
  if (m_nTimeToStep > 0) return;
  // Adding the step time instead of setting it keeps the remainder. With 5 ms left, a step time of
  // 20 and 50 ms elapsed, the counter goes to -45, one step runs and -25 remains, so the next call
  // steps again at once.
  m_nTimeToStep += m_nStepTime;
  Step();
}

// One pixel up. The current move is the picture scrolling into the window from
// below: a strip whose top lies less than one picture above the window's top has
// its lower picture coming in, one whose top lies inside the window its upper one.
void C_TigerMechine::Step() {
  const int h = m_nMoveHeight;
  for (int i = 0; i < 2; ++i) {
    C_DXBitmap& strip = m_aStrip[i];
    const int y = strip.GetY() - 1;
    // With the window at 100 and a height of 33, a strip at 34 would move to 33; its bottom edge,
    // 99, is then above the window, and it is refilled instead of moved.
    if (y + 2 * h < m_nWindowY) {
      FillStrip(i);
      continue;
    }
    strip.MoveTo(strip.GetX(), y, TRUE);
    // With the same numbers, tops from 68 to 99 select the lower picture and tops from 101 to 132
    // the upper one. At exactly 100 or 67 neither test holds, and the move recorded before stays,
    // which is the one then filling the window.
    if (y < m_nWindowY && m_nWindowY - y < h) {
      m_nCurrent = m_anContent[i][1];
      m_nSnapStrip = i;
      m_nSnapHalf = 1;
    } else if (y > m_nWindowY && y - m_nWindowY < h) {
      m_nCurrent = m_anContent[i][0];
      m_nSnapStrip = i;
      m_nSnapHalf = 0;
    }
  }
}

void C_TigerMechine::ProcessMouse() { C_BaseWnd::ProcessMouse(); }

int C_TigerMechine::Draw() {
  if (!m_bVisible) return 0;
  C_BaseWnd::Draw();
  for (C_DXBitmap& strip : m_aStrip) strip.Draw();
  return 0;
}

void C_TigerMechine::OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  C_BaseWnd::OnKeyUp(pKey, pRepeat, pFlags);
  // The key does not stop the reel by itself; it rolls on until the owner calls GetResult or
  // StopAt. Move 2 on reel 1 is sent as 0x00020001.
  if (!m_bRunning || !pKey || *pKey != kStopKey) return;
  UINT msg = kStopMessage;
  WPARAM w = static_cast<WPARAM>((static_cast<DWORD>(m_nCurrent) << 16) | (static_cast<DWORD>(m_nReelID) & 0xFFFF));
  LPARAM l = 0;
  SendNotify(&msg, &w, &l);
}

void C_TigerMechine::GetResult(int* pMove) {
  // A null pointer skips the report, but the reel stops all the same.
  if (pMove) *pMove = m_nCurrent;
  StopAt(m_nCurrent);
}

void C_TigerMechine::AlignAt(int strip, int half) {
  // For the lower half the strip is raised by one picture: window 100 and height 33 give a top of
  // 67, and the other strip starts at 133.
  const int top = m_nWindowY - m_nMoveHeight * half;
  m_aStrip[strip].MoveTo(m_nWindowX, top, TRUE);
  m_aStrip[1 - strip].MoveTo(m_nWindowX, top + 2 * m_nMoveHeight, TRUE);
}

void C_TigerMechine::StopAt(int move) {
  // Step writes the snap fields together with m_nCurrent, so after a step the move GetResult
  // passes matches the picture aligned here.
  if (m_nSnapStrip >= 0 && m_nSnapStrip <= 1 && m_nSnapHalf >= 0 && m_nSnapHalf <= 1) {
    AlignAt(m_nSnapStrip, m_nSnapHalf);
    m_bRunning = 0;
    m_nCurrent = move;
    return;
  }
  for (int strip = 0; strip < 2; ++strip) {
    for (int half = 0; half < 2; ++half) {
      if (m_anContent[strip][half] != move) continue;
      m_nCurrent = move;
      m_bRunning = 0;
      AlignAt(strip, half);
      return;
    }
  }
}
