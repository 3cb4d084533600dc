// The transport's records and the two stream readers: the message header and sender
// block as bytes, the direct links' message reader and the game server's frame
// reader, each fed the same bytes in different pieces.
#include <gtest/gtest.h>

#include "net/FrameReader.h"
#include "net/NetLink.h"
#include "net/NetPacket.h"
#include "net/UDPPeer.h"
#include "support/net/NetDoubles.h"

using nettest::Concat;
using nettest::Message;

namespace {

// Feeds the stream in pieces of the given sizes (the rest in one last piece).
template <class Reader, class Out>
bool FeedInPieces(Reader& reader, const std::vector<BYTE>& stream, const std::vector<std::size_t>& pieces, Out& out) {
  std::size_t at = 0;
  bool ok = true;
  for (std::size_t n : pieces) {
    n = std::min(n, stream.size() - at);
    ok = reader.Feed(stream.data() + at, n, out) && ok;
    at += n;
  }
  return reader.Feed(stream.data() + at, stream.size() - at, out) && ok;
}

}  // namespace

TEST(NetRecords, HeaderAndSenderAreLittleEndianFieldByField) {
  QEMMSG_HEADER h;
  h.type = 0x701;
  h.size = 8;
  h.sequence = 0x1234;
  h.status = 'F';
  h.retry = 3;
  BYTE bytes[8];
  h.Write(bytes);
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 8), (std::vector<BYTE>{0x01, 0x07, 8, 0, 0x34, 0x12, 'F', 3}));
  QEMMSG_HEADER back;
  EXPECT_FALSE(QEMMSG_HEADER::Read(bytes, 7, back));
  ASSERT_TRUE(QEMMSG_HEADER::Read(bytes, 8, back));
  EXPECT_EQ(back.sequence, 0x1234);
  // The size reads signed: a message is at most 32767 bytes.
  const BYTE big[8] = {0, 0, 0x00, 0x80, 0, 0, 0, 0};
  EXPECT_EQ(NetMsgSize(big), -32768);

  QEMMSG_SENDER s;
  s.userId = 0x01020304;
  std::strcpy(s.name, "Lin");
  s.attribute = 7;
  BYTE block[16];
  std::memset(block, 0xEE, sizeof(block));
  s.Write(block);
  EXPECT_EQ(std::vector<BYTE>(block, block + 16),
            (std::vector<BYTE>{4, 3, 2, 1, 'L', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 7}));
  // A name field without a terminator still reads as a terminated name.
  std::memset(block + 4, 'x', 11);
  QEMMSG_SENDER r;
  ASSERT_TRUE(QEMMSG_SENDER::Read(block, 16, r));
  EXPECT_EQ(std::string(r.name), std::string(10, 'x'));
  EXPECT_FALSE(QEMMSG_SENDER::Read(block, 15, r));
}

TEST(NetRecords, CopiesAndDatagramsNeedTheirWholeHeader) {
  const auto m = Message(0x405, 2, 4);
  BYTE* copy = CopyNetMessage(m.data());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::vector<BYTE>(copy, copy + 12), m);
  FreeNetMessage(copy);
  auto shortOne = Message(0x405);
  shortOne[2] = 4;  // size field 4
  EXPECT_EQ(CopyNetMessage(shortOne.data()), nullptr);

  struct Case {
    std::vector<BYTE> bytes;
    bool kept;
  } cases[] = {
      {Message(0x213), true},
      {Message(0x501, 1, 30), true},
      {std::vector<BYTE>{0x13, 0x02, 7, 0, 0, 0, 0}, false},  // shorter than a header
      {Concat({Message(0x213), {0}}), false},                 // longer than its size
      {std::vector<BYTE>(20, 0), false},                      // size field 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(CUDPPeer::KeepDatagram(c.bytes.data(), static_cast<int>(c.bytes.size())), c.kept) << c.bytes.size();
}

// Two messages in one piece come out as two, one in three pieces as one, and nothing
// partial ever comes out.
TEST(NetRecords, LinkReaderCutsWholeMessagesWhateverThePieces) {
  const auto a = Message(0x604, 0, 24, 0xA1);
  const auto b = Message(0x600);
  const auto c = Message(0x605, 0, 100, 0xC3);
  const auto stream = Concat({a, b, c});
  const std::vector<std::vector<std::size_t>> splits = {
      {}, {1}, {7}, {8}, {31}, {32}, {33}, {3, 30, 50}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {40, 1}};
  for (const auto& pieces : splits) {
    CLinkReader reader;
    std::vector<NetMessagePtr> out;
    EXPECT_TRUE(FeedInPieces(reader, stream, pieces, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::vector<BYTE>(out[0].get(), out[0].get() + a.size()), a);
    EXPECT_EQ(std::vector<BYTE>(out[1].get(), out[1].get() + b.size()), b);
    EXPECT_EQ(std::vector<BYTE>(out[2].get(), out[2].get() + c.size()), c);
    EXPECT_EQ(reader.Buffered(), 0u);
  }
  CLinkReader reader;
  std::vector<NetMessagePtr> out;
  EXPECT_TRUE(reader.Feed(c.data(), c.size() - 1, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(reader.Buffered(), c.size() - 1);
}

// A size field below 8 (signed, so 0x8000 and above count too) ends the stream; what
// came whole before it is still handed on, nothing after it.
TEST(NetRecords, LinkReaderStopsAtABadSize) {
  for (WORD badSize : {WORD{4}, WORD{0}, WORD{7}, WORD{0x8000}, WORD{0xFFFF}}) {
    auto bad = Message(0x604, 0, 8);
    bad[2] = static_cast<BYTE>(badSize);
    bad[3] = static_cast<BYTE>(badSize >> 8);
    const auto stream = Concat({Message(0x600), bad, Message(0x601)});
    CLinkReader reader;
    std::vector<NetMessagePtr> out;
    EXPECT_FALSE(reader.Feed(stream.data(), stream.size(), out)) << badSize;
    EXPECT_EQ(out.size(), 1u) << badSize;
    EXPECT_FALSE(reader.Feed(Message(0x600).data(), 8, out));
    EXPECT_EQ(out.size(), 1u);
  }
}

TEST(NetRecords, FrameReaderRebuildsSplitFrames) {
  const auto f1 = nettest::Frame(0, 0, nettest::Inner(0x60, 3));
  const auto f2 = nettest::Frame(1, 0x2222, {});
  const auto f3 = nettest::Frame(0, 0, nettest::Inner(0x61, 200));
  const auto stream = Concat({f1, f2, f3});
  // {1}: the frame length itself arrives in two pieces.
  for (const auto& pieces : std::vector<std::vector<std::size_t>>{{}, {1}, {1, 1}, {12}, {13, 1}, {2, 5, 5, 3}}) {
    CFrameReader reader;
    std::vector<std::vector<BYTE>> out;
    EXPECT_TRUE(FeedInPieces(reader, stream, pieces, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], f1);
    EXPECT_EQ(out[1], f2);
    EXPECT_EQ(out[2], f3);
  }
  for (std::vector<BYTE> bad : {std::vector<BYTE>{6, 0, 0, 0, 0, 0}, std::vector<BYTE>{0xFF, 0xFF}, std::vector<BYTE>{0, 0}}) {
    CFrameReader reader;
    std::vector<std::vector<BYTE>> out;
    const auto s = Concat({f2, bad, f1});
    EXPECT_FALSE(reader.Feed(s.data(), s.size(), out));
    EXPECT_EQ(out.size(), 1u);
  }
}
