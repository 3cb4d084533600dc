// IMA ADPCM as WAVE files store it: blocks that start with a header per channel
// (a 16-bit sample and a step index) followed by 4-bit codes, low nibble first;
// stereo blocks alternate four bytes (eight codes) of each channel.
#pragma once

#include "platform/WinTypes.h"

extern const int g_anImaStepTable[89];
extern const int g_anImaIndexTable[8];

// Whether a block of blockBytes can hold samplesPerBlock samples per channel (the
// header sample and (samplesPerBlock - 1) codes; stereo codes come in groups of eight).
bool ImaAdpcmBlockFits(int blockBytes, int channels, int samplesPerBlock);

// The next sample from one code, moving the predictor and the step index.
inline int ImaAdpcmDecodeNibble(int code, int& predictor, int& index) {
  const int step = g_anImaStepTable[index];
  int diff = step >> 3;
  if (code & 4) diff += step;
  if (code & 2) diff += step >> 1;
  if (code & 1) diff += step >> 2;
  predictor = (code & 8) ? predictor - diff : predictor + diff;
  if (predictor > 32767) predictor = 32767;
  if (predictor < -32768) predictor = -32768;
  index += g_anImaIndexTable[code & 7];
  if (index < 0) index = 0;
  if (index > 88) index = 88;
  return predictor;
}

// Decodes one block (which must fit, see above) into samplesPerBlock interleaved
// frames of little-endian 16-bit samples at out (any alignment).
void DecodeImaAdpcmBlock(const BYTE* block, int channels, int samplesPerBlock, BYTE* out);
