// Finds and reads the frames of an MPEG audio stream through the multimedia file
// functions: the header of each frame, and its data after the header (and CRC) as
// big-endian 32-bit words for the layer III decoder.
//
// Files made by common encoders start with an ID3v2 tag (skipped by its size) and an
// information frame ("Xing" or "Info": a frame of silence carrying the frame count
// and the encoder's delay and padding), which is skipped; C_Mp3Gapless cuts the
// delay and padding out of the decoded sound.
#pragma once

#include "platform/Mmio.h"
#include "platform/WinTypes.h"

class C_MpegFrameReader {
 public:
  // Largest frame the header fields can describe (layer I rates, 32 kHz, padding).
  static constexpr int kMaxFrameBytes = 2048;

  C_MpegFrameReader();
  ~C_MpegFrameReader();
  C_MpegFrameReader(const C_MpegFrameReader&) = delete;
  C_MpegFrameReader& operator=(const C_MpegFrameReader&) = delete;

  BOOL Attach(HMMIO hmmio);    // a handle the caller opened and closes
  BOOL Open(const char* name); // opens, and later closes, its own handle
  void Close();

  // The next frame's data (null at the end of the stream or on a short read).
  const DWORD* ReadFrame(int* pnMainDataLength, int* pnVersion, int* pnMode, int* pnModeExt,
                         int* pnSampleFreqIndex);
  LONG Seek(LONG lPos);
  int CountFrames();

  // Fields of the current frame's header.
  int GetMode() const { return (int)((m_dwHeader >> 6) & 3); }
  int GetVersion() const { return (int)((m_dwHeader >> 19) & 1); }
  int GetModeExt() const { return (int)((m_dwHeader >> 4) & 3); }
  int GetSampleFreqIndex() const { return (int)((m_dwHeader >> 10) & 3); }
  int GetLayer() const { return (int)((m_dwHeader >> 17) & 3); }
  BOOL HasCrc() const { return ((m_dwHeader >> 16) & 1) == 0; }
  int GetBitRateIndex() const { return (int)((m_dwHeader >> 12) & 15); }
  BOOL IsPadded() const { return (m_dwHeader >> 9) & 1; }
  int GetSampleFreq() const;          // Hz
  int GetBitRate() const;             // kbit/s
  double GetFrameDuration() const;    // milliseconds
  int GetEstimatedFrameCount() const; // from the stream length
  double GetTotalDuration() const;    // milliseconds, from the estimate
  LONG GetStreamLength() const { return m_lStreamLength; }
  int GetFrameDataLength() const { return m_nFrameDataLength; }
  int GetMainDataLength() const { return m_nMainDataLength; }
  int GetSubbandLimit() const { return m_nSubbandLimit; }
  int GetJsBound() const { return m_nJsBound; }
  int GetFramesRead() const { return m_nFrameCount; }
  DWORD GetHeader() const { return m_dwHeader; }
  DWORD GetFirstHeader() const { return m_dwFirstHeader; }

  // Where the audio frames start: past the ID3v2 tags and the information frame.
  LONG GetDataStart() const { return m_lDataStart; }
  // From the information frame: audio frames in the stream (0 when not given) and the
  // samples per channel that the encoder put before and after the sound (0 when not
  // given).
  int GetTagFrames() const { return m_nTagFrames; }
  int GetEncoderDelay() const { return m_nEncoderDelay; }
  int GetEncoderPadding() const { return m_nEncoderPadding; }

 private:
  BOOL Start(HMMIO hmmio, BOOL bOwn);
  LONG SkipId3Tags();
  BOOL ReadInfoFrame();
  BOOL FindFrame();
  BOOL IsAcceptable(DWORD dwHeader) const;
  BOOL NextHeaderFollows(DWORD dwHeader) const;
  void ParseHeader();
  int FrameLength() const;
  void Restart(LONG lPos, BOOL bNewFirst);

  LONG m_lPos;                     // byte position of the next read
  HMMIO m_hmmio;
  DWORD m_dwHeader;                // current frame header, layer field = layer number
  DWORD m_dwFirstHeader;           // first frame's header as read
  BOOL m_bHaveFirst;               // the next frame found must match m_dwFirstHeader
  DWORD m_adwFrame[kMaxFrameBytes / 4 + 1];
  LONG m_lStreamLength;
  int m_nSubbandLimit;
  int m_nJsBound;
  int m_nFrameDataLength;          // frame length less the header
  int m_nMainDataLength;
  int m_nFrameCount;               // frames read since the last restart
  BOOL m_bOwnHandle;
  LONG m_lDataStart;               // the stream's start for restarts
  int m_nTagFrames;
  int m_nEncoderDelay;
  int m_nEncoderPadding;
};
