/*
 * Plays a timed transition between two pictures on a work surface of its own. SetSurface fixes the
 * areas and creates that surface, SetShowChange picks kind, direction and clock and prepares the
 * kind's data, and each ShowStep turns the time into one picture, which DrawShowStep can put on
 * the back buffer. The kind number routes both preparation and drawing. The two pictures are held
 * as plain pointers and read at each step, so they must outlive the show. Failures are recorded by
 * ReportError and returned as false or 0.
 */
#include "games/event/SurfaceShow.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "platform/Clock.h"
#include "platform/Rand.h"
#include "platform/System.h"

namespace {

// Tick differences in the counter's own wrapping arithmetic.
LONG SpecTickDiff(LONG later, LONG earlier) {
  // Stays right when the counter wraps: from 0x7FFFFFF0 to 0x80000010 gives 32. Unsigned
  // subtraction also avoids signed overflow.
  return static_cast<LONG>(static_cast<DWORD>(later) - static_cast<DWORD>(earlier));
}

LONG SpecTicksNow() { return static_cast<LONG>(GetTickCount()); }

constexpr int kSpecParams = 11;
constexpr int kSpecLongParams = 20;  // kinds 8 and 12
// The list has two halves of 30 bytes: entries from 1 hold the chosen kinds without gaps, and
// entry 30 + kind holds the slot of that kind, 0 when it is not chosen.
constexpr int kSpecListBytes = 60;
constexpr int kSpecIndexHalf = 30;

}  // namespace

// ---------------------------------------------------------------------------
// SpecBase

SpecBase::~SpecBase() = default;

const char* SpecBase::ClassName() const {
  switch (m_byClassType) {
    case TYPE_BASE: return "SpecBase";
    case TYPE_MAGIC: return "CSpecMagic";
    case TYPE_SHOW: return "CSpecShow";
    case TYPE_SURSHOW: return "CSurShow";
    default: return "UnKnowClass";
  }
}

// Returns false so that a caller can report and fail in one statement. An outer report overwrites
// the text of an inner one; passing m_hrError on keeps the inner code.
bool SpecBase::ReportError(const char* action, const char* routine, HRESULT hr) {
  std::snprintf(m_szError, sizeof m_szError, "In %s::%s(). %s error.. \n", ClassName(), routine, action);
  m_hrError = hr;
  return false;
}

// ---------------------------------------------------------------------------
// CSpecTimeCtr0

int CSpecTimeCtr0::SetCheck(int periodMs, int type) {
  if (type > TYPE_PAUSE) {
    OutputDebugStringA("Unkonow type. CSpecTimeCtr0::SetCheck() error !\n");
    return -1;
  }
  if (type == TYPE_PAUSE) {
    OutputDebugStringA("Can't set type(Pause). CSpecTimeCtr0::SetCheck() error !\n");
    return -1;
  }
  if (periodMs < 0) {
    OutputDebugStringA("Over system-time. CSpecTimeCtr0::SetCheck() error !\n");
    return -1;
  }
  m_nPeriod = periodMs;
  // Both ticks start equal, so the elapsed time counts from this call.
  m_nCheck = m_nTick = SpecTicksNow();
  m_cType = static_cast<signed char>(type);
  return 1;
}

