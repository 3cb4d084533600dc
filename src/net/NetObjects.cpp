/*
 * Holds the two online objects in global pointers that are null whenever there is no object.
 * Creation replaces the client but keeps event data already loaded.
 */
#include "net/NetObjects.h"

#include "engine/DirectDraw.h"
#include "net/GameServerClient.h"
#include "net/NetEventData.h"

CGameServerClient* g_pGameServerClient = nullptr;
CNetEventData* g_pNetEventData = nullptr;

bool CreateNetObjects() {
  delete g_pGameServerClient;
  g_pGameServerClient = new CGameServerClient;
  // A failed Init leaves the pointer null, the state DispatchGameServerData tests for.
  if (!g_pGameServerClient->Init(g_hMainWnd)) {
    delete g_pGameServerClient;
    g_pGameServerClient = nullptr;
    return false;
  }
  if (g_pNetEventData == nullptr) {
    g_pNetEventData = new CNetEventData;
    g_pNetEventData->LoadAll(FALSE);
  }
  return true;
}

void DeleteNetObjects() {
  delete g_pGameServerClient;
  g_pGameServerClient = nullptr;
  delete g_pNetEventData;
  g_pNetEventData = nullptr;
}

void DispatchGameServerData() {
  CSocketClient* socket = g_pGameServerClient ? g_pGameServerClient->GetSocket() : nullptr;
  BYTE* msg = socket ? socket->PopReceived() : nullptr;
  if (msg == nullptr) return;
  g_pGameServerClient->Dispatch(msg);
  // PopReceived hands the block over, so it is freed here after the dispatcher returns.
  FreeNetMessage(msg);
}
