// A link's outbox under any order of records queued, sends the socket takes in part
// or refuses, failed sends and closes: the input is a script of steps. What the
// socket took is always the records queued, in order, each once, and no more; the
// bytes waiting never go beyond the bound; once a record is refused or the outbox
// was closed, it takes and sends nothing more.
#include <cstdio>
#include <cstdlib>

#include "FuzzSeeds.h"
#include "net/LinkOutbox.h"

namespace {

// The script's bytes, read in turn; zeros once it has ended.
class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Ended() const { return m_at >= m_size; }
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::size_t Word() { return Byte() | static_cast<std::size_t>(Byte()) << 8; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// A rule broken: the rule is named, and the run ends as a finding.
#define Check(holds)                                                        \
  do {                                                                      \
    if (!(holds)) {                                                         \
      std::fprintf(stderr, "link_outbox: broken: %s (line %d)\n", #holds, __LINE__); \
      std::abort();                                                         \
    }                                                                       \
  } while (false)

// The byte at a place of everything ever queued: records are told apart by where they stand.
BYTE PatternAt(std::size_t at) { return static_cast<BYTE>(at * 7 + (at >> 8)); }

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  // bound 4096; queue 316 bytes thrice; send 100 then would-block; send all; queue
  // past the bound; flush.
  return {{0x00, 0x10, 0, 0x3C, 0x01, 0, 0x3C, 0x01, 0, 0x3C, 0x01, 1, 2, 100, 0, 1, 1, 255, 255, 0},
          {0x00, 0x02, 0, 0xFF, 0x01, 0, 0xFF, 0x01, 1, 1, 3, 2, 1},
          {0x40, 0x00, 0, 0x30, 0x00, 1, 0, 3, 1, 1, 4}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script(data, size);
  const std::size_t bound = script.Word();
  CLinkOutbox outbox;
  std::size_t queued = 0;  // bytes the outbox took
  std::size_t taken = 0;   // bytes the socket took
  bool ended = false;      // refused or closed: nothing more goes in or out
  std::vector<BYTE> record;
  while (!script.Ended()) {
    switch (script.Byte() % 4) {
      case 0: {  // queue a record
        const std::size_t n = script.Word() % 0x8000 + 1;
        record.resize(n);
        for (std::size_t i = 0; i < n; ++i) record[i] = PatternAt(queued + i);
        const std::size_t before = outbox.Held();
        const bool took = outbox.Add(record.data(), n, bound);
        Check(!(took && ended));
        if (took) {
          queued += n;
          Check(outbox.Held() == before + n);
        } else {
          ended = true;
          Check(outbox.Held() == 0);
        }
        break;
      }
      case 1: {  // the socket takes what the script says, a part at a time
        const CLinkOutbox::Sent sent = outbox.Flush([&](const BYTE* bytes, int count) {
          Check(count > 0 && !ended);
          const std::uint8_t step = script.Byte();
          if (step == 255) return plat::kSocketError;
          if (step == 0 || script.Ended()) return plat::kSocketWouldBlock;
          const int n = std::min<int>(count, step * 16);
          for (int i = 0; i < n; ++i) Check(bytes[i] == PatternAt(taken + static_cast<std::size_t>(i)));
          taken += static_cast<std::size_t>(n);
          Check(taken <= queued);
          return n;
        });
        // A failed send leaves the outbox as it was: its link is to close, which
        // closes the outbox too (the next step may be that close).
        Check(sent != CLinkOutbox::Sent::Done || (outbox.Held() == 0 && taken == queued));
        if (sent != CLinkOutbox::Sent::Failed) Check(outbox.Waiting() == (sent == CLinkOutbox::Sent::Waiting));
        break;
      }
      case 2:  // the link closes
        outbox.Close();
        ended = true;
        Check(outbox.Held() == 0 && !outbox.Waiting());
        break;
      default:
        Check(outbox.Held() <= bound);
        Check(ended ? outbox.Held() == 0 : outbox.Held() == queued - taken);
        Check(!outbox.Stalled(0) || outbox.Waiting());
        break;
    }
  }
  return 0;
}