int CSpecTimeCtr0::GetNow() {
  if (m_nPeriod < 0) return -1;
  // While paused the last tick stays frozen, and with it the elapsed time.
  if (!m_bPause) m_nTick = SpecTicksNow();
  const LONG elapsed = SpecTickDiff(m_nTick, m_nCheck);
  switch (m_cType) {
    case TYPE_NOT_SET: return TYPE_NOT_SET;
    case TYPE_STOPPED: return -20;
    case TYPE_RESTART:
      if (elapsed < m_nPeriod) return elapsed;
      // Restarts from now and drops the overrun, unlike the cyclic types, which keep in step with
      // the original start.
      m_nCheck = m_nTick;
      return m_nPeriod;
    case TYPE_ONCE: return std::min(elapsed, m_nPeriod);
    case TYPE_CYCLIC:
    case TYPE_CYCLIC_PERIOD: {
      if (elapsed < m_nPeriod) return elapsed;
      // A period of 0 would divide by zero in the remainder below.
      if (m_nPeriod == 0) {
        m_nCheck = m_nTick;
        return 0;
      }
      // The check point moves on by whole periods: the next answers count from
      // the start of the period the clock is in.
      const LONG into = elapsed % m_nPeriod;
      // With period 1000, check point 0 and tick 2300, the check point moves to 2000; TYPE_CYCLIC
      // answers 300 and TYPE_CYCLIC_PERIOD answers 1000.
      m_nCheck = SpecTickDiff(m_nTick, into);
      return m_cType == TYPE_CYCLIC ? into : m_nPeriod;
    }
    default:
      OutputDebugStringA("Unkonow type. CSpecTimeCtr0::GetNow() error !\n");
      return -1;
  }
}

int CSpecTimeCtr0::SetType(int type) {
  if (type > TYPE_PAUSE) {
    OutputDebugStringA("Unkonow type. CSpecTimeCtr0::SetType() error !\n");
    return -1;
  }
  if (type == TYPE_PAUSE) {
    // A second pause keeps the tick of the first, so the whole paused span is left out on
    // resuming.
    if (!m_bPause) {
      m_nTick = SpecTicksNow();
      m_bPause = 1;
    }
    return 1;
  }
  if (m_bPause) {
    // The paused time does not count.
    const LONG now = SpecTicksNow();
    // Moves the check point on by the length of the pause: checked at 1000, paused at 1500 and
    // resumed at 4000, it becomes 3500 and the elapsed time is still 500.
    m_nCheck = static_cast<LONG>(static_cast<DWORD>(m_nCheck) + static_cast<DWORD>(SpecTickDiff(now, m_nTick)));
    m_nTick = now;
    m_bPause = 0;
  }
  m_cType = static_cast<signed char>(type);
  return 1;
}

int CSpecTimeCtr0::SetNow(DWORD ms) {
  const DWORD now = GetTickCount();
  // The check point may not lie before the counter's zero, and the elapsed time has to fit a
  // signed LONG.
  if (ms > now || ms > 0x7FFFFFFFu) {
    OutputDebugStringA("Over system-time. CSpecTimeCtr0::SetNow() error !\n");
    return -1;
  }
  m_nCheck = static_cast<LONG>(now - ms);
  return 1;
}

// ---------------------------------------------------------------------------
// CSpecShow: setting up and stepping

CSpecShow::CSpecShow() { m_byClassType = TYPE_SHOW; }

CSpecShow::~CSpecShow() = default;

bool CSpecShow::Lock(LPDIRECTDRAWSURFACE7 surface, DDSURFACEDESC2* desc) const {
  *desc = DescribeSurface(surface);
  return desc->lpSurface != nullptr;
}

