/*
 * Checks the mmio calls on RIFF data and on plain files, read from a temporary folder or straight
 * from memory. The chunk tests share one small form whose offsets can be worked out by hand, and
 * they depend on the file position that each descend, ascend or seek leaves for the next call. The
 * buffer test takes bytes directly through the pointers of MMIOINFO and hands them back before it
 * reads normally again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/RiffWriter.h"
#include "platform/Mmio.h"
#include "support/TempDir.h"

using fixtures::Bytes;

namespace {

// i * 7 alone repeats every 256 bytes; adding i >> 8 shifts each block, so data read from a
// neighbouring block does not compare equal. With seed 3, byte 0 is 3 and byte 256 is 4.
Bytes Filled(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = (std::uint8_t)(seed + i * 7 + (i >> 8));
  return b;
}

// A RIFF form with an odd-sized chunk (padded), a list and a large chunk.
Bytes SampleForm(const Bytes& big) {
  // Offsets: the form type is at 8, the odd chunk's header at 12 with its size at 16, its data at
  // 20 and the pad at 23. The list starts at 24 and ends at 46, where the big chunk begins.
  return fixtures::RiffList("RIFF", "TEST",
                            {fixtures::RiffChunk("odd ", Bytes{1, 2, 3}),
                             fixtures::RiffList("LIST", "INFO", {fixtures::RiffChunk("name", Bytes{'x', 'y'})}),
                             fixtures::RiffChunk("big ", big)});
}

TEST(Mmio, DescendFindsChunksInsideTheParentPastPaddingAndAscendSkipsThePad) {
  testutil::TempDir dir;
  const Bytes big = Filled(50000, 3);
  dir.Write("form.bin", fixtures::AsString(SampleForm(big)));
  HMMIO h = mmioOpen((dir / "form.bin").c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff;
  riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.dwDataOffset, 8u);
  MMCKINFO odd;
  // With no find flag the chunk at the current position is taken, which is the first one after the
  // form type.
  ASSERT_EQ(mmioDescend(h, &odd, &riff, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(odd.ckid, mmioFOURCC('o', 'd', 'd', ' '));
  EXPECT_EQ(odd.cksize, 3u);
  ASSERT_EQ(mmioAscend(h, &odd, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 24);  // 12 + 8 + 3 + pad
  MMCKINFO list;
  list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
  ASSERT_EQ(mmioDescend(h, &list, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
  MMCKINFO name;
  name.ckid = mmioFOURCC('n', 'a', 'm', 'e');
  ASSERT_EQ(mmioDescend(h, &name, &list, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  // A chunk outside the list is not found inside it.
  mmioSeek(h, (LONG)list.dwDataOffset + 4, SEEK_SET);
  // The big chunk's header directly follows the list, so only the parent's end stops this search
  // from finding it.
  MMCKINFO missing;
  missing.ckid = mmioFOURCC('b', 'i', 'g', ' ');
  EXPECT_EQ(mmioDescend(h, &missing, &list, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  // From the form's start it is, and its bytes read back whole.
  mmioSeek(h, (LONG)riff.dwDataOffset + 4, SEEK_SET);
  // The same structure serves again, so the failed search must have left its ckid in place.
  ASSERT_EQ(mmioDescend(h, &missing, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(missing.cksize, big.size());
  Bytes back(big.size());
  EXPECT_EQ(mmioRead(h, reinterpret_cast<char*>(back.data()), (LONG)back.size()), (LONG)big.size());
  EXPECT_EQ(back, big);
  mmioClose(h, 0);
}

TEST(Mmio, DescendStopsAtAChunkSizeThatRunsPastTheFile) {
  Bytes form = SampleForm(Filled(100, 1));
  Bytes copy = form;
  // Bytes 16 to 19 are the size field. In 32 bits, data offset 20 plus 0xFFFFFFFF wraps to 19,
  // back inside the file, so the search has to end instead of following that sum.
  copy[16] = 0xFF;  // the odd chunk claims about 4 GB
  copy[17] = copy[18] = copy[19] = 0xFF;
  {
    MMIOINFO info;
    // With no file name, the handle reads the caller's memory, so copy has to outlive it.
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(copy.data());
    info.cchBuffer = (LONG)copy.size();
    HMMIO h = mmioOpen(nullptr, &info, MMIO_READ);
    MMCKINFO riff;
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);
    MMCKINFO big;
    big.ckid = mmioFOURCC('b', 'i', 'g', ' ');
    EXPECT_EQ(mmioDescend(h, &big, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);
  }
}

TEST(Mmio, BufferedReadingThroughGetInfoAdvanceAndSetInfoWalksAFileLargerThanItsBuffer) {
  testutil::TempDir dir;
  const Bytes content = Filled(100000, 9);
  dir.Write("data.bin", fixtures::AsString(content));
  HMMIO h = mmioOpen((dir / "data.bin").c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  mmioSeek(h, 10, SEEK_SET);
  MMIOINFO info;
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  Bytes got;
  int refills = 0;
  while (got.size() < 60000) {
    // The caller moves pchNext itself; when it meets pchEndRead the buffer is used up and
    // mmioAdvance refills it.
    if (info.pchNext == info.pchEndRead) {
      // Bounds the loop should refills bring too little. The file has 100000 bytes, so its end is
      // not reached here.
      ASSERT_LT(++refills, 100);
      ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
      ASSERT_NE(info.pchNext, info.pchEndRead);
    }
    got.push_back((std::uint8_t)*info.pchNext++);
  }
  // Hands the moved pchNext back, so that the handle knows how far the caller has read: 10 + 60000
  // = 60010.
  ASSERT_EQ(mmioSetInfo(h, &info, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(got, Bytes(content.begin() + 10, content.begin() + 60010));
  // Plain reads go on where the buffer left off.
  char next[4];
  ASSERT_EQ(mmioRead(h, next, 4), 4);
  EXPECT_EQ((std::uint8_t)next[0], content[60010]);
  // At the end an advance leaves the buffer empty; a pointer outside it is refused.
  mmioSeek(h, 0, SEEK_END);
  // Fetched anew, because the seek made the earlier pointers stale.
  mmioGetInfo(h, &info, 0);
  ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
  EXPECT_EQ(info.pchNext, info.pchEndRead);
  info.pchNext = info.pchEndRead + 1;
  EXPECT_EQ(mmioSetInfo(h, &info, 0), (MMRESULT)MMIOERR_CANNOTREAD);
  EXPECT_EQ(mmioAdvance(h, &info, MMIO_READ), (MMRESULT)MMIOERR_CANNOTREAD);
  mmioClose(h, 0);
}

TEST(Mmio, OpensFilesWithoutRegardToCaseAndRefusesFoldersAndMissingFiles) {
  testutil::TempDir dir;
  dir.Write("Sound/Music/Theme.wav", "RIFF");
  dir.Write("Sound/folder/x", "");
  testutil::ScopedCwd cwd(dir.Path());
  HMMIO h = mmioOpen("sound\\music\\THEME.WAV", nullptr, MMIO_READ);
  ASSERT_NE(h, nullptr);
  char b[8];
  // Eight bytes are asked for and the file holds four: a short read returns the count it got.
  EXPECT_EQ(mmioRead(h, b, 8), 4);
  mmioClose(h, 0);
  // Passing an info structure gives the reason for a failed open as well as the null handle.
  MMIOINFO info;
  EXPECT_EQ(mmioOpen("sound\\folder", &info, MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, (UINT)MMIOERR_CANNOTOPEN);
  EXPECT_EQ(mmioOpen("sound\\none.wav", nullptr, MMIO_READ), nullptr);
}

}  // namespace
