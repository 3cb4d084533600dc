// One running copy: the first start holds the lock and listens; a second start
// asks it to come to the front (which the presenter's next pump does) and
// touches none of its files; a lock given up is free again; the runtime folder
// is one that nobody else can enter.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/SingleInstance.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/TempDir.h"

using plat::SingleInstance;

namespace {

struct FileState {
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  mode_t mode = 0;
  bool operator==(const FileState& o) const {
    return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && mode == o.mode;
  }
};

FileState StateOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {st.st_ino, st.st_size, st.st_mtim, st.st_mode};
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() { std::filesystem::permissions(m_dir.Path(), std::filesystem::perms::owner_all); }
  ~SingleInstanceTest() override { plat::TakeWindowRaiseRequest(); }
  testutil::TempDir m_dir;
};

TEST_F(SingleInstanceTest, ASecondStartRaisesTheFirstAndTouchesNothingOfIt) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("zr5", m_dir.Path()), SingleInstance::Result::First);
  EXPECT_TRUE(first.IsFirst());
  EXPECT_EQ(m_dir.Read("zr5.lock"), std::to_string(getpid()) + "\n");
  const FileState lockBefore = StateOf(first.LockPath());
  const FileState socketBefore = StateOf(first.SocketPath());
  EXPECT_TRUE(S_ISSOCK(socketBefore.mode));

  plat::HeadlessPresenter window;
  window.PumpEvents();
  EXPECT_EQ(window.RaiseCount(), 0);

  SingleInstance second;
  ASSERT_EQ(second.Acquire("zr5", m_dir.Path()), SingleInstance::Result::Second);
  EXPECT_FALSE(second.IsFirst());
  EXPECT_TRUE(second.AskFirstToRaise());
  EXPECT_EQ(first.RequestsAnswered(), 1);
  second.Release();

  EXPECT_EQ(window.RaiseCount(), 0) << "the raise waits for the main thread's pump";
  window.PumpEvents();
  EXPECT_EQ(window.RaiseCount(), 1);
  window.PumpEvents();
  EXPECT_EQ(window.RaiseCount(), 1) << "one request, one raise";

  EXPECT_EQ(StateOf(first.LockPath()), lockBefore);
  EXPECT_EQ(StateOf(first.SocketPath()), socketBefore);
  EXPECT_EQ(m_dir.Read("zr5.lock"), std::to_string(getpid()) + "\n");

  // Another program's name is a lock of its own.
  SingleInstance other;
  EXPECT_EQ(other.Acquire("joinwell", m_dir.Path()), SingleInstance::Result::First);
}

// A copy that ended leaves its lock free and maybe its socket file behind: the
// next start is the first and listens on a fresh socket.
TEST_F(SingleInstanceTest, AFreedLockAndAStaleSocketMakeTheNextStartTheFirst) {
  {
    SingleInstance gone;
    ASSERT_EQ(gone.Acquire("zr5", m_dir.Path()), SingleInstance::Result::First);
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir / "zr5.sock")) << "the first removes its socket at the end";
  m_dir.Write("zr5.sock", "left by a crash");

  SingleInstance next;
  ASSERT_EQ(next.Acquire("zr5", m_dir.Path()), SingleInstance::Result::First);
  SingleInstance second;
  ASSERT_EQ(second.Acquire("zr5", m_dir.Path()), SingleInstance::Result::Second);
  EXPECT_TRUE(second.AskFirstToRaise());
  EXPECT_TRUE(plat::TakeWindowRaiseRequest());
}

