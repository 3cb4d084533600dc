// Cuts the encoder's delay and padding, as a stream's information frame gives them,
// out of the decoded sound, so that a track starts on its first sound and a looping
// track has no gap at its seam.
//
// Use: Init after C_MpegFrameReader::Attach; Trim every frame's samples after
// C_Mp3Decoder::DecodeFrame. To play the stream again from its start:
// C_MpegFrameReader::Seek (0), C_Mp3Decoder::Reset, Restart.
#pragma once

#include "engine/MpegFrameReader.h"

class C_Mp3Gapless {
 public:
  // Samples the layer III decoder itself puts before the sound (its filter bank).
  static constexpr int kDecoderDelay = 529;

  void Init(const C_MpegFrameReader& reader, int nChannels);
  void Restart() { m_lPos = 0; }
  // Keeps, in place, those of a frame's samples (all channels counted) that are
  // sound; returns how many were kept.
  int Trim(short* psSamples, int nSamples);

 private:
  int m_nChannels = 1;
  long m_lSkip = 0;   // samples per channel to drop at the start
  long m_lKeep = -1;  // samples per channel to keep after them; -1: all
  long m_lPos = 0;    // samples per channel decoded since the start
};
