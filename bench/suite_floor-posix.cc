// The floor under the suite's wall time: the suite's runs with nothing
// around them. Each case makes a home as the suite does (a ".tmp" directory
// in the temporary directory with .claude/settings.json), runs its commands
// there with the tool's five variables set, each on three fresh pipes with
// its two output streams polled by the one thread that runs it, checks the
// exit code and removes the home. No harness, no report, no reader threads,
// no interruption watch. Written with POSIX and C library calls alone, so
// that it starts as a C program does; suite_wall gives it its plan:
//   suite_floor THREADS TMPDIR SETTINGS {--case {--run EXPECT KIV PROGRAM ARG...}...}...
// EXPECT is the exit code the run must end with, or "-" for any; KIV is the
// tool path text for KIV and LIVE. With no case it starts and ends at once.
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
  const char* expect;  // "-" for any
  const char* kiv;
  char** argv;  // program first, ends at the next option
  int argc;
};

struct Case {
  Run runs[8];
  int count;
};

struct Plan {
  const char* tmpdir;
  const char* settings;
  Case cases[64];
  int case_count;
  int next_case;  // taken by the workers one at a time
  int failed;
};

void fail(const char* what) {
  fprintf(stderr, "suite_floor: %s: %s\n", what, strerror(errno));
  exit(2);
}

char* joined(const char* a, const char* b, const char* c) {
  const size_t size = strlen(a) + strlen(b) + strlen(c) + 1;
  char* text = static_cast<char*>(malloc(size));
  if (text == nullptr) fail("malloc");
  snprintf(text, size, "%s%s%s", a, b, c);
  return text;
}

bool overridden(const char* entry) {
  static const char* const kNames[] = {"HOME=", "USERPROFILE=", "QEL_HOME=", "KIV=", "LIVE="};
  for (const char* name : kNames) {
    if (strncmp(entry, name, strlen(name)) == 0) return true;
  }
  return false;
}

// Drains both streams on this thread until both end.
void drain(int out, int err) {
  struct pollfd watched[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  char* kept[2] = {nullptr, nullptr};
  size_t size[2] = {0, 0};
  int open = 2;
  char chunk[65536];
  while (open > 0) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      const ssize_t n = read(watched[i].fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(watched[i].fd);
        watched[i].fd = -1;
        --open;
        continue;
      }
      char* grown = static_cast<char*>(realloc(kept[i], size[i] + static_cast<size_t>(n)));
      if (grown == nullptr) fail("realloc");
      memcpy(grown + size[i], chunk, static_cast<size_t>(n));
      kept[i] = grown;
      size[i] += static_cast<size_t>(n);
    }
  }
  free(kept[0]);
  free(kept[1]);
}

bool run_in(const char* home, const Run& run) {
  int pipes[3][2];
  for (auto& ends : pipes) {
    if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, pipes[0][0], 0) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, pipes[1][1], 1) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, pipes[2][1], 2) != 0) {
    fail("posix_spawn_file_actions");
  }

  size_t inherited = 0;
  while (environ[inherited] != nullptr)
    ++inherited;
  char** envp = static_cast<char**>(malloc((inherited + 6) * sizeof(char*)));
  if (envp == nullptr) fail("malloc");
  size_t count = 0;
  for (size_t i = 0; i < inherited; ++i) {
    if (!overridden(environ[i])) envp[count++] = environ[i];
  }
  char* added[] = {joined("HOME=", home, ""), joined("USERPROFILE=", home, ""),
                   joined("QEL_HOME=", home, "/.qel"), joined("KIV=", run.kiv, ""),
                   joined("LIVE=", run.kiv, " live")};
  for (char* entry : added)
    envp[count++] = entry;
  envp[count] = nullptr;

  char* argv[16];
  for (int i = 0; i < run.argc; ++i)
    argv[i] = run.argv[i];
  argv[run.argc] = nullptr;

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp);
  if (spawned != 0) {
    errno = spawned;
    fail(argv[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  for (char* entry : added)
    free(entry);
  free(envp);
  close(pipes[0][0]);
  close(pipes[0][1]);
  close(pipes[1][1]);
  close(pipes[2][1]);

  drain(pipes[1][0], pipes[2][0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  if (strcmp(run.expect, "-") == 0) return true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == atoi(run.expect)) return true;
  fprintf(stderr, "suite_floor: %s ended with status %d, not %s\n", argv[0], status, run.expect);
  return false;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

bool run_case(const Plan& plan, const Case& test_case) {
  char* home = joined(plan.tmpdir, "/.tmpXXXXXX", "");
  if (mkdtemp(home) == nullptr) fail("mkdtemp");
  char* claude = joined(home, "/.claude", "");
  if (mkdir(claude, 0777) != 0) fail("mkdir");
  char* settings = joined(claude, "/settings.json", "");
  const int fd = open(settings, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const size_t size = strlen(plan.settings);
  if (fd < 0 || write(fd, plan.settings, size) != static_cast<ssize_t>(size) || close(fd) != 0) {
    fail("settings.json");
  }
  bool passed = true;
  for (int i = 0; i < test_case.count && passed; ++i)
    passed = run_in(home, test_case.runs[i]);
  nftw(home, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  free(settings);
  free(claude);
  free(home);
  return passed;
}

void* worker(void* opaque) {
  Plan& plan = *static_cast<Plan*>(opaque);
  while (true) {
    const int next = __atomic_fetch_add(&plan.next_case, 1, __ATOMIC_RELAXED);
    if (next >= plan.case_count) return nullptr;
    if (!run_case(plan, plan.cases[next])) __atomic_store_n(&plan.failed, 1, __ATOMIC_RELAXED);
  }
}

bool option(const char* arg) {
  return strcmp(arg, "--case") == 0 || strcmp(arg, "--run") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr,
            "usage: suite_floor THREADS TMPDIR SETTINGS {--case {--run EXPECT KIV "
            "PROGRAM ARG...}...}...\n");
    return 2;
  }
  const int threads = atoi(argv[1]);
  static Plan plan;
  plan.tmpdir = argv[2];
  plan.settings = argv[3];
  for (int i = 4; i < argc;) {
    if (strcmp(argv[i], "--case") == 0) {
      if (plan.case_count == 64) return 2;
      ++plan.case_count;
      ++i;
    } else if (strcmp(argv[i], "--run") == 0 && plan.case_count > 0 && i + 3 < argc) {
      Case& test_case = plan.cases[plan.case_count - 1];
      if (test_case.count == 8) return 2;
      Run& run = test_case.runs[test_case.count++];
      run.expect = argv[i + 1];
      run.kiv = argv[i + 2];
      run.argv = argv + i + 3;
      i += 3;
      while (i < argc && !option(argv[i]))
        ++i;
      run.argc = static_cast<int>(argv + i - run.argv);
      if (run.argc > 15) return 2;
    } else {
      fprintf(stderr, "suite_floor: unexpected %s\n", argv[i]);
      return 2;
    }
  }

  if (threads <= 1) {
    worker(&plan);
  } else {
    pthread_t running[16];
    const int count = threads < 16 ? threads : 16;
    for (int i = 0; i < count; ++i) {
      if (pthread_create(&running[i], nullptr, worker, &plan) != 0) fail("pthread_create");
    }
    for (int i = 0; i < count; ++i)
      pthread_join(running[i], nullptr);
  }
  return plan.failed;
}
