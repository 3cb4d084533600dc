#include "engine/MpegFrameReader.h"

#include <cstring>
#include <vector>

#include "engine/Mp3Tables.h"
#include "platform/System.h"

namespace {

// Header fields that later frames of a run must share with the first one: sync,
// version bit and sampling frequency; single-channel mode is compared on its own.
constexpr DWORD kSyncVersionMask = 0xFFF80000u;
constexpr DWORD kSampleFreqMask = 0x00000C00u;

bool IsSingleChannel(DWORD h) { return ((h >> 6) & 3) == 3; }

int SideInfoBytes(int version, bool single) {
  if (version == 1) return single ? 17 : 32;
  return single ? 9 : 17;
}

// Whether a header belongs to the same stream as the first frame's.
bool SameStream(DWORD first, DWORD h) {
  return (h & kSyncVersionMask) == (first & kSyncVersionMask) && (h & kSampleFreqMask) == (first & kSampleFreqMask) &&
         IsSingleChannel(h) == IsSingleChannel(first);
}

DWORD BigEndian32(const BYTE* p) { return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | p[3]; }

// Frame length in bytes as the header gives it; 0 for a header no frame can have
// (reserved layer, free-format or forbidden bit rate, reserved sampling frequency).
int HeaderFrameLength(DWORD h) {
  const int layerBits = (int)((h >> 17) & 3);
  const int rateIndex = (int)((h >> 12) & 15);
  const int freqIndex = (int)((h >> 10) & 3);
  if (layerBits == 0 || rateIndex == 0 || rateIndex == 15 || freqIndex == 3) return 0;
  const int version = (int)((h >> 19) & 1);
  const int layer = 4 - layerBits;
  const long bitRate = mp3::kBitRateKbps[version][layer - 1][rateIndex] * 1000L;
  const long freq = mp3::kSampleRate[version][freqIndex];
  const long factor = version == 1 ? 144 : 72;
  return (int)(factor * bitRate / freq) + (int)((h >> 9) & 1);
}

// A header whose fields describe no frame, or a frame too short for its side
// information, is not a frame.
bool DescribesFrame(DWORD h) {
  const int length = HeaderFrameLength(h);
  const int version = (int)((h >> 19) & 1);
  const int overhead = 4 + (((h >> 16) & 1) ? 0 : 2) + SideInfoBytes(version, IsSingleChannel(h));
  return length >= overhead && length <= C_MpegFrameReader::kMaxFrameBytes;
}

}  // namespace

C_MpegFrameReader::C_MpegFrameReader()
    : m_lPos(0), m_hmmio(nullptr), m_dwHeader(0), m_dwFirstHeader(0), m_bHaveFirst(FALSE),
      m_adwFrame{}, m_lStreamLength(0), m_nSubbandLimit(0), m_nJsBound(0), m_nFrameDataLength(0),
      m_nMainDataLength(0), m_nFrameCount(0), m_bOwnHandle(FALSE), m_lDataStart(0), m_nTagFrames(0),
      m_nEncoderDelay(0), m_nEncoderPadding(0) {}

C_MpegFrameReader::~C_MpegFrameReader() { Close(); }

void C_MpegFrameReader::Close() {
  if (m_hmmio && m_bOwnHandle) mmioClose(m_hmmio, 0);
  m_hmmio = nullptr;
  m_bOwnHandle = FALSE;
}

BOOL C_MpegFrameReader::Attach(HMMIO hmmio) {
  Close();
  return Start(hmmio, FALSE);
}

BOOL C_MpegFrameReader::Open(const char* name) {
  Close();
  HMMIO h = mmioOpen(name, nullptr, MMIO_ALLOCBUF | MMIO_READ);
  if (!h) return FALSE;
  if (!Start(h, TRUE)) {
    mmioClose(h, 0);
    return FALSE;
  }
  return TRUE;
}

