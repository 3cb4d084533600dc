// C_WaveSoundRead: opens one sound file and delivers its sound as PCM bytes in the
// format a sound buffer is made with. RIFF WAVE files hold PCM (passed through) or
// IMA ADPCM (decoded block by block); any other file is taken as an MPEG audio
// stream and decoded frame by frame, repeating from its start when it ends.
#pragma once

#include <memory>
#include <vector>

#include "engine/Mp3Gapless.h"
#include "platform/Mmio.h"
#include "platform/Sound.h"
#include "platform/WinTypes.h"

class C_MpegFrameReader;
class C_Mp3Decoder;

class C_WaveSoundRead {
 public:
  static constexpr int kPcmBufferBytes = 9216;

  C_WaveSoundRead();
  virtual ~C_WaveSoundRead();
  C_WaveSoundRead(const C_WaveSoundRead&) = delete;
  C_WaveSoundRead& operator=(const C_WaveSoundRead&) = delete;

  // 0 on success, E_FAIL otherwise.
  HRESULT Open(const char* name);
  // The same on a handle already open (a memory file); the reader closes it.
  HRESULT OpenHandle(HMMIO hmmio);
  WAVEFORMATEX* GetFormat() { return &m_wfx; }
  // Back to the first byte of sound: 0 or E_FAIL.
  HRESULT Reset();
  // Delivers up to size bytes (the count in *pCount): 0; 1 when an ADPCM file has
  // no further whole block; E_FAIL when an MPEG stream has no frame at all.
  HRESULT Read(UINT size, BYTE* pBuffer, UINT* pCount);
  // Bytes of sound the file holds (ADPCM: four times its data; MPEG: the file's length).
  DWORD GetSize() const;
  // The file's format tag, or the layer bits of an MPEG stream's first frame header.
  int GetFormatTag() const;
  DWORD GetRiffSize() const { return m_ckRiff.cksize; }
  HRESULT Close();

 private:
  void FreeFormats();
  bool ParseRiff();
  bool ReadFormatChunk(const MMCKINFO& ck);
  bool FindData();
  bool StartMpeg();
  UINT ReadData(UINT size, BYTE* pBuffer);
  HRESULT ReadAdpcm(UINT size, BYTE* pBuffer, UINT* pCount);
  HRESULT ReadMpeg(UINT size, BYTE* pBuffer, UINT* pCount);
  void RewindMpeg();

  WAVEFORMATEX m_wfx{};          // what Read delivers
  HMMIO m_hmmio = nullptr;
  MMCKINFO m_ck{};               // the data chunk; its size counts down as it is read
  MMCKINFO m_ckRiff{};
  DWORD m_dwDataSize = 0;
  WAVEFORMATEX m_wfxSource{};    // an ADPCM file's format, with its extra bytes
  std::vector<BYTE> m_abSourceExtra;
  int m_nSamplesPerBlock = 0;
  std::vector<BYTE> m_abBlock;   // one ADPCM block
  std::vector<BYTE> m_abRest;    // decoded and not yet delivered
  std::size_t m_nRestPos = 0;
  WORD m_wFormatTag = WAVE_FORMAT_PCM;
  std::unique_ptr<C_MpegFrameReader> m_pFrameReader;
  std::unique_ptr<C_Mp3Decoder> m_pDecoder;
  C_Mp3Gapless m_gapless;  // cuts the encoder's delay and padding, so loops have no gap
  int m_nSourceKind = 0;         // 1 RIFF WAVE, 2 MPEG stream
  std::vector<short> m_asPcm;    // decoded MPEG sound
  int m_nPcmBytes = 0, m_nPcmPos = 0;
};