bool CSpecShow::SetSurface(LPDIRECTDRAWSURFACE7 src, LPDIRECTDRAWSURFACE7 dst, const RECT* srcRect,
                           const RECT* dstRect, DWORD colour, int kind, int durationMs, bool bNewClock,
                           bool bForward) {
  // Only a warning: the show is still set up, and FillColor uses the low 16 bits of the colour.
  if (g_EnvironmentData.m_b565 && colour > 0xFFFF) ReportError("Color warning", "SetSurface");
  // The locks only read the sizes; a surface that cannot be locked leaves the old
  // show as it was.
  DDSURFACEDESC2 srcDesc, dstDesc;
  if (!Lock(src, &srcDesc)) return ReportError("Lock lpddsSrc", "SetSurface", DDERR_SURFACELOST);
  if (!Lock(dst, &dstDesc)) return ReportError("Lock lpddsDst", "SetSurface", DDERR_SURFACELOST);
  const RECT srcBounds{0, 0, static_cast<LONG>(srcDesc.dwWidth), static_cast<LONG>(srcDesc.dwHeight)};
  const RECT dstBounds{0, 0, static_cast<LONG>(dstDesc.dwWidth), static_cast<LONG>(dstDesc.dwHeight)};
  RECT rs = srcBounds;
  // No source rectangle means the whole surface; one that misses the surface leaves an empty show.
  if (srcRect && !IntersectRect(&rs, srcRect, &srcBounds)) rs = RECT{};
  const int srcW = rs.right - rs.left, srcH = rs.bottom - rs.top;
  RECT rd;
  if (dstRect) {
    rd = *dstRect;
    // Pictures are not scaled, so the destination is cut to the source's size: a 200 x 100 source
    // and a 300 x 80 destination give a 200 x 80 show.
    rd.right = std::min<LONG>(rd.right, rd.left + srcW);
    rd.bottom = std::min<LONG>(rd.bottom, rd.top + srcH);
    if (!IntersectRect(&rd, &rd, &dstBounds)) rd = RECT{};
  } else {
    rd = RECT{0, 0, std::min<LONG>(srcW, dstBounds.right), std::min<LONG>(srcH, dstBounds.bottom)};
  }
  m_lpddsSrc = src;
  m_lpddsDst = dst;
  m_dwColor = colour;
  m_nWidth = std::max<LONG>(0, rd.right - rd.left);
  m_nHeight = std::max<LONG>(0, rd.bottom - rd.top);
  m_rcDst = rd;
  m_rcFin = RECT{0, 0, m_nWidth, m_nHeight};
  if (!CreateSurface(&m_lpddsFin, m_nWidth, m_nHeight, true, colour))
    return ReportError("CreateSurface m_lpddsFin", "SetSurface", m_hrError);
  // The source area takes its size from the clipped destination, since source, destination and
  // work surface must cover equal areas.
  m_rcSrc = RECT{rs.left, rs.top, rs.left + m_nWidth, rs.top + m_nHeight};
  // Stops an earlier clock from driving this show. Unless bNewClock asks for a new one, the caller
  // has to pass the times to ShowStep.
  m_byClock = CLOCK_NONE;
  if (!SetShowChange(kind, durationMs, bNewClock, bForward)) return ReportError("SetShowChange", "SetSurface");
  return true;
}

int CSpecShow::PickKind(int kind) const {
  // A kind outside this range, such as 0, asks for a random choice: from all listed kinds while no
  // list is set, else from the list. With an empty list the current kind stays.
  if (kind >= 1 && kind <= kKinds && kind != 30) return kind;
  if (m_byListCount == kListNotSet) return Random(kListKinds) + 1;
  // Random answers from 0, while the list's slots begin at 1.
  if (m_byListCount > 0) return m_aList[static_cast<std::size_t>(Random(m_byListCount) + 1)];
  return m_byKind;
}

bool CSpecShow::SetShowChange(int kind, int durationMs, bool bNewClock, bool bForward) {
  m_bForward = bForward ? 1 : 0;
  // A backward show runs its time from the full duration down to 0. Swapping the slots as well
  // lets it still begin with the given source and end with the given destination.
  if (!bForward) {
    std::swap(m_lpddsSrc, m_lpddsDst);
    std::swap(m_rcSrc, m_rcDst);
  }
  m_byKind = static_cast<BYTE>(PickKind(kind));
  m_nDuration = durationMs;
  if (bNewClock) {
    m_pClock = std::make_unique<CSpecTimeCtr0>();
    // Only asks for the clock; the first ShowStep starts it, so time spent loading in between is
    // not lost from the show.
    m_byClock = CLOCK_ASKED;
  }
  if (!m_lpddsFin || !m_lpddsSrc || !m_lpddsDst)
    return ReportError("!m_lpddsFin || !m_lpddsSrc || !m_lpddsDst", "SetShowChange");
  PrepareShow();
  return true;
}