BOOL C_MpegFrameReader::Start(HMMIO hmmio, BOOL bOwn) {
  if (!hmmio) return FALSE;
  m_hmmio = hmmio;
  m_bOwnHandle = bOwn;
  m_nTagFrames = m_nEncoderDelay = m_nEncoderPadding = 0;
  m_lStreamLength = mmioSeek(m_hmmio, 0, SEEK_END);
  if (m_lStreamLength < 0) m_lStreamLength = 0;
  m_lDataStart = SkipId3Tags();
  Restart(m_lDataStart, TRUE);
  BOOL found = FindFrame();
  if (found && ReadInfoFrame()) {
    Restart(m_lDataStart, TRUE);
    found = FindFrame();
  }
  if (!found) {
    m_hmmio = nullptr;
    m_bOwnHandle = FALSE;
    return FALSE;
  }
  ParseHeader();
  if (GetLayer() != 3) MessageBoxA(nullptr, "Sorry! Don't support this MPEG type!", "Erro", MB_OK);
  Restart(m_lDataStart, FALSE);
  return TRUE;
}

// ID3v2 tags before the first frame are skipped by their size field (their text may
// hold bytes that look like a frame header). A size past the end is not trusted: the
// search then starts at the tag.
LONG C_MpegFrameReader::SkipId3Tags() {
  LONG pos = 0;
  for (;;) {
    BYTE h[10];
    if (mmioSeek(m_hmmio, pos, SEEK_SET) < 0 || mmioRead(m_hmmio, reinterpret_cast<char*>(h), 10) < 10) return pos;
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
      return pos;
    const LONG size = ((LONG)h[6] << 21) | ((LONG)h[7] << 14) | ((LONG)h[8] << 7) | h[9];
    const LONG end = pos + 10 + size + ((h[5] & 0x10) ? 10 : 0);  // with a footer
    if (end > m_lStreamLength) return pos;
    pos = end;
  }
}

// The frame just found (header at m_lPos - 4) is the encoder's information frame
// when "Xing" or "Info" follows its side information. Its fields are taken, the
// stream's start moves past it, and the result is TRUE.
BOOL C_MpegFrameReader::ReadInfoFrame() {
  const DWORD h = m_dwHeader;
  const LONG at = m_lPos - 4;
  const int length = HeaderFrameLength(h);
  if (((h >> 17) & 3) != 1) return FALSE;  // layer III only
  // Exactly the frame's bytes, so that a field read past the frame's end is a read
  // past the buffer (which a checked build reports) and never one of stale bytes.
  std::vector<BYTE> frame((std::size_t)length);
  const BYTE* f = frame.data();
  char* into = reinterpret_cast<char*>(frame.data());
  if (mmioSeek(m_hmmio, at, SEEK_SET) < 0 || mmioRead(m_hmmio, into, length) < length) return FALSE;
  int p = 4 + (((h >> 16) & 1) ? 0 : 2) + SideInfoBytes((int)((h >> 19) & 1), IsSingleChannel(h));
  if (p + 8 > length || (std::memcmp(f + p, "Xing", 4) != 0 && std::memcmp(f + p, "Info", 4) != 0)) return FALSE;
  const DWORD flags = BigEndian32(f + p + 4);
  p += 8;
  if (flags & 1) {
    const DWORD frames = p + 4 <= length ? BigEndian32(f + p) : 0;
    m_nTagFrames = frames <= 0x7FFFFFFF ? (int)frames : 0;
    p += 4;
  }
  if (flags & 2) p += 4;    // stream bytes
  if (flags & 4) p += 100;  // seek table
  if (flags & 8) p += 4;    // quality
  // The encoder's extension: its name, and 21 bytes in the delay and the padding,
  // 12 bits each.
  if (p + 24 <= length && (std::memcmp(f + p, "LAME", 4) == 0 || std::memcmp(f + p, "Lavc", 4) == 0 ||
                           std::memcmp(f + p, "Lavf", 4) == 0)) {
    const BYTE* d = f + p + 21;
    m_nEncoderDelay = (d[0] << 4) | (d[1] >> 4);
    m_nEncoderPadding = ((d[1] & 15) << 8) | d[2];
  }
  m_lDataStart = at + length;
  return TRUE;
}

