// The event compiler: the part tree of an event file becomes a compiled event. Test
// and action names are compared with keyword texts of the language library (and
// five fixed English keywords); every test becomes a test entry, every action a
// command, three commands come from the part's own texts, and child parts become
// the branches that the choice commands run. What the compiler makes belongs to the
// pool that compiles.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "data/LanguageText.h"
#include "engine/RunLog.h"
#include "data/EventPool.h"
#include "data/SceneData.h"
#include "data/SceneLookup.h"
#include "data/TextNormalize.h"
#include "platform/System.h"

namespace {

// Keyword texts of the language library.
enum : UINT {
  TXT_ATTRIBUTE_TEST = 268,
  TXT_FIRST_ATTRIBUTE = 269,  // 269 to 277: the attributes of an attribute test
  TXT_GRID_TEST_A = 278,
  TXT_GRID_TEST_B = 279,
  TXT_STOP_GRID_TEST = 280,
  TXT_BOUT_TEST = 281,
  TXT_NPC_TEST = 282,
  TXT_SWITCH_TEST = 283,
  TXT_SWITCH_ALL = 284,
  TXT_JOURNAL_RECORD = 285,
  TXT_TALK = 286,
  TXT_SWITCH = 287,
  TXT_GOTO_GRID = 289,
  TXT_FIGHT_BOSS = 290,
  TXT_GOTO_PASS = 291,
  TXT_PLAY_AVI = 292,
  TXT_POP_INTERFACE = 293,
  TXT_PARAMETER = 294,
  TXT_FIRST_PARAMETER = 295,  // 295 to 303: parameter codes 0 to 8
  TXT_PLAY_BMP = 412,
  TXT_OWN_TEST = 578,
  TXT_OWN_ITEM = 579,
  TXT_OWN_CARD = 580,
  TXT_CHANCE_TEST = 592,
  TXT_ITEM_AND_CARD = 593,
  TXT_NOT_IN_PASS_TEST = 766,
};

// The attribute kinds of texts 269 to 277, and whether the kind has a second bound.
struct AttributeKind {
  int type;
  bool twoBounds;
};
constexpr AttributeKind kAttributeKinds[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, false},
                                             {5, true},  {8, true},  {7, true},  {6, true}};
constexpr int kParameterCodes = 9;
constexpr int kMaxJob = 63;

