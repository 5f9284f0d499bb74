// The floor under the suite's wall time on Windows: the suite's runs with
// nothing around them, in plain Win32. Each case makes a home as the suite
// does (".tmp" and six letters or digits in the temporary directory, with
// .claude\settings.json), runs its commands there with the tool's five
// variables set, each child on three fresh pipes that only it inherits
// (CreateProcessW with a handle list), its two output streams read by the
// one thread that runs it (overlapped reads on both, one wait for either),
// checks the exit code and removes the home. No harness, no report, no
// reader threads, no job, no console handler. suite_wall gives it its plan:
//   suite_floor THREADS PLAN
// PLAN: a UTF-8 file of lines, the temporary directory, the settings text,
// then "case" to begin each case and for each of its runs
// "run<TAB>EXPECT<TAB>KIV<TAB>PROGRAM<TAB>COMMAND LINE", EXPECT being the
// exit code the run must end with or "-" for any. THREADS 0 reads nothing
// and ends at once: a plain program's start.
#define _CRT_RAND_S
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// One run of a case as the plan gives it. When judged is false (EXPECT was "-") any exit code
// passes and expected stays 0; the three strings are wide copies made by read_plan and kept for
// the program's life.
struct Run {
  bool judged;
  DWORD expected;
  wchar_t* tool;
  wchar_t* program;
  wchar_t* command_line;
};

// At most eight runs; read_plan stops the program with 2 on a ninth, and count says how many slots
// are filled.
struct Case {
  Run runs[8];
  int count;
};

// Filled by read_plan before any worker starts and read-only afterwards, except for the three
// interlocked counters; main keeps it static, so every count starts at zero.
struct Plan {
  wchar_t* temp_dir;
  char* settings;
  Case cases[64];
  int count;
  LONG next;  // taken by the workers one at a time
  // Set to 1 by any worker whose case fails and never reset; main returns it as the exit code.
  LONG failed;
  LONG pipes;  // numbers the named pipes
};

// Ends the whole process with 2 from whichever thread calls it, so callers never see a failure
// return; nothing is freed or closed first.
void fail(const char* what) {
  fprintf(stderr, "suite_floor: %s: error %lu\n", what, GetLastError());
  ExitProcess(2);
}

void* allocate(size_t size) {
  void* memory = malloc(size);
  if (memory == nullptr) fail("malloc");
  return memory;
}

wchar_t* wide(const char* text) {
  // With length -1 the size counts the terminator, so the second call writes a terminated string;
  // the caller frees the result.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size <= 0) fail("MultiByteToWideChar");
  wchar_t* out = static_cast<wchar_t*>(allocate(static_cast<size_t>(size) * sizeof(wchar_t)));
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out, size);
  return out;
}

wchar_t* joined(const wchar_t* a, const wchar_t* b, const wchar_t* c) {
  // The size counts the terminator and is in wchar_t units, as swprintf's bound is.
  const size_t size = wcslen(a) + wcslen(b) + wcslen(c) + 1;
  wchar_t* out = static_cast<wchar_t*>(allocate(size * sizeof(wchar_t)));
  swprintf(out, size, L"%ls%ls%ls", a, b, c);
  return out;
}

// The suite's environment without the five variables a run sets, then those.
wchar_t* environment_for(const wchar_t* home, const wchar_t* tool) {
  // Compared case-insensitively, as Windows compares variable names; inherited entries with these
  // names are dropped so the run's own values are the only ones.
  static const wchar_t* const kNames[] = {L"HOME", L"USERPROFILE", L"QEL_HOME", L"KIV", L"LIVE"};
  wchar_t* inherited = GetEnvironmentStringsW();
  if (inherited == nullptr) fail("GetEnvironmentStringsW");
  // Counts every inherited entry, including those dropped later, so the block can be larger than
  // needed but never smaller; the extra 1 at allocation is the block's final terminator.
  size_t size = 0;
  for (const wchar_t* entry = inherited; *entry != 0; entry += wcslen(entry) + 1)
    size += wcslen(entry) + 1;
  wchar_t* added[] = {joined(L"HOME=", home, L""), joined(L"USERPROFILE=", home, L""),
                      joined(L"QEL_HOME=", home, L"\\.qel"), joined(L"KIV=", tool, L""),
                      joined(L"LIVE=", tool, L" live")};
  for (const wchar_t* entry : added)
    size += wcslen(entry) + 1;
  wchar_t* block = static_cast<wchar_t*>(allocate((size + 1) * sizeof(wchar_t)));
  wchar_t* at = block;
  for (const wchar_t* entry = inherited; *entry != 0; entry += wcslen(entry) + 1) {
    bool replaced = false;
    for (const wchar_t* name : kNames) {
      const size_t length = wcslen(name);
      // The '=' check keeps longer names: for "HOMEPATH=..." the first four letters match "HOME",
      // but entry[4] is 'P', so it stays.
      if (_wcsnicmp(entry, name, length) == 0 && entry[length] == L'=') replaced = true;
    }
    if (replaced) continue;
    wcscpy(at, entry);
    at += wcslen(entry) + 1;
  }
  for (wchar_t* entry : added) {
    wcscpy(at, entry);
    at += wcslen(entry) + 1;
    free(entry);
  }
  *at = 0;
  FreeEnvironmentStringsW(inherited);
  return block;
}

