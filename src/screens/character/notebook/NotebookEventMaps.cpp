// The notebook's event maps: a picture per map with a button per story event of its
// pass, enabled once the event has happened; a click replays the event.
#include <cstdio>

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "engine/DirtyRect.h"
#include "event/CommandRunner.h"
#include "data/EventPool.h"
#include "data/Switch.h"
#include "screens/character/notebook/PlayerInformation.h"

namespace {

// Three picture sets hang on this folder: node buttons in xx\, map backgrounds named ditu plus a
// number, and group buttons in bn\.
constexpr const char* kEventMapFolder = "uidata\\pvd\\playinfo\\notebook\\event_ui\\";

// x and y are offsets from the notebook's top left corner, added in PlaceEventMaps. The picture
// number names the button's file, so 7 loads xx\7.tgl, and two nodes may share one picture.
struct EventMapNodeSpec {
  int x, y, picture;
};
// One map's layout. Entry i of strings belongs to entry i of nodes, so both lists must keep the
// same order and length, except on map 0, which leaves strings empty.
struct EventMapSpec {
  std::vector<UINT> strings;  // the record names (map 0: none, its records in order)
  std::vector<EventMapNodeSpec> nodes;
  // Pairs of a node's index and how many further records it replays: {7, 2} lets node 7 play its
  // own record and the two after it.
  std::vector<std::pair<int, int>> chains;
};

// Both ends are included: 917 to 927 gives 11 ids, one for each of map 1's 11 nodes.
std::vector<UINT> StringRange(UINT first, UINT last) {
  std::vector<UINT> v;
  for (UINT s = first; s <= last; ++s) v.push_back(s);
  return v;
}

// Maps 5 to 8 share this layout of five nodes and differ in their record names alone.
std::vector<EventMapNodeSpec> LateMapNodes() {
  return {{94, 226, 1}, {127, 226, 2}, {161, 226, 3}, {196, 226, 4}, {231, 226, 5}};
}

// Built once, on the first call, and indexed by map number. An id left out of a strings list goes
// with a chain: on map 2 the id 931 is followed by 933, and node 1 there carries one extra record.
// The node counts must agree with the counts in InitEventMaps.
const std::vector<EventMapSpec>& EventMapSpecs() {
  static const std::vector<EventMapSpec> specs = {
      {{},
       {{64, 226, 1}, {98, 226, 2}, {132, 226, 3}, {165, 226, 4}, {200, 226, 5}, {237, 196, 6}, {256, 254, 7},
        {271, 196, 7}, {308, 226, 8}, {341, 226, 9}},
       {}},
      {StringRange(917, 927),
       {{64, 226, 1}, {98, 226, 2}, {132, 226, 3}, {165, 226, 4}, {208, 197, 5}, {208, 256, 5}, {241, 197, 6},
        {241, 256, 6}, {284, 173, 7}, {284, 223, 7}, {342, 227, 8}},
       {{10, 1}}},
      {{930, 931, 933, 934, 935, 936, 937, 938, 941, 943, 944, 945, 946, 947, 948, 949, 951, 952, 953},
       {{64, 192, 1},   {98, 192, 2},   {132, 192, 3},  {166, 192, 4},  {200, 192, 5},  {256, 163, 6},  {237, 220, 6},
        {270, 220, 7},  {309, 192, 8},  {88, 226, 9},   {88, 285, 9},   {124, 226, 10}, {124, 285, 10}, {166, 226, 11},
        {166, 258, 11}, {166, 308, 11}, {220, 256, 12}, {256, 256, 13}, {341, 255, 14}},
       {{1, 1}, {7, 2}, {8, 1}, {15, 1}, {18, 1}}},
      {{956, 957, 958, 960, 961, 964, 965, 966, 967},
       {{64, 226, 1}, {98, 226, 2}, {132, 226, 3}, {165, 226, 4}, {208, 197, 5}, {208, 256, 5}, {241, 197, 6},
        {241, 256, 6}, {341, 225, 7}},
       {{2, 1}, {4, 2}}},
      {{969, 970, 971, 972, 973, 974, 975, 976, 977, 978, 979, 980, 982},
       {{64, 226, 1}, {98, 226, 2}, {132, 226, 3}, {165, 226, 4}, {207, 193, 5}, {207, 226, 5}, {207, 260, 5},
        {242, 193, 6}, {242, 226, 6}, {242, 260, 6}, {281, 226, 7}, {314, 226, 8}, {346, 226, 9}},
       {{11, 1}}},
      {StringRange(984, 988), LateMapNodes(), {}},
      {StringRange(990, 994), LateMapNodes(), {}},
      {StringRange(996, 1000), LateMapNodes(), {}},
      {StringRange(1002, 1006), LateMapNodes(), {}},
  };
  return specs;
}

// Offsets of the six group buttons from the notebook's corner. The last two are not in order down
// the page: button 4 sits at 308, below button 5 at 271.
constexpr POINT kMapGroupAt[6] = {{382, 123}, {382, 160}, {382, 196}, {382, 234}, {382, 308}, {382, 271}};
// Position k stands for map 5 + k; SelectEventMap takes the first switch that is on.
constexpr const char* kHeroineSwitches[4] = {"A103w-go", "B103w-go", "C104w-go", "D104x2-go"};

}  // namespace

