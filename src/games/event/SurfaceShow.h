// CSpecShow: the transition effect between two 16-bit pictures. It is handed a
// source and a destination surface, a duration and an effect kind, and at every
// frame composes the in-between picture into a work surface of its own, which the
// screen then copies to the back buffer. CSpecTimeCtr0 is the clock that times a
// show. SpecBase is the root of the effect classes and holds the error reporter.
//
//   CSpecShow show;
//   show.SetSurface(from, to, nullptr, nullptr, 0, 3, 2000, true, true);
//   LPDIRECTDRAWSURFACE7 picture;
//   if (show.ShowStep(&picture, SPEC_TIME_FROM_CLOCK) != 0) ... copy picture ...
//
// Kinds 1 to 11 are drawn from rectangle copies by ShowBlocks (SpecShowBlocks.cpp),
// kinds 12 to 14 by SetShowBase (SpecShowBase.cpp), 19 to 22 and 34 by ShowSlices
// (SpecShowSlices.cpp). The kinds that compute RGB 565 pixels are ShowMix (15 to
// 18, SpecShowMix.cpp) and ShowPixels (23 to 29, 31 to 33 and 35, SpecShowPixels.cpp
// and SpecShowMorph.cpp). Everything runs on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

// The time argument of CSpecShow::ShowStep that asks for the clock's time (as
// does every larger value taken as unsigned, so every negative one).
constexpr int SPEC_TIME_FROM_CLOCK = 0x7FFFFFF0;

class SpecBase {
 public:
  enum : BYTE { TYPE_BASE = 0, TYPE_MAGIC = 1, TYPE_SHOW = 2, TYPE_SURSHOW = 3 };

  virtual ~SpecBase();

  // "SpecBase", "CSpecMagic", "CSpecShow", "CSurShow", else "UnKnowClass".
  const char* ClassName() const;
  // The error reporter: formats "In <class>::<routine>(). <action> error.. \n"
  // into m_szError (nothing shows it) and answers false.
  bool ReportError(const char* action, const char* routine, HRESULT hr = DDERR_GENERIC);

  BYTE m_byClassType = TYPE_BASE;
  char m_szError[512] = {};  // the last formatted error
  HRESULT m_hrError = DD_OK;
};

// The show clock on the tick counter. Warnings go to the debugger output.
class CSpecTimeCtr0 {
 public:
  enum : signed char {
    TYPE_NOT_SET = -10,
    TYPE_STOPPED = 0,
    TYPE_CYCLIC = 1,         // answers the time into the current period
    TYPE_CYCLIC_PERIOD = 2,  // answers the period once it has passed
    TYPE_RESTART = 3,        // restarts once the period has passed
    TYPE_ONCE = 4,           // runs once and stops at the period
    TYPE_PAUSE = 5,          // not a type: the pause request of SetType
  };

  virtual ~CSpecTimeCtr0() = default;

  // Starts a check period of the type; 1, or -1 for a type above 4 or a negative
  // period (the clock is then unchanged).
  int SetCheck(int periodMs, int type);
  // The clock's answer by type; -1 before a check is set.
  int GetNow();
  // Pauses (type 5) or ends a pause and changes the type; -1 for a type above 5.
  int SetType(int type);
  // Makes the elapsed time ms; -1 when ms lies beyond the tick count.
  int SetNow(DWORD ms);

  LONG m_nTick = -1;    // the last tick read
  LONG m_nCheck = -1;   // the tick of the check point
  LONG m_nPeriod = -1;  // ms
  signed char m_cType = TYPE_NOT_SET;
  BYTE m_bPause = 0;
};

class CSpecShow : public SpecBase {
 public:
  // The clock states.
  enum : BYTE { CLOCK_NONE = 0, CLOCK_ASKED = 1, CLOCK_RUNNING = 2 };
  // What CheckSurfaceRGBType answers.
  enum { RGB_565 = 565, RGB_555 = 555, RGB_24 = 24 };
  static constexpr int kKinds = 35;
  static constexpr int kListKinds = 29;  // the kinds a random choice ranges over
  static constexpr BYTE kListNotSet = 255;
  static constexpr DWORD kTopLeftKey = 0x0FFFFFFF;  // SetTrans0: the top-left pixel's colour

