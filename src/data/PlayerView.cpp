/*
 * Keeps one replaceable view pointer, not owned; while it is null, g_QuietView stands in.
 */
#include "data/PlayerView.h"

namespace {

CPlayerView g_QuietView;
CPlayerView* g_pPlayerView = nullptr;

}  // namespace

CPlayerView& PlayerView() { return g_pPlayerView ? *g_pPlayerView : g_QuietView; }

CPlayerView* SetPlayerView(CPlayerView* view) { return std::exchange(g_pPlayerView, view); }
