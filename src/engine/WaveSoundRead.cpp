/*
 * Turns an open multimedia file handle into a stream of PCM bytes. OpenHandle tries the file as
 * RIFF WAVE first (ParseRiff, then FindData) and falls back to StartMpeg; the outcome is kept in
 * m_nSourceKind, on which Read, Reset, GetSize and GetFormatTag branch. ReadData is the one way to
 * the bytes of a data chunk, for PCM directly and for ReadAdpcm a block at a time, and it counts
 * the remaining size down in m_ck. Output that does not fit the caller's buffer waits in m_abRest
 * or m_asPcm for the next Read.
 */
#include "engine/WaveSoundRead.h"

#include <algorithm>
#include <cstring>

#include "engine/ImaAdpcm.h"
#include "engine/Mp3Decoder.h"
#include "engine/MpegFrameReader.h"

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

WORD Le16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: a byte of 0x80 or more shifted by 24 as an int would run
// into the sign bit.
DWORD Le32(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

bool ReadExactly(HMMIO h, BYTE* out, LONG n) { return mmioRead(h, reinterpret_cast<char*>(out), n) == n; }

}  // namespace

C_WaveSoundRead::C_WaveSoundRead() = default;

C_WaveSoundRead::~C_WaveSoundRead() {
  Close();
  FreeFormats();
}

void C_WaveSoundRead::FreeFormats() {
  m_wfx = WAVEFORMATEX{};
  m_wfxSource = WAVEFORMATEX{};
  m_abSourceExtra.clear();
  m_nSamplesPerBlock = 0;
  m_wFormatTag = WAVE_FORMAT_PCM;
  m_abRest.clear();
  m_nRestPos = 0;
  m_nPcmBytes = m_nPcmPos = 0;
}

HRESULT C_WaveSoundRead::Open(const char* name) {
  Close();
  FreeFormats();
  HMMIO h = mmioOpen(name, nullptr, MMIO_ALLOCBUF | MMIO_READ);
  if (!h) return E_FAIL;
  return OpenHandle(h);
}

HRESULT C_WaveSoundRead::OpenHandle(HMMIO hmmio) {
  // A caller may pass the handle the reader already holds; closing it here would leave nothing to
  // open.
  if (m_hmmio != hmmio) Close();
  FreeFormats();
  if (!hmmio) return E_FAIL;
  m_hmmio = hmmio;
  if (ParseRiff()) {
    m_nSourceKind = 1;
    if (FindData()) return S_OK;
    Close();
    return E_FAIL;
  }
  // Anything that is not a readable WAVE file is tried as MPEG audio.
  FreeFormats();
  if (StartMpeg()) return S_OK;
  Close();
  return E_FAIL;
}

bool C_WaveSoundRead::ParseRiff() {
  m_ckRiff = MMCKINFO{};
  if (mmioSeek(m_hmmio, 0, SEEK_SET) != 0) return false;
  if (mmioDescend(m_hmmio, &m_ckRiff, nullptr, 0) != 0) return false;
  if (m_ckRiff.ckid != FOURCC_RIFF || m_ckRiff.fccType != kWave) return false;
  MMCKINFO ck{};
  ck.ckid = kFmt;
  if (mmioDescend(m_hmmio, &ck, &m_ckRiff, MMIO_FINDCHUNK) != 0 || ck.cksize < 16) return false;
  return ReadFormatChunk(ck) && mmioAscend(m_hmmio, &ck, 0) == 0;
}

