/*
 * Carries out the player's changes on the game board: it implements CPlayerView with message
 * boxes, modal dialogs and direct calls on the map and on piece 0 of g_FSGroup. The dialogs are
 * locals run by DoModal, so a call that opens one returns only after it has ended. The view has no
 * data of its own; what it reports or changes lives in globals such as g_pMap and g_pMainProc,
 * which may be null. BoardPlayerView hands the single instance out as the interface.
 */
#include "app/PlayerView.h"

#include <string>

#include "app/MainProc.h"
#include "data/CardData.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DialogList.h"
#include "event/PictureDialogs.h"
#include "event/SceneExchange.h"
#include "map/FSGroup.h"
#include "map/FloatSpirit.h"
#include "map/ZRMap.h"
#include "screens/character/cards/MixCard.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "services/Board.h"
#include "services/GameMessageBox.h"

namespace {

// A game message box of 308 x 162 in the middle of the 800 x 600 screen.
constexpr int kBoxX = (800 - 308) / 2;
// With the sizes above, the box's top left corner is at x = 246, y = 219.
constexpr int kBoxY = (600 - 162) / 2;

class CBoardPlayerView : public CPlayerView {
 public:
  void ShowCentred(const std::string& text) override { ShowMessageAt(text, kBoxX, kBoxY, 7); }

  void ShowMessage(const std::string& text) override { ::ShowMessage(text, 0); }

  void ShowCardMixed(CCardCalcData& before, CCardCalcData& added, CCardCalcData& after) override {
    C_MixCard_UI mix;
    if (!mix.SetCards(&before, &added, &after)) return;
    mix.Create(0, g_DialogList.GetTop(), 0, 0);
    mix.DoModal();
  }

  void ShowNewCard(CCardCalcData& card) override {
    C_CardAppear_UI appear;
    appear.SetCard(&card, 0);
    appear.Create(0, g_DialogList.GetTop(), 0, 0);
    appear.DoModal();
  }

  void PlaySpiritAnims(int type, int first) override {
    if (type < 0 || static_cast<std::size_t>(type) >= g_ZR5Data.m_apSpirit.size()) return;
    const CSpiritInfor& spirit = *g_ZR5Data.m_apSpirit[static_cast<std::size_t>(type)];
    // Plays entries first and first + 1 in turn, so both must be valid indexes of m_astrAnim; only
    // type is range-checked here.
    for (int a = first; a < first + 2; ++a) {
      std::string file = spirit.m_astrAnim[a];
      if (file.empty()) continue;
      CPlayFlicDlg dlg;
      if (!dlg.LoadFlic(file, 0)) {
        // A second try under another extension: "a.flc" becomes "a.tgl", and a name without a dot
        // just gets ".tgl" appended. If that fails too, the loop goes on to the next animation.
        const std::size_t dot = file.rfind('.');
        file = (dot == std::string::npos ? file : file.substr(0, dot)) + ".tgl";
        if (!dlg.LoadFlic(file, 0)) continue;
      }
      dlg.DoModal();
    }
  }

  void ShowSpiritArrived(const std::string& picture, CFloatSpirit* sprite) override {
    // A missing explanation picture is not shown as an empty dialog.
    CPlayBmpDlg explain;
    if (explain.LoadPicture(picture, TRUE, 0, 0)) explain.DoModal();
    // Reached only once the picture has been closed, so the spirit joins the piece after its
    // explanation. The sprite must not be null.
    sprite->SetOwner(0, g_pMap);
    if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->AttachSpirit(sprite);
  }

  void ShowSpiritLeft(int type) override {
    if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->AttachSpirit(nullptr);
    // Only the follower goes: a standing spirit of the type is another one.
    if (g_pMap) g_pMap->RemoveFollowingSpirit(type);
    if (g_pMainProc) g_pMainProc->Invalidate();
  }

  SpiritEffect EffectOf(int type) const override {
    static const SpiritEffect kEffects[CMainNpcData::SPIRIT_TYPES] = {
        PriestShenTou,    PriestMoFaMao1,   PriestMoFaMao2,  PriestBaiShouTao,
        PriestHeiShouTao, PriestJingShen,   PriestMeiLiZuan, PriestDuJiZuan};
    // The table is indexed by spirit type, so its order must follow the type numbers. Any other
    // type gives null, which the caller has to test for.
    return type >= 0 && type < CMainNpcData::SPIRIT_TYPES ? kEffects[type] : nullptr;
  }

  void ShowParamChanges(const std::vector<ParamShown>& changes, const std::string& message, bool show) override {
    C_PlayPropertyAnimation anim;
    anim.Create(0, g_DialogList.GetTop(), 0, 0);
    for (const ParamShown& change : changes) {
      if (change.firstGainPicture) ShowEventPicture(change.firstGainPicture, FALSE);
      // A change of 0 counts as a gain: the flag is 1 for amounts from 0 up.
      if (change.animKind)
        anim.AddProperty(static_cast<unsigned>(change.animKind), change.amount >= 0 ? 1 : 0, change.amount);
    }
    // First-gain pictures have already been shown by now, whatever show says; an empty message
    // also suppresses the animation.
    if (show && !message.empty()) {
      ::ShowMessage(message, 0);
      anim.DoModal();
    }
    if (g_pMainProc) g_pMainProc->UpdateStatus();
  }

  bool DieControl() const override { return g_pMainProc && MainProc()->m_bDieControl; }

  void SetDieControl(bool on) override {
    if (g_pMainProc) MainProc()->m_bDieControl = on ? 1 : 0;
  }

  std::pair<SHORT, int> PiecePlace() const override {
    const CFloatSprite* piece = g_pMap ? g_FSGroup.GetAt(0) : nullptr;
    if (!piece) return {-1, -1};
    // A piece facing 2 but standing on no grid gives {2, -1}; without a map or piece both are -1.
    return {static_cast<SHORT>(piece->m_nDir), piece->m_qtCurGrid ? piece->m_qtCurGrid->pGrid->m_nId : -1};
  }

  std::vector<std::pair<int, int>> SpiritsOnMap() const override {
    std::vector<std::pair<int, int>> spirits;
    if (g_pMap)
      for (const auto& s : g_pMap->m_apFloatSpirit) spirits.emplace_back(s->GetSpiritIndex(), s->m_nOwner);
    return spirits;
  }

  void FreeSceneCapture() override {
    delete g_pSceneBitmap;
    // Cleared so that a repeated call deletes null, which does nothing.
    g_pSceneBitmap = nullptr;
  }
};

}  // namespace

CPlayerView& BoardPlayerView() {
  static CBoardPlayerView view;
  return view;
}