// Appends, so a second call for the same map would lengthen its list. The nodes are owned through
// raw pointers and freed by the destructor through DeleteEventNode.
void CPlayer_Information::AddEventNodes(int map, int n) {
  if (map < 0 || map >= kMaps) return;
  for (int i = 0; i < n; ++i) m_apEventNode[map].push_back(new _EventND);
}

void CPlayer_Information::AddLineNodes(int map, int n) {
  if (map < 0 || map >= kMaps) return;
  for (int i = 0; i < n; ++i) m_apLineNode[map].push_back(new _LineND);
}

// The static hot button pointer may refer to the button inside this node, so it is cleared before
// the delete; otherwise it would dangle. The caller's pointer becomes null, which makes a repeated
// call harmless.
void CPlayer_Information::DeleteEventNode(_EventND** node) {
  if (!node || !*node) return;
  if (C_DXButton::m_pHotButton == &(*node)->m_Button) C_DXButton::m_pHotButton = nullptr;
  delete *node;
  *node = nullptr;
}

void CPlayer_Information::DeleteLineNode(_LineND** node) {
  if (!node || !*node) return;
  delete *node;
  *node = nullptr;
}

// Writes record and value on a match and leaves them untouched otherwise, so the caller must
// preset both. With duplicate names the first record wins.
void CPlayer_Information::FindRecord(int map, const std::string& name, int* record, int* value) const {
  if (map < 0 || map >= kMaps || name.empty()) return;
  const auto& list = m_pPlayer->m_aReplayEvent[map];
  for (std::size_t r = 0; r < list.size(); ++r)
    if (list[r].m_strName == name) {
      *record = static_cast<int>(r);
      *value = list[r].m_nState;
      return;
    }
}

// Extends a node's list with the records that follow its first one: first record 4 and n = 2 give
// 4, 5, 6. This relies on the parts of a story standing next to each other in the player's list.
// The upper end is not checked here; ReplayEventNode skips an index past the list.
void CPlayer_Information::ChainNodeRecords(int map, const std::vector<std::pair<int, int>>& pairs) {
  if (map < 0 || map >= kMaps) return;
  for (const auto& [node, n] : pairs) {
    if (node < 0 || static_cast<std::size_t>(node) >= m_apEventNode[map].size()) continue;
    _EventND* e = m_apEventNode[map][static_cast<std::size_t>(node)];
    if (!e || e->m_aRecord.empty()) continue;
    const int first = e->m_aRecord.front();
    for (int k = 1; k <= n; ++k) e->m_aRecord.push_back(first + k);
  }
}

// Needs the nodes from AddEventNodes and a map from 0 to kMaps - 1, since the index is used
// unchecked. It ties each node to a record, by position on map 0 and by name on the others, then
// creates its button.
void CPlayer_Information::BuildEventMap(int map) {
  const EventMapSpec& spec = EventMapSpecs()[static_cast<std::size_t>(map)];
  const auto& records = m_pPlayer->m_aReplayEvent[map];
  for (std::size_t i = 0; i < m_apEventNode[map].size() && i < spec.nodes.size(); ++i) {
    _EventND* node = m_apEventNode[map][i];
    if (!node) continue;
    node->m_nX = spec.nodes[i].x;
    node->m_nY = spec.nodes[i].y;
    node->m_strPicture = std::to_string(spec.nodes[i].picture) + ".tgl";
    // These two defaults stand when FindRecord finds nothing, and they lead to a disabled button
    // without records.
    int record = -1;
    node->m_nHappened = 0;
    if (map == 0) {
      if (i < records.size()) {
        record = static_cast<int>(i);
        node->m_strRecordName = records[i].m_strName;
        node->m_nHappened = records[i].m_nState;
      }
    } else if (i < spec.strings.size()) {
      // The name comes from the text table and must equal the record's name exactly for the node
      // to be enabled.
      node->m_strRecordName = LoadResString(spec.strings[i]);
      FindRecord(map, node->m_strRecordName, &record, &node->m_nHappened);
    }
    // A node whose record is missing gets none and stays disabled.
    if (record >= 0) node->m_aRecord.push_back(record);
    char path[160];
    std::snprintf(path, sizeof path, "%sxx\\%s", kEventMapFolder, node->m_strPicture.c_str());
    // The id packs map and node: map 2, node 7 gives ID_NODE + 207. OnCommand takes it apart with
    // a division by 100, so a map must stay below 100 nodes.
    node->m_Button.CreateButton(ID_NODE + 100 * map + static_cast<int>(i), this, 0, 0, path, FALSE);
    if (node->m_nHappened == 0) node->m_Button.SetState(C_DXButton::STATE_DISABLED);
  }
  // Runs after the loop because a chain starts from the record the loop gave the node. A chained
  // node's enabled state still depends on its first record alone.
  ChainNodeRecords(map, spec.chains);
}

