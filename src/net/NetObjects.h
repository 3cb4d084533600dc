// The online client objects of the game: the game-server client and the online
// event data. The main board creates them each time it builds its screen, and the
// end of the run deletes them; nothing in the game connects the client.
#pragma once

class CGameServerClient;
class CNetEventData;

extern CGameServerClient* g_pGameServerClient;
extern CNetEventData* g_pNetEventData;

// Makes a new game-server client for the main window (deleting an old one) and,
// when there is none yet, the online event data with its index read. False, with
// no client, when the client cannot be set up.
bool CreateNetObjects();
// Deletes both; nothing when there are none.
void DeleteNetObjects();
// The main window's handling of MSG_GAMESERVER_DATA: the oldest message the
// client's connection received goes to the client's dispatcher.
void DispatchGameServerData();
