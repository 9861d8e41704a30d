/*
 * Serves the class page, its updates and the files of each area over HTTP, answering GET and
 * nothing else. A request first passes the check of its method and of its token or Host, then a
 * handler answers, mostly from the Built snapshot that current() shares between workers and renews
 * when the journal changes. Debriefs and workbooks are made in a child process and read back. The
 * constructor sets up the routes, bind() must succeed before run(), and port() and url() give the
 * real port just after bind().
 */
#include "export/class_server.h"

#include <httplib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "export/class_view.h"
#include "export/workbook.h"

namespace blax {

namespace {

constexpr std::size_t kWorkers = 8;   // requests answered at once
constexpr std::size_t kWaiting = 32;  // connections accepted and waiting for a worker
// A problem may pass without the journal changing, so a view that has one is read again after this
// time; until then the stored one is served, however many pages ask.
constexpr auto kProblemRetry = std::chrono::seconds(2);

// A fixed number of workers and a bounded queue: when both are full the server stops
// accepting until a worker is free, so the connections beyond wait in the system's backlog
// (and are refused there) instead of taking memory or threads.
class BoundedPool : public httplib::TaskQueue {
 public:
  // The threads start in the body, when the members they use, also those declared after threads_,
  // are already built.
  BoundedPool() {
    for (std::size_t i = 0; i < kWorkers; ++i) threads_.emplace_back([this] { work(); });
  }
  // Blocks the calling thread while 32 jobs wait; as that is the thread that accepts connections,
  // this is what holds back new ones.
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Stopping also ends the wait, so shutdown cannot leave the caller blocked here; its job is
    // then queued even beyond the limit.
    roomy_.wait(lock, [&] { return jobs_.size() < kWaiting || stopping_; });
    jobs_.push_back(std::move(fn));
    ready_.notify_one();
  }
  void shutdown() override {
    {
      // The flag is set under the lock, so a worker cannot miss the wake-up between testing its
      // condition and going to sleep. The lock is released before the joins, because the workers
      // need it to finish.
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    roomy_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
        // Reached with an empty queue just when stopping, so jobs already accepted are still run
        // before the worker ends.
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      roomy_.notify_one();
      // Runs with the lock released; otherwise one slow request would hold up all the other
      // workers.
      fn();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_, roomy_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// What the page shows, built once for each state of the journal.
struct Built {
  ClassView view;
  std::string page, areas;
  // Used to time the retry after a problem; a view without one stays valid for as long as the
  // version does.
  std::chrono::steady_clock::time_point readAt;
};

// Gathers the differences of all characters instead of stopping at the first, so the time taken
// does not tell how many leading characters were right. The lengths are compared first, which
// keeps the loop within both texts.
bool sameToken(std::string_view given, std::string_view wanted) {
  if (given.size() != wanted.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < given.size(); ++i) diff |= given[i] ^ wanted[i];
  return diff == 0;
}

// The whole header must match, name and port: on port 8080 "localhost:8080" passes, while
// "localhost:80801" fails on its length.
bool localHost(const std::string& host, int port) {
  const std::string p = std::to_string(port);
  for (const std::string_view name : {"127.0.0.1:", "localhost:", "[::1]:"}) {
    if (host.size() == name.size() + p.size() && host.compare(0, name.size(), name) == 0 &&
        host.compare(name.size(), p.size(), p) == 0) {
      return true;
    }
  }
  return false;
}

// The text also marks the answer as finished: the error handler leaves a body that is not empty
// alone.
void refuse(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
}

constexpr auto kMakingLimit = std::chrono::seconds(30);

// Makes the debrief (the PDF by cairo, or the workbook) in a child process, in a private
// folder of the temporary folder that is removed again: the fonts and buffers of the making
// stay out of the server's memory, and a file that takes too long is given up.
std::string madeApart(const ClassArea& area, bool pdf, std::string& error) {
  std::error_code ec;
  std::string folder = (std::filesystem::temp_directory_path(ec) / "blaxclass-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so folder holds the real path
  // afterwards. The folder is open to its owner alone.
  if (ec || ::mkdtemp(folder.data()) == nullptr) {
    error = "no private folder can be made in the temporary folder";
    return {};
  }
  const std::filesystem::path file = std::filesystem::path(folder) / (pdf ? "a.pdf" : "a.xlsx");
  const pid_t child = ::fork();
  if (child == 0) {
    std::string why;
    const bool ok =
        pdf ? writeDebriefPdf(file, area.debrief, why) : writeWorkbook(file, {area.source}, why);
    ::_exit(ok ? 0 : 1);
  }
  // The value -1 stands for no usable result, and remains if no child was started or waitpid
  // fails.
  int status = -1;
  if (child > 0) {
    const auto until = std::chrono::steady_clock::now() + kMakingLimit;
    // With WNOHANG waitpid returns 0 while the child runs, which allows the time limit to be
    // checked every 5 milliseconds.
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        // Replaces the status of the killed child, so the test below treats it as a failure. The
        // waitpid before it collects the child, which would otherwise stay as a zombie.
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string bytes;
  if (child < 0 || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = child < 0 ? "no process could be started" : "it could not be written";
  } else {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) error = "it could not be read back";
  }
  // Reached after success and failure alike, once the bytes are in memory. A caller must look at
  // error, since the bytes are empty after a failure.
  std::filesystem::remove_all(folder, ec);
  return bytes;
}

}  // namespace

// Four words of 32 bits give 32 hex digits, 128 bits in all, and none of them needs escaping in an
// address. Digits are taken from the low end, so 0x1234abcd is written "dcba4321".
std::string newClassToken() {
  std::random_device random;  // the system's random source (getrandom, /dev/urandom)
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    const unsigned word = random();
    for (int k = 0; k < 8; ++k) token += kHex[(word >> (4 * k)) & 15];
  }
  return token;
}

struct ClassServer::Impl {
  ClassServerOptions options;
  std::filesystem::path journal;
  std::string query;  // what every link ends in
  httplib::Server server;
  // Zero before bind() and not positive if it failed; the Host check compares with this number.
  int port = 0;
  std::mutex mutex;
  // Guarded by mutex. The snapshot is const and shared, so a request that holds one can go on
  // reading it after a newer one has taken its place.
  std::shared_ptr<const Built> built;

  // The lock is held through reading and drawing, so when the journal changes one request builds
  // the new pages and the others wait for them instead of repeating the work.
  std::shared_ptr<const Built> current() {
    std::lock_guard<std::mutex> lock(mutex);
    const std::string version = versionOf(stampOf(journal));
    const auto now = std::chrono::steady_clock::now();
    // With a problem read at second 0, a request at second 1 gets the stored view and one at
    // second 2 reads again.
    if (built && built->view.version == version &&
        (built->view.problem.empty() || now - built->readAt < kProblemRetry)) {
      return built;
    }
    // Filled completely before it is published in built, so no request sees half a snapshot.
    auto next = std::make_shared<Built>();
    next->view = readClassView(journal, options.announcedLength);
    next->areas = classAreasHtml(next->view, query);
    next->page = classPageHtml(next->view, query);
    next->readAt = now;
    built = next;
    return built;
  }

  // A debrief file of one area, made and read back; nullopt when the area has no market,
  // `error` set when the file could not be made.
  std::optional<std::string> debriefFile(char area, bool pdf, std::string& error) {
    // Holding b keeps the area alive while its file is made. The lock is free again by then, so
    // other pages are answered meanwhile.
    const auto b = current();
    for (const ClassArea& a : b->view.areas) {
      if (a.debrief.areaLetter == area) return madeApart(a, pdf, error);
    }
    return std::nullopt;
  }

  void routes();
};

// The handlers keep the this pointer; that holds because Impl is on the heap, does not move, and
// owns the server that calls them.
void ClassServer::Impl::routes() {
  // The server takes ownership of the pool and shuts it down when listening ends.
  server.new_task_queue = [] { return new BoundedPool(); };
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  // An open connection keeps a worker busy even when idle, so with eight workers the idle time and
  // the number of requests per connection are kept low.
  server.set_keep_alive_timeout(2);
  server.set_keep_alive_max_count(20);
  server.set_payload_max_length(1024);
  // Scripts and styles are allowed from this server's own addresses alone, which is why they have
  // routes of their own and the pages contain none inline.
  server.set_default_headers({
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self';"
       " connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-store"},
      {"X-Frame-Options", "DENY"},
  });
  // Runs before the routes, so the style sheet and the script need the token as well.
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "GET") {
      res.set_header("Allow", "GET");
      refuse(res, 405, "Only GET is answered here.");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Without a token only this machine's own names are answered to, so that a web page
    // elsewhere cannot reach the loopback through a name of its own (DNS rebinding).
    if (options.token.empty() && !localHost(req.get_header_value("Host"), port)) {
      refuse(res, 403, "This page is served to this machine's own addresses only.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!options.token.empty() &&
        !(req.has_param("token") && sameToken(req.get_param_value("token"), options.token))) {
      refuse(res, 403, "This page needs the address blaxclass printed, with its token.");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Also called for the refusals made above and in the routes; the test for an empty body
  // preserves their text.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) refuse(res, res.status, "There is no such page.");
  });

  server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(current()->page, "text/html; charset=utf-8");
  });
  server.Get("/areas", [this](const httplib::Request&, httplib::Response& res) {
    // Header and body must come from one snapshot: with two calls the version could belong to
    // newer areas than those sent, and the script would miss the change.
    const auto b = current();
    res.set_header("X-Journal-Version", b->view.version);
    res.set_content(b->areas, "text/html; charset=utf-8");
  });
  server.Get("/version", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(current()->view.version, "text/plain; charset=utf-8");
  });
  server.Get("/class.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(classStyleSheet(), "text/css; charset=utf-8");
  });
  server.Get("/class.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(classScript()), "text/javascript; charset=utf-8");
  });
  server.Get(
      "/area/([A-G])/decisions", [this](const httplib::Request& req, httplib::Response& res) {
        // The pattern admits one letter from A to G, so the first character exists. The snapshot
        // lives until the end of this statement, by which time the page is a text of its own.
        const auto page = classDecisionsHtml(current()->view, req.matches[1].str()[0], query);
        if (!page) return refuse(res, 404, "This market area has no market.");
        res.set_content(*page, "text/html; charset=utf-8");
      });
  server.Get("/area/([A-G])/(debrief\\.pdf|workbook\\.xlsx)",
             [this](const httplib::Request& req, httplib::Response& res) {
               const char area = req.matches[1].str()[0];
               const bool pdf = req.matches[2].str() == "debrief.pdf";
               std::string error;
               const auto bytes = debriefFile(area, pdf, error);
               // A missing area and a failed making are told apart here: no value gives 404, a
               // value with error set gives 500.
               if (!bytes) return refuse(res, 404, "This market area has no market.");
               if (!error.empty()) return refuse(res, 500, "The file could not be made: " + error);
               const std::string name =
                   std::string("area-") + area + (pdf ? "-debrief.pdf" : "-workbook.xlsx");
               res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
               res.set_content(*bytes, pdf ? "application/pdf"
                                           : "application/vnd.openxmlformats-officedocument."
                                             "spreadsheetml.sheet");
             });
}