// The nodes must exist before BuildEventMap fills them, and the group buttons before
// InitEventMapButtons sets their states.
void CPlayer_Information::InitEventMaps() {
  const int counts[kMaps] = {10, 11, 19, 9, 13, 5, 5, 5, 5};
  for (int m = 0; m < kMaps; ++m) {
    AddEventNodes(m, counts[m]);
    BuildEventMap(m);
  }
  // Maps 0 to 3 load backgrounds 1 to 4, map 4 loads 6, and maps 5 to 8 share background 5.
  for (int k = 0; k < kMaps; ++k) {
    char file[160];
    std::snprintf(file, sizeof file, "%s%d.tgl", (std::string(kEventMapFolder) + "ditu").c_str(),
                  k <= 3 ? k + 1 : k == 4 ? 6 : 5);
    m_tgaEventMap[k].Create(0, this, 0, 0);
    m_tgaEventMap[k].Load(file, FALSE);
  }
  for (int k = 0; k < 6; ++k) {
    char file[160];
    std::snprintf(file, sizeof file, "%s%d.tgl", (std::string(kEventMapFolder) + "bn\\").c_str(),
                  k <= 3 ? k + 1 : k == 4 ? 6 : 5);
    // Buttons 4 and 5 swap their ids: button 4 sends group 5, which SelectEventMap turns into map
    // 4, and button 5 sends group 4, which leads to the maps from 5 on. That lets ProcessEventMap
    // compare a button's index with the shown map's number.
    m_btnMapGroup[k].CreateButton(k <= 3 ? ID_MAP_GROUP + k : k == 4 ? ID_MAP_GROUP + 5 : ID_MAP_GROUP + 4, this, 0,
                                  0, file, FALSE);
  }
  InitEventMapButtons();
}

// Opens groups by pass type: 2 enables buttons 0 to 2, 4 enables all six, and 22 to 25 leave
// button 4 disabled. Another value leaves every button disabled and picks group 0.
void CPlayer_Information::InitEventMapButtons() {
  for (C_DXButton& b : m_btnMapGroup) b.SetState(C_DXButton::STATE_DISABLED);
  const int p = m_pPlayer->m_nPassType;
  int group = 0;
  if (p >= 0 && p <= 3) {
    group = p;
    for (int k = 0; k <= p; ++k) m_btnMapGroup[k].SetState(C_DXButton::STATE_NORMAL);
  } else if (p == 4) {
    group = 5;
    for (C_DXButton& b : m_btnMapGroup) b.SetState(C_DXButton::STATE_NORMAL);
  } else if (p >= 22 && p <= 25) {
    group = 4;
    for (int k : {0, 1, 2, 3, 5}) m_btnMapGroup[k].SetState(C_DXButton::STATE_NORMAL);
  }
  // This is a group number, not yet a map. BuildCategoryText(0) passes it to SelectEventMap, which
  // replaces it with the map, so that step has to follow before the page is drawn.
  m_nEventMap = group;
}

// Groups 0 to 3 are their own maps and group 5 is map 4. Group 4 covers four maps and shows 5
// unless a heroine's switch picks another: with the third switch the first one on, map 7 is shown.
void CPlayer_Information::SelectEventMap(int group) {
  if (group < 0 || group > 5) return;
  int map = group <= 3 ? group : 4;
  if (group == 4) {
    map = 5;
    for (int k = 0; k < 4; ++k)
      if (GetSwitchByName(kHeroineSwitches[k])) {
        map = 5 + k;
        break;
      }
  }
  m_nEventMap = map;
  for (C_DXTGA& t : m_tgaEventMap) t.Show(FALSE);
  m_tgaEventMap[map].Show(TRUE);
  AddDirtyRect(nullptr);
}

