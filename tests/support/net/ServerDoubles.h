// Loopback doubles of the two online servers the community talks to, for the tests
// and for a run by hand (tools/zr5-netdouble).
//
// CommunityServerDouble (UDP) answers every request of the community from a
// scripted account table: logins, logouts, password changes and recovery, profiles,
// friends, online-friend pages and user searches. When a player logs in it tells
// the player which friends are online, and those friends that the player is, each
// with the real UDP address the server saw; a logout tells the friends. On request
// it sends a friend's going offline, a status change or a forced logout. It can stay
// silent, hold its answers back until released, or refuse; it records every request.
//
// ChatRoomServerDouble (TCP) keeps the members of numbered rooms: it fills in the
// member key and room index of an entering player and tells the room, lists the
// members already there, passes texts to everyone or to one member with the
// sender's key, passes invitations, refusals and fight records to their target,
// answers a room switch and tells a room when a member leaves.
//
// Each double binds a loopback address (127.0.0.2 unless told), on a port the
// system picks unless told, runs one thread of its own and joins it when it goes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/NetLink.h"
#include "net/NetMessages.h"
#include "platform/Socket.h"
#include "platform/Sync.h"
#include "support/net/NetDoubles.h"

namespace nettest {

struct DoubleAccount {
  DWORD id = 0;
  std::string name;
  std::string password;
  NET_USERINFO profile;  // its id and name are those above
  std::vector<DWORD> friends;
  std::string question;  // the recovery question and its answer
  std::string answer;
};

// An account with a profile whose face index is `face`.
DoubleAccount MakeAccount(DWORD id, const std::string& name, const std::string& password, BYTE face = 0);

struct ServerRequest {
  std::vector<BYTE> bytes;
  SOCKADDR_IN from;
  DWORD tick = 0;  // the platform's tick counter when it came
  SHORT Type() const { return bytes.size() >= 2 ? static_cast<SHORT>(bytes[0] | bytes[1] << 8) : 0; }
  WORD Sequence() const { return bytes.size() >= 6 ? static_cast<WORD>(bytes[4] | bytes[5] << 8) : 0; }
};

class CommunityServerDouble {
 public:
  enum class Mode {
    Answer,  // answers every request
    Silent,  // records, answers nothing
    Late,    // keeps its answers until ReleaseLate
    Refuse,  // refuses logins, names, password changes and profiles
  };

  explicit CommunityServerDouble(std::vector<DoubleAccount> accounts = {}, WORD port = 0,
                                 const char* host = kServerHost);
  ~CommunityServerDouble();
  CommunityServerDouble(const CommunityServerDouble&) = delete;
  CommunityServerDouble& operator=(const CommunityServerDouble&) = delete;

  SOCKADDR_IN Address() const { return m_address; }
  WORD Port() const { return plat::NetToHost16(m_address.sin_port); }
  const char* Host() const { return m_host.c_str(); }
  // Writes the "Server" section of a server file naming this double.
  bool WriteServerDat(const std::string& path) const;

  void SetMode(Mode mode);
  // Sends the answers held back in Late mode.
  void ReleaseLate();

  std::vector<ServerRequest> Received() const;
  std::size_t CountOf(SHORT type) const;
  bool WaitForType(SHORT type, std::size_t n = 1, int ms = 5000) const;
  void ClearReceived();

  bool IsOnline(DWORD id) const;
  // The address a logged-in player's messages came from.
  SOCKADDR_IN AddressOf(DWORD id) const;
  DoubleAccount Account(DWORD id) const;
  // Puts an account's password back (a test that changed it leaves it changed).
  void SetPassword(DWORD id, const std::string& password);

  // Unasked messages to a logged-in player; false when the player is not online.
  bool SendOnlineFriend(DWORD toId, DWORD aboutId);           // 0x20D
  bool SendFriendOffline(DWORD toId, DWORD aboutId);          // 0x204
  bool SendStatusChange(DWORD toId, DWORD aboutId, LONG state);  // 0x212
  bool SendForcedLogout(DWORD toId);                          // 0x213
  bool SendBytes(DWORD toId, const std::vector<BYTE>& bytes);

