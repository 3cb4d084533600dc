// The spirits' effects: each spirit the player has taken grants an effect for a
// number of turns (the die control, the battle modifiers, the money rolls, the
// attribute conversion and the affection factor), started and ended by the
// board's count-down at the end of every move.
#include <string>

#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "data/StoryServices.h"
#include "map/ZRMap.h"
#include "platform/Rand.h"
#include "screens/activity/BoardActivities.h"
#include "services/WorkSkillEffect.h"
#include "event/PictureDialogs.h"

namespace {

constexpr int kSkillNewSpirit = 41;  // a new spirit is caught when one leaves
constexpr const char* kPriestFolder = "Data\\event\\data\\PriestFlc\\";

// One animation of a spirit effect: the ".flc" file, else the ".tgl" of the same
// name; skipped when neither loads.
void PlayPriestAnimation(const std::string& name) {
  CPlayFlicDlg dialog;
  const std::string base = kPriestFolder + name;
  if (dialog.LoadFlic(base + ".flc", 0) || dialog.LoadFlic(base + ".tgl", 0)) dialog.DoModal();
}

// The money dialog rolls the amount into (or, negative, out of) the money.
void RollMoney(int amount) {
  CToyDlg toy;
  toy.Create(0, g_pMainProc, 0, 0);
  toy.m_Counter.SetLayout(280, 200, TRUE, 5);
  toy.m_Counter.SetAmount(amount);
  toy.DoModal();
}

void SetBattleModifiers(float value) { g_MainNpc.m_fAttackMod = g_MainNpc.m_fDefenceMod = value; }

}  // namespace

void PriestShenTou(int start) {
  if (!g_pMainProc) return;
  MainProc()->m_bDieControl = start ? 1 : 0;
  MainProc()->m_bmpCountBack.Invalidate();
}

void PriestMoFaMao1(int start) { SetBattleModifiers(start ? 1.0f : 0.0f); }
void PriestMoFaMao2(int start) { SetBattleModifiers(start ? -0.5f : 0.0f); }

void PriestBaiShouTao(int start) {
  if (!start) return;
  const int amount = plat::rand() % 10000;
  PlayPriestAnimation("caishen_c");
  PlayPriestAnimation("money_c+");
  RollMoney(amount);
}

void PriestHeiShouTao(int start) {
  if (!start) return;
  const int amount = plat::rand() % 1000;
  PlayPriestAnimation("beiyun_c");
  PlayPriestAnimation("money_c-");
  RollMoney(-amount);
}

void PriestJingShen(int start) {
  if (!start) return;
  CConvertPropertyDlg convert;
  convert.Create(0, g_pMainProc, 0, 0);
  convert.DoModal();
}

void PriestMeiLiZuan(int start) { g_MainNpc.m_fAffectionRate = start ? 2.0f : 1.0f; }
void PriestDuJiZuan(int start) { g_MainNpc.m_fAffectionRate = start ? 0.5f : 1.0f; }

void CMainProc::TickSpirits() {
  std::vector<PRIESTFUNC>& list = g_MainNpc.m_aPriest;
  for (std::size_t i = 0; i < list.size();) {
    const int type = list[i].m_nType;
    void (*effect)(int) = list[i].m_pfnEffect;
    if (!list[i].m_bStarted) {
      // The money spirits roll again every turn.
      if (type != 3 && type != 4) list[i].m_bStarted = 1;
      if (effect) effect(1);
    }
    if (i >= list.size()) break;
    if (--list[i].m_nTurns > 0) {
      ++i;
      continue;
    }
    if (effect) effect(0);
    g_MainNpc.RemoveSpirit(type);
    int value = 0;
    if (g_MainNpc.GetWorkSkillValue(kSkillNewSpirit, &value)) {
      ShowWorkSkillEffect(kSkillNewSpirit, &value, g_MainNpc.GetIndex(), false, true);
      if (CFloatSpirit* nearest = g_pMap ? g_pMap->GetNearestSpirit() : nullptr) CatchSpirit(nearest);
    }
  }
}

void CMainProc::ReapplySpirit(int type) {
  for (const PRIESTFUNC& p : g_MainNpc.m_aPriest)
    if (p.m_nType == type) {
      if (p.m_pfnEffect) p.m_pfnEffect(1);
      return;
    }
}
