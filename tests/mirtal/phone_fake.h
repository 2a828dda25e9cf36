// The fake phone (tests/fakes/phone_fake.py) on a loopback address of the
// test's choosing, started for one test and killed at its end. Control calls
// are plain blocking curl requests, independent of the client under test.
#pragma once

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

// The test's own environment is passed to the fake process.
extern char** environ;

namespace olvane::testing {

class PhoneFake {
 public:
  // Spawns the fake with its stdout on a pipe and reads the first integer it prints as its port;
  // port 0 leaves the choice to the fake. The parent closes its write end, so a fake that dies
  // without printing gives end of file. port_ then stays 0 and the constructor throws.
  explicit PhoneFake(std::string host, int port = 0) : host_(std::move(host)) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = std::string(OLVANE_FAKES_DIR) + "/phone_fake.py";
    const std::string port_text = std::to_string(port);
    const char* argv[] = {"/usr/bin/python3", script.c_str(),    "--host", host_.c_str(),
                          "--port",           port_text.c_str(), nullptr};
    const int started = posix_spawn(&pid_, "/usr/bin/python3", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (started != 0) throw std::runtime_error("cannot start the phone fake");
    FILE* lines = ::fdopen(out[0], "r");
    if (!lines || std::fscanf(lines, "%d", &port_) != 1) port_ = 0;
    if (lines) std::fclose(lines);
    if (port_ == 0) throw std::runtime_error("the phone fake did not start on " + host_);
  }
  // Kills the fake outright and reaps it, so the process does not outlive the test object.
  ~PhoneFake() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // Not copyable: each object owns the one process its destructor kills.
  PhoneFake(const PhoneFake&) = delete;
  PhoneFake& operator=(const PhoneFake&) = delete;

  const std::string& host() const { return host_; }
  int port() const { return port_; }
  std::string base_url() const { return "http://" + host_ + ":" + std::to_string(port_); }

  // Sets the answer of one route (see phone_fake.py).
  void route(const nlohmann::json& answer) const { exchange("/_control/route", answer.dump()); }
  void manifest(const nlohmann::json& files) const {
    route({{"path", "/api/manifest"}, {"body", nlohmann::json{{"files", files}}.dump()}});
  }
  nlohmann::json log() const { return nlohmann::json::parse(exchange("/_control/log")); }
  // The empty body makes this a POST; log and peak send no body and are GETs.
  void clear_log() const { exchange("/_control/clear", ""); }
  int peak_downloads() const {
    return nlohmann::json::parse(exchange("/_control/peak"))["peak"].get<int>();
  }
  // The body bytes the last endless answer sent before the client hung up,
  // once the fake noticed (0 when it has not within 5 s).
  std::uint64_t endless_sent() const {
    std::uint64_t sent = 0;
    // Polls up to 500 times with 10 ms pauses, which gives the 5 s the comment above states.
    for (int waited = 0; waited < 500 && sent == 0; ++waited) {
      sent = nlohmann::json::parse(exchange("/_control/sent"))["sent"].get<std::uint64_t>();
      if (sent == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return sent;
  }

  // The requests of the log to `path`.
  nlohmann::json requests_to(const std::string& path) const {
    nlohmann::json found = nlohmann::json::array();
    // Keeps log entries whose path equals path exactly; the query is logged separately and takes
    // no part in the match.
    for (const auto& entry : log())
      if (entry["path"] == path) found.push_back(entry);
    return found;
  }

 private:
  // libcurl's write callback appends each chunk to the string and reports all of it as taken, so
  // the transfer goes on.
  static size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  }

  // Makes one blocking request per call with a fresh handle, and a body, even an empty one, turns
  // it into a POST. Only transport failures throw; an HTTP error status still returns its body.
  std::string exchange(const std::string& path, const std::optional<std::string>& body = {}) const {
    CURL* easy = curl_easy_init();
    std::string reply;
    const std::string url = base_url() + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // An empty proxy string makes libcurl ignore proxy settings from the environment, so control
    // calls go straight to the fake.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &PhoneFake::collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    if (body) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (result != CURLE_OK) throw std::runtime_error("phone fake control failed: " + path);
    return reply;
  }

  std::string host_;
  // Process of the spawned fake, killed by the destructor.
  pid_t pid_ = 0;
  // Port the fake reported; 0 until it reports one.
  int port_ = 0;
};

}  // namespace olvane::testing