// The group button given the pressed look: the one whose number is the shown map's.
int CPlayer_Information::ShownGroup() const { return m_nEventMap; }

// Moves the nodes of hidden maps too, so switching maps needs no new placement.
void CPlayer_Information::PlaceEventMaps(int x, int y) {
  for (C_DXTGA& t : m_tgaEventMap) t.MoveTo(x, y, TRUE);
  for (auto& nodes : m_apEventNode)
    for (_EventND* node : nodes)
      if (node) node->m_Button.MoveTo(x + node->m_nX, y + node->m_nY, TRUE);
  for (int k = 0; k < 6; ++k) m_btnMapGroup[k].MoveTo(x + kMapGroupAt[k].x, y + kMapGroupAt[k].y, TRUE);
}

void CPlayer_Information::DrawEventMap() {
  if (m_nEventMap < 0 || m_nEventMap >= kMaps) return;
  m_tgaEventMap[m_nEventMap].Draw();
  for (_EventND* node : m_apEventNode[m_nEventMap])
    if (node) node->m_Button.Draw();
  for (C_DXButton& b : m_btnMapGroup) b.Draw();
}

// A node's click can replay an event before ProcessMouse returns, and the notebook may be closing
// or on another map by then. Both are checked after each node, and the pass ends if either
// changed.
void CPlayer_Information::ProcessEventMap() {
  if (m_nEventMap < 0 || m_nEventMap >= kMaps) return;
  const int map = m_nEventMap;
  for (_EventND* node : m_apEventNode[map]) {
    if (node) node->m_Button.ProcessMouse();
    if (!m_bOpen || map != m_nEventMap) return;
  }
  for (C_DXButton& b : m_btnMapGroup) {
    if (b.GetState() != C_DXButton::STATE_DISABLED) b.ProcessMouse();
  }
  // Read after the buttons had the mouse, so that a map they changed counts at once. States are
  // written and redrawn just on a change between normal and pressed; a disabled button keeps its
  // state.
  const int shown = ShownGroup();
  for (int k = 0; k < 6; ++k) {
    C_DXButton& b = m_btnMapGroup[k];
    if (k == shown && b.GetState() == C_DXButton::STATE_NORMAL) {
      b.SetState(C_DXButton::STATE_PRESSED);
      b.Invalidate();
    } else if (k != shown && b.GetState() == C_DXButton::STATE_PRESSED) {
      b.SetState(C_DXButton::STATE_NORMAL);
      b.Invalidate();
    }
  }
}

// Plays the records one after another, with the notebook and its notify window hidden during each.
// An index outside the list is skipped, which also covers a chain running past the end.
void CPlayer_Information::ReplayEventNode(int map, const std::vector<int>& records) {
  if (map < 0 || map >= kMaps) return;
  const std::vector<int> list = records;  // the node may not outlive a replay's frames
  for (int r : list) {
    const auto& events = m_pPlayer->m_aReplayEvent[map];
    if (r < 0 || static_cast<std::size_t>(r) >= events.size()) continue;
    // Copied for the same reason as the index list: the name must stay valid while the event's
    // actions run.
    const std::string name = events[static_cast<std::size_t>(r)].m_strName;
    // The flag is global and covers exactly one record's replay; it drops back to 0 once both
    // windows are shown again.
    g_bEventReplay = 1;
    C_BaseWnd* board = GetNotifyWnd();
    if (board) board->Show(FALSE);
    Show(FALSE);
    ReplayRecordEvent(map, name);
    if (board) board->Show(TRUE);
    Show(TRUE);
    g_bEventReplay = 0;
  }
}

// Finds the event of that name among the pool's events and their alternatives and
// runs its actions. The pool is only read: a replay changes no event.
void CPlayer_Information::ReplayRecordEvent(int map, const std::string& name) {
  if (map < 0 || map >= kMaps) return;
  // The first match in pool order ends the search, and an event's own name is tested before those
  // of its alternatives. A name that is not found runs nothing.
  for (const auto& list : m_pPlayer->m_aReplayPool[map].m_aEvent)
    for (const auto& event : list) {
      if (!event) continue;
      if (event->m_strName == name) {
        event->RunActions();
        return;
      }
      for (const auto& alternative : event->m_apAlternative)
        if (alternative && alternative->m_strName == name) {
          alternative->RunActions();
          return;
        }
    }
}