bool C_WaveSoundRead::ReadFormatChunk(const MMCKINFO& ck) {
  BYTE f[16];
  if (!ReadExactly(m_hmmio, f, 16)) return false;
  WAVEFORMATEX w;
  w.wFormatTag = Le16(f);
  w.nChannels = Le16(f + 2);
  w.nSamplesPerSec = Le32(f + 4);
  w.nAvgBytesPerSec = Le32(f + 8);
  w.nBlockAlign = Le16(f + 12);
  w.wBitsPerSample = Le16(f + 14);
  m_wFormatTag = w.wFormatTag;
  if (w.wFormatTag == WAVE_FORMAT_PCM) {
    m_wfx = w;
    return true;
  }
  if (w.wFormatTag != WAVE_FORMAT_IMA_ADPCM) return false;
  // The extra bytes must lie inside the chunk and hold the samples per block,
  // and every block must have room for them.
  BYTE extraSize[2];
  if (ck.cksize < 18 || !ReadExactly(m_hmmio, extraSize, 2)) return false;
  w.cbSize = Le16(extraSize);
  // The 18 bytes are the 16 common ones and the two of the size field, so with cbSize 2 the chunk
  // needs at least 20.
  if (18u + w.cbSize > ck.cksize || w.cbSize < 2 || w.nChannels < 1 || w.nChannels > 2 || w.wBitsPerSample != 4)
    return false;
  m_abSourceExtra.resize(w.cbSize);
  if (!ReadExactly(m_hmmio, m_abSourceExtra.data(), w.cbSize)) return false;
  m_nSamplesPerBlock = Le16(m_abSourceExtra.data());
  if (!ImaAdpcmBlockFits(w.nBlockAlign, w.nChannels, m_nSamplesPerBlock)) return false;
  m_wfxSource = w;
  m_abBlock.resize(w.nBlockAlign);
  // Four-bit codes decode to 16-bit samples, hence the times 4. m_wfx describes that output, while
  // m_wfxSource keeps the file's own block size for ReadAdpcm.
  m_wfx = plat::PcmFormat(w.nChannels, (int)w.nSamplesPerSec, w.wBitsPerSample * 4);
  return true;
}

bool C_WaveSoundRead::FindData() {
  m_abRest.clear();
  m_nRestPos = 0;
  // The RIFF chunk's data begins with the four-byte form type: with its header at 0 the data
  // offset is 8 and the search starts at 12, the first inner chunk. Reset comes through here too,
  // since descending again gives m_ck back the size that reads have counted down.
  if (mmioSeek(m_hmmio, (LONG)(m_ckRiff.dwDataOffset + 4), SEEK_SET) < 0) return false;
  m_ck = MMCKINFO{};
  m_ck.ckid = kData;
  if (mmioDescend(m_hmmio, &m_ck, &m_ckRiff, MMIO_FINDCHUNK) != 0) return false;
  // A data chunk that claims more than the file holds ends with the file.
  const LONG here = mmioSeek(m_hmmio, 0, SEEK_CUR);
  const LONG end = mmioSeek(m_hmmio, 0, SEEK_END);
  mmioSeek(m_hmmio, here, SEEK_SET);
  // A chunk whose data starts at 44 and claims 1000 bytes in a file of 544 is cut to 500.
  const DWORD held = end > here ? (DWORD)(end - here) : 0;
  m_ck.cksize = std::min(m_ck.cksize, held);
  m_dwDataSize = m_ck.cksize;
  return true;
}

bool C_WaveSoundRead::StartMpeg() {
  if (!m_pFrameReader) m_pFrameReader = std::make_unique<C_MpegFrameReader>();
  if (!m_pFrameReader->Attach(m_hmmio)) return false;
  const int freq = m_pFrameReader->GetSampleFreq();
  if (freq <= 0) return false;
  m_nSourceKind = 2;
  if (!m_pDecoder) m_pDecoder = std::make_unique<C_Mp3Decoder>();
  m_pDecoder->Init(m_pFrameReader->GetVersion(), m_pFrameReader->GetMode(), m_pFrameReader->GetModeExt(),
                   m_pFrameReader->GetSampleFreqIndex(), nullptr);
  m_gapless.Init(*m_pFrameReader, m_pDecoder->GetChannels());
  m_asPcm.assign(kPcmBufferBytes / 2, 0);
  m_nPcmBytes = m_nPcmPos = 0;
  m_wfx = plat::PcmFormat(m_pFrameReader->GetMode() == 3 ? 1 : 2, freq, 16);
  return true;
}

