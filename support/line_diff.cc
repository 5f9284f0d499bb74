#include "support/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/utf8.h"

namespace support {
namespace {

constexpr std::size_t kContext = 3;
// Line comparisons the search may make, so that two large inputs that
// differ throughout cannot take long; past it the diff is one hunk.
constexpr std::size_t kMaxComparisons = 4'000'000;
// Lines either side may have before the middle is not split at all.
constexpr std::size_t kMaxRegionLines = 100'000;

// The lines of `text`, each with its line feed if it has one.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

std::size_t line_count(std::string_view text) {
  const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// One line as shown, without its indent and prefix or its line feed.
std::string visible(std::string_view line, std::size_t max_bytes) {
  const bool has_feed = !line.empty() && line.back() == '\n';
  std::string_view content = has_feed ? line.substr(0, line.size() - 1) : line;
  std::size_t trailing = content.size();
  while (trailing > 0 && (content[trailing - 1] == ' ' || content[trailing - 1] == '\t' ||
                          content[trailing - 1] == '\r')) {
    --trailing;
  }
  // Each byte as it is shown.
  auto shown = [&](std::size_t i) -> std::string_view {
    switch (content[i]) {
      case '\r': return "<CR>";
      case '\t': return "<TAB>";
      case ' ':
        if (i >= trailing) return "<SP>";
        break;
      default: break;
    }
    return content.substr(i, 1);
  };
  // As many bytes as fill max_bytes once shown, cut between UTF-8
  // sequences, never inside one.
  std::size_t end = 0;
  for (std::size_t width = 0; end < content.size() && width < max_bytes; ++end)
    width += shown(end).size();
  if (end < content.size()) end = platform::utf8::boundary_near(content, end, false);
  std::string out;
  for (std::size_t i = 0; i < end; ++i)
    out += shown(i);
  if (end < content.size()) {
    out += "<... " + std::to_string(content.size() - end) + " more bytes>";
  }
  return out;
}

// The output, kept within the limits; what does not fit is only counted.
class Output {
 public:
  Output(const LineDiffLimits& limits, std::string_view indent)
      : limits_(limits), indent_(indent) {}

  void header(const std::string& text) { append(text); }
  bool taking() const { return !full_; }
  // A diff line: `prefix` then the line as shown; "\ No newline at end of
  // file" after it when it has no line feed.
  void line(char prefix, std::string_view line) {
    const bool has_feed = !line.empty() && line.back() == '\n';
    if (!taking()) {
      dropped_ += has_feed ? 1 : 2;
      return;
    }
    fit(std::string(1, prefix) + visible(line, limits_.max_line_bytes));
    if (!has_feed) fit("\\ No newline at end of file");
  }
  void hunk_header(const std::string& text) { fit(text); }
  std::string finish() && {
    if (dropped_ > 0) {
      text_ += std::string(indent_) + "... " + std::to_string(dropped_) +
               (dropped_ == 1 ? " more line\n" : " more lines\n");
    }
    return std::move(text_);
  }

 private:
  // A line feed inside the text (one in the golden file's path) starts a
  // line that is indented too.
  void append(std::string_view text) {
    text_ += indent_;
    for (const char c : text) {
      text_ += c;
      if (c == '\n') text_ += indent_;
    }
    text_ += '\n';
  }
  void fit(const std::string& text) {
    if (full_ || lines_ >= limits_.max_lines ||
        text_.size() + indent_.size() + text.size() + 1 > limits_.max_bytes) {
      full_ = true;
      ++dropped_;
      return;
    }
    ++lines_;
    append(text);
  }

  const LineDiffLimits& limits_;
  std::string_view indent_;
  std::string text_;
  std::size_t lines_ = 0;
  std::size_t dropped_ = 0;
  bool full_ = false;
};

enum class Op : std::uint8_t { kEqual, kDelete, kInsert };

// Myers' O(ND) search for a shortest edit script, within `max_edits` and
// the comparison budget; nothing when it needs more.
std::optional<std::vector<Op>> shortest_edits(const std::vector<std::string_view>& a,
                                              const std::vector<std::string_view>& b,
                                              std::size_t max_edits) {
  const auto n = static_cast<std::ptrdiff_t>(a.size());
  const auto m = static_cast<std::ptrdiff_t>(b.size());
  const std::ptrdiff_t limit =
      std::min<std::ptrdiff_t>(n + m, static_cast<std::ptrdiff_t>(max_edits));
  // x reached on each diagonal k, offset by limit + 1; one copy per round,
  // of the diagonals that round could reach, for the way back.
  std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * limit + 3), 0);
  const std::ptrdiff_t offset = limit + 1;
  std::vector<std::vector<std::ptrdiff_t>> trace;
  std::size_t comparisons = 0;
  // Signed diagonals index the vectors through these.
  auto slot = [](std::ptrdiff_t i) { return static_cast<std::size_t>(i); };
  for (std::ptrdiff_t d = 0; d <= limit; ++d) {
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      std::ptrdiff_t x = (k == -d || (k != d && v[slot(offset + k - 1)] < v[slot(offset + k + 1)]))
                             ? v[slot(offset + k + 1)]
                             : v[slot(offset + k - 1)] + 1;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && a[slot(x)] == b[slot(y)]) {
        ++x;
        ++y;
        if (++comparisons > kMaxComparisons) return std::nullopt;
      }
      v[slot(offset + k)] = x;
      if (x >= n && y >= m) {
        trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
        // Back from the end, round by round.
        std::vector<Op> ops;
        std::ptrdiff_t bx = n;
        std::ptrdiff_t by = m;
        for (std::ptrdiff_t round = d; round > 0; --round) {
          const auto& previous = trace[static_cast<std::size_t>(round - 1)];
          auto at = [&](std::ptrdiff_t diagonal) {
            return previous[static_cast<std::size_t>(diagonal + round - 1)];
          };
          const std::ptrdiff_t bk = bx - by;
          const bool down = bk == -round || (bk != round && at(bk - 1) < at(bk + 1));
          const std::ptrdiff_t pk = down ? bk + 1 : bk - 1;
          const std::ptrdiff_t px = at(pk);
          const std::ptrdiff_t py = px - pk;
          while (bx > (down ? px : px + 1) && by > (down ? py + 1 : py)) {
            ops.push_back(Op::kEqual);
            --bx;
            --by;
          }
          ops.push_back(down ? Op::kInsert : Op::kDelete);
          bx = px;
          by = py;
        }
        while (bx > 0 && by > 0) {
          ops.push_back(Op::kEqual);
          --bx;
          --by;
        }
        std::reverse(ops.begin(), ops.end());
        return ops;
      }
    }
    trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
  }
  return std::nullopt;
}