  CSpecShow();
  ~CSpecShow() override;
  CSpecShow(const CSpecShow&) = delete;
  CSpecShow& operator=(const CSpecShow&) = delete;

  // Sets the pictures up and starts a show. Rectangles are cut to their surfaces;
  // none means the whole surface. False (the old show kept) when a surface cannot
  // be locked or the work surface cannot be made.
  bool SetSurface(LPDIRECTDRAWSURFACE7 src, LPDIRECTDRAWSURFACE7 dst, const RECT* srcRect, const RECT* dstRect,
                  DWORD colour, int kind, int durationMs, bool bNewClock, bool bForward);
  // A new show on the pictures already set: kind 0, 30 or above 35 picks one.
  // bForward false plays the kind backwards (source and destination exchange).
  bool SetShowChange(int kind, int durationMs, bool bNewClock, bool bForward);
  // One frame: 1 while the show runs, 2 once the end picture stands, 0 when the
  // kind's drawing failed or there is nothing to show (*out is then null).
  int ShowStep(LPDIRECTDRAWSURFACE7* out, int time);
  int ShowStepAt(int time);
  // How far the show has got, in ms.
  int GetShowTime() const;
  // The colour as stored, or as a COLORREF from RGB 565.
  DWORD GetColor(bool bAsColorRef) const;

  // The list a random kind is chosen from (not set up: kinds 1 to 29).
  void InitShowList(bool bAll);
  void AddShowKind(int kind);
  void RemoveShowKind(int kind);
  void ClearShowList();

  // Surface helpers; each reports its failure and answers false.
  bool CreateSurface(std::unique_ptr<plat::Surface>* slot, int width, int height, bool bFill, DWORD colour);
  bool FillColor(LPDIRECTDRAWSURFACE7 surface, DWORD colour, const RECT* rc);
  bool SetTrans0(LPDIRECTDRAWSURFACE7 surface, DWORD key);
  bool CheckSurfaceRGBType(LPDIRECTDRAWSURFACE7 surface, int* format);
  bool CheckRGBColor(LPDIRECTDRAWSURFACE7 surface, DWORD* colour);
  bool GetColorForPoint(LPDIRECTDRAWSURFACE7 surface, DWORD* colour, int x, int y);
  bool GetSurFaceSize(LPDIRECTDRAWSURFACE7 surface, int* width, int* height);
  // The colour triples of the width by height pixels at (x, y) of an RGB 565
  // surface into three planes of width * height bytes (lightness, saturation,
  // hue code); other formats leave the planes as they are.
  bool CheckColorESL(LPDIRECTDRAWSURFACE7 surface, BYTE* const planes[3], int x, int y, int width, int height);
  // The runs of a figure, row by row of the rectangle: pixels that differ from the
  // rectangle's top-left pixel. Each row gets its boundaries x0, x1, x2, ... (from
  // the rectangle's left edge; x0 to x1 belongs to the figure, x2 to x3, ...);
  // *extent gets the first and the past-the-last row that have runs (0, 0 for
  // none). False for a surface that is not 16 bits per pixel.
  bool CheckSideLine(LPDIRECTDRAWSURFACE7 surface, const RECT& rc, std::vector<std::vector<int>>* rows,
                     POINT* extent);

  // 0 for n of 0 or less (no draw), else (rand() & 0xFFFF) mod n.
  static WORD Random(int n);
  // 0 to n - 1 in a random order.
  static void Shuffle(std::vector<int>& table, int n);
  // The point at distance p clockwise along the show's border from the top-left
  // corner; beyond the border pt stays as it is.
  void GetBorderPoint(int p, POINT& pt) const;
  // a * b / c on 64 bits, truncated toward zero; 0 for c of 0.
  static int Scale(long long a, long long b, long long c);
  // Staggered pieces: n pieces, each running for t1 from its start j * t2 / n.
  // Positions below *done have finished, from *begun on not yet begun.
  static void Staggered(int t, int n, int t1, int t2, int* done, int* begun);