void CSpecShow::PrepareShow() {
  // Drops whatever the previous kind prepared; its tables and rectangles would not fit the new
  // kind or size.
  m_aTable.clear();
  m_aRects.clear();
  m_aPlanes.clear();
  m_aPlanes.shrink_to_fit();
  m_aRowRuns.clear();
  m_aRowRuns.shrink_to_fit();
  m_byShowKind = m_byKind;
  m_rcTemp1 = m_rcTemp2 = m_rcFin;
  m_aParam.assign(m_byShowKind == 8 || m_byShowKind == 12 ? kSpecLongParams : kSpecParams, 0);
  // DrawKind splits the kinds in the same way, so a kind moved to another group has to move in
  // both. Kind 34 belongs to the slices and is tested before the pixel range that includes it.
  if (m_byShowKind >= 1 && m_byShowKind <= 11)
    PrepareBlocks();
  else if (m_byShowKind >= 12 && m_byShowKind <= 14)
    PrepareShowBase();
  else if (m_byShowKind >= 15 && m_byShowKind <= 18)
    PrepareMix();
  else if ((m_byShowKind >= 19 && m_byShowKind <= 22) || m_byShowKind == 34)
    PrepareSlices();
  else if (m_byShowKind >= 23 && m_byShowKind <= 35 && m_byShowKind != 30)
    PreparePixels();
}

int CSpecShow::ShowStep(LPDIRECTDRAWSURFACE7* out, int time) {
  // Cleared first, so the caller gets a picture only with status 1 (running) or 2 (ended); 0 means
  // nothing was drawn.
  if (out) *out = nullptr;
  if (!m_lpddsFin || !m_lpddsSrc || !m_lpddsDst) return 0;
  if (m_byClock == CLOCK_ASKED && m_pClock) {
    m_pClock->SetCheck(m_nDuration, CSpecTimeCtr0::TYPE_ONCE);
    m_byClock = CLOCK_RUNNING;
    m_nCurTime = 0;
  }
  if (m_byClock == CLOCK_RUNNING && m_pClock) {
    const int g = m_pClock->GetNow();
    // Backward the clock's answer is mirrored: 500 ms into a 2000 ms show is time 1500.
    m_nCurTime = m_bForward ? g : m_nDuration - g;
  }
  // A time given by the caller overrides the clock and is held to the duration. The comparison is
  // unsigned, so negative times count as very large ones.
  if (static_cast<unsigned>(time) < static_cast<unsigned>(SPEC_TIME_FROM_CLOCK)) {
    if (time > m_nDuration)
      m_nCurTime = m_bForward ? m_nDuration : 0;
    else
      m_nCurTime = m_bForward ? time : m_nDuration - time;
  }
  const int t = m_nCurTime, T = m_nDuration;
  // A show of no length ends at once; a time outside the show (a clock that could
  // not be set answers -1) stands at the nearer end.
  const bool atFull = T <= 0 || t >= T, atZero = !atFull && t <= 0;
  // Forward the show ends at the full time, backward at time 0.
  const bool atEnd = m_bForward ? atFull : (atZero || T <= 0);
  int status = 1;
  if (atEnd) {
    DrawEnd();
    status = 2;
  } else if (atZero || atFull) {
    DrawStart();
  } else if (!DrawKind(t)) {
    // Leaves out null, which tells the caller to draw something itself, as CRecognize::Draw does.
    return 0;
  }
  if (out) *out = m_lpddsFin.get();
  return status;
}

int CSpecShow::ShowStepAt(int time) {
  LPDIRECTDRAWSURFACE7 scratch = nullptr;
  return ShowStep(&scratch, time);
}

