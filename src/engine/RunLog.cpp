/*
 * Writes text lines to one run log, shared with the platform layer, and turns display and input
 * result codes into text. Lines go from WriteRunLogLine or WriteRunLog to g_RunLogFile, which
 * keeps a path and an open flag but no file handle; until its Open has succeeded, lines are
 * dropped. WriteRunLogLimited sits in front of that path and thins out repeated lines by kind,
 * with counters and a lock of its own. DXTrace ties the two halves together by logging the text of
 * a display code.
 */
#include "engine/RunLog.h"

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/System.h"

// Has to stay above g_bPlatformLines: objects in one source file are constructed in order, so the
// log exists before the platform layer is given a writer that uses it.
C_RunLogFile g_RunLogFile;

namespace {
// The platform layer's lines go to the same log.
[[maybe_unused]] const bool g_bPlatformLines = (plat::SetRunLogWriter(WriteRunLogLine), true);
}  // namespace

C_RunLogFile::C_RunLogFile() : m_szPath{}, m_bOpen(0), m_bBusy(0) {}

C_RunLogFile::~C_RunLogFile() {
  // Taking the lock lets a line that another thread is writing finish before the log is marked
  // closed. There is no file to close, as none stays open between lines.
  std::lock_guard<plat::CriticalSection> hold(m_Lock);
  m_bOpen = 0;
}

BOOL C_RunLogFile::Open(const char* path, BOOL bTruncate) {
  std::lock_guard<plat::CriticalSection> hold(m_Lock);
  // Cleared first, so any failure below leaves the log closed, even if it was open on another path
  // before.
  m_bOpen = 0;
  const std::size_t length = path ? std::strlen(path) : 0;
  // A path that does not fit with its terminating zero is refused, not shortened, as a shortened
  // path would name another file. A null path counts as empty.
  if (length == 0 || length >= sizeof(m_szPath)) return FALSE;
  std::memcpy(m_szPath, path, length + 1);

  UINT flags = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive;
  // modeCreate alone empties a file that exists; modeNoTruncate keeps its lines, so the new ones
  // follow them.
  if (!bTruncate) flags |= CFile::modeNoTruncate;
  try {
    CFile file;  // made (or emptied) and closed again: each line opens it anew
    // Trying the file here reports a path that cannot be written, or a file another program holds,
    // at once instead of at the first line.
    if (!file.Open(m_szPath, flags)) return FALSE;
    file.Close();
  } catch (const CException&) {
    return FALSE;
  }
  // Set last, after the path is stored and the file is known to exist, because Write goes ahead as
  // soon as it sees this flag.
  m_bOpen = 1;
  return TRUE;
}

// Each line opens the file as it is now, writes at its end and closes it: between
// lines the file is free for other programs, and a removed log loses the line.
BOOL C_RunLogFile::Write(const char* text, BOOL bNewLine) {
  // A quick way out without waiting for the lock. The test is repeated under the lock because the
  // log may have been closed or reopened with a failure while this thread waited.
  if (!m_bOpen) return FALSE;
  std::lock_guard<plat::CriticalSection> hold(m_Lock);
  if (!m_bOpen) return FALSE;
  m_bBusy = 1;
  BOOL opened = FALSE;
  try {
    CFile file;
    // Opened without modeCreate, which is why a log that was removed is not made again by the next
    // line; only Open makes the file.
    opened = file.Open(m_szPath, CFile::modeReadWrite | CFile::shareExclusive);
    if (opened) {
      file.SeekToEnd();
      // A null text writes nothing by itself, but with bNewLine it still gives an empty line.
      if (text) file.Write(text, static_cast<UINT>(std::strlen(text)));
      // CFile writes bytes as they are and translates no line ends, so both characters are given.
      if (bNewLine) file.Write("\r\n", 2);
      file.Close();
    }
  } catch (const CException&) {
    // The line is lost (a full disk, say); the next one is tried again.
  }
  // Reached after a caught exception as well, so the flag does not stay set when a write fails.
  m_bBusy = 0;
  // TRUE says that the file could be opened. A write that throws after that loses the line but
  // does not change the result.
  return opened;
}

BOOL C_RunLogFile::IsOpen() const { return m_bOpen; }

// The result tells whether the log is open, not whether the line reached the file, because the
// result of Write is not passed on. A caller that needs to know about the line has to call Write
// itself.
BOOL WriteRunLog(const char* text, BOOL bNewLine) {
  if (!g_RunLogFile.IsOpen()) return FALSE;
  g_RunLogFile.Write(text, bNewLine);
  return TRUE;
}

