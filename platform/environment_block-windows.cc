/*
 * Converts UTF-8 entries to wide strings once, sorts them by name, and joins them into the
 * zero-separated block.
 */
#include "platform/environment_block-windows.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/environment.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

bool name_before(const std::wstring& a, const std::wstring& b) {
  const std::wstring_view name_a = env_entry_name(a);
  const std::wstring_view name_b = env_entry_name(b);
  // TRUE ignores case; equal names are not less, so stable_sort keeps their order.
  return ::CompareStringOrdinal(name_a.data(), static_cast<int>(name_a.size()), name_b.data(),
                                static_cast<int>(name_b.size()), TRUE) == CSTR_LESS_THAN;
}

}  // namespace

std::wstring environment_block(const std::vector<std::string>& entries) {
  std::vector<std::wstring> wide;
  wide.reserve(entries.size());
  for (const auto& entry : entries)
    wide.push_back(wtf8_to_wide(entry));
  std::stable_sort(wide.begin(), wide.end(), name_before);
  std::wstring block;
  for (const auto& entry : wide) {
    block += entry;
    block += L'\0';
  }
  // An empty block still needs its two zeros.
  if (block.empty()) block += L'\0';
  // The final zero ends the block: "A=1" and "B=2" give A=1\0B=2\0\0, and no entries give \0\0.
  block += L'\0';
  return block;
}

}  // namespace platform