// From the first line on, the settings are read from impl_->options, as the parameter has been
// moved from.
ClassServer::ClassServer(ClassServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->journal = impl_->options.directory / "BIJOURNL.DB";
  // Without a token the query stays empty, and requests are checked by their Host instead.
  if (!impl_->options.token.empty()) impl_->query = "?token=" + impl_->options.token;
  impl_->routes();
}

ClassServer::~ClassServer() = default;

bool ClassServer::bind(std::string& error) {
  const int port = impl_->options.port;
  // Cleared so that an old error is not reported as the reason. It is copied right after the
  // failure, before building the message can change it.
  errno = 0;
  if (port == 0) {
    // Port 0 asks the system for a free port; the number it chose is kept for url() and the Host
    // check.
    impl_->port = impl_->server.bind_to_any_port(impl_->options.address);
  } else {
    impl_->port = impl_->server.bind_to_port(impl_->options.address, port) ? port : -1;
  }
  if (impl_->port > 0) return true;
  const int why = errno;
  error = "cannot listen on " + impl_->options.address +
          (port == 0 ? std::string() : " port " + std::to_string(port)) + ":\n  ";
  switch (why) {
    case EADDRINUSE:
      error += "the port is in use (another program serves it)";
      break;
    case EACCES:
      error += "a port below 1024 needs the administrator's rights";
      break;
    default:
      error += "this is not an address of this machine";
  }
  return false;
}

int ClassServer::port() const { return impl_->port; }

std::string ClassServer::url() const {
  const std::string& a = impl_->options.address;
  const std::string host = a.find(':') != std::string::npos ? "[" + a + "]" : a;
  return "http://" + host + ":" + std::to_string(impl_->port) + "/" + impl_->query;
}

// Blocks until the server stops, so stop() has to come from another thread.
void ClassServer::run() { impl_->server.listen_after_bind(); }

void ClassServer::stop() { impl_->server.stop(); }

}  // namespace blax
