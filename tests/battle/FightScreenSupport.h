// The world of the battle screen's tests: the battle field's world (tables, battle
// art with the screen's pictures, card art) and the character art for the
// work-skill popups, written once per suite; the screen's texts; a battle screen
// run modally under a scripted player that closes the intro, clicks the talk
// boxes, picks the first card, answers the result screen and pages the card
// upgrades (support/BattlePlayer.h); and a tap on the engine's output that keeps every record a screen got.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BattleFieldSupport.h"
#include "services/GameMessageBox.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/BeginFight.h"
#include "battle/screen/CardUpgradeDialog.h"
#include "battle/screen/FightDialog2.h"
#include "data/GameDoc.h"
#include "engine/DialogList.h"
#include "fixtures/CharacterArt.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "services/WorkSkillEffect.h"
#include "support/BattlePlayer.h"
#include "support/ServerDatWriter.h"
#include "support/SkillPopupScript.h"

namespace fightscreen {

using namespace fixtures::battle;

// The texts the screen reads: each is its number in words, so a test sees which.
inline std::vector<std::pair<UINT, std::string>> ScreenTexts() {
  std::vector<std::pair<UINT, std::string>> texts;
  for (UINT id : {14u,  15u,  17u,  416u, 422u, 446u, 447u, 533u, 748u, 749u, 750u, 751u, 753u, 754u, 755u,
                  756u, 760u, 761u, 762u, 763u, 764u, 765u, 768u, 769u, 774u, 779u, 876u})
    texts.emplace_back(id, "text" + std::to_string(id));
  texts.emplace_back(752u, "buy %s");
  texts.emplace_back(770u, "%s stops");
  texts.emplace_back(771u, "%s moves");
  return texts;
}

// Every record the screens of an engine got, kept on the way to the screen.
struct RecordTap {
  static inline std::vector<FightBytes>* s_pRecords = nullptr;
  static void Out(const BYTE* r, int size, void* context, CNPCBaseData* target) {
    if (s_pRecords) s_pRecords->emplace_back(r, r + size);
    FightOutputCallback(r, size, context, target);
  }
};

// The records of a type in a stream, batches opened.
inline std::vector<FightBytes> OfType(const std::vector<FightBytes>& stream, int type) {
  std::vector<FightBytes> out;
  for (const FightBytes& r : stream) {
    FIGHTCOMMAND h;
    std::vector<FightBytes> inner{r};
    if (ReadFightHeader(r.data(), r.size(), h) && h.m_nType == FIGHTCOMMAND_TYPE_Batch)
      ReadFightBatch(r.data(), r.size(), inner);
    for (const FightBytes& x : inner)
      if (ReadFightHeader(x.data(), x.size(), h) && h.m_nType == type) out.push_back(x);
  }
  return out;
}

class FightScreenTest : public battlefield::BattleFieldTest {
 protected:
  static void SetUpTestSuite() {
    BattleFieldTest::SetUpTestSuite();
    fixtures::WriteCharacterArt(s_world->Path().string());
  }

  FightScreenTest() {
    std::copy(std::begin(g_docGame.m_abyHotKey), std::end(g_docGame.m_abyHotKey), m_abySavedHotKeys);
    support::BattlePlayer::UseDefaultHotKeys();
    support::SetResStrings(ScreenTexts());
    g_nBarStepRemainder = 0;
    ClearFightPlaybackLog();
    WorkSkillEffectCalls().clear();
    ShownMessages().clear();
  }
  ~FightScreenTest() override {
    std::copy(std::begin(m_abySavedHotKeys), std::end(m_abySavedHotKeys), g_docGame.m_abyHotKey);
    WorkSkillEffectCalls().clear();
    ShownMessages().clear();
    RecordTap::s_pRecords = nullptr;
  }

  // A battle screen made as the board makes it.
  static std::unique_ptr<CDXFightDialog2> MakeScreen(int remote = 0) {
    auto s = std::make_unique<CDXFightDialog2>(remote);
    EXPECT_TRUE(s->Create(1, nullptr, 0, 0));
    return s;
  }

  // Runs the screen modally: before every frame the clock moves by m_nFrameMs (the
  // step may change it), the step runs (frame number from the start), then the
  // scripted player acts. The run is ended after `limit` frames (the result is
  // then -1).
  int RunScreen(CDXFightDialog2& s, const std::function<void(int)>& step, int limit = 3000) {
    const int start = driver.FramesRun();
    driver.SetBeforeFrame([&](int frame) {
      const int n = frame - start;
      if (step) step(n);
      plat::AdvanceVirtualClock(static_cast<DWORD>(m_nFrameMs));
      m_Popups.Step();
      m_Player.Step();
      if (n == limit) {
        ADD_FAILURE() << "the battle did not end in " << limit << " frames, state " << s.GetState();
        for (C_BaseWnd* w = g_DialogList.GetTop(); w && w != &s; w = g_DialogList.GetTop()) {
          auto* dlg = dynamic_cast<C_DXDialog*>(w);
          if (!dlg) break;
          dlg->EndDialog(-1);
          g_DialogList.Remove(dlg);
        }
        s.EndDialog(-1);
      }
    });
    const int result = s.DoModal();
    driver.SetBeforeFrame(nullptr);
    m_nFrames = driver.FramesRun() - start;
    return result;
  }

  BYTE m_abySavedHotKeys[CGameDoc::HK_SIZE] = {};
  support::SkillPopupScript m_Popups{devices, {}};
  support::BattlePlayer m_Player{devices};
  int m_nFrameMs = 50;
  int m_nFrames = 0;
};

}  // namespace fightscreen
