// The panel's queue and pump under a flood of strangers' datagrams: each iteration
// posts one burst of records as the window takes them and pumps until the queue is
// empty. Handed on: trade starts, which no trade takes (their handler does next to
// nothing), with the board in front or not. Held: trade invitations behind a covered
// board (no board at all here), which wait for it until what is held passes its
// bounds; from then on each one that comes makes a stranger's record give way, the
// cost this measures. Arguments: the records of a burst, the strangers who send them
// (in turn), the bytes of each record. The held runs start with the bound already
// reached, as in the middle of a flood. Last, what a frame costs while a covered
// board holds a flood: one pass of the pump over N held records, each from a
// stranger of its own, with nothing queued; and the heap bytes each held record
// takes (the record and its message included).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "community/ChatInterface.h"
#include "net/NetManager.h"
#include "net/NetTally.h"
#include "support/TempDir.h"

namespace {

std::vector<BYTE> PumpRecordBytes(SHORT type, std::size_t bytes) {
  QEMGAMEMSG_Sender m;
  m.type = type;
  m.sender.userId = 70000;
  std::vector<BYTE> message = m.Write();
  if (bytes > message.size()) message.resize(bytes, 'p');
  message[2] = static_cast<BYTE>(message.size() & 0xFF);
  message[3] = static_cast<BYTE>(message.size() >> 8);
  return message;
}

// One datagram from stranger `who` (an address of its own), as the transport posts it:
// counted by the tally, as what comes from outside is.
void PostFromStranger(CChatInterface& panel, CNetTally& outside, const std::vector<BYTE>& bytes, std::size_t who) {
  auto* record = new NET_PACKET;
  record->pMsg = CopyNetMessage(bytes.data());
  outside.Admit(record->pMsg, bytes.size());
  record->addr.sin_addr = static_cast<DWORD>(0x0A000000u + who);
  record->addr.sin_port = 0x3930;
  record->nAddrLen = sizeof(SOCKADDR_IN);
  UINT msg = MSG_NET;
  WPARAM channel = NET_CHANNEL_UDP;
  LPARAM l = reinterpret_cast<LPARAM>(record);
  panel.WindowProc(&msg, &channel, &l);
}

void PostBurst(CChatInterface& panel, CNetTally& outside, const std::vector<BYTE>& bytes, std::size_t records,
               std::size_t strangers) {
  for (std::size_t i = 0; i < records; ++i) PostFromStranger(panel, outside, bytes, i % strangers);
  while (!panel.GetQueue().empty()) panel.PumpMessages();
}

void PumpFlood(benchmark::State& state, SHORT type) {
  const auto records = static_cast<std::size_t>(state.range(0));
  const auto strangers = static_cast<std::size_t>(state.range(1));
  const std::vector<BYTE> bytes = PumpRecordBytes(type, static_cast<std::size_t>(state.range(2)));
  testutil::TempDir dir;
  testutil::ScopedCwd cwd(dir.Path());
  const std::shared_ptr<CNetTally> outside = CNetTally::Make(SIZE_MAX);
  {
    auto panel = std::make_unique<CChatInterface>();
    // What is held reaches its bounds before the measure begins.
    PostBurst(*panel, *outside, bytes, 2 * CChatInterface::kMostQueued, strangers);
    for (auto _ : state) PostBurst(*panel, *outside, bytes, records, strangers);
    state.counters["held"] = static_cast<double>(panel->GetHeldCount());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}

void PumpHandedOn(benchmark::State& state) { PumpFlood(state, QEM_TRADE_START); }
BENCHMARK(PumpHandedOn)->Args({3000, 300, 1024})->Args({6000, 6000, 0})->Unit(benchmark::kMillisecond);

void PumpHeld(benchmark::State& state) { PumpFlood(state, QEM_TRADE_INVITE); }
BENCHMARK(PumpHeld)
    ->Args({3000, 300, 1024})
    ->Args({6000, 6000, 0})
    ->Args({12000, 12000, 0})
    ->Unit(benchmark::kMillisecond);

void PumpPassOverHeld(benchmark::State& state) {
  const auto held = static_cast<std::size_t>(state.range(0));
  const std::vector<BYTE> bytes = PumpRecordBytes(QEM_TRADE_INVITE, 0);
  testutil::TempDir dir;
  testutil::ScopedCwd cwd(dir.Path());
  const std::shared_ptr<CNetTally> outside = CNetTally::Make(SIZE_MAX);
  {
    auto panel = std::make_unique<CChatInterface>();
    const std::size_t before = mallinfo2().uordblks;
    PostBurst(*panel, *outside, bytes, held, held);
    const std::size_t after = mallinfo2().uordblks;
    for (auto _ : state) panel->PumpMessages();
    state.counters["held"] = static_cast<double>(panel->GetHeldCount());
    state.counters["bytes a held"] = static_cast<double>(after - before) / static_cast<double>(held);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * held));
}
BENCHMARK(PumpPassOverHeld)
    ->Name("a frame's pass with N held")
    ->ArgName("N")
    ->Arg(1000)
    ->Arg(static_cast<std::int64_t>(CChatInterface::kMostQueued))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