// "-a,b" as GNU diff writes it: a count of one alone, an empty range by the
// line before it.
std::string range(char sign, std::size_t first, std::size_t count) {
  std::string text(1, sign);
  text += std::to_string(count == 0 ? first - 1 : first);
  if (count != 1) text += "," + std::to_string(count);
  return text;
}

std::string hunk_header(std::size_t a_first, std::size_t a_count, std::size_t b_first,
                        std::size_t b_count) {
  return "@@ " + range('-', a_first, a_count) + " " + range('+', b_first, b_count) + " @@";
}

// The edits as hunks with their context; `base` is the number of the
// region's first line, less one.
void write_hunks(Output& out, const std::vector<std::string_view>& a,
                 const std::vector<std::string_view>& b, const std::vector<Op>& ops,
                 std::size_t base) {
  // Where each op stands in a and in b.
  std::vector<std::size_t> ai(ops.size() + 1);
  std::vector<std::size_t> bi(ops.size() + 1);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    ai[i + 1] = ai[i] + (ops[i] != Op::kInsert ? 1 : 0);
    bi[i + 1] = bi[i] + (ops[i] != Op::kDelete ? 1 : 0);
  }
  std::size_t i = 0;
  while (i < ops.size()) {
    while (i < ops.size() && ops[i] == Op::kEqual)
      ++i;
    if (i == ops.size()) break;
    const std::size_t start = i >= kContext ? i - kContext : 0;
    // The hunk runs on while the next change is within two contexts.
    std::size_t end = i;
    for (std::size_t equal_run = 0; end < ops.size(); ++end) {
      equal_run = ops[end] == Op::kEqual ? equal_run + 1 : 0;
      if (equal_run > 2 * kContext) break;
    }
    // Back to the last change, then its context after it.
    std::size_t last = end;
    while (last > start && ops[last - 1] == Op::kEqual)
      --last;
    const std::size_t stop = std::min(ops.size(), last + kContext);
    out.hunk_header(hunk_header(base + ai[start] + 1, ai[stop] - ai[start], base + bi[start] + 1,
                                bi[stop] - bi[start]));
    for (std::size_t j = start; j < stop; ++j) {
      switch (ops[j]) {
        case Op::kEqual: out.line(' ', a[ai[j]]); break;
        case Op::kDelete: out.line('-', a[ai[j]]); break;
        case Op::kInsert: out.line('+', b[bi[j]]); break;
      }
    }
    i = stop;
  }
}

