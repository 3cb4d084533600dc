// Decodes MPEG-1 and MPEG-2 audio layer III frames (as C_MpegFrameReader delivers
// them) into interleaved signed 16-bit samples: side information, the bit reservoir,
// scale factors, Huffman decoding, requantisation, middle/side and intensity stereo,
// alias reduction, the hybrid filter and the polyphase synthesis.
#pragma once

#include <memory>

#include "engine/Mp3Synth.h"
#include "platform/WinTypes.h"

// Optional observer of the decoded sound (the wave reader sets none).
class C_Mp3Spectrum {
 public:
  virtual ~C_Mp3Spectrum() = default;
  // Each synthesised sample before clipping; the returned value is written instead.
  virtual short OnSample(int nChannel, double dSample) = 0;
  // After each granule of channel 0: per sub-band, the sum of the absolute sub-band
  // values since the start of the frame.
  virtual void OnSubbandSums(const double* pdSums) = 0;
};

class C_Mp3Decoder {
 public:
  static constexpr int kReservoirBytes = 4096;
  static constexpr int kMainPadding = 64;  // zeros after a frame's main data for the bit reader

  C_Mp3Decoder();
  ~C_Mp3Decoder();
  C_Mp3Decoder(const C_Mp3Decoder&) = delete;
  C_Mp3Decoder& operator=(const C_Mp3Decoder&) = delete;

  BOOL Init(int nVersion, int nMode, int nModeExt, int nSampleFreqIndex, C_Mp3Spectrum* pSpectrum);
  void Reset();
  // Decodes one frame into psOut and adds the number of samples written (all channels
  // counted) to *pnSamples. FALSE when the frame gave no samples.
  BOOL DecodeFrame(const DWORD* pdwFrame, int nMainDataLength, short* psOut, int* pnSamples, int nVersion,
                   int nMode, int nSampleFreqIndex, int nModeExt);

  int GetChannels() const { return m_nChannels; }
  int GetGranules() const { return m_nGranules; }

 private:
  struct GranuleInfo {
    int part23Length, bigValues, globalGain, sfCompress;
    int windowSwitching, blockType, mixed;
    int tableSelect[3], subblockGain[3], region0Count, region1Count;
    int preflag, sfScale, count1Table;
  };
  struct ScaleFactors {
    int lng[22];
    int shrt[13][3];
    int isMaxLong[22];   // intensity position that marks a band as not intensity-coded
    int isMaxShort[13];
  };
  struct BitStream;

  BOOL ReadSideInfo(const DWORD* pdwFrame, int nVersion, int nFrameChannels);
  void AppendReservoir(const DWORD* pdwFrame, int nOffset, int nLength);
  void ReadScaleFactors(BitStream& bs, int gr, int ch, int nModeExt);
  void ReadScaleFactorsLsf(BitStream& bs, int gr, int ch, int nModeExt);
  bool DecodeSpectrum(BitStream& bs, int gr, int ch, int nEndBit);
  void Requantize(int gr, int ch);
  void Stereo(int gr, int nMode, int nModeExt);
  void IntensityBands(int gr, int nMsStereo, bool lsf);
  void ApplyIntensity(int first, int count, int step, int pos, bool lsf, int sfCompress);
  void Reorder(int gr, int ch);
  void AliasReduce(int gr, int ch);
  void Hybrid(int gr, int ch);
  void Synthesize(int ch);
  void Interleave(int gr, short* psOut) const;

  int m_nChannels;      // output channels: 1 for single-channel mode, else 2
  int m_nFrameChannels; // channels coded in the current frame
  int m_nGranules;
  int m_nBandSet;
  int m_nVersion;
  int m_nMainDataBegin;
  int m_anScfsi[2][4];
  GranuleInfo m_aGranule[2][2];
  ScaleFactors m_aScale[2][2];
  alignas(32) float m_afSpectrum[2][576];
  int m_anQuant[2][576];
  int m_anNonZero[2];     // lines past which the spectrum is zero
  int m_anDirty[2];       // lines past which the spectrum array holds zeros
  alignas(32) float m_afOverlap[2][576];
  int m_anOverlapBands[2];  // sub-bands whose overlap values may be non-zero
  // Hybrid filter output: [sub-band][time slot], rows padded for the synthesis.
  alignas(32) float m_afSubband[2][32 * C_Mp3SynthFilter::kSlotStride];
  std::unique_ptr<C_Mp3SynthFilter> m_pFilter[2];
  alignas(32) short m_asPcm[2][576];  // one granule's samples per channel
  // Bit reservoir: a ring of main data and a linear copy of one frame's main data.
  BYTE m_abReservoir[kReservoirBytes];
  int m_nAppended;   // bytes appended (moves back by the ring size with the read position)
  int m_nFilled;     // bytes held since the last reset, at most the ring size
  long m_lReadBits;  // read position in bits
  BYTE m_abMain[kReservoirBytes + kMainPadding];
  C_Mp3Spectrum* m_pSpectrum;
  double m_adBandSums[32];
};
