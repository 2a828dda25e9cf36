// The loopback cloud fake (cloud_fake.py), started once by the ctest fixture
// of the cloud suites: each test takes a session of its own, so tests that
// run at once never share items, scripted replies or logs. Control calls are
// plain blocking curl requests, independent of the client under test.
#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace olvane::testing {

class CloudFake {
 public:
  CloudFake() {
    const char* state = std::getenv("OLVANE_CLOUD_FAKE_STATE");
    if (!state) throw std::runtime_error("OLVANE_CLOUD_FAKE_STATE is not set");
    std::ifstream port_file(std::string(state) + "/port");
    port_file >> port_;
    if (port_ == 0) throw std::runtime_error("the cloud fake is not running");
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    session_ = std::string(info ? info->name() : "t") + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
    for (char& c : session_)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  }

  int port() const { return port_; }
  // Every endpoint base of this test's session.
  std::string base() const { return origin() + "/s/" + session_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& session() const { return session_; }

  void script(const nlohmann::json& reply) const { control("script", reply); }
  void drive_files(const nlohmann::json& files) const { control("drive", files); }
  void graph_items(const nlohmann::json& items) const { control("graph", items); }
  void about(const nlohmann::json& details) const { control("about", details); }
  void token_reply(const nlohmann::json& reply) const { control("tokens", reply); }
  void contents(const nlohmann::json& files) const { control("contents", files); }
  // The browser sign-in: a refusal of the next consents, the code grant's answer.
  void authorize(const nlohmann::json& refusal) const { control("authorize", refusal); }
  void code_tokens(const nlohmann::json& reply) const { control("code_tokens", reply); }
  nlohmann::json log() const { return nlohmann::json::parse(get("/_control/log")); }
  int peak() const { return nlohmann::json::parse(get("/_control/peak"))["peak"]; }

  // The requests of the log whose path is `path`.
  nlohmann::json requests_to(const std::string& path) const {
    nlohmann::json found = nlohmann::json::array();
    for (const auto& entry : log())
      if (entry["path"] == path) found.push_back(entry);
    return found;
  }

 private:
  static size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  }

  std::string exchange(const std::string& path, const std::string* body) const {
    CURL* easy = curl_easy_init();
    std::string reply;
    const std::string url = base() + path;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CloudFake::collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    if (body) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    if (result != CURLE_OK) throw std::runtime_error("cloud fake control failed: " + path);
    return reply;
  }

  std::string get(const std::string& path) const { return exchange(path, nullptr); }
  void control(const std::string& what, const nlohmann::json& data) const {
    const std::string body = data.dump();
    exchange("/_control/" + what, &body);
  }

  int port_ = 0;
  std::string session_;
};

}  // namespace olvane::testing