HRESULT C_WaveSoundRead::Close() {
  if (m_pFrameReader) m_pFrameReader->Close();
  if (m_hmmio) mmioClose(m_hmmio, 0);
  m_hmmio = nullptr;
  m_nSourceKind = 0;
  return S_OK;
}

HRESULT C_WaveSoundRead::Reset() {
  if (m_nSourceKind == 1) return FindData() ? S_OK : E_FAIL;
  if (m_nSourceKind == 2) {
    if (m_pFrameReader->Seek(0) < 0) return E_FAIL;
    RewindMpeg();
    return S_OK;
  }
  return E_FAIL;
}

void C_WaveSoundRead::RewindMpeg() {
  // The reservoir and the filters hold the end of the stream: a decode from the
  // start must not see them.
  m_pDecoder->Reset();
  m_gapless.Restart();
  m_nPcmBytes = m_nPcmPos = 0;
}

// Copies straight out of the mmio buffer. Without the closing mmioSetInfo the file position would
// not follow the bytes taken. Returns less than size at the end of the data or of the file.
UINT C_WaveSoundRead::ReadData(UINT size, BYTE* pBuffer) {
  MMIOINFO info;
  if (mmioGetInfo(m_hmmio, &info, 0) != 0) return 0;
  const UINT want = std::min<UINT>(size, m_ck.cksize);
  UINT done = 0;
  while (done < want) {
    if (info.pchNext == info.pchEndRead) {
      if (mmioAdvance(m_hmmio, &info, MMIO_READ) != 0 || info.pchNext == info.pchEndRead) {
        // With the subtraction after the loop this leaves a remaining size of 0, so later calls
        // deliver nothing.
        m_ck.cksize = done;  // the file ended early: so does the data
        break;
      }
    }
    const UINT n = std::min<UINT>(want - done, (UINT)(info.pchEndRead - info.pchNext));
    std::memcpy(pBuffer + done, info.pchNext, n);
    info.pchNext += n;
    done += n;
  }
  mmioSetInfo(m_hmmio, &info, 0);
  m_ck.cksize -= done;
  return done;
}

HRESULT C_WaveSoundRead::Read(UINT size, BYTE* pBuffer, UINT* pCount) {
  if (pCount) *pCount = 0;
  if (!pBuffer || !pCount) return E_FAIL;
  if (m_nSourceKind == 2) return ReadMpeg(size, pBuffer, pCount);
  if (m_nSourceKind != 1) return E_FAIL;
  if (m_wFormatTag == WAVE_FORMAT_IMA_ADPCM) return ReadAdpcm(size, pBuffer, pCount);
  *pCount = ReadData(size, pBuffer);
  // The end of PCM data is no error: the caller sees it as a count below size.
  return S_OK;
}

