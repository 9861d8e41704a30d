#pragma once
// The class view's web server (cpp-httplib): the page, its style sheet and script, the live
// update, and each area's debrief, workbook and decisions, from the folder's journal. It only
// answers GET, takes no file name from a request, and writes nothing into the folder.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace blax {

struct ClassServerOptions {
  std::filesystem::path directory = ".";
  std::string address = "127.0.0.1";  // where to listen
  int port = 0;                       // 0: a free one
  std::optional<int> announcedLength;
  // Required as ?token=... on every request; empty: none is asked for.
  std::string token;
};

// 32 hexadecimal digits from the system's random source.
std::string newClassToken();

class ClassServer {
 public:
  explicit ClassServer(ClassServerOptions options);
  ~ClassServer();
  ClassServer(const ClassServer&) = delete;
  ClassServer& operator=(const ClassServer&) = delete;

  // Binds the address; false, with `error` saying why, when it cannot.
  bool bind(std::string& error);
  int port() const;
  // The address to open, the token in it when one is required.
  std::string url() const;
  // Serves until stop() (from another thread or a signal's watcher).
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace blax