// The line is passed on as a C string, so a zero byte inside it would end it there.
void WriteRunLogLine(const std::string& line) { WriteRunLog(line.c_str(), TRUE); }

namespace {

// The least time between two written lines of the same kind. Kinds do not hold each other back.
constexpr DWORD kRunLogLimitMs = 1000;
// Kinds are the callers' own few names; past this many, the rest share one.
constexpr std::size_t kRunLogMostKinds = 64;

// The limiter's state for one kind. offered only grows until a reset, while held starts again at 0
// with each line written.
struct RunLogKind {
  DWORD lastWritten = 0;
  // Tells a kind that has no line yet from one last written at tick 0; lastWritten means nothing
  // while this is false.
  bool written = false;
  unsigned long held = 0;
  unsigned long offered = 0;  // written or held, since the start or the last reset
};

// The mutex covers the map and the entries in it. Find does not lock, so its caller must hold the
// lock for as long as it uses the returned pointer: a reset on another thread would destroy the
// entry.
struct RunLogKinds {
  std::mutex lock;
  std::map<std::string, RunLogKind> kinds;

  // The kind's entry, a new one while there is room; nullptr for an unknown kind
  // when `add` is false.
  RunLogKind* Find(const char* kind, bool add) {
    // A null kind shares the entry of the empty string, as std::string cannot be built from null.
    std::string key = kind ? kind : "";
    // With 64 kinds present, a name not yet known is turned into the shared one, which becomes the
    // 65th and last entry. Kinds that already have an entry keep their own limit and counts.
    if (kinds.size() >= kRunLogMostKinds && kinds.find(key) == kinds.end()) key = "(other kinds)";
    if (add) return &kinds[key];
    // find, unlike the brackets above, makes no entry, so asking for a count does not use up one
    // of the places.
    const auto it = kinds.find(key);
    return it == kinds.end() ? nullptr : &it->second;
  }
};

RunLogKinds& TheRunLogKinds() {
  // Built at the first call, so a line logged while other files' global objects are still being
  // constructed finds it ready. The language makes this first construction happen once, even with
  // several threads.
  static RunLogKinds kinds;
  return kinds;
}

}  // namespace

// Lines of one kind offered at 0, 300, 600 and 1200 ms: the first is written, the next two are
// held, and the fourth is written with "(and 2 more like it held back before this line)" after it.
// True means that the limit let the line through, even when the log is closed and drops it.
bool WriteRunLogLimited(const char* kind, const std::string& line) {
  RunLogKinds& all = TheRunLogKinds();
  std::string text;
  {
    std::lock_guard<std::mutex> hold(all.lock);
    RunLogKind& k = *all.Find(kind, true);
    // Counted before the limit is tested, so RunLogLimitedCount includes the lines held back.
    ++k.offered;
    const DWORD now = plat::GetTickCount();
    // The unsigned difference stays right when the 32-bit tick count wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms, so that line is held. A held line leaves lastWritten alone; otherwise
    // a steady stream of lines would never be let through again.
    if (k.written && now - k.lastWritten < kRunLogLimitMs) {
      ++k.held;
      return false;
    }
    text = line;
    // Held lines are reported only with a later line of their kind. If none comes, the log does
    // not mention them, though offered has counted them.
    if (k.held > 0) text += " (and " + std::to_string(k.held) + " more like it held back before this line)";
    k.written = true;
    k.lastWritten = now;
    k.held = 0;
  }
  // Called after the block above has released the lock, so opening and writing the file does not
  // hold up threads that only need the counters. Two threads' lines may therefore reach the log in
  // another order than they passed the limit.
  WriteRunLogLine(text);
  return true;
}

unsigned long RunLogLimitedCount(const char* kind) {
  RunLogKinds& all = TheRunLogKinds();
  std::lock_guard<std::mutex> hold(all.lock);
  // Once the table is full, a name without its own entry gets the count of the shared entry;
  // before that, it gets 0.
  const RunLogKind* k = all.Find(kind, false);
  return k ? k->offered : 0;
}

void ResetRunLogLimits() {
  RunLogKinds& all = TheRunLogKinds();
  std::lock_guard<std::mutex> hold(all.lock);
  // This forgets the times and held counts too: the next line of each kind is written at once,
  // without a note on lines held earlier.
  all.kinds.clear();
}

