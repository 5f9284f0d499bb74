// The tool ctrl_c_wall points the suite at: whatever it is asked, it tells
// the bench it is running, then waits for Ctrl-C and does with it what the
// bench's row says, read from its environment (the suite passes its own
// environment on to the tool):
//   GOLDEN_KIV_BENCH_READY      the name of a semaphore it releases once
//   GOLDEN_KIV_BENCH_ON_CTRL_C  "end": its own handler ends it with 0, as a
//                               tool that cleans up does; "ignore": it
//                               carries on
// It ends with 3 when nothing ends it within 30 s.
#include <windows.h>

#include <string>

namespace {

BOOL WINAPI exit_on_ctrl_c(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  ::ExitProcess(0);
}

std::wstring variable(const wchar_t* name) {
  wchar_t value[256];
  const DWORD length = ::GetEnvironmentVariableW(name, value, 256);
  return length > 0 && length < 256 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

int wmain() {
  const std::wstring on_ctrl_c = variable(L"GOLDEN_KIV_BENCH_ON_CTRL_C");
  if (on_ctrl_c != L"end" && on_ctrl_c != L"ignore") return 2;
  // Set either way, whatever the suite had: the console's Ctrl-C on, or off.
  if (!::SetConsoleCtrlHandler(nullptr, on_ctrl_c == L"ignore" ? TRUE : FALSE)) return 2;
  if (on_ctrl_c == L"end" && !::SetConsoleCtrlHandler(exit_on_ctrl_c, TRUE)) return 2;
  const HANDLE ready =
      ::OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, variable(L"GOLDEN_KIV_BENCH_READY").c_str());
  if (ready == nullptr || !::ReleaseSemaphore(ready, 1, nullptr)) return 2;
  ::Sleep(30 * 1000);
  return 3;
}