// The end picture: the destination slot when forward, the source slot (which then
// holds the given destination) when backward; kinds 32 and 33 key it.
void CSpecShow::DrawEnd() {
  const bool bLastIsDst = m_bForward != 0;
  LPDIRECTDRAWSURFACE7 last = bLastIsDst ? m_lpddsDst : m_lpddsSrc;
  if (m_byShowKind == 32 || m_byShowKind == 33) {
    // The key is the last picture's top left pixel and is set on that surface itself. Kind 32 lets
    // the first picture show through the keyed pixels, kind 33 the fill colour.
    SetTrans0(last, kTopLeftKey);
    if (m_byShowKind == 32)
      CopyInPlace(!bLastIsDst, m_rcFin);
    else
      FillWork(m_rcFin);
    plat::Blit(*m_lpddsFin, 0, 0, *last, bLastIsDst ? m_rcDst : m_rcSrc, plat::kBlitKeyed, &m_rcFin);
    return;
  }
  CopyInPlace(bLastIsDst, m_rcFin);
}

// The first picture: the source slot at time 0 going forward, the destination
// slot (the given source) at the full time going backward.
void CSpecShow::DrawStart() { CopyInPlace(m_bForward == 0, m_rcFin); }

bool CSpecShow::DrawKind(int t) {
  // A false from the kind's routine makes ShowStep return 0.
  if (m_byShowKind >= 1 && m_byShowKind <= 11) return ShowBlocks(t);
  if (m_byShowKind >= 12 && m_byShowKind <= 14) return SetShowBase(t);
  if (m_byShowKind >= 15 && m_byShowKind <= 18) return ShowMix(t);
  if ((m_byShowKind >= 19 && m_byShowKind <= 22) || m_byShowKind == 34) return ShowSlices(t);
  if (m_byShowKind >= 23 && m_byShowKind <= 35 && m_byShowKind != 30) return ShowPixels(t);
  // Kinds 0, 30 and above 35 draw nothing: the work surface keeps its picture.
  return true;
}

// Time since the start in either direction: backward, time 1500 of 2000 gives 500.
int CSpecShow::GetShowTime() const { return m_bForward ? m_nCurTime : m_nDuration - m_nCurTime; }

DWORD CSpecShow::GetColor(bool bAsColorRef) const {
  if (!bAsColorRef) return m_dwColor;
  // Widens the 565 fields to bytes with zero low bits, red in the lowest byte: 0xF800 gives
  // 0x0000F8, and white gives 248, 252, 248.
  const DWORD r = ((m_dwColor >> 11) & 0x1F) << 3, g = ((m_dwColor >> 5) & 0x3F) << 2, b = (m_dwColor & 0x1F) << 3;
  return r | (g << 8) | (b << 16);
}

// ---------------------------------------------------------------------------
// The kind choice list

void CSpecShow::InitShowList(bool bAll) {
  m_aList.assign(kSpecListBytes, 0);
  // Count 0 is a list that exists but is empty; PickKind treats it differently from kListNotSet.
  m_byListCount = 0;
  if (!bAll) return;
  for (int k = 1; k <= kListKinds; ++k) {
    m_aList[static_cast<std::size_t>(k)] = static_cast<BYTE>(k);
    m_aList[static_cast<std::size_t>(kSpecIndexHalf + k)] = static_cast<BYTE>(k);
  }
  m_byListCount = kListKinds;
}

void CSpecShow::AddShowKind(int kind) {
  // The first addition to an unset list starts from an empty one, whereas the first removal starts
  // from the full one.
  if (m_byListCount == kListNotSet) InitShowList(false);
  if (kind <= 0 || kind >= 30 || m_byListCount >= kListKinds) return;
  BYTE& index = m_aList[static_cast<std::size_t>(kSpecIndexHalf + kind)];
  // A kind already listed is not added again, so every listed kind keeps the same chance.
  if (index != 0) return;
  ++m_byListCount;
  m_aList[m_byListCount] = static_cast<BYTE>(kind);
  index = m_byListCount;
}

void CSpecShow::RemoveShowKind(int kind) {
  if (m_byListCount == kListNotSet) InitShowList(true);
  if (kind <= 0 || kind >= 30 || m_byListCount == 0) return;
  const BYTE slot = m_aList[static_cast<std::size_t>(kSpecIndexHalf + kind)];
  if (slot == 0) return;
  const BYTE last = m_aList[m_byListCount];
  // The last kind fills the gap, so the slots stay without holes. Removing 4 from 4, 7, 9 moves 9
  // to slot 1 and leaves 9, 7.
  m_aList[slot] = last;
  m_aList[static_cast<std::size_t>(kSpecIndexHalf + last)] = slot;
  m_aList[m_byListCount] = 0;
  // Cleared after the move: when the removed kind is itself the last one, the move has just
  // written its index again.
  m_aList[static_cast<std::size_t>(kSpecIndexHalf + kind)] = 0;
  --m_byListCount;
}