  // Drawing into the work surface, in show coordinates: part of the source (or of
  // the destination) to (x, y), cut to the show; a plain or mirrored stretch; a
  // colour fill.
  void CopyPart(bool bDst, RECT part, int x, int y);
  void CopyInPlace(bool bDst, const RECT& part) { CopyPart(bDst, part, part.left, part.top); }
  bool StretchPart(bool bDst, RECT part, const RECT& to, bool bMirror);
  void FillWork(const RECT& rc);
  // The pictures' rows during a computed step, in show coordinates.
  bool LockPictures();
  WORD* FinRow(int y) { return DescRow(m_descFin, y); }
  const WORD* SrcRow(int y) const { return DescRow(m_descSrc, y + m_rcSrc.top) + m_rcSrc.left; }
  const WORD* DstRow(int y) const { return DescRow(m_descDst, y + m_rcDst.top) + m_rcDst.left; }
  // Reports "Not 16-565 Mode" and answers false.
  bool Not565();
  DDSURFACEDESC2 m_descFin, m_descSrc, m_descDst;

  std::unique_ptr<CSpecTimeCtr0> m_pClock;
  BYTE m_byClock = CLOCK_NONE;
  LPDIRECTDRAWSURFACE7 m_lpddsSrc = nullptr;  // not owned
  LPDIRECTDRAWSURFACE7 m_lpddsDst = nullptr;  // not owned
  std::unique_ptr<plat::Surface> m_lpddsFin;  // the work surface
  RECT m_rcSrc{}, m_rcDst{};
  BYTE m_byKind = 0;      // requested
  BYTE m_byShowKind = 0;  // prepared
  int m_nDuration = 0;    // ms
  int m_nCurTime = 0;     // ms
  DWORD m_dwColor = 0;    // a pixel value of the display
  int m_nWidth = 0, m_nHeight = 0;
  RECT m_rcTemp1{}, m_rcTemp2{};
  RECT m_rcFin{};
  // Per-kind state, built when a show is prepared and sized from the show.
  std::vector<int> m_aParam;   // the kind parameters
  std::vector<int> m_aTable;   // orders, start times, profiles
  std::vector<RECT> m_aRects;  // kinds 4 to 7: source rectangle, source place, gap
  std::vector<BYTE> m_aPlanes;  // kind 31: the destination's three colour planes, then the source's
  std::vector<std::vector<int>> m_aRowRuns;  // kind 33: the source's figure rows, then the destination's
  BYTE m_byListCount = kListNotSet;
  std::vector<BYTE> m_aList;  // slots 0 to 29, then each kind's slot
  BYTE m_bForward = 0;

 private:
  bool Lock(LPDIRECTDRAWSURFACE7 surface, DDSURFACEDESC2* desc) const;
  int PickKind(int kind) const;
  void PrepareShow();
  // The end picture (t = duration) and the first one (t = 0).
  void DrawEnd();
  void DrawStart();
  // The kind's picture at 0 < t < duration; false when it failed.
  bool DrawKind(int t);

  void PrepareBlocks();        // kinds 1 to 11
  bool ShowBlocks(int t);
  void PrepareShowBase();      // kinds 12 to 14
  bool SetShowBase(int t);
  void PrepareMix();           // kinds 15 to 18
  bool ShowMix(int t);
  void PrepareSlices();        // kinds 19 to 22
  bool ShowSlices(int t);
  void PreparePixels();        // kinds 23 to 29, 31 to 33, 35
  bool ShowPixels(int t);
  void PrepareMorph();         // kinds 23, 26, 31, 33
  bool ShowMorph(int t);
};

// Copies a step's picture to the back buffer at (x, y), within the dirty rectangle.
void DrawShowStep(plat::Surface& picture, int x, int y);