 private:
  struct Player {
    std::size_t account;  // index into m_accounts
    SOCKADDR_IN addr;
  };
  void Run();
  void Handle(const ServerRequest& request);
  void Answer(const std::vector<BYTE>& bytes, const SOCKADDR_IN& to);
  void SendNow(const std::vector<BYTE>& bytes, const SOCKADDR_IN& to);
  DoubleAccount* FindLocked(DWORD id);
  DoubleAccount* FindLocked(const std::string& name);
  const Player* OnlineLocked(DWORD id) const;
  std::vector<BYTE> OnlineFriendLocked(const DoubleAccount& about, const SOCKADDR_IN& addr) const;
  void OnLogin(const ServerRequest& request);
  void OnLogout(DWORD id);
  void OnFriendPage(const ServerRequest& request);
  void OnSearch(const ServerRequest& request);
  void OnAccountRequest(const ServerRequest& request);
  void OnPasswordRequest(const ServerRequest& request);

  std::string m_host;
  plat::OwnedSocket m_socket;
  SOCKADDR_IN m_address;
  std::atomic<bool> m_bStop{false};
  plat::SocketWaiter m_waiter;
  mutable std::mutex m_mutex;  // everything below
  Mode m_mode = Mode::Answer;
  std::vector<DoubleAccount> m_accounts;
  std::vector<Player> m_online;
  std::vector<ServerRequest> m_received;
  std::vector<std::pair<std::vector<BYTE>, SOCKADDR_IN>> m_late;
  plat::Thread m_thread;
};

class ChatRoomServerDouble {
 public:
  struct Got {
    LONG memberKey = 0;  // of the member that sent it (0 before it entered)
    std::vector<BYTE> bytes;
    SHORT Type() const { return bytes.size() >= 2 ? static_cast<SHORT>(bytes[0] | bytes[1] << 8) : 0; }
  };

  explicit ChatRoomServerDouble(WORD port = 0, const char* host = kServerHost, int rooms = 10);
  ~ChatRoomServerDouble();
  ChatRoomServerDouble(const ChatRoomServerDouble&) = delete;
  ChatRoomServerDouble& operator=(const ChatRoomServerDouble&) = delete;

  WORD Port() const { return m_port; }
  std::vector<Got> Received() const;
  std::size_t CountOf(SHORT type) const;
  bool WaitForType(SHORT type, std::size_t n = 1, int ms = 5000) const;
  // Members that entered and are still connected.
  std::size_t Members() const;
  bool WaitForMembers(std::size_t n, int ms = 5000) const;
  // Sends the bytes to the member with this key.
  bool SendTo(LONG memberKey, const std::vector<BYTE>& bytes);
  // Floods the member with the record, a few hundred at a time, until `done` holds
  // (the member's side took more than it lets wait and closed, say), the member is
  // gone or `ms` have passed; whether `done` held.
  bool FloodUntil(LONG memberKey, const std::vector<BYTE>& record, const std::function<bool()>& done, int ms = 20000);

 private:
  struct Member {
    NetLinkPtr link;
    LONG key = 0;  // 0 until it entered
    LONG room = 0;
    QEMMSG_SENDER sender;
    ROOM_PROFILE profile;
  };
  void Run();
  void Accept();
  void OnReadable(const std::shared_ptr<Member>& m);
  void Route(Member& from, const std::vector<BYTE>& msg);
  void Enter(Member& m, LONG room);
  void Leave(const Member& m);
  void SendLocked(const Member& to, const std::vector<BYTE>& bytes);
  Member* FindLocked(LONG key);

  plat::OwnedSocket m_listener;
  WORD m_port = 0;
  int m_nRooms;
  std::atomic<bool> m_bStop{false};
  plat::SocketWaiter m_waiter;
  mutable std::mutex m_mutex;  // everything below
  std::vector<std::shared_ptr<Member>> m_members;
  std::vector<Got> m_received;
  LONG m_nextKey = 1;
  plat::Thread m_thread;
};

}  // namespace nettest