// Hands out what is left of the last block first, then decodes whole blocks into the caller's
// buffer, going through m_abRest when only part of one fits. With blocks of 1010 bytes and a size
// of 1500, the first goes to pBuffer, 490 bytes of the second follow, and 520 wait from m_nRestPos
// on.
HRESULT C_WaveSoundRead::ReadAdpcm(UINT size, BYTE* pBuffer, UINT* pCount) {
  UINT done = 0;
  const std::size_t rest = m_abRest.size() - m_nRestPos;
  if (rest) {
    const UINT n = (UINT)std::min<std::size_t>(rest, size);
    std::memcpy(pBuffer, m_abRest.data() + m_nRestPos, n);
    m_nRestPos += n;
    done = n;
  }
  const int channels = m_wfxSource.nChannels;
  const UINT blockOut = (UINT)m_nSamplesPerBlock * channels * 2;
  while (done < size) {
    if (m_ck.cksize < m_wfxSource.nBlockAlign || ReadData(m_wfxSource.nBlockAlign, m_abBlock.data()) <
                                                      m_wfxSource.nBlockAlign) {
      *pCount = done;
      return 1;  // no further whole block
    }
    if (size - done >= blockOut) {
      DecodeImaAdpcmBlock(m_abBlock.data(), channels, m_nSamplesPerBlock, pBuffer + done);
      done += blockOut;
      continue;
    }
    m_abRest.resize(blockOut);
    DecodeImaAdpcmBlock(m_abBlock.data(), channels, m_nSamplesPerBlock, m_abRest.data());
    const UINT n = size - done;
    std::memcpy(pBuffer + done, m_abRest.data(), n);
    m_nRestPos = n;
    done = size;
  }
  *pCount = done;
  return S_OK;
}

HRESULT C_WaveSoundRead::ReadMpeg(UINT size, BYTE* pBuffer, UINT* pCount) {
  UINT done = 0;
  bool rewound = false, soundSinceRewind = false;
  int framesSinceRewind = 0;
  const BYTE* pcm = reinterpret_cast<const BYTE*>(m_asPcm.data());
  while (done < size) {
    if (m_nPcmPos < m_nPcmBytes) {
      const UINT n = std::min<UINT>(size - done, (UINT)(m_nPcmBytes - m_nPcmPos));
      std::memcpy(pBuffer + done, pcm + m_nPcmPos, n);
      m_nPcmPos += (int)n;
      done += n;
      continue;
    }
    int mainLength = 0, version = 0, mode = 0, modeExt = 0, freq = 0;
    const DWORD* frame = m_pFrameReader->ReadFrame(&mainLength, &version, &mode, &modeExt, &freq);
    if (!frame) {
      // The stream repeats from its start. Without a first frame, or after a whole
      // pass that gave no sound, there is nothing to repeat.
      if (rewound && (framesSinceRewind == 0 || !soundSinceRewind)) {
        *pCount = done;
        return E_FAIL;
      }
      if (m_pFrameReader->Seek(0) < 0) {
        *pCount = done;
        return E_FAIL;
      }
      RewindMpeg();
      rewound = true;
      soundSinceRewind = false;
      framesSinceRewind = 0;
      continue;
    }
    ++framesSinceRewind;
    int samples = 0;
    if (!m_pDecoder->DecodeFrame(frame, mainLength, m_asPcm.data(), &samples, version, mode, freq, modeExt) ||
        samples <= 0)
      continue;
    soundSinceRewind = true;
    // The encoder's delay at the start and padding at the end are not sound.
    samples = m_gapless.Trim(m_asPcm.data(), std::min(samples, kPcmBufferBytes / 2));
    // samples counts 16-bit values over all channels, hence two bytes each. When the trim leaves
    // 0, the loop goes on to the next frame.
    m_nPcmBytes = samples * 2;
    m_nPcmPos = 0;
  }
  *pCount = done;
  return S_OK;
}

DWORD C_WaveSoundRead::GetSize() const {
  // Four bits become sixteen, so four times the data is an upper figure. Block headers make the
  // sound shorter: a 256-byte mono block of 505 samples gives 1010 bytes, not 1024.
  if (m_nSourceKind == 1) return m_wFormatTag == WAVE_FORMAT_IMA_ADPCM ? m_dwDataSize * 4 : m_dwDataSize;
  if (m_nSourceKind == 2) return (DWORD)m_pFrameReader->GetStreamLength();
  return 0;
}

int C_WaveSoundRead::GetFormatTag() const {
  // Bits 17 and 18 of the frame header hold the layer code, which is 1 for Layer III.
  if (m_nSourceKind == 2) return (int)((m_pFrameReader->GetFirstHeader() >> 17) & 3);
  return m_wFormatTag;
}