void C_MpegFrameReader::Restart(LONG lPos, BOOL bNewFirst) {
  m_lPos = lPos;
  m_nFrameCount = 0;
  if (bNewFirst) m_bHaveFirst = FALSE;
  if (m_hmmio) mmioSeek(m_hmmio, lPos, SEEK_SET);
}

BOOL C_MpegFrameReader::IsAcceptable(DWORD h) const {
  if (!m_bHaveFirst) {
    if ((h >> 20) != 0xFFF) return FALSE;
  } else if (!SameStream(m_dwFirstHeader, h)) {
    return FALSE;
  }
  return DescribesFrame(h);  // else the search goes on past it
}

// A first frame is taken only when the next frame's header follows where its length
// says (or it ends the stream): stray sync bytes in other data are not a frame.
BOOL C_MpegFrameReader::NextHeaderFollows(DWORD h) const {
  const LONG next = m_lPos + HeaderFrameLength(h);
  if (next == m_lStreamLength) return TRUE;
  BYTE b[4];
  if (mmioSeek(m_hmmio, next, SEEK_SET) < 0 || mmioRead(m_hmmio, reinterpret_cast<char*>(b), 4) < 4) return FALSE;
  const DWORD n = BigEndian32(b);
  return (n >> 20) == 0xFFF && SameStream(h, n) && DescribesFrame(n);
}

BOOL C_MpegFrameReader::FindFrame() {
  for (;;) {
    BYTE b[4];
    if (mmioSeek(m_hmmio, m_lPos, SEEK_SET) < 0) return FALSE;
    if (mmioRead(m_hmmio, reinterpret_cast<char*>(b), 4) < 4) return FALSE;
    const DWORD h = BigEndian32(b);
    if (IsAcceptable(h) && (m_bHaveFirst || NextHeaderFollows(h))) {
      if (!m_bHaveFirst) {
        m_dwFirstHeader = h;
        m_bHaveFirst = TRUE;
      }
      m_dwHeader = h;
      m_lPos += 4;
      return TRUE;
    }
    ++m_lPos;  // one byte further than the last try
  }
}

void C_MpegFrameReader::ParseHeader() {
  const int length = HeaderFrameLength(m_dwHeader);
  const int layer = 4 - (int)((m_dwHeader >> 17) & 3);
  m_dwHeader = (m_dwHeader & ~(3u << 17)) | ((DWORD)layer << 17);
  const int version = GetVersion();
  const bool single = GetMode() == 3;
  m_nFrameDataLength = length - 4;
  m_nMainDataLength = length - 4 - (HasCrc() ? 2 : 0) - SideInfoBytes(version, single);

  // Layer I and II sub-band limit and joint-stereo bound, kept for the accessors.
  if (layer == 1) {
    m_nSubbandLimit = 32;
  } else {
    const int perChannel = GetBitRate() / (single ? 1 : 2);
    const int freq = GetSampleFreq();
    if (perChannel <= 48) m_nSubbandLimit = freq == 32000 ? 12 : 8;
    else if (perChannel <= 80) m_nSubbandLimit = 27;
    else m_nSubbandLimit = freq == 48000 ? 27 : 30;
  }
  m_nJsBound = GetMode() == 1 ? 4 * GetModeExt() + 4 : 0;
  if (m_nJsBound > m_nSubbandLimit) m_nJsBound = m_nSubbandLimit;
}

int C_MpegFrameReader::FrameLength() const { return m_nFrameDataLength + 4; }