// An output pipe: the suite's end for overlapped reads, the child's to
// inherit.
void output_pipe(Plan& plan, HANDLE& ours, HANDLE& childs) {
  wchar_t name[96];
  // The process id and an interlocked counter keep names distinct across threads and concurrent
  // runs; FIRST_PIPE_INSTANCE makes creation fail rather than join a pipe of the same name.
  swprintf(name, 96, L"\\\\.\\pipe\\suite_floor-%lu-%ld", GetCurrentProcessId(),
           InterlockedIncrement(&plan.pipes));
  // One inbound instance with a 64 KiB input buffer, opened overlapped because drain waits on both
  // streams at once.
  ours = CreateNamedPipeW(
      name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
  if (ours == INVALID_HANDLE_VALUE) fail("CreateNamedPipeW");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // The child's end is write-only, synchronous and inheritable; run_in closes its own copy once
  // the child has started.
  childs = CreateFileW(name, GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  if (childs == INVALID_HANDLE_VALUE) fail("CreateFileW (pipe)");
}

// Reads both streams on this thread until both end.
void drain(HANDLE out, HANDLE err) {
  HANDLE pipes[2] = {out, err};
  OVERLAPPED reads[2] = {};
  HANDLE events[2];
  char* kept[2] = {nullptr, nullptr};
  size_t size[2] = {0, 0};
  char* chunk[2] = {static_cast<char*>(allocate(65536)), static_cast<char*>(allocate(65536))};
  bool pending[2] = {false, false};
  bool open[2] = {true, true};
  for (int i = 0; i < 2; ++i) {
    // Manual-reset events, reset before each new read so a signal left from the previous
    // completion cannot wake the wait early.
    events[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (events[i] == nullptr) fail("CreateEventW");
    reads[i].hEvent = events[i];
  }
  while (open[0] || open[1]) {
    for (int i = 0; i < 2; ++i) {
      if (!open[i] || pending[i]) continue;
      ResetEvent(events[i]);
      // A read that completes at once still signals its event, so it is treated as pending and its
      // byte count is taken after the wait; any other error, such as a broken pipe once the writer
      // is gone, closes that stream.
      if (ReadFile(pipes[i], chunk[i], 65536, nullptr, &reads[i]) ||
          GetLastError() == ERROR_IO_PENDING) {
        pending[i] = true;
      } else {
        open[i] = false;
      }
    }
    HANDLE waited[2];
    int index[2];
    DWORD count = 0;
    for (int i = 0; i < 2; ++i) {
      if (pending[i]) {
        waited[count] = events[i];
        index[count++] = i;
      }
    }
    // Nothing is pending only when both streams have closed.
    if (count == 0) break;
    const DWORD which = WaitForMultipleObjects(count, waited, FALSE, INFINITE);
    if (which >= WAIT_OBJECT_0 + count) fail("WaitForMultipleObjects");
    // The wait's index points into waited, which holds only the pending streams; index maps it
    // back to 0 or 1.
    const int i = index[which - WAIT_OBJECT_0];
    pending[i] = false;
    DWORD n = 0;
    if (!GetOverlappedResult(pipes[i], &reads[i], &n, FALSE)) {
      open[i] = false;
      continue;
    }
    // On a stream's first chunk kept is null, so realloc allocates.
    char* grown = static_cast<char*>(realloc(kept[i], size[i] + n + 1));
    if (grown == nullptr) fail("realloc");
    memcpy(grown + size[i], chunk[i], n);
    kept[i] = grown;
    size[i] += n;
  }
  for (int i = 0; i < 2; ++i) {
    CloseHandle(events[i]);
    free(kept[i]);
    free(chunk[i]);
  }
}

bool run_in(Plan& plan, const wchar_t* home, const Run& run) {
  HANDLE input_read = nullptr;
  HANDLE input_write = nullptr;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&input_read, &input_write, &inherit, 0)) fail("CreatePipe");
  // Our end of stdin must not be inherited; closing it right after the start gives the child
  // end-of-file on its first read.
  if (!SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0)) fail("SetHandleInformation");
  HANDLE out = nullptr;
  HANDLE out_child = nullptr;
  HANDLE err = nullptr;
  HANDLE err_child = nullptr;
  output_pipe(plan, out, out_child);
  output_pipe(plan, err, err_child);

  HANDLE inherited[3] = {input_read, out_child, err_child};
  SIZE_T list_size = 0;
  // This first call only reports the size the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  auto* list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(allocate(list_size));
  // Although CreateProcessW inherits handles, the list limits the child to these three, so pipe
  // ends other workers are creating at the same moment never leak into this child and keep its
  // streams open.
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size) ||
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr)) {
    fail("the handle list");
  }
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input_read;
  startup.StartupInfo.hStdOutput = out_child;
  startup.StartupInfo.hStdError = err_child;
  startup.lpAttributeList = list;

  wchar_t* environment = environment_for(home, run.tool);
  // CreateProcessW may write into the command line, so it gets a copy.
  wchar_t* command_line = _wcsdup(run.command_line);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(run.program, command_line, nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, environment,
                      nullptr, &startup.StartupInfo, &process)) {
    fail("CreateProcessW");
  }
  free(command_line);
  free(environment);
  DeleteProcThreadAttributeList(list);
  free(list);
  CloseHandle(process.hThread);
  CloseHandle(input_read);
  CloseHandle(input_write);
  // With our copies of the child's ends closed, the streams end as soon as the child and anything
  // that inherited from it have exited.
  CloseHandle(out_child);
  CloseHandle(err_child);

  // Draining before waiting on the process keeps a child that fills its 64 KiB pipe from blocking
  // forever.
  drain(out, err);
  CloseHandle(out);
  CloseHandle(err);
  DWORD code = 0;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code)) {
    fail("waiting for a child");
  }
  CloseHandle(process.hProcess);
  if (!run.judged || code == run.expected) return true;
  fprintf(stderr, "suite_floor: %ls ended with %lu, not %lu\n", run.command_line, code,
          run.expected);
  return false;
}