void CSpecShow::ClearShowList() {
  m_aList.clear();
  m_byListCount = kListNotSet;
}

// ---------------------------------------------------------------------------
// Surface helpers

bool CSpecShow::CreateSurface(std::unique_ptr<plat::Surface>* slot, int width, int height, bool bFill,
                              DWORD colour) {
  if (!slot) return ReportError("plpdd7 == NULL", "CreateSurface", DDERR_INVALIDPARAMS);
  if (*slot) {
    int w = 0, h = 0;
    if (!GetSurFaceSize(slot->get(), &w, &h)) return false;
    // A surface of the right size is kept and at most refilled; another size is released before
    // the new one is made, so a failure there leaves the slot empty.
    if (w == width && h == height) return !bFill || FillColor(slot->get(), colour, nullptr);
    slot->reset();
  }
  const plat::PixelFormat format = g_EnvironmentData.Format();
  auto surface = std::make_unique<plat::Surface>(width, height, format);
  if (!surface->Valid()) {
    OutputDebugStringA("Not enough system memory, use video memory instead! CreateSurface Warring\n");
    surface = std::make_unique<plat::Surface>(width, height, format);
    if (!surface->Valid()) return ReportError("Not enough video memory", "CreateSurface", DDERR_OUTOFMEMORY);
  }
  *slot = std::move(surface);
  return !bFill || FillColor(slot->get(), colour, nullptr);
}

bool CSpecShow::FillColor(LPDIRECTDRAWSURFACE7 surface, DWORD colour, const RECT* rc) {
  if (!surface) return ReportError("lpdds == NULL", "FillColor", DDERR_INVALIDPARAMS);
  // An empty rectangle counts as done, not as an error; a null one means the whole surface.
  if (rc && (rc->left >= rc->right || rc->top >= rc->bottom)) return true;
  if (!plat::Fill(*surface, rc, static_cast<std::uint16_t>(colour)))
    return ReportError("lpdds->Blt", "FillColor", DDERR_INVALIDRECT);
  return true;
}

bool CSpecShow::SetTrans0(LPDIRECTDRAWSURFACE7 surface, DWORD key) {
  DDSURFACEDESC2 desc;
  if (!Lock(surface, &desc)) return ReportError("lpdds->Lock", "SetTrans0", DDERR_SURFACELOST);
  if (key == kTopLeftKey) key = DescRow(desc, 0)[0];
  surface->SetColorKey(static_cast<std::uint16_t>(key));
  return true;
}

bool CSpecShow::CheckSurfaceRGBType(LPDIRECTDRAWSURFACE7 surface, int* format) {
  DDSURFACEDESC2 desc;
  if (!Lock(surface, &desc)) return ReportError("lpdds->GetSurfaceDesc", "CheckSurfaceRGBType", DDERR_SURFACELOST);
  // Green's mask tells the two 16-bit layouts apart, six bits in 565 and five in 555. At other
  // depths than 16 and 24 the format is left as the caller set it.
  if (desc.ddpfPixelFormat.dwRGBBitCount == 16)
    *format = desc.ddpfPixelFormat.dwGBitMask == 0x07E0 ? RGB_565 : RGB_555;
  else if (desc.ddpfPixelFormat.dwRGBBitCount == 24)
    *format = RGB_24;
  return true;
}

