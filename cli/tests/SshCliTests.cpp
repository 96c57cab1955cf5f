// Many machines, for real: two ssh hosts on this machine, each an sshd of the test's own
// on 127.0.0.1 with a home of its own holding its own copy of the folder, driven by GNU
// parallel's --sshlogin exactly as the guide shows it; then one host dies mid-run.

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandRun.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "ZolvarefRun.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;
using zolva::testing::Zolva;
using zolva::testing::Zolvaref;
using Clock = std::chrono::steady_clock;

const std::string Sshd = "/usr/sbin/sshd";

CommandResult Shell(const std::string& script) { return RunCommand({"sh", "-c", script}); }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What is missing for this test, or "".
std::string MissingTool() {
  if (::access(Sshd.c_str(), X_OK) != 0) return "sshd is not installed (Debian package openssh-server)";
  for (const char* tool : {"ssh", "ssh-keygen", "parallel", "rsync"})
    if (Shell(std::string("command -v ") + tool).ExitCode != 0)
      return std::string(tool) + " is not installed";
  // Run as root, sshd wants the directory its Debian service makes at each start.
  if (::geteuid() == 0 && ::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST)
    return "/run/sshd cannot be made";
  return "";
}

// A port on 127.0.0.1 that nothing listens on now.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

std::map<pid_t, pid_t> ParentsOfAll() {
  std::map<pid_t, pid_t> parents;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = Slurp("/proc/" + pid + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (state != 'Z') parents[std::stoi(pid)] = parent;
  }
  if (proc) ::closedir(proc);
  return parents;
}

// `root` and every live process below it.
std::set<pid_t> Tree(pid_t root) {
  const std::map<pid_t, pid_t> parents = ParentsOfAll();
  std::set<pid_t> tree;
  if (parents.count(root)) tree.insert(root);
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents)
      if (tree.count(parent) && tree.insert(pid).second) grew = true;
  }
  return tree;
}

// Whether any process runs a program from under `prefix` or works there.
bool AnyProcessUnder(const std::string& prefix) {
  for (const auto& [pid, parent] : ParentsOfAll())
    for (const char* link : {"/exe", "/cwd"}) {
      std::error_code error;
      const std::string target =
          std::filesystem::read_symlink("/proc/" + std::to_string(pid) + link, error);
      if (!error && target.rfind(prefix, 0) == 0) return true;
    }
  return false;
}

// A machine dying: its sshd and everything its sessions run stop at once, then are killed,
// so that nothing of it can start anything more or write another byte.
void KillTree(pid_t root) {
  std::set<pid_t> stopped;
  for (std::set<pid_t> tree = Tree(root); tree != stopped; tree = Tree(root))
    for (pid_t pid : tree)
      if (stopped.insert(pid).second) ::kill(pid, SIGSTOP);
  for (pid_t pid : stopped) ::kill(pid, SIGKILL);
  const auto giveUp = Clock::now() + std::chrono::seconds(10);
  while (!Tree(root).empty() && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// An ssh host on this machine: an sshd on a port of its own whose sessions start in a home
// of their own (with a temporary folder of their own) under the test's folder.
class Host {
 public:
  Host(const std::string& name, const std::string& keys, const std::string& root)
      : Name(name), Home(root + name + "/home/"), Tmp(root + name + "/tmp/") {
    std::filesystem::create_directories(Home);
    std::filesystem::create_directories(Tmp);
    pidFile_ = root + name + "/sshd.pid";
    // A port found free can be taken before sshd binds it: then another one.
    for (int attempt = 0; attempt < 5 && !Started; ++attempt) {
      Port = FreePort();
      const std::string config = root + name + "/sshd_config", log = root + name + "/log";
      std::filesystem::remove(log);
      std::ofstream(config) << "ListenAddress 127.0.0.1\nPort " << Port << "\nHostKey " << keys
                            << "host\nAuthorizedKeysFile " << keys << "user.pub\nPidFile "
                            << pidFile_ << "\nStrictModes no\nUsePAM no\n"
                            << "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                            << "PermitRootLogin prohibit-password\nLogLevel ERROR\n"
                            << "ForceCommand cd " << Home << " && HOME=" << Home
                            << " TMPDIR=" << Tmp << " exec /bin/sh -c \"$SSH_ORIGINAL_COMMAND\"\n";
      if (RunCommand({Sshd, "-f", config, "-E", log}).ExitCode != 0) continue;
      // It writes its pid once it listens, and to its log when it cannot.
      const auto giveUp = Clock::now() + std::chrono::seconds(20);
      while (Slurp(pidFile_).empty() && Slurp(log).empty() && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Started = !Slurp(pidFile_).empty() && Accepts(Port);
      if (!Started) Die();
    }
  }
  ~Host() { Die(); }

  void Die() {
    const std::string pid = Slurp(pidFile_);
    if (!pid.empty()) KillTree(std::stoi(pid));
    std::filesystem::remove(pidFile_);
  }

  // Whether a game is being played there now (its copy of the programs exists).
  bool Playing() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Tmp, error))
      if (entry.path().filename().string().rfind("zolvaref-game-", 0) == 0) return true;
    return false;
  }

  const std::string Name, Home, Tmp;
  int Port = 0;
  bool Started = false;

 private:
  std::string pidFile_;
};

class TwoHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingTool();
    if (!missing.empty()) GTEST_SKIP() << missing;
    keys_ = work_.File("keys/");
    std::filesystem::create_directories(keys_);
    for (const char* key : {"host", "user"})
      ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N '' -f " + Quoted(keys_ + key)).ExitCode, 0);
    a_.emplace("a", keys_, work_.Path());
    b_.emplace("b", keys_, work_.Path());
    // Not this program's fault: the machine's sshd would not run here.
    if (!a_->Started || !b_->Started)
      GTEST_SKIP() << "sshd could not be started: " << Slurp(work_.File("a/log"))
                   << Slurp(work_.File("b/log"));
    const std::string hostKey = Slurp(keys_ + "host.pub");
    std::ofstream known(keys_ + "known_hosts");
    std::ofstream config(SshConfig());
    for (const Host* host : {&*a_, &*b_}) {
      known << "[127.0.0.1]:" << host->Port << " " << hostKey;
      config << "Host host" << host->Name << "\n  HostName 127.0.0.1\n  Port " << host->Port
             << "\n";
    }
    config << "Host *\n  User " << ::getpwuid(::geteuid())->pw_name << "\n  IdentityFile "
           << keys_ << "user\n  IdentitiesOnly yes\n  UserKnownHostsFile " << keys_
           << "known_hosts\n  StrictHostKeyChecking yes\n  BatchMode yes\n  ConnectTimeout 10\n"
           << "  LogLevel ERROR\n";
  }

  std::string SshConfig() const { return keys_ + "ssh_config"; }

  // The folder `cup` of the organiser (in the test's folder) and of each host.
  void SpreadFolder() {
    for (const Host* host : {&*a_, &*b_})
      std::filesystem::copy(work_.File("cup"), host->Home + "cup",
                            std::filesystem::copy_options::recursive);
  }

  // The guide's parallel line, from the records' folder, over the given hosts.
  std::string ParallelLine(const std::string& logins, const std::string& schedule) const {
    return "cd " + Quoted(work_.File("rec")) + " && parallel --will-cite --ssh " +
           Quoted("ssh -F " + SshConfig()) + " --sshlogin " + logins +
           " --joblog ../joblog --colsep '\\t' --return {1}.rec --cleanup " + Quoted(Zolvaref) +
           " game --number {1} --record {1}.rec cup/{2} cup/{3} < " + Quoted(schedule);
  }

  CommandResult Collect() const {
    return Shell("cd " + Quoted(work_.Path()) + " && " + Quoted(Zolvaref) + " collect cup rec/*.rec");
  }

  std::string Read(const std::string& file) const { return Slurp(work_.File("cup/" + file)); }

  TempFolder work_;
  std::string keys_;
  std::optional<Host> a_, b_;
};