// The differing middle as one hunk that replaces it all, read line by line
// so that no copy of a huge input is made.
void write_replacement(Output& out, std::string_view a, std::string_view b, std::size_t base) {
  out.hunk_header(hunk_header(base + 1, line_count(a), base + 1, line_count(b)));
  for (const auto& [prefix, text] : {std::pair{'-', a}, std::pair{'+', b}}) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
      out.line(prefix, text.substr(at, next - at));
      at = next;
    }
  }
}

}  // namespace

std::string unified_line_diff(std::string_view golden_label, std::string_view golden,
                              std::string_view observed, const LineDiffLimits& limits,
                              std::string_view indent) {
  if (golden == observed) return "";
  // The common start, back to a line's start.
  const std::size_t shorter = std::min(golden.size(), observed.size());
  std::size_t same = 0;
  while (same < shorter && golden[same] == observed[same])
    ++same;
  const std::size_t prefix_end = same == 0 ? 0 : golden.rfind('\n', same - 1) + 1;
  // The common end, forward to a line's start in both, never into the start.
  std::size_t tail = 0;
  while (tail < shorter - prefix_end &&
         golden[golden.size() - 1 - tail] == observed[observed.size() - 1 - tail]) {
    ++tail;
  }
  auto line_start = [&](std::string_view text, std::size_t at) {
    return at == prefix_end || text[at - 1] == '\n';
  };
  std::size_t suffix = tail;
  if (!line_start(golden, golden.size() - tail) || !line_start(observed, observed.size() - tail)) {
    const std::size_t feed = golden.substr(golden.size() - tail).find('\n');
    suffix = feed == std::string_view::npos ? 0 : tail - feed - 1;
  }
  // Context: up to three lines either side of the middle.
  std::size_t begin = prefix_end;
  for (std::size_t k = 0; k < kContext && begin > 0; ++k) {
    begin = begin >= 2 ? golden.rfind('\n', begin - 2) : std::string_view::npos;
    begin = begin == std::string_view::npos ? 0 : begin + 1;
  }
  std::size_t after = 0;
  {
    const std::string_view common_end = golden.substr(golden.size() - suffix);
    for (std::size_t k = 0; k < kContext && after < common_end.size(); ++k) {
      const std::size_t feed = common_end.find('\n', after);
      after = feed == std::string_view::npos ? common_end.size() : feed + 1;
    }
  }
  const std::string_view a = golden.substr(begin, golden.size() - suffix + after - begin);
  const std::string_view b = observed.substr(begin, observed.size() - suffix + after - begin);
  const std::size_t base = static_cast<std::size_t>(
      std::count(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(begin), '\n'));

  Output out(limits, indent);
  out.header("--- " + std::string(golden_label));
  out.header("+++ observed");
  std::optional<std::vector<Op>> ops;
  std::vector<std::string_view> a_lines;
  std::vector<std::string_view> b_lines;
  if (line_count(a) <= kMaxRegionLines && line_count(b) <= kMaxRegionLines) {
    a_lines = split_lines(a);
    b_lines = split_lines(b);
    ops = shortest_edits(a_lines, b_lines, limits.max_edits);
  }
  if (ops) {
    write_hunks(out, a_lines, b_lines, *ops, base);
  } else {
    write_replacement(out, a, b, base);
  }
  return std::move(out).finish();
}

}  // namespace support