// A first copy still starting gets the time to open its socket; one that never
// answers lets the second start end all the same.
TEST_F(SingleInstanceTest, TheSecondWaitsForAStartingFirstOnlySoLong) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("zr5", m_dir.Path()), SingleInstance::Result::First);
  const std::string socket = first.SocketPath();
  // Take the socket away, as if the first had not opened it yet.
  std::filesystem::rename(socket, m_dir / "aside.sock");
  SingleInstance second;
  ASSERT_EQ(second.Acquire("zr5", m_dir.Path()), SingleInstance::Result::Second);
  EXPECT_FALSE(second.AskFirstToRaise(100));
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::filesystem::rename(m_dir / "aside.sock", socket);
  });
  EXPECT_TRUE(second.AskFirstToRaise(2000));
  late.join();
}

// Only the exact request of this user's program raises the window.
TEST_F(SingleInstanceTest, OtherTalkOnTheSocketRaisesNothing) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("zr5", m_dir.Path()), SingleInstance::Result::First);
  for (const char* said : {"", "raisf\n", "raise", "RAISE\n"}) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, first.SocketPath().c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (*said) ASSERT_GT(send(fd, said, std::strlen(said), 0), 0);
    shutdown(fd, SHUT_WR);
    char answer[8];
    EXPECT_EQ(read(fd, answer, sizeof answer), 0) << "no answer to \"" << said << "\"";
    close(fd);
  }
  EXPECT_EQ(first.RequestsAnswered(), 0);
  EXPECT_FALSE(plat::TakeWindowRaiseRequest());
}

// While the first copy has no window to bring forward, a second start is not
// answered and nothing comes up; once it has one, the next start raises it.
TEST_F(SingleInstanceTest, AFirstWithoutAWindowToRaiseAnswersNothing) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("zr5", m_dir.Path()), SingleInstance::Result::First);
  first.SetRaisable(false);
  EXPECT_FALSE(SingleInstance::AskRunningToRaise("zr5", m_dir.Path()));
  EXPECT_EQ(first.RequestsAnswered(), 0);
  EXPECT_FALSE(plat::TakeWindowRaiseRequest());
  first.SetRaisable(true);
  EXPECT_TRUE(SingleInstance::AskRunningToRaise("zr5", m_dir.Path()));
  EXPECT_EQ(first.RequestsAnswered(), 1);
  EXPECT_TRUE(plat::TakeWindowRaiseRequest());
}

class RuntimeDir : public ::testing::Test {
 protected:
  RuntimeDir() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* v = std::getenv(name);
      m_saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    setenv("TMPDIR", m_tmp.Path().c_str(), 1);
  }
  ~RuntimeDir() override {
    for (const auto& [name, value] : m_saved) value ? (void)setenv(name, value->c_str(), 1) : (void)unsetenv(name);
  }
  testutil::TempDir m_tmp;
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_F(RuntimeDir, TheSystemsFolderOrAPrivateOneInTheTemporaryFolder) {
  const std::string fallback = m_tmp.Path() + "/zr5-" + std::to_string(getuid());
  std::filesystem::create_directory(m_tmp / "run");
  std::filesystem::permissions(m_tmp / "run", std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (m_tmp / "run").c_str(), 1);
  EXPECT_EQ(plat::UserRuntimeDir(), m_tmp / "run");

  // A runtime folder that others may enter is not used.
  std::filesystem::permissions(m_tmp / "run", std::filesystem::perms::all);
  EXPECT_EQ(plat::UserRuntimeDir(), fallback);
  struct stat st{};
  ASSERT_EQ(stat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(plat::UserRuntimeDir(), fallback);

  // A fallback folder that others may enter, or a link in its place, is refused.
  std::filesystem::permissions(fallback, std::filesystem::perms::all);
  EXPECT_EQ(plat::UserRuntimeDir(), "");
  std::filesystem::remove(fallback);
  std::filesystem::create_directory_symlink(m_tmp / "run", fallback);
  std::filesystem::permissions(m_tmp / "run", std::filesystem::perms::owner_all);
  EXPECT_EQ(plat::UserRuntimeDir(), "");
  SingleInstance none;
  EXPECT_EQ(none.Acquire("zr5"), SingleInstance::Result::Failed);
}

}  // namespace