bool CSpecShow::CheckRGBColor(LPDIRECTDRAWSURFACE7 surface, DWORD* colour) {
  if (!surface) return ReportError("lpdds == NULL", "CheckRGBColor", DDERR_INVALIDPARAMS);
  int format = 0;
  if (!CheckSurfaceRGBType(surface, &format)) return ReportError("CheckSurfaceRGBType", "CheckRGBColor", m_hrError);
  // The colour comes in with red in the lowest byte: 0x0000FF becomes 0xF800 in 565 and 0x7C00 in
  // 555. For other formats it stays unchanged.
  const DWORD c = *colour;
  if (format == RGB_565)
    *colour = ((c & 0xF8) << 8) | ((c >> 5) & 0x7E0) | ((c >> 19) & 0x1F);
  else if (format == RGB_555)
    *colour = ((c & 0xF8) << 7) | ((c >> 6) & 0x3E0) | ((c >> 19) & 0x1F);
  return true;
}

bool CSpecShow::GetColorForPoint(LPDIRECTDRAWSURFACE7 surface, DWORD* colour, int x, int y) {
  if (!surface) return ReportError("lpdds == NULL", "CheckRGBColor", DDERR_INVALIDPARAMS);
  DDSURFACEDESC2 desc;
  if (!Lock(surface, &desc)) return ReportError("lpdds->Lock", "GetColorForPoint", DDERR_SURFACELOST);
  // A point outside the surface takes the colour of the nearest edge pixel.
  x = std::clamp(x, 0, static_cast<int>(desc.dwWidth) - 1);
  y = std::clamp(y, 0, static_cast<int>(desc.dwHeight) - 1);
  *colour = DescRow(desc, y)[x];
  return true;
}

bool CSpecShow::GetSurFaceSize(LPDIRECTDRAWSURFACE7 surface, int* width, int* height) {
  DDSURFACEDESC2 desc;
  if (!Lock(surface, &desc)) return ReportError("GetSurFaceSize", "SetToFireWork", DDERR_SURFACELOST);
  *width = static_cast<int>(desc.dwWidth);
  *height = static_cast<int>(desc.dwHeight);
  return true;
}

// ---------------------------------------------------------------------------
// Arithmetic and drawing helpers of the kinds

bool CSpecShow::LockPictures() {
  // Fills all three member descriptions; after a false some may still be old, so they must not be
  // used.
  if (!Lock(m_lpddsFin.get(), &m_descFin)) return ReportError("lpdds->Lock", "ShowSpecial5", DDERR_SURFACELOST);
  if (!Lock(m_lpddsDst, &m_descDst) || !Lock(m_lpddsSrc, &m_descSrc))
    return ReportError("lpdds->Lock", "ShowSpecial5", DDERR_SURFACELOST);
  return true;
}

bool CSpecShow::Not565() { return ReportError("Not 16-565 Mode", "ShowSpecial5"); }

WORD CSpecShow::Random(int n) {
  if (n <= 0) return 0;
  // Gives 0 to n - 1. The 16-bit mask limits the reach, which is why Shuffle treats large tables
  // differently.
  return static_cast<WORD>((plat::rand() & 0xFFFF) % n);
}

void CSpecShow::Shuffle(std::vector<int>& table, int n) {
  table.resize(static_cast<std::size_t>(std::max(0, n)));
  for (int i = 0; i < n; ++i) table[static_cast<std::size_t>(i)] = i;
  if (n <= 32767) {
    // Fills the table from its end, drawing each entry from those not yet placed: for n = 3
    // position 2 swaps with one of 0 to 2, then position 1 with one of 0 to 1.
    for (int j = 0; j < n; ++j) std::swap(table[static_cast<std::size_t>(n - 1 - j)], table[Random(n - j)]);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const int high = Random(32767);
    const int low = Random(n % 32767);
    // Two draws make one index that stays below n: for n = 100000 the largest is 3 * 32766 + 1698
    // = 99996. Since entries are only swapped, the table remains a permutation.
    std::swap(table[static_cast<std::size_t>(i)], table[static_cast<std::size_t>((n / 32767) * high + low)]);
  }
}

