// The prize of a party game won by the player: the money rise shown modally above
// the game, 10000 money (the purse stays capped) and a card of kind 1 or 2 at a
// random level from 0 to 98.
#pragma once

class C_DXDialog;

// `who` names the game in the run-log line written when the card table holds no
// card of kind 1 or 2 (the prize is then the money only).
void GivePartyPrize(C_DXDialog* game, const char* who);