// Depth first; directories that are reparse points are not descended into. Every failure is
// ignored, so a tree left partly in place is not reported.
void remove_tree(const wchar_t* path) {
  wchar_t* pattern = joined(path, L"\\*", L"");
  WIN32_FIND_DATAW found;
  HANDLE walk = FindFirstFileW(pattern, &found);
  free(pattern);
  if (walk != INVALID_HANDLE_VALUE) {
    do {
      if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
      wchar_t* entry = joined(path, L"\\", found.cFileName);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        remove_tree(entry);
      } else {
        DeleteFileW(entry);
      }
      free(entry);
    } while (FindNextFileW(walk, &found));
    FindClose(walk);
  }
  RemoveDirectoryW(path);
}

// Draws six characters until CreateDirectoryW creates a name that did not exist; any error other
// than a name collision stops the program. rand_s needs the _CRT_RAND_S defined above the headers.
wchar_t* make_home(const Plan& plan) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  while (true) {
    wchar_t name[12] = L".tmp";
    for (int i = 0; i < 6; ++i) {
      unsigned int draw = 0;
      if (rand_s(&draw) != 0) fail("rand_s");
      // For example, a draw of 63 gives 63 % 62 = 1, the letter B.
      name[4 + i] = static_cast<wchar_t>(kAlphabet[draw % 62]);
    }
    name[10] = 0;
    wchar_t* home = joined(plan.temp_dir, L"\\", name);
    if (CreateDirectoryW(home, nullptr)) return home;
    if (GetLastError() != ERROR_ALREADY_EXISTS) fail("CreateDirectoryW");
    free(home);
  }
}