void CSpecShow::GetBorderPoint(int p, POINT& pt) const {
  const int w = m_nWidth, h = m_nHeight;
  // Walks the border clockwise from the top left corner. For 100 x 50, p = 120 is (100, 20), 200
  // is (50, 50) and 280 is (0, 20). From 2 * (w + h) on, pt is left as it was.
  if (p < w) {
    pt = POINT{p, 0};
  } else if (p < w + h) {
    pt = POINT{w, p - w};
  } else if (p < 2 * w + h) {
    pt = POINT{2 * w + h - p, h};
  } else if (p < 2 * (w + h)) {
    pt = POINT{0, 2 * (w + h) - p};
  }
}

int CSpecShow::Scale(long long a, long long b, long long c) {
  if (c == 0) return 0;
  // Multiplies in 64 bits, so the product of two ints cannot overflow before the division.
  const long long v = a * b / c;
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void CSpecShow::Staggered(int t, int n, int t1, int t2, int* done, int* begun) {
  // The n items begin spread over t2 and each takes t1. With n = 10, t1 = 500, t2 = 1000 and t =
  // 700, 3 are done and 8 begun, so items 3 to 7 are under way.
  int d = t < t1 ? 0 : (t2 > 0 ? Scale(t - t1, n, t2) + 1 : n);
  int b = t < t2 ? Scale(t, n, t2) + 1 : n;
  *done = std::clamp(d, 0, std::max(0, n));
  *begun = std::clamp(b, *done, std::max(0, n));
}

void CSpecShow::CopyPart(bool bDst, RECT part, int x, int y) {
  LPDIRECTDRAWSURFACE7 from = bDst ? m_lpddsDst : m_lpddsSrc;
  if (!from || !m_lpddsFin) return;
  // Only the show's part of the picture is read.
  if (part.left < 0) {
    // Cutting the part on the left moves its target equally: left -10 at x 50 becomes left 0 at x
    // 60, so the rest keeps its place.
    x -= part.left;
    part.left = 0;
  }
  if (part.top < 0) {
    y -= part.top;
    part.top = 0;
  }
  part.right = std::min<LONG>(part.right, m_nWidth);
  part.bottom = std::min<LONG>(part.bottom, m_nHeight);
  if (part.left >= part.right || part.top >= part.bottom) return;
  const RECT& own = bDst ? m_rcDst : m_rcSrc;
  // The part is in the show's coordinates until here; only after clipping is it moved to the
  // picture's own area on its surface.
  OffsetRect(&part, own.left, own.top);
  plat::Blit(*m_lpddsFin, x, y, *from, part, plat::kBlitPlain, &m_rcFin);
}

bool CSpecShow::StretchPart(bool bDst, RECT part, const RECT& to, bool bMirror) {
  LPDIRECTDRAWSURFACE7 from = bDst ? m_lpddsDst : m_lpddsSrc;
  if (!from || !m_lpddsFin) return false;
  // Only the part is cut, while the target stays as given, so what remains is stretched over all
  // of it. An empty part returns false.
  if (!IntersectRect(&part, &part, &m_rcFin)) return false;
  const RECT& own = bDst ? m_rcDst : m_rcSrc;
  OffsetRect(&part, own.left, own.top);
  return plat::StretchBlit(*m_lpddsFin, to, *from, part, bMirror ? plat::kBlitMirrored : plat::kBlitPlain);
}

void CSpecShow::FillWork(const RECT& rc) {
  RECT cut;
  if (!IntersectRect(&cut, &rc, &m_rcFin)) return;
  FillColor(m_lpddsFin.get(), m_dwColor, &cut);
}

// ---------------------------------------------------------------------------

void DrawShowStep(plat::Surface& picture, int x, int y) {
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  RECT part = picture.Bounds();
  // Drawing is limited to the dirty rectangle, so the caller has to mark the picture's area dirty
  // for each new step, as CRecognize::Update does. Without a back buffer nothing is drawn.
  if (back && ClipBltRect(&x, &y, &part, &g_rcDirty)) plat::Blit(*back, x, y, picture, part);
}
