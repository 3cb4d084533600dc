// Fuzz target of the MPEG audio reader and layer III decoder: the input is a sound
// file; every frame found is decoded and trimmed of the encoder's delay and padding,
// then the reader seeks and counts frames.
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/Mp3Decoder.h"
#include "engine/Mp3Gapless.h"
#include "engine/MpegFrameReader.h"
#include "fixtures/Mp3Writer.h"
#include "platform/Mmio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);  // the memory file needs a writable pointer type
  MMIOINFO info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(bytes.data());
  info.cchBuffer = static_cast<LONG>(bytes.size());
  HMMIO h = mmioOpen(nullptr, &info, MMIO_READ);
  if (!h) return 0;
  {
    C_MpegFrameReader reader;
    if (reader.Attach(h)) {
      C_Mp3Decoder decoder;
      decoder.Init(reader.GetVersion(), reader.GetMode(), reader.GetModeExt(), reader.GetSampleFreqIndex(),
                   nullptr);
      C_Mp3Gapless gapless;
      gapless.Init(reader, decoder.GetChannels());
      static short pcm[1152 * 2];
      int mainLength = 0, version = 0, mode = 0, modeExt = 0, freq = 0;
      for (int pass = 0; pass < 2; ++pass) {
        int frames = 0;
        while (frames++ < 4000) {
          const DWORD* frame = reader.ReadFrame(&mainLength, &version, &mode, &modeExt, &freq);
          if (!frame) break;
          int count = 0;
          if (decoder.DecodeFrame(frame, mainLength, pcm, &count, version, mode, freq, modeExt))
            gapless.Trim(pcm, count);
        }
        // A jump back into the middle, as a rewind or seek does.
        decoder.Reset();
        gapless.Restart();
        reader.Seek(reader.GetStreamLength() / 2);
      }
      reader.CountFrames();
      reader.Close();
    }
  }
  mmioClose(h, 0);
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using fixtures::Mp3FrameLayout;
  std::vector<std::vector<std::uint8_t>> seeds;
  auto stream = [](const std::vector<Mp3FrameLayout>& frames, std::vector<std::uint8_t> prefix = {}) {
    for (const Mp3FrameLayout& f : frames) {
      const std::vector<std::uint8_t> b = fixtures::WriteMp3Frame(f);
      prefix.insert(prefix.end(), b.begin(), b.end());
    }
    return prefix;
  };
  // Frames with sound: pairs of values in both granules, some borrowing from the
  // reservoir; stereo variants with middle/side and intensity; MPEG-2; CRC; a tag.
  Mp3FrameLayout loud;
  fixtures::Mp3BitWriter w;
  for (int gr = 0; gr < 2; ++gr) {
    loud.granule[gr][0] = fixtures::Mp3PairsGranule(30, 200);
    fixtures::PutMp3Pairs(w, 30);
  }
  loud.mainData = w.Bytes();
  Mp3FrameLayout borrowing = loud;
  borrowing.mainDataBegin = 40;
  seeds.push_back(stream({loud, borrowing, loud, borrowing}));
  Mp3FrameLayout joint;
  joint.mode = 1;
  joint.modeExt = 3;
  fixtures::Mp3BitWriter j;
  for (int gr = 0; gr < 2; ++gr) {
    joint.granule[gr][0] = fixtures::Mp3PairsGranule(10, 190);
    fixtures::PutMp3Pairs(j, 10);
    joint.granule[gr][1].sfCompress = 4;
    joint.granule[gr][1].part23Length = 33;
    for (int band = 0; band < 11; ++band) j.Put(band % 8, 3);
  }
  joint.mainData = j.Bytes();
  seeds.push_back(stream({joint, joint, joint}));
  Mp3FrameLayout lsf;
  lsf.version = 0;
  lsf.bitRateIndex = 8;
  lsf.granule[0][0] = fixtures::Mp3PairsGranule(20, 180);
  lsf.granule[0][0].blockType = 2;
  fixtures::Mp3BitWriter l;
  fixtures::PutMp3Pairs(l, 20);
  lsf.mainData = l.Bytes();
  seeds.push_back(stream({lsf, lsf, lsf}, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 'j', 'u', 'n', 'k'}));
  Mp3FrameLayout crc = loud;
  crc.crc = true;
  crc.mode = 0;
  crc.granule[0][1] = crc.granule[0][0];
  seeds.push_back(stream({crc, crc}));
  // MPEG-2 joint stereo with intensity and middle/side over every block type.
  fixtures::Mp3NoiseLayout noise;
  noise.version = 0;
  noise.bitRateIndex = 14;
  noise.frames = 4;
  noise.seed = 2;
  seeds.push_back(fixtures::WriteMp3NoiseStream(noise));
  // As common encoders write files: a tag, the information frame, the sound.
  fixtures::Mp3NoiseLayout song;
  song.frames = 3;
  Mp3FrameLayout like;
  like.bitRateIndex = song.bitRateIndex;
  like.mode = song.mode;
  like.modeExt = song.modeExt;
  std::vector<std::uint8_t> encoded = fixtures::WriteId3Tag(u"Song");
  for (const auto& part : {fixtures::WriteMp3InfoFrame(like, 3, 576, 1000), fixtures::WriteMp3NoiseStream(song)})
    encoded.insert(encoded.end(), part.begin(), part.end());
  seeds.push_back(encoded);
  // Information frames alone, in stereo at 40 kbit/s and 32 kHz, whose encoder
  // extension after the whole tag ends at the frame's last byte (180 bytes) or lacks
  // that byte (181 bytes, with a CRC): a field read one byte further than the first,
  // or the second's extension taken, reads past the frame.
  for (const bool crcAndPadding : {false, true}) {
    Mp3FrameLayout tight;
    tight.sampleFreqIndex = 2;
    tight.bitRateIndex = 2;
    tight.mode = 0;
    tight.crc = tight.padding = crcAndPadding;
    seeds.push_back(fixtures::WriteMp3InfoFrame(tight, 3, 576, 1000));
  }
  // Every field at the last entry of the table it indexes or at its bound (the last
  // bit rate and sampling rate, Huffman tables 31, 24 and 15, the count1 table 1, the
  // last scale-factor compression, 288 big values), then one past: 289 big values,
  // and the header's reserved bit rate and sampling rate.
  for (const bool stereo : {false, true}) {
    Mp3FrameLayout edge;
    edge.bitRateIndex = 14;
    edge.sampleFreqIndex = 2;
    edge.mode = stereo ? 1 : 3;
    edge.modeExt = stereo ? 3 : 0;
    for (auto& granule : edge.granule)
      for (fixtures::Mp3GranuleLayout& g : granule) {
        g.part23Length = 4095;
        g.bigValues = 288;
        g.globalGain = 255;
        g.sfCompress = 15;
        g.tableSelect[0] = 31;
        g.tableSelect[1] = 24;
        g.tableSelect[2] = 15;
        g.count1Table = 1;
      }
    edge.mainData.assign(static_cast<std::size_t>(fixtures::Mp3MainDataLength(edge)), 0xA5);
    Mp3FrameLayout past = edge;
    for (auto& granule : past.granule)
      for (fixtures::Mp3GranuleLayout& g : granule) g.bigValues = 289;
    seeds.push_back(stream({edge, edge, past, edge}));
  }
  // The header's third byte holds the bit rate (high four bits) and the sampling rate
  // (the next two): a frame with each at its reserved value.
  for (const std::uint8_t reserved : {0xF0, 0x0C}) {
    std::vector<std::uint8_t> frame = fixtures::WriteMp3Frame(loud);
    frame[2] |= reserved;
    std::vector<std::uint8_t> s = stream({loud});
    s.insert(s.end(), frame.begin(), frame.end());
    seeds.push_back(stream({loud}, s));
  }
  return seeds;
}
