// Runs a program as a child process, as the program tests and the start-up benchmark do: its
// arguments, environment (program_env.h) and working folder, its standard output and error
// captured as written or discarded, and a deadline after which a child still running is killed.
// The child is spawned without copying this process.
#ifndef YOL_TESTSUPPORT_PROGRAM_RUN_H
#define YOL_TESTSUPPORT_PROGRAM_RUN_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace yoltest {

struct ChildRun {
  int status = -1;      // the exit status; -1 when the child was killed, died of a signal or never started
  bool killed = false;  // still running at the deadline
  std::string out;      // standard output and standard error, when captured
};

inline ChildRun run_child(const std::string &program, const std::vector<std::string> &args,
                          const std::vector<std::string> &env, const std::string &cwd, bool capture,
                          std::chrono::milliseconds deadline) {
  ChildRun r;
  std::vector<char *> argv{const_cast<char *>(program.c_str())}, envp;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string &v : env) envp.push_back(const_cast<char *>(v.c_str()));
  envp.push_back(nullptr);
  int fds[2] = {-1, -1};
  if (capture && pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (capture) close(fds[1]);
  if (spawned != 0) {
    if (capture) close(fds[0]);
    return r;
  }
  const auto until = std::chrono::steady_clock::now() + deadline;
  auto left = [&] {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return static_cast<int>(ms.count() > 0 ? ms.count() : 0);
  };
  // Captured: read until the child closes its end. Otherwise: wait on the child itself.
  const int watched = capture ? fds[0] : static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    if (watched < 0) break;  // no way to wait with a deadline: wait for the end
    pollfd p{watched, POLLIN, 0};
    const int ms = left();
    const int ready = ms == 0 ? 0 : poll(&p, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      kill(pid, SIGKILL);
      r.killed = true;
      break;
    }
    if (!capture) break;  // the child has ended
    char buf[4096];
    const ssize_t n = read(watched, buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<size_t>(n));
  }
  if (watched >= 0) close(watched);
  int st = 0;
  if (waitpid(pid, &st, 0) == pid && !r.killed && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

}  // namespace yoltest

#endif
