// Where kiv keeps its state. Everything lives under $QEL_HOME/kivery:
//
//   kivery/<id>/ready        present while the listener is online
//   kivery/<id>/inbox/       one file per delivered message
//   kivery/<id>/tmp/         messages being written, renamed into inbox/
//   kivery/.stopped-session  the listeners the last `stop --all` stopped
//
// The record's name has a dot, which no id can have, so it can never be
// taken for a listener.
#pragma once

#include <filesystem>
#include <string_view>

namespace kiv {

class Home {
 public:
  // The home named by QEL_HOME; throws InvalidInput when it is unset or empty.
  static Home from_environment();

  explicit Home(std::filesystem::path qel_home) : kivery_(std::move(qel_home) / "kivery") {}

  const std::filesystem::path& kivery() const { return kivery_; }
  std::filesystem::path listener(std::string_view id) const { return kivery_ / id; }
  std::filesystem::path ready_marker(std::string_view id) const { return listener(id) / "ready"; }
  std::filesystem::path inbox(std::string_view id) const { return listener(id) / "inbox"; }
  std::filesystem::path scratch(std::string_view id) const { return listener(id) / "tmp"; }
  std::filesystem::path stopped_session() const { return kivery_ / ".stopped-session"; }

 private:
  std::filesystem::path kivery_;
};

}  // namespace kiv