const DWORD* C_MpegFrameReader::ReadFrame(int* pnMainDataLength, int* pnVersion, int* pnMode,
                                          int* pnModeExt, int* pnSampleFreqIndex) {
  if (!m_hmmio || !FindFrame()) return nullptr;
  ParseHeader();
  if (HasCrc()) m_lPos += 2;  // the CRC is not checked
  const int bytes = m_nFrameDataLength - (HasCrc() ? 2 : 0);
  BYTE* raw = reinterpret_cast<BYTE*>(m_adwFrame);
  if (mmioSeek(m_hmmio, m_lPos, SEEK_SET) < 0) return nullptr;
  if (mmioRead(m_hmmio, reinterpret_cast<char*>(raw), bytes) < bytes) return nullptr;
  m_lPos += bytes;
  // Big-endian words for the bit reader, the last one padded with zeros.
  const int words = (bytes + 3) / 4;
  std::memset(raw + bytes, 0, (std::size_t)(words * 4 - bytes));
  for (int i = 0; i < words; ++i) {
    m_adwFrame[i] = BigEndian32(raw + 4 * i);
  }
  if (pnMainDataLength) *pnMainDataLength = m_nMainDataLength;
  if (pnVersion) *pnVersion = GetVersion();
  if (pnMode) *pnMode = GetMode();
  if (pnModeExt) *pnModeExt = GetModeExt();
  if (pnSampleFreqIndex) *pnSampleFreqIndex = GetSampleFreqIndex();
  ++m_nFrameCount;
  return m_adwFrame;
}

LONG C_MpegFrameReader::Seek(LONG lPos) {
  if (!m_hmmio || lPos > m_lStreamLength) return -1;
  if (lPos < 2048) {
    Restart(m_lDataStart, TRUE);
    return m_lDataStart;
  }
  LONG target = lPos - 2048;
  if (m_nFrameDataLength > 0 && target % m_nFrameDataLength != 0)
    target = lPos - 2056 - (lPos - 2048) % m_nFrameDataLength;
  if (target < m_lDataStart) target = m_lDataStart;
  Restart(target, FALSE);
  return target;
}

int C_MpegFrameReader::CountFrames() {
  if (!m_hmmio) return 0;
  // The accessors keep describing the frame that was current before the count.
  const DWORD header = m_dwHeader;
  const int dataLength = m_nFrameDataLength, mainLength = m_nMainDataLength;
  const int limit = m_nSubbandLimit, bound = m_nJsBound;
  Restart(m_lDataStart, FALSE);
  int count = 0;
  while (ReadFrame(nullptr, nullptr, nullptr, nullptr, nullptr)) ++count;
  Restart(m_lDataStart, FALSE);
  m_dwHeader = header;
  m_nFrameDataLength = dataLength;
  m_nMainDataLength = mainLength;
  m_nSubbandLimit = limit;
  m_nJsBound = bound;
  return count;
}

int C_MpegFrameReader::GetSampleFreq() const {
  const int index = GetSampleFreqIndex();
  return index < 3 ? mp3::kSampleRate[GetVersion()][index] : 0;
}

int C_MpegFrameReader::GetBitRate() const {
  const int layer = GetLayer();
  if (layer < 1 || layer > 3) return 0;
  return mp3::kBitRateKbps[GetVersion()][layer - 1][GetBitRateIndex()];
}

double C_MpegFrameReader::GetFrameDuration() const {
  const int freq = GetSampleFreq();
  if (!freq) return 0;
  const int layer = GetLayer();
  const int samples = layer == 1 ? 384 : (layer == 3 && GetVersion() == 0 ? 576 : 1152);
  return 1000.0 * samples / freq;
}

int C_MpegFrameReader::GetEstimatedFrameCount() const {
  const int length = FrameLength();
  return length > 4 ? (int)(m_lStreamLength / length) : 0;
}

double C_MpegFrameReader::GetTotalDuration() const { return GetEstimatedFrameCount() * GetFrameDuration(); }