// True when text equals the library's text id. A text the library lacks names
// nothing: with the texts missing, unnamed tests must not all read as the first.
bool IsText(const std::string& text, UINT id) {
  const std::string keyword = LoadResString(id);
  return !keyword.empty() && text == keyword;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The decimal number at the start of a text read as a 64-bit number (held at the
// ends of that range), cut to its low 32 bits; 0 when the text has none.
int Number(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  const std::uint64_t bits = negative ? ~value + 1 : value;
  return static_cast<int>(static_cast<std::uint32_t>(bits));
}

// The decimal number at the start of a text as a float (held at the ends of the
// float range); 0 when the text has none. The program keeps the "C" locale, so the
// decimal point is a full stop.
float Float(const std::string& text) {
  const double value = std::strtod(text.c_str(), nullptr);
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

void MessageBox(const std::string& text) { MessageBoxA(nullptr, text.c_str(), AfxGetAppName(), MB_OK); }

// Compiles the tests and actions of one part into one event.
class CPartCompiler {
 public:
  CPartCompiler(CEventPool& pool, CGameEvent& event, int& error) : m_Pool(pool), m_Event(event), m_nError(error) {}

  void CompileTests(const CTrigPartEvent& part);
  void AddAutomaticCommands(const CTrigPartEvent& part);
  void CompileActions(const CTrigPartEvent& part);
  void AddChoice(const CTrigNode& node);

 private:
  struct TestRule {
    bool (*matches)(const std::string& name);
    void (CPartCompiler::*build)(const CTrigFunction& f);
  };
  struct ActionRule {
    bool (*matches)(const std::string& name);
    void (CPartCompiler::*build)(const CTrigFunction& f, int position);
  };
  static const TestRule kTestRules[];
  static const ActionRule kActionRules[];

  void AttributeTest(const CTrigFunction& f);
  void GridTest(const CTrigFunction& f);
  void BoutTest(const CTrigFunction& f) { AddTest(TestBout, Number(f.m_Arg2.m_strText)); }
  void NpcTest(const CTrigFunction& f);
  void ProfessionTest(const CTrigFunction& f);
  void VariableTest(const CTrigFunction& f);
  void BossWinTest(const CTrigFunction& f) { AddTest(FightBossWin, f.m_Arg2.m_nValue); }
  void BossLoseTest(const CTrigFunction& f) { AddTest(FightBossLose, f.m_Arg2.m_nValue); }
  void SwitchTest(const CTrigFunction& f);
  void ChanceTest(const CTrigFunction& f);
  void OwnTest(const CTrigFunction& f);
  void NotInPassTest(const CTrigFunction& f);

  void Talk(const CTrigFunction& f, int position);
  void Switch(const CTrigFunction& f, int position);
  void ItemAndCard(const CTrigFunction& f, int position);
  void ItemHalf(const CTrigFunction& f);
  void CardHalf(const CTrigFunction& f);
  void GoToGrid(const CTrigFunction& f, int position);
  void FightBoss(const CTrigFunction& f, int position);
  // A command whose one field is the action's second text.
  template <class T, std::string T::*kField>
  void TextCommand(const CTrigFunction& f, int position);
  void Variable(const CTrigFunction& f, int position);
  void Parameter(const CTrigFunction& f, int position);

  void AddTest(EVENTFUNC func, LPARAM param) { m_Event.m_aTest.emplace_back(func, param); }
  template <class T>
  T* Own(std::vector<std::unique_ptr<T>>& list, T record) {
    list.push_back(std::make_unique<T>(record));
    return list.back().get();
  }
  template <class T>
  T* AddCommand(std::unique_ptr<T> command);
  void AbsentTarget(const std::string& name);

  CEventPool& m_Pool;
  CGameEvent& m_Event;
  int& m_nError;
  CTestSwitch* m_pSwitches = nullptr;               // the part's switch tests, once it has one
  CChange_ParamaterWhole* m_pParameters = nullptr;  // the part's parameter changes, once it has one
};

template <UINT id>
bool Named(const std::string& name) {
  return IsText(name, id);
}

template <const char* keyword>
bool Fixed(const std::string& name) {
  return name == keyword;
}

bool GridNamed(const std::string& name) { return IsText(name, TXT_GRID_TEST_A) || IsText(name, TXT_GRID_TEST_B); }

constexpr char kProfessionIs[] = "ProfessionIs";
constexpr char kSatisfyVariable[] = "SatisfyVariable";
constexpr char kFightBossWin[] = "FightBossWin";
constexpr char kFightBossLose[] = "FightBossLose";
constexpr char kVariableEqualTo[] = "VariableEqualTo";

// The tests in the order their keywords are tried; the first that matches decides.
const CPartCompiler::TestRule CPartCompiler::kTestRules[] = {
    {Named<TXT_ATTRIBUTE_TEST>, &CPartCompiler::AttributeTest},
    {GridNamed, &CPartCompiler::GridTest},
    {Named<TXT_BOUT_TEST>, &CPartCompiler::BoutTest},
    {Named<TXT_NPC_TEST>, &CPartCompiler::NpcTest},
    {Fixed<kProfessionIs>, &CPartCompiler::ProfessionTest},
    {Fixed<kSatisfyVariable>, &CPartCompiler::VariableTest},
    {Fixed<kFightBossWin>, &CPartCompiler::BossWinTest},
    {Fixed<kFightBossLose>, &CPartCompiler::BossLoseTest},
    {Named<TXT_SWITCH_TEST>, &CPartCompiler::SwitchTest},
    {Named<TXT_CHANCE_TEST>, &CPartCompiler::ChanceTest},
    {Named<TXT_OWN_TEST>, &CPartCompiler::OwnTest},
    {Named<TXT_NOT_IN_PASS_TEST>, &CPartCompiler::NotInPassTest},
};

// The actions in the order their keywords are tried; the first that matches decides.
const CPartCompiler::ActionRule CPartCompiler::kActionRules[] = {
    {Named<TXT_TALK>, &CPartCompiler::Talk},
    {Named<TXT_SWITCH>, &CPartCompiler::Switch},
    {Named<TXT_ITEM_AND_CARD>, &CPartCompiler::ItemAndCard},
    {Named<TXT_GOTO_GRID>, &CPartCompiler::GoToGrid},
    {Named<TXT_FIGHT_BOSS>, &CPartCompiler::FightBoss},
    {Named<TXT_GOTO_PASS>, &CPartCompiler::TextCommand<CGoTo_Pass, &CGoTo_Pass::m_strPass>},
    {Named<TXT_PLAY_AVI>, &CPartCompiler::TextCommand<CPlay_Avi, &CPlay_Avi::m_strFile>},
    {Named<TXT_PLAY_BMP>, &CPartCompiler::TextCommand<CPlay_Bmp, &CPlay_Bmp::m_strFile>},
    {Named<TXT_POP_INTERFACE>, &CPartCompiler::TextCommand<CPop_Interface, &CPop_Interface::m_strName>},
    {Fixed<kVariableEqualTo>, &CPartCompiler::Variable},
    {Named<TXT_PARAMETER>, &CPartCompiler::Parameter},
};

template <class T>
T* CPartCompiler::AddCommand(std::unique_ptr<T> command) {
  T* raw = command.get();
  g_aPlayerCommand.push_back(std::move(command));
  m_Event.m_aAction.emplace_back(RunPlayerCommand, reinterpret_cast<LPARAM>(static_cast<GAMEMSG_PLAYERCOMMAND*>(raw)));
  return raw;
}

void CPartCompiler::CompileTests(const CTrigPartEvent& part) {
  for (const CTrigFunction& f : part.m_listTest) {
    for (const TestRule& rule : kTestRules) {
      if (!rule.matches(f.m_strName)) continue;
      (this->*rule.build)(f);
      break;
    }
  }
  // A part's switch tests are checked together, after its other tests.
  if (m_pSwitches) AddTest(TestSwitches, reinterpret_cast<LPARAM>(m_pSwitches));
}

void CPartCompiler::AttributeTest(const CTrigFunction& f) {
  CTestAttribute record;
  const std::string attribute = f.m_Arg1.GetParam(1);
  for (UINT i = 0; i < std::size(kAttributeKinds); ++i) {
    if (!IsText(attribute, TXT_FIRST_ATTRIBUTE + i)) continue;
    record.m_nType = kAttributeKinds[i].type;
    record.m_nValue1 = Number(f.m_Arg2.m_strText);
    if (kAttributeKinds[i].twoBounds) record.m_nValue2 = Number(f.m_Arg1.m_strText);
    break;
  }
  // An attribute the keywords do not name keeps kind -1, which passes.
  AddTest(TestAttribute, reinterpret_cast<LPARAM>(Own(m_Pool.m_aTestAttribute, record)));
}

void CPartCompiler::GridTest(const CTrigFunction& f) {
  const int type = FindGridIndex(f.m_Arg2.m_strText);
  if (type < 0) {
    m_nError = 1;
    WriteRunLogLine(f.m_Arg2.m_strText + " is absent");
    return;
  }
  AddTest(IsText(f.m_strName, TXT_STOP_GRID_TEST) ? TestStopGrid : TestGrid, type);
}

void CPartCompiler::NpcTest(const CTrigFunction& f) {
  AddTest(TestNpc, f.m_Arg2.m_nValue);
  m_Event.m_nKind = 5;  // a person event, whatever the part's kind
}

void CPartCompiler::ProfessionTest(const CTrigFunction& f) {
  ProfessionSet jobs = 0;
  for (const std::string& param : f.m_Arg2.m_astrParam) {
    const int job = LeadingNumber(param);
    if (job < 0 || job > kMaxJob) {
      // A set has 64 bits: a number outside them names no work.
      m_nError = 1;
      WriteRunLogLine("CEventPool::CompileTrigEvent(" + m_Event.m_strName + ")::ProfessionIs job " + param +
                      " is not a work number 0 to 63");
      continue;
    }
    jobs |= ProfessionSet{1} << job;
  }
  AddTest(ProfessionIs, reinterpret_cast<LPARAM>(Own(m_Pool.m_aProfessionSet, jobs)));
}

void CPartCompiler::VariableTest(const CTrigFunction& f) {
  CTestVariable record;
  record.m_nIndex = f.m_Arg1.m_nValue;
  record.m_fValue = Float(f.m_Arg2.m_strText);
  AddTest(SatifiedVariable, reinterpret_cast<LPARAM>(Own(m_Pool.m_aTestVariable, record)));
}

void CPartCompiler::SwitchTest(const CTrigFunction& f) {
  if (!m_pSwitches) {
    m_Pool.m_apTestSwitch.push_back(std::make_unique<CTestSwitch>());
    m_pSwitches = m_Pool.m_apTestSwitch.back().get();
  }
  CSwitch entry;
  entry.m_bAll = IsText(f.m_Arg1.m_strText, TXT_SWITCH_ALL) ? 1 : 0;
  const std::string name = f.m_Arg1.GetParam(0);
  // Names past the switch table's 1000 cells have no switch, as if not found.
  if (int* cell = GetSwitchCell(FindSwitchIndex(name))) {
    entry.m_strName = name;
    entry.m_pnSwitch = cell;
    entry.m_strValue = f.m_Arg2.GetParam(0);
    entry.m_nValue = entry.m_strValue == "ON" ? 1 : 0;
  } else {
    m_nError = 1;
    WriteRunLogLine("Unable to find switch" + name);
    MessageBox("The switch '" + name + "' is lost");
  }
  m_pSwitches->push_back(entry);
}

void CPartCompiler::ChanceTest(const CTrigFunction& f) {
  AddTest(TestChance, reinterpret_cast<LPARAM>(Own(m_Pool.m_aEventRates, EventRates{f.m_Arg1.m_nValue})));
}

void CPartCompiler::OwnTest(const CTrigFunction& f) {
  if (f.m_Arg2.m_nValue <= 0 || f.m_Arg1.m_nValue < 0) return;
  BelongTools record;
  record.m_nId = f.m_Arg1.m_nValue;
  record.m_nCount = f.m_Arg2.m_nValue;
  if (IsText(f.m_Arg2.m_strText, TXT_OWN_ITEM)) {
    record.m_nKind = 0;
  } else if (IsText(f.m_Arg2.m_strText, TXT_OWN_CARD)) {
    record.m_nKind = 1;
    const BYTE stage = static_cast<BYTE>(LeadingNumber(f.m_Arg1.m_strText));
    record.m_nStage = stage > 2 ? 0 : stage;
  } else {
    return;
  }
  AddTest(TestOwnItem, reinterpret_cast<LPARAM>(Own(m_Pool.m_aBelongTools, record)));
}

void CPartCompiler::NotInPassTest(const CTrigFunction& f) {
  const std::uint32_t value = (static_cast<std::uint32_t>(f.m_Arg1.m_nValue) & 0xFFFFu) << 16 |
                              (static_cast<std::uint32_t>(f.m_Arg2.m_nValue) & 0xFFFFu);
  AddTest(TestNotInPass,
          reinterpret_cast<LPARAM>(Own(m_Pool.m_aEventRates, EventRates{static_cast<int>(value)})));
}

void CPartCompiler::AddAutomaticCommands(const CTrigPartEvent& part) {
  auto background = std::make_unique<CChange_BackGround>();
  background->m_strFile = part.m_strBackground;
  AddCommand(std::move(background));
  if (!part.m_strMusic.empty()) {
    auto music = std::make_unique<CPlay_Music>();
    music->m_strFile = part.m_strMusic;
    AddCommand(std::move(music));
  }
  if (!part.m_Record.m_strText.empty()) {
    auto record = std::make_unique<CRecord_Event>();
    record->m_strKind = part.m_Record.m_strText;
    record->m_nKind = IsText(record->m_strKind, TXT_JOURNAL_RECORD) ? 0 : 9;
    if (!part.m_Record.m_astrParam.empty()) record->m_strSubject = part.m_Record.m_astrParam[0];
    record->m_strContent = part.m_strRecordText;
    AddCommand(std::move(record));
  }
}

void CPartCompiler::CompileActions(const CTrigPartEvent& part) {
  int position = 0;
  for (const CTrigFunction& f : part.m_listAction) {
    for (const ActionRule& rule : kActionRules) {
      if (!rule.matches(f.m_strName)) continue;
      (this->*rule.build)(f, position);
      break;
    }
    ++position;
  }
}

void CPartCompiler::Talk(const CTrigFunction& f, int position) {
  if (position == 0) AddCommand(std::make_unique<CStart_Talk>());
  auto talk = std::make_unique<CPeople_Talk>();
  talk->m_nPeopleId = f.m_Arg1.m_nValue;
  talk->m_strSpeaker = f.m_Arg1.m_strText;
  talk->m_strExpression = f.m_Arg1.GetParam(0);
  talk->m_strText = f.m_Arg2.m_strText;
  AddCommand(std::move(talk));
}

void CPartCompiler::Switch(const CTrigFunction& f, int) {
  auto command = std::make_unique<CChange_Switch>();
  command->m_strName = f.m_Arg1.GetParam(0);
  command->m_nIndex = FindSwitchIndex(command->m_strName);
  command->m_nValue = f.m_Arg2.GetParam(0) == "ON" ? 1 : 0;
  // An unknown switch stays in the event; the runner refuses it.
  if (command->m_nIndex < 0) MessageBox("The switch '" + command->m_strName + "' is invalidate");
  AddCommand(std::move(command));
}

void CPartCompiler::ItemAndCard(const CTrigFunction& f, int) {
  ItemHalf(f);
  CardHalf(f);
}

void CPartCompiler::ItemHalf(const CTrigFunction& f) {
  const std::string& item = f.m_Arg1.m_strText;
  const std::string count = f.m_Arg2.GetParam(0);
  if (item.empty() || count.empty()) return;
  const int index = FindUnitByName(item);
  const int n = LeadingNumber(count);
  if (index < 0 || n < 1) {
    WriteRunLogLine(item + " is absent");
    return;
  }
  auto command = std::make_unique<CGet_Tool>();
  command->m_bLose = f.m_Arg2.m_nValue != 0;
  command->m_byIndex = static_cast<BYTE>(index);
  command->m_byCount = static_cast<BYTE>(n);
  AddCommand(std::move(command));
}

void CPartCompiler::CardHalf(const CTrigFunction& f) {
  const std::string card = f.m_Arg2.GetParam(1);
  const std::string count = f.m_Arg2.GetParam(2);
  if (card.empty() || count.empty()) return;
  const int index = FindCardByName(card);
  const int n = LeadingNumber(count);
  if (index < 0 || n < 1) {
    WriteRunLogLine(card + " is absent");
    return;
  }
  auto command = std::make_unique<CGet_Card>();
  command->m_bLose = f.m_Arg2.m_nValue != 0;
  command->m_byIndex = static_cast<BYTE>(index);
  command->m_byCount = static_cast<BYTE>(n);
  const BYTE stage = static_cast<BYTE>(LeadingNumber(f.m_Arg2.GetParam(3)));
  command->m_byStage = stage > 2 ? 0 : stage;
  const BYTE level = static_cast<BYTE>(static_cast<unsigned>(LeadingNumber(f.m_Arg2.GetParam(4))) - 1u);
  command->m_byLevel = level > 98 ? 0 : level;
  AddCommand(std::move(command));
}

void CPartCompiler::AbsentTarget(const std::string& name) {
  m_nError = 1;
  WriteRunLogLine(name + " is not exist");
  WriteRunLogLine("\n");
}

void CPartCompiler::GoToGrid(const CTrigFunction& f, int) {
  const int type = FindSquareTypeIndex(f.m_Arg2.m_strText);
  if (type < 0) {
    AbsentTarget(f.m_Arg2.m_strText);
    return;
  }
  auto command = std::make_unique<CGoTo_Grid>();
  command->m_nGridType = type;
  AddCommand(std::move(command));
}

void CPartCompiler::FightBoss(const CTrigFunction& f, int) {
  if (f.m_Arg2.m_nValue < 0) {
    AbsentTarget(f.m_Arg2.m_strText);
    return;
  }
  auto command = std::make_unique<CFight_Boss>();
  command->m_nBoss = f.m_Arg2.m_nValue;
  AddCommand(std::move(command));
}

template <class T, std::string T::*kField>
void CPartCompiler::TextCommand(const CTrigFunction& f, int) {
  auto command = std::make_unique<T>();
  (*command).*kField = f.m_Arg2.m_strText;
  AddCommand(std::move(command));
}

void CPartCompiler::Variable(const CTrigFunction& f, int) {
  const int index = f.m_Arg1.m_nValue;
  const float value = Float(f.m_Arg2.m_strText);
  if (index < 0) {
    WriteRunLogLine("There is error in VariableEqualTo");
    return;
  }
  if ((index == 0 || index == 1) && !(value > 0.0f)) {
    WriteRunLogLine("Value in VariableEqualTo is less than or equal to 0.0");
    return;
  }
  auto command = std::make_unique<CChange_Variable>();
  command->m_nIndex = index;
  command->m_fValue = value;
  AddCommand(std::move(command));
}

void CPartCompiler::Parameter(const CTrigFunction& f, int) {
  auto change = std::make_unique<CChange_Paramater>();
  const std::string parameter = f.m_Arg1.GetParam(1);
  for (int code = 0; code < kParameterCodes; ++code) {
    if (!IsText(parameter, TXT_FIRST_PARAMETER + static_cast<UINT>(code))) continue;
    change->m_nType = code;
    break;
  }
  change->m_nValue = Number(f.m_Arg2.m_strText);
  // The part's changes run together, where its first one stands.
  if (!m_pParameters) m_pParameters = AddCommand(std::make_unique<CChange_ParamaterWhole>());
  m_pParameters->m_apChange.push_back(change.release());
}

void CPartCompiler::AddChoice(const CTrigNode& node) {
  if (node.m_pChild[1]) {
    auto choice = std::make_unique<CMake_Choice>();
    choice->m_pEvent = &m_Event;
    for (const CTrigNode* child : node.m_pChild)
      if (child) choice->m_astrChoice.push_back(child->m_Data.m_strGroup);
    AddCommand(std::move(choice));
  } else if (node.m_pChild[0]) {
    auto choice = std::make_unique<CActive_CHOICE>();
    choice->m_pEvent = &m_Event;
    AddCommand(std::move(choice));
  }
}

// Compiles one node's own part into its event.
void CompilePart(CEventPool& pool, CGameEvent& event, const CTrigNode& node, int& error) {
  CTrigPartEvent part = node.m_Data;
  NormalizeTrigPart(part);
  event.m_nKind = part.m_nKind;
  event.m_bRepeat = part.m_bRepeat;
  event.m_strName = part.m_strName;
  event.m_strIntroduce = part.m_strIntroduce;
  event.m_strGroup = part.m_strGroup;
  event.m_strBackground = part.m_strBackground;
  event.m_strMusic = part.m_strMusic;
  CPartCompiler compiler(pool, event, error);
  compiler.CompileTests(part);
  compiler.AddAutomaticCommands(part);
  compiler.CompileActions(part);
  compiler.AddChoice(node);
}

}  // namespace

int CEventPool::CompileTrigEvent(CGameEvent* pEvent, const CTrigNode* pNode, int* pError) {
  int error = 0;
  // Parts are compiled node before children, children in slot order, as nested calls
  // would; the list of nodes to do stands in for the nesting, which a deep tree from
  // a damaged file could take past the stack.
  std::vector<std::pair<CGameEvent*, const CTrigNode*>> pending = {{pEvent, pNode}};
  while (!pending.empty()) {
    const auto [event, node] = pending.back();
    pending.pop_back();
    if (!event || !node) continue;
    CompilePart(*this, *event, *node, error);
    for (int k = CGameEvent::BRANCHES - 1; k >= 0; --k) {
      if (!node->m_pChild[k]) continue;
      event->m_apBranch[k] = std::make_unique<CGameEvent>();
      pending.emplace_back(event->m_apBranch[k].get(), node->m_pChild[k]);
    }
  }
  if (error && pError) *pError = 1;
  return 0;
}
