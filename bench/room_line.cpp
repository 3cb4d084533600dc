// A room line said by another member, as the panel hands it to the room: the
// received message cut to what the room's editor makes, then the line made and
// added to a full list (301 lines: the oldest goes), and one frame drawn on the
// headless display with the room on the screen stack. Each iteration is one line
// and its frame. Argument: the length of the text the member sent (40 bytes, what
// the editor makes, or 32,000, the most a message holds). Against: the 32,000-byte
// line laid out as it came, uncut.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "community/ChatRoom.h"
#include "community/PeerText.h"
#include "engine/DialogList.h"
#include "net/NetManager.h"
#include "support/HeadlessDriver.h"
#include "support/ResourceTexts.h"

namespace {

std::vector<BYTE> MemberLine(std::size_t length) {
  QEMMSG_ROOM_Text m;
  m.senderKey = 7;
  m.target = -1;
  m.text.assign(length, 'w');
  return m.Write();
}

void AddRoomLines(benchmark::State& state, bool bCut) {
  support::SetResStrings({{706, "%s came to %s"}, {709, "{/d%s/d} to %s:"}, {729, "everyone"}});
  support::HeadlessDriver driver;
  CChatRoom room;
  room.Init(nullptr, 0, 0);
  QEMMSG_ROOM_Enter member;
  member.memberKey = 7;
  std::snprintf(member.sender.name, sizeof(member.sender.name), "bob");
  const std::vector<BYTE> entered = member.Write();
  room.OnRoomMessage(entered.data(), entered.size());
  for (int i = 0; i < CChatRoom::kMostLines; ++i) room.AddNotice("line " + std::to_string(i));
  g_DialogList.Push(&room, FALSE);

  const std::vector<BYTE> said = MemberLine(static_cast<std::size_t>(state.range(0)));
  std::vector<BYTE> received(said.size());
  for (auto _ : state) {
    received.assign(said.begin(), said.end());
    if (bCut) CutPeerText(NET_CHANNEL_ROOM, received.data());
    room.OnRoomMessage(received.data(), received.size());
    driver.RunFrame(10);
  }
  g_DialogList.m_List.clear();
  support::ClearResStrings();
  state.counters["lines"] = room.Lines().GetItemCount();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
void AddRoomLine(benchmark::State& state) { AddRoomLines(state, true); }
BENCHMARK(AddRoomLine)->Arg(40)->Arg(32000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void AddRoomLineUncut(benchmark::State& state) { AddRoomLines(state, false); }
BENCHMARK(AddRoomLineUncut)->Arg(32000)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
