#include "tests/bash_standin/script.h"
#include <optional>
#include <string_view>

namespace bash_standin {
namespace {

// Characters bash takes literally outside quotes, in any position of a word.
bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/._-+:@%=,").find(c) != std::string_view::npos ||
         static_cast<unsigned char>(c) >= 0x80;
}

struct Token {
  bool is_pipe = false;
  std::string word;
};

std::optional<std::vector<Token>> tokenize(std::string_view script) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < script.size()) {
    const char c = script[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '|') {
      tokens.push_back({true, {}});
      ++i;
    } else {
      std::string word;
      bool in_word = true;
      while (in_word && i < script.size()) {
        const char d = script[i];
        if (d == '\'') {
          const std::size_t end = script.find('\'', i + 1);
          if (end == std::string_view::npos) return std::nullopt;
          word.append(script.substr(i + 1, end - i - 1));
          i = end + 1;
        } else if (d == '\\') {
          // A backslash before a line break joins lines, which one line
          // never needs.
          if (i + 1 >= script.size() || script[i + 1] == '\n') return std::nullopt;
          word += script[i + 1];
          i += 2;
        } else if (is_plain(d)) {
          word += d;
          ++i;
        } else if (d == ' ' || d == '\t' || d == '|') {
          in_word = false;
        } else {
          return std::nullopt;
        }
      }
      tokens.push_back({false, std::move(word)});
    }
  }
  return tokens;
}

}  // namespace

std::optional<Pipeline> parse_script(std::string_view script) {
  const auto tokens = tokenize(script);
  if (!tokens) return std::nullopt;
  std::size_t pipe = 0;
  std::size_t pipes = 0;
  for (std::size_t i = 0; i < tokens->size(); ++i) {
    if ((*tokens)[i].is_pipe) {
      pipe = i;
      ++pipes;
    }
  }
  // echo with at least one word, one pipe, a program.
  if (pipes != 1 || pipe < 2 || pipe + 1 >= tokens->size()) return std::nullopt;
  if ((*tokens)[0].word != "echo") return std::nullopt;
  // echo's options (-n, -e, ...) are not supported, so nothing that could
  // be one is taken as text.
  if ((*tokens)[1].word.starts_with('-')) return std::nullopt;

  Pipeline pipeline;
  for (std::size_t i = 1; i < pipe; ++i) {
    if (i > 1) pipeline.text += ' ';
    pipeline.text += (*tokens)[i].word;
  }
  for (std::size_t i = pipe + 1; i < tokens->size(); ++i)
    pipeline.command.push_back((*tokens)[i].word);
  if (pipeline.command[0].empty()) return std::nullopt;
  return pipeline;
}

}  // namespace bash_standin