// Every game on one host or the other, each host playing in its own copy; the records come
// back by --return and collect gives the files of one game at a time, byte for byte.
TEST_F(TwoHosts, ParallelSshloginThenCollectGiveTheSerialFiles) {
  std::filesystem::create_directories(work_.File("rec"));
  for (const auto& c : zolva::testing::KnownContestants) {
    std::filesystem::create_directories(work_.File("cup"));
    std::filesystem::copy_file(zolva::testing::FixturePath(), work_.File(std::string("cup/") + c.FileName));
    std::ofstream(work_.File(std::string("cup/") + c.FileName + ".author"), std::ios::binary)
        << c.Author;
  }
  const CommandResult schedule = Shell("cd " + Quoted(work_.Path()) + " && " + Quoted(Zolvaref) +
                                       " schedule cup > schedule.tsv");
  ASSERT_EQ(schedule.ExitCode, 0) << schedule.Err;
  SpreadFolder();
  const CommandResult played = Shell(ParallelLine("1/hosta,1/hostb", work_.File("schedule.tsv")));
  EXPECT_EQ(played.ExitCode, 0) << played.Err;
  const std::string joblog = Slurp(work_.File("joblog"));
  EXPECT_NE(joblog.find("hosta"), std::string::npos) << joblog;
  EXPECT_NE(joblog.find("hostb"), std::string::npos) << joblog;
  const CommandResult collected = Collect();
  EXPECT_EQ(collected.ExitCode, 0) << collected.Err;
  EXPECT_EQ(Read("GAMES.LOG"), zolva::testing::KnownGamesLog);
  EXPECT_EQ(Read("MOVES.LOG"), zolva::testing::KnownMovesLog);
  EXPECT_EQ(Read("RESULTS.CSV"), zolva::testing::KnownResults);
  EXPECT_EQ(Read("COMPETITORS.CSV"), zolva::testing::KnownCompetitorsAfter);
  // The games were played on the hosts, each in its copy, and left nothing there.
  for (const Host* host : {&*a_, &*b_}) {
    EXPECT_FALSE(std::filesystem::exists(host->Home + "cup/GAMES.LOG"));
    EXPECT_TRUE(std::filesystem::is_empty(host->Tmp)) << host->Name;
    EXPECT_FALSE(std::filesystem::exists(host->Home + "1.rec")) << "--cleanup removes it";
  }
}

// Host b dies in the middle of a game: its games have no record, collect names them,
// `schedule --missing` lists just them, and after they are played again (on host a)
// collect gives the serial files.
TEST_F(TwoHosts, AHostThatDiesMidRunLeavesGamesThatArePlayedAgain) {
  std::filesystem::create_directories(work_.File("rec"));
  std::filesystem::create_directories(work_.File("cup"));
  const std::vector<std::string> names = {"slow100-a.exe", "slow100-b.exe", "slow100-c.exe"};
  for (const std::string& name : names)
    std::filesystem::copy_file(zolva::testing::FixturePath(), work_.File("cup/" + name));
  ASSERT_EQ(Shell("cd " + Quoted(work_.Path()) + " && " + Quoted(Zolvaref) +
                  " schedule cup > schedule.tsv")
                .ExitCode,
            0);
  SpreadFolder();
  auto run = std::async(std::launch::async, [&] {
    return Shell(ParallelLine("1/hosta,1/hostb", work_.File("schedule.tsv")));
  });
  // Each game takes about 2 s (19 moves of 100 ms), so b is caught in the middle of one.
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  while (!b_->Playing() && Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(b_->Playing()) << "host b never played";
  b_->Die();
  const CommandResult played = run.get();
  EXPECT_NE(played.ExitCode, 0) << "parallel counts the failed jobs";
  EXPECT_FALSE(AnyProcessUnder(work_.File("b/"))) << "host b left a process";

  const CommandResult refused = Collect();
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find("missing (of 6)"), std::string::npos) << refused.Err;
  EXPECT_FALSE(std::filesystem::exists(work_.File("cup/GAMES.LOG")));
  const CommandResult missing = Shell("cd " + Quoted(work_.Path()) + " && " + Quoted(Zolvaref) +
                                      " schedule --missing cup rec/*.rec > missing.tsv");
  ASSERT_EQ(missing.ExitCode, 0) << missing.Err;
  const std::string again = Slurp(work_.File("missing.tsv"));
  EXPECT_FALSE(again.empty());
  EXPECT_NE(Slurp(work_.File("schedule.tsv")), again) << "only the games without a record";

  const CommandResult replayed = Shell(ParallelLine("3/hosta", work_.File("missing.tsv")));
  EXPECT_EQ(replayed.ExitCode, 0) << replayed.Err;
  const CommandResult collected = Collect();
  EXPECT_EQ(collected.ExitCode, 0) << collected.Err;
  // What one game at a time gives: the left-most player moving first always wins, in 19.
  std::string games = "\r\n", moves = "\r\n";
  int k = 0;
  for (const std::string& first : names)
    for (const std::string& second : names)
      if (first != second) {
        games += first + " VS " + second + " - Player 1 won.\r\n";
        moves += std::to_string(++k) + ". " + first + " VS " + second + ": 0000001111112222223\r\n";
      }
  EXPECT_EQ(Read("GAMES.LOG"), games);
  EXPECT_EQ(Read("MOVES.LOG"), moves);
  EXPECT_EQ(Read("RESULTS.CSV"),
            ",1,2,3,Total\r\n1. slow100-a.exe,X,3,3,6\r\n2. slow100-b.exe,3,X,3,6\r\n"
            "3. slow100-c.exe,3,3,X,6\r\n");
}

}  // namespace