// The code is looked up among the display's codes only. For 0x88760091 and "Blt" the text is
// "!!!The pixel format was invalid as specified in module Blt". It goes to the debugger output
// even when the log is closed, and the result is that of WriteRunLog.
BOOL DXTrace(const char* where, HRESULT hr) {
  // DDErrorText returns a text for any code, a general one if need be, so the string is never
  // built from null.
  std::string text = DDErrorText(hr);
  text += " in module ";
  text += where ? where : "";
  // Ends the line in the debugger output. WriteRunLog adds its own line end, so in the log an
  // empty line follows the entry.
  text += "\n";
  OutputDebugStringA(text.c_str());
  return WriteRunLog(text.c_str(), TRUE);
}

namespace {

// Codes are unsigned because values such as 0x88760005 do not fit a signed 32-bit number, and a
// brace list refuses such a narrowing.
struct ErrorText {
  DWORD code;
  const char* text;
};

// Searches from the start and returns the first match, so the tables need no order, but a code
// entered twice would show only its first text. The result points at a string constant: it stays
// valid and must not be freed.
const char* FindText(const ErrorText* table, std::size_t count, HRESULT hr, const char* unknown) {
  for (std::size_t i = 0; i < count; ++i) {
    // A failing HRESULT is negative, so it is compared as an unsigned word: -2147467259 is
    // 0x80004005.
    if (table[i].code == static_cast<DWORD>(hr)) return table[i].text;
  }
  return unknown;
}

// The display's result codes; 0x8007000E and 0x8876017C share one text.
const ErrorText kDirectDrawErrors[] = {
    {0x00000000, "!!!No error"},
    {0x80004001, "!!!Action not supported"},
    {0x80004005, "!!!Generic failure"},
    {0x8007000E, "!!!DirectDraw does not have enough memory to perform the operation"},
    {0x8876017C, "!!!DirectDraw does not have enough memory to perform the operation"},
    {0x80070057, "!!!One or more of the parameters passed to the function are incorrect"},
    {0x88760005, "!!!This object is already initialized"},
    {0x8876000A, "!!!This surface can not be attached to the requested surface"},
    {0x88760014, "!!!This surface can not be detached from the requested surface"},
    {0x88760028, "!!!Support is currently not available"},
    {0x88760037, "!!!An exception was encountered while performing the requested operation"},
    {0x8876005A, "!!!Height of rectangle provided is not a multiple of reqd alignment"},
    {0x8876005F, "!!!Unable to match primary surface creation request with existing primary surface"},
    {0x88760064, "!!!One or more of the caps bits passed to the callback are incorrect"},
    {0x8876006E, "!!!DirectDraw does not support the provided cliplist"},
    {0x88760078, "!!!DirectDraw does not support the requested mode"},
    {0x88760082, "!!!DirectDraw received a pointer that was an invalid DIRECTDRAW object"},
    {0x88760091, "!!!The pixel format was invalid as specified"},
    {0x88760096, "!!!Rectangle provided was invalid"},
    {0x887600A0, "!!!Operation could not be carried out because one or more surfaces are locked"},
    {0x887600AA, "!!!There is no 3D present"},
    {0x887600B4, "!!!Operation could not be carried out because there is no alpha accleration hardware present or available"},
    {0x887600CD, "!!!No cliplist available"},
    {0x887600D2, "!!!Operation could not be carried out because there is no color conversion hardware present or available"},
    {0x887600D4, "!!!Create function called without DirectDraw object method SetCooperativeLevel being called"},
    {0x887600D7, "!!!Surface doesn't currently have a color key"},
    {0x887600DC, "!!!Operation could not be carried out because there is no hardware support of the destination color key"},
    {0x887600E1, "!!!Operation requires the application to have exclusive mode but the application does not have exclusive mode"},
    {0x887600E6, "!!!Flipping visible surfaces is not supported"},
    {0x887600F0, "!!!There is no GDI present"},
    {0x887600FA, "!!!Operation could not be carried out because there is no hardware present or available"},
    {0x887600FF, "!!!Requested item was not found"},
    {0x88760104, "!!!Operation could not be carried out because there is no overlay hardware present or available"},
    {0x88760118, "!!!Operation could not be carried out because there is no appropriate raster op hardware present or available"},
    {0x88760122, "!!!Operation could not be carried out because there is no rotation hardware present or available"},
    {0x88760136, "!!!Operation could not be carried out because there is no hardware support for stretching"},
    {0x8876013C, "!!!DirectDrawSurface is not in 4 bit color palette and the requested operation requires 4 bit color palette"},
    {0x8876013D, "!!!DirectDrawSurface is not in 4 bit color index palette and the requested operation requires 4 bit color index palette"},
    {0x88760140, "!!!DirectDrawSurface is not in 8 bit color mode and the requested operation requires 8 bit color"},
    {0x8876014A, "!!!Operation could not be carried out because there is no texture mapping hardware present or available"},
    {0x8876014F, "!!!Operation could not be carried out because there is no hardware support for vertical blank synchronized operations"},
    {0x88760154, "!!!Operation could not be carried out because there is no hardware support for zbuffer blitting"},
    {0x8876015E, "!!!Overlay surfaces could not be z layered based on their BltOrder because the hardware does not support z layering of overlays"},
    {0x88760168, "!!!The hardware needed for the requested operation has already been allocated"},
    {0x8876017E, "!!!The hardware does not support clipped overlays"},
    {0x88760180, "!!!Can only have ony color key active at one time for overlays"},
    {0x88760183, "!!!Access to this palette is being refused because the palette is already locked by another thread"},
    {0x88760190, "!!!No src color key specified for this operation"},
    {0x8876019A, "!!!This surface is already attached to the surface it is being attached to"},
    {0x887601A4, "!!!This surface is already a dependency of the surface it is being made a dependency of"},
    {0x887601AE, "!!!Access to this surface is being refused because the surface is already locked by another thread"},
    {0x887601B8, "!!!Access to surface refused because the surface is obscured"},
    {0x887601C2, "!!!Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface object representing this surface should have Restore called on it"},
    {0x887601CC, "!!!The requested surface is not attached"},
    {0x887601D6, "!!!Height requested by DirectDraw is too large"},
    {0x887601E0, "!!!Size requested by DirectDraw is too large, but the individual height and width are OK"},
    {0x887601EA, "!!!Width requested by DirectDraw is too large"},
    {0x887601FE, "!!!FOURCC format requested is unsupported by DirectDraw"},
    {0x88760208, "!!!Bitmask in the pixel format requested is unsupported by DirectDraw"},
    {0x88760219, "!!!Vertical blank is in progress"},
    {0x8876021C, "!!!Informs DirectDraw that the previous Blt which is transfering information to or from this Surface is incomplete"},
    {0x88760230, "!!!Rectangle provided was not horizontally aligned on required boundary"},
    {0x88760231, "!!!The GUID passed to DirectDrawCreate is not a valid DirectDraw driver identifier"},
    {0x88760232, "!!!A DirectDraw object representing this driver has already been created for this process"},
    {0x88760233, "!!!A hardware-only DirectDraw object creation was attempted but the driver did not support any hardware"},
    {0x88760234, "!!!This process already has created a primary surface"},
    {0x88760235, "!!!Software emulation not available"},
    {0x88760236, "!!!Region passed to Clipper::GetClipList is too small"},
    {0x88760237, "!!!An attempt was made to set a cliplist for a clipper object that is already monitoring an hwnd"},
    {0x88760238, "!!!No clipper object attached to surface object"},
    {0x88760239, "!!!Clipper notification requires an HWND or no HWND has previously been set as the CooperativeLevel HWND"},
    {0x8876023A, "!!!HWND used by DirectDraw CooperativeLevel has been subclassed, this prevents DirectDraw from restoring state"},
    {0x8876023B, "!!!The CooperativeLevel HWND has already been set. It can not be reset while the process has surfaces or palettes created"},
    {0x8876023C, "!!!No palette object attached to this surface"},
    {0x8876023D, "!!!No hardware support for 16 or 256 color palettes"},
    {0x8876023E, "!!!Return if a clipper object is attached to the source surface passed into a BltFast call"},
    {0x8876023F, "!!!No blitter hardware present"},
    {0x88760240, "!!!No DirectDraw ROP hardware"},
    {0x88760241, "!!!Returned when GetOverlayPosition is called on a hidden overlay"},
    {0x88760242, "!!!Returned when GetOverlayPosition is called on an overlay that UpdateOverlay has never been called on to establish a destination"},
    {0x88760243, "!!!Returned when the position of the overlay on the destination is no longer legal for that destination"},
    {0x88760244, "!!!Returned when an overlay member is called for a non-overlay surface"},
    {0x88760245, "!!!An attempt was made to set the cooperative level when it was already set to exclusive"},
    {0x88760246, "!!!An attempt has been made to flip a surface that is not flippable"},
    {0x88760247, "!!!Can't duplicate primary & 3D surfaces, or surfaces that are implicitly created"},
    {0x88760248, "!!!Surface was not locked.  An attempt to unlock a surface that was not locked at all, or by this process, has been attempted"},
    {0x88760249, "!!!Windows can not create any more DCs"},
    {0x8876024A, "!!!No DC was ever created for this surface"},
    {0x8876024B, "!!!This surface can not be restored because it was created in a different mode"},
    {0x8876024C, "!!!This surface can not be restored because it is an implicitly created surface"},
    {0x8876024D, "!!!The surface being used is not a palette-based surface"},
};

// The input devices' result codes, each with the meaning the input library gives it.
const ErrorText kDirectInputErrors[] = {
    {0x00000000, "The operation completed successfully. This value is equal to the S_OK standard COM return value. "},
    {0x00000001, "The call succeeded without a change: the device is not attached, its buffer overflowed and input was lost, or the change had no effect. This value is equal to the S_FALSE standard COM return value. "},
    {0x00000002, "The device is polled: buffered data and event notifications are produced only when the device is polled. "},
    {0x00000003, "The effect's parameters were changed, but it was not downloaded because the device is not acquired exclusively. "},
    {0x00000004, "The effect was stopped, its parameters were updated and it was started again. "},
    {0x00000008, "The effect's parameters were changed, but some lay beyond what the device supports and were cut to its limits. "},
    {0x0000000B, "The action map was applied to the device, but its settings could not be saved. "},
    {0x0000000C, "The effect's parameters were cut to the device's limits and the effect was started again. "},
    {0x8007047E, "The application needs a newer version of the input library. "},
    {0x80070481, "The application was written for an unsupported prerelease version of the input library. "},
    {0x80070077, "The object could not be created: the driver is incompatible or incomplete. "},
    {0x80040154, "The device or device instance is not registered with the input library. "},
    {0x80070002, "The requested object does not exist. "},
    {0x80070057, "An invalid parameter was passed, or the object was not in a state that allows the call. "},
    {0x80004002, "The object does not support the requested interface. "},
    {0x80004005, "An undetermined error occurred inside the input library. "},
    {0x8007000E, "The input library could not allocate enough memory to complete the call. "},
    {0x80004001, "The function is not supported at this time. "},
    {0x80070015, "The object has not been initialized. "},
    {0x800704DF, "The object is already initialized. "},
    {0x80040110, "The object does not support aggregation. "},
    {0x80070005, "Access was refused: another application has a higher priority level, the property is read-only, or a notification handle is already set. "},
    {0x8007001E, "Access to the input device has been lost. It must be acquired again. "},
    {0x800700AA, "The operation cannot be done while the device is acquired. "},
    {0x8007000C, "The operation cannot be done unless the device is acquired. "},
    {0x8000000A, "The data is not yet available. "},
    {0x80040200, "The user does not have the privileges needed to change the device configuration. "},
    {0x80040201, "The device is full. "},
    {0x80040202, "Not all the requested information fitted into the buffer. "},
    {0x80040203, "The effect is not downloaded. "},
    {0x80040204, "The device cannot be reinitialized because effects are attached to it. "},
    {0x80040205, "The operation cannot be done unless the device is acquired exclusively. "},
    {0x80040206, "The effect could not be downloaded because essential information is missing. "},
    {0x80040207, "The device is not buffered. Set a buffer size to turn buffering on. "},
    {0x80040208, "The parameters were changed in memory but not downloaded, because the device cannot change an effect while it plays. "},
};

}  // namespace

// Use this for display calls and DIErrorText for input calls, since the same code can read
// differently: 0x80004005 is "!!!Generic failure" here and an undetermined error inside the input
// library there. Success, 0, has a text as well. The count comes from the array itself, so a row
// can be added without changing this line.
const char* DDErrorText(HRESULT hr) {
  return FindText(kDirectDrawErrors, std::size(kDirectDrawErrors), hr, "!!!Unrecognized error value");
}

// Nonzero success codes are found here too, such as 1 for a call that changed nothing or lost
// input to a full buffer, so a text from this function does not by itself mean failure. In the
// display's table 1 is unknown.
const char* DIErrorText(HRESULT hr) {
  return FindText(kDirectInputErrors, std::size(kDirectInputErrors), hr, "Unknown error!");
}