bool run_case(Plan& plan, const Case& test_case) {
  wchar_t* home = make_home(plan);
  wchar_t* claude = joined(home, L"\\.claude", L"");
  if (!CreateDirectoryW(claude, nullptr)) fail("CreateDirectoryW (.claude)");
  wchar_t* settings = joined(claude, L"\\settings.json", L"");
  HANDLE file = CreateFileW(settings, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // The settings line is written as read, without its newline.
  const DWORD size = static_cast<DWORD>(strlen(plan.settings));
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE || !WriteFile(file, plan.settings, size, &written, nullptr) ||
      written != size || !CloseHandle(file)) {
    fail("settings.json");
  }
  bool passed = true;
  // Runs stop at the first that fails, but the home is removed either way.
  for (int i = 0; i < test_case.count && passed; ++i)
    passed = run_in(plan, home, test_case.runs[i]);
  remove_tree(home);
  free(settings);
  free(claude);
  free(home);
  return passed;
}

DWORD WINAPI worker(void* opaque) {
  Plan& plan = *static_cast<Plan*>(opaque);
  while (true) {
    // InterlockedIncrement returns the new value, so subtracting 1 gives the index this worker
    // claimed: 0 for the first call, then 1, and so on, each index exactly once.
    const LONG next = InterlockedIncrement(&plan.next) - 1;
    if (next >= plan.count) return 0;
    if (!run_case(plan, plan.cases[next])) InterlockedExchange(&plan.failed, 1);
  }
}

// Splits the line at its tabs, in place.
int fields(char* line, char** out, int most) {
  // At most `most` fields; tabs after the last split stay in the last field, so with 5 a command
  // line such as "a\tb" survives whole.
  int count = 0;
  out[count++] = line;
  for (char* at = line; *at != 0 && count < most; ++at) {
    if (*at == '\t') {
      *at = 0;
      out[count++] = at + 1;
    }
  }
  return count;
}

void read_plan(const char* path, Plan& plan) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) fail("the plan");
  static char line[65536];
  int number = 0;
  while (fgets(line, sizeof line, file) != nullptr) {
    // Strips CR and LF, so a plan with CRLF line endings reads the same.
    line[strcspn(line, "\r\n")] = 0;
    ++number;
    // The first two lines are taken as the temporary directory and the settings text whatever they
    // hold.
    if (number == 1) {
      plan.temp_dir = wide(line);
    } else if (number == 2) {
      plan.settings = _strdup(line);
    } else if (strcmp(line, "case") == 0) {
      if (plan.count == 64) fail("too many cases");
      ++plan.count;
    } else {
      char* parts[5];
      if (fields(line, parts, 5) != 5 || strcmp(parts[0], "run") != 0 || plan.count == 0 ||
          plan.cases[plan.count - 1].count == 8) {
        fprintf(stderr, "suite_floor: line %d of the plan is not a run\n", number);
        ExitProcess(2);
      }
      Run& run = plan.cases[plan.count - 1].runs[plan.cases[plan.count - 1].count++];
      run.judged = strcmp(parts[1], "-") != 0;
      // strtol gives 0 for an EXPECT that is not a number.
      run.expected = run.judged ? static_cast<DWORD>(strtol(parts[1], nullptr, 10)) : 0;
      run.tool = wide(parts[2]);
      run.program = wide(parts[3]);
      run.command_line = wide(parts[4]);
    }
  }
  fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  // THREADS alone is enough only when it is not positive; atoi reads a non-number as 0.
  if (argc < 2 || (atoi(argv[1]) > 0 && argc < 3)) {
    fprintf(stderr, "usage: suite_floor THREADS PLAN\n");
    return 2;
  }
  const int threads = atoi(argv[1]);
  // Zero returns before any plan is read, so this times only a process's start.
  if (threads == 0) return 0;
  static Plan plan;
  read_plan(argv[2], plan);
  if (threads == 1) {
    // One thread runs the worker on the main thread, with no thread created.
    worker(&plan);
  } else {
    HANDLE running[16];
    // No more than 16 threads, whatever THREADS asks for.
    const int count = threads < 16 ? threads : 16;
    for (int i = 0; i < count; ++i) {
      running[i] = CreateThread(nullptr, 0, worker, &plan, 0, nullptr);
      if (running[i] == nullptr) fail("CreateThread");
    }
    WaitForMultipleObjects(static_cast<DWORD>(count), running, TRUE, INFINITE);
  }
  // 0 when every case passed, 1 when any failed; fail's exits give 2.
  return static_cast<int>(plan.failed);
}
