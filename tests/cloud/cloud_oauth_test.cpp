// cloud_connect_oauth through the bridge: the test plays the browser. It takes
// the authorization address from the opener, asks the cloud fake for it, and
// follows the fake's redirect to the sign-in listener with curl.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <regex>
#include <thread>

#include "cloud/cloud_fixture.h"

namespace olvane::testing {
namespace {

using boost::asio::ip::tcp;
using cloud::CloudProvider;
using nlohmann::json;

// The standard output of a shell command.
std::string run(const std::string& command) {
  // Collects the command's whole output in 4 KiB blocks until fread returns zero at the end of the
  // pipe. The exit status from pclose is discarded, so a failing command yields only what it
  // printed.
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string curl(const std::string& arguments) {
  // Runs silently and bypasses any proxy settings so that loopback requests go direct. The
  // 20-second cap makes a hung listener fail the test instead of blocking it.
  return run("curl -s --noproxy '*' --max-time 20 " + arguments);
}

// A port no one listens on right now.
std::uint16_t free_port() {
  // Binding port 0 on loopback lets the system pick an unused port. The acceptor closes when the
  // function returns, which leaves the number free for the flow to bind later.
  boost::asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
  return acceptor.local_endpoint().port();
}

// The error-code overloads keep a busy port from throwing. Each call overwrites error, and a
// failed open also makes bind fail, so the result tells whether bind succeeded.
bool port_is_free(std::uint16_t port) {
  boost::asio::io_context io;
  tcp::acceptor acceptor(io);
  boost::system::error_code error;
  acceptor.open(tcp::v4(), error);
  acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  acceptor.bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), error);
  return !error;
}

// Another test's connection may hold a sign-in port as its local end, and
// keeps it through its TIME_WAIT (a minute) after closing; the port is ours
// again once that has passed.
bool ports_come_free(std::initializer_list<std::uint16_t> ports) {
  // 75 seconds covers the minute of TIME_WAIT with a margin, polling four times a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(75);
  while (!std::ranges::all_of(ports, port_is_free)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return true;
}

class CloudOAuthTest : public CloudAppTest {
 protected:
  // The opener is replaced before any flow starts, so no real browser opens. Each address is
  // queued, and any waiter in opened() is woken.
  CloudOAuthTest() {
    manager().opener->open = [this](const std::string& address) {
      std::lock_guard lock(mutex_);
      opened_.push_back(address);
      arrived_.notify_all();
      return Result<void>();
    };
    // Unless the real-port test is running, each fixture gets two fresh ports, so tests running in
    // parallel do not compete for the fixed sign-in ports.
    if (!std::getenv("OLVANE_OAUTH_REAL_PORTS"))
      manager().oauth->ports = {free_port(), free_port()};
  }

  // Reads back the port a provider's flow will listen on, so expectations follow whichever ports
  // the constructor set.
  std::uint16_t port(CloudProvider provider) { return manager().oauth->port_of(provider); }

  // Builds the object form of the config. The secret and the tenant default to null; the Drive
  // test shows a null tenant stored as 'common'.
  static json config(const std::string& provider, json tenant = nullptr, bool remember = true,
                     const std::string& client_id = "client-1") {
    return {{"provider", provider},
            {"client_id", client_id},
            {"client_secret", nullptr},
            {"tenant_id", std::move(tenant)},
            {"remember_session", remember}};
  }

  // The config is wrapped under a 'config' key and serialized. The returned future settles only
  // when the whole flow has ended.
  std::future<bridge::Reply> start(const json& config) {
    return app_->start("cloud_connect_oauth", json{{"config", config}}.dump());
  }

  // Waits up to 20 seconds. A failed reply's body is the error text, kept as a JSON string, while
  // a successful body is parsed as the status object.
  static std::pair<bool, json> finish(std::future<bridge::Reply>& reply) {
    if (reply.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      throw std::runtime_error("the sign-in did not end");
    const bridge::Reply got = reply.get();
    if (!got.ok) return {false, json(got.body)};
    return {true, json::parse(got.body)};
  }

  // The address handed to the browser.
  std::string opened() {
    // Blocks up to 10 seconds for the flow to call the opener, then takes the oldest address, so
    // addresses are read back in the order the flows opened them.
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(10), [this] { return !opened_.empty(); }))
      throw std::runtime_error("no browser opened");
    std::string address = opened_.front();
    opened_.pop_front();
    return address;
  }
  // A non-blocking check, used where no browser may have been asked to open.
  bool browser_opened() {
    std::lock_guard lock(mutex_);
    return !opened_.empty();
  }

  // The browser's part: the provider's page, then where it redirects.
  std::string follow_to_callback() {
    // curl does not follow redirects here: '%{redirect_url}' prints the Location the provider's
    // page points to, which is the listener's callback address carrying the code and state.
    return curl("-o /dev/null -w '%{redirect_url}' '" + opened() + "'");
  }

  // The whole sign-in with the fake's consent; the listener's answer.
  std::string sign_in_answer() { return curl("-i '" + follow_to_callback() + "'"); }

  // The state must be the query's last parameter and 32 lowercase hex digits; when nothing
  // matches, the expectation fails and an empty string comes back.
  std::string state_of(const std::string& address) {
    std::smatch found;
    EXPECT_TRUE(std::regex_search(address, found, std::regex("[?&]state=([0-9a-f]{32})$")));
    return found[1];
  }

  // mutex_ guards opened_, which the opener fills from the flow's side while the test thread
  // drains it.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> opened_;
};

// Heads of the success and failure pages; their Content-Length values are the body sizes checked
// against each full answer.
constexpr const char* kSuccessHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 603\r\n"
    "Connection: close\r\n\r\n";
constexpr const char* kErrorHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 347\r\n"
    "Connection: close\r\n\r\n";

// The Drive happy path with the fake's default consent: the browser's answer, the reply, both
// requests the fake saw, the stored session, the vault and the status event.
TEST_F(CloudOAuthTest, DriveSignInStoresTheSessionAndAnnouncesIt) {
  // The log is attached before the flow starts, so the single status event cannot be missed.
  EventLog events(app_->app().events(), "cloud-status-changed");
  auto reply = start(config("gdrive"));
  const std::string answer = sign_in_answer();
  ASSERT_TRUE(answer.starts_with(kSuccessHead)) << answer;
  // The full length shows the listener sent the whole body before closing.
  EXPECT_EQ(answer.size(), std::string(kSuccessHead).size() + 603);
  EXPECT_NE(answer.find("Conexi&oacute;n completada"), std::string::npos);
  auto [ok, status] = finish(reply);
  ASSERT_TRUE(ok) << status;
  EXPECT_EQ(status["provider"], "gdrive");
  EXPECT_EQ(status["email"], "ana@example.com");
  EXPECT_EQ(status["client_id_saved"], "client-1");
  EXPECT_EQ(status["can_refresh"], true);
  EXPECT_EQ(status["zero_trace"], false);

  const json authorize = fake_.requests_to("/o/oauth2/v2/auth");
  ASSERT_EQ(authorize.size(), 1u);
  const std::string redirect =
      "http%3A%2F%2F127.0.0.1%3A" + std::to_string(port(CloudProvider::kGdrive)) + "%2Fcallback";
  EXPECT_TRUE(std::regex_match(
      authorize[0]["query"].get<std::string>(),
      std::regex("client_id=client-1&redirect_uri=" + redirect +
                 "&response_type=code&scope=https%3A%2F%2Fwww\\.googleapis\\.com%2Fauth%2Fdrive\\+"
                 "https%3A%2F%2Fwww\\.googleapis\\.com%2Fauth%2Fuserinfo\\.email\\+https%3A%2F%"
                 "2Fwww\\.googleapis\\.com%2Fauth%2Fuserinfo\\.profile&code_challenge=[A-Za-z0-9_-]"
                 "{43}&code_challenge_method=S256&access_type=offline&prompt=consent&state=[0-9a-f]"
                 "{32}")))
      << authorize[0]["query"];
  // The token exchange carries the fake's code-1 and a 64-character verifier, and has no
  // client_secret because the config left it null.
  const json token = fake_.requests_to("/token");
  ASSERT_EQ(token.size(), 1u);
  EXPECT_TRUE(std::regex_match(token[0]["body"].get<std::string>(),
                               std::regex("client_id=client-1&code=code-1&code_verifier=[A-Za-z0-"
                                          "9_-]{64}&grant_type=authorization_code&redirect_uri=" +
                                          redirect)))
      << token[0]["body"];

  const auto session = stored(CloudProvider::kGdrive);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->access_token, "oauth-token");
  EXPECT_EQ(session->refresh_token, "oauth-refresh");
  EXPECT_EQ(session->tenant_id, "common");
  EXPECT_EQ(session->client_secret, std::nullopt);
  // The expiry is compared within 5 seconds of now plus 3599, which allows for the time the flow
  // took.
  EXPECT_NEAR(static_cast<double>(session->expires_at_secs),
              static_cast<double>(cloud::now_unix_secs() + 3599), 5.0);
  EXPECT_TRUE(std::filesystem::exists(vault_path()));
  // The event is polled for rather than read at once, since it may follow the reply.
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_EQ(json::parse(events.payloads()[0])[0]["email"], "ana@example.com");
  // The listener is gone with the flow.
  EXPECT_TRUE(port_is_free(port(CloudProvider::kGdrive)));
}

TEST_F(CloudOAuthTest, OneDriveTenantAndSecretTrimmedInBothRequests) {
  // Spaces around the tenant, client id and secret must be trimmed before use; remember_session is
  // false here.
  json settings = config("onedrive", " contoso ", false, " client-2 ");
  settings["client_secret"] = "  s3cret ";
  // A token reply without refresh_token makes can_refresh false and leaves the stored refresh
  // token empty.
  fake_.code_tokens({{"access_token", "t"}, {"expires_in", 10}});
  auto reply = start(settings);
  EXPECT_TRUE(sign_in_answer().starts_with(kSuccessHead));
  auto [ok, status] = finish(reply);
  ASSERT_TRUE(ok) << status;
  // zero_trace reflects remember_session being false, and with it no vault file appears.
  EXPECT_EQ(status["zero_trace"], true);
  EXPECT_EQ(status["can_refresh"], false);
  EXPECT_EQ(fake_.requests_to("/contoso/oauth2/v2.0/authorize").size(), 1u);
  const json token = fake_.requests_to("/contoso/oauth2/v2.0/token");
  ASSERT_EQ(token.size(), 1u);
  const std::string body = token[0]["body"];
  // The OneDrive token body adds the scope and, last, the trimmed secret; its redirect uses
  // localhost rather than 127.0.0.1.
  EXPECT_TRUE(body.starts_with("client_id=client-2&code=code-1&")) << body;
  EXPECT_TRUE(
      body.ends_with("&grant_type=authorization_code&redirect_uri=http%3A%2F%2Flocalhost%3A" +
                     std::to_string(port(CloudProvider::kOnedrive)) +
                     "%2Fcallback&scope=Files.ReadWrite.All+User.Read+offline_access&"
                     "client_secret=s3cret"))
      << body;
  const auto session = stored(CloudProvider::kOnedrive);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->tenant_id, "contoso");
  EXPECT_EQ(session->client_secret, "s3cret");
  EXPECT_EQ(session->refresh_token, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(vault_path()));
}

TEST_F(CloudOAuthTest, RefusedCallbacksGetTheErrorPageAndStoreNothing) {
  // Each case either scripts the fake to refuse, so the browser is redirected with an error, or
  // skips the fake and sends the test's own callback to the listener.
  const struct {
    const char* name;
    json refusal;       // the fake's refusal, or null: the test writes the callback
    std::string query;  // the callback's query, "{state}" replaced
    std::string text;
  } cases[] = {
      {"description last",
       {{"error", "access_denied"}, {"error_description", "El usuario canceló"}},
       "",
       "Autorización cancelada o rechazada: El usuario canceló"},
      {"error last",
       {{"error", "access_denied"},
        {"error_description", "Cancelado"},
        {"order", {"error_description", "error"}}},
       "",
       "Autorización cancelada o rechazada: access_denied"},
      {"state in other case", nullptr, "code=c&state={STATE}",
       "Estado OAuth inválido (protección CSRF)"},
      {"no code", nullptr, "state={state}", "No se recibió código de autorización"},
  };
  // A planted older session must survive every refused flow unchanged.
  plant(session(CloudProvider::kGdrive, "old"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.refusal.is_null()) fake_.authorize(c.refusal);
    auto reply = start(config("gdrive"));
    std::string answer;
    if (!c.refusal.is_null()) {
      answer = sign_in_answer();
    } else {
      // The real state is read from the opened address, so a case can send it exactly or in
      // capitals.
      const std::string state = state_of(opened());
      std::string query = std::regex_replace(c.query, std::regex("\\{state\\}"), state);
      std::string upper = state;
      // toupper is given an unsigned char value, since a negative char argument is undefined
      // behaviour.
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      query = std::regex_replace(query, std::regex("\\{STATE\\}"), upper);
      answer = curl("-i 'http://127.0.0.1:" + std::to_string(port(CloudProvider::kGdrive)) +
                    "/callback?" + query + "'");
    }
    // Every refusal still gets a complete error page, and the reply carries the matching text.
    EXPECT_TRUE(answer.starts_with(kErrorHead)) << answer;
    EXPECT_EQ(answer.size(), std::string(kErrorHead).size() + 347);
    auto [ok, text] = finish(reply);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(stored(CloudProvider::kGdrive)->access_token, "old");
  }
  // No refusal may reach the token endpoint.
  EXPECT_TRUE(fake_.requests_to("/token").empty());
}

TEST_F(CloudOAuthTest, TokenRepliesThatFailTheFlow) {
  const struct {
    json reply;
    std::string text;  // the start of the failure
  } cases[] = {
      {{{"status", 400}, {"raw", R"({"error":"invalid_client"})"}},
       "OAuth rechazado: invalid_client"},
      {{{"status", 400}, {"raw", R"({"error":"x","error_description":7})"}},
       "OAuth rechazado: Error desconocido de autenticación"},
      {{{"status", 401}, {"raw", R"({"error_description":"Caducado","error":"x"})"}},
       "OAuth rechazado: Caducado"},
      {{{"status", 400}, {"raw", ""}}, "Respuesta OAuth inválida: "},
      {{{"status", 200}, {"raw", R"({"access_token":7})"}}, "No se recibió access_token"},
  };
  // Unlike the callback, the token error text uses a string error_description wherever it appears.
  // A non-string description falls back to a generic text, an empty body fails to parse, and a
  // non-string access_token counts as absent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    fake_.code_tokens(c.reply);
    auto reply = start(config("onedrive"));
    // The callback itself is valid, so the listener answers with the success page before the
    // exchange fails.
    EXPECT_TRUE(sign_in_answer().starts_with(kSuccessHead));
    auto [ok, text] = finish(reply);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(text.get<std::string>().starts_with(c.text)) << text;
  }
  // A good token followed by a 401 from the drive lookup still fails the flow with the lookup's
  // body. Nothing is stored, and no vault file is written.
  fake_.code_tokens({{"access_token", "t"}});
  fake_.script({{"path", "/v1.0/me/drive"}, {"status", 401}, {"body", "no"}});
  auto reply = start(config("onedrive"));
  sign_in_answer();
  EXPECT_EQ(finish(reply).second, "OneDrive rechazó el acceso: no");
  EXPECT_FALSE(stored(CloudProvider::kOnedrive));
  EXPECT_FALSE(std::filesystem::exists(vault_path()));
}

TEST_F(CloudOAuthTest, IdleAndEmptyConnectionsDoNotEatTheCallback) {
  auto reply = start(config("gdrive"));
  // Following the redirect first ensures the listener is already bound when the raw sockets
  // connect.
  const std::string callback = follow_to_callback();
  boost::asio::io_context io;
  const tcp::endpoint listener(boost::asio::ip::address_v4::loopback(),
                               port(CloudProvider::kGdrive));
  // This connection stays open and sends nothing while the real callback is served.
  tcp::socket idle(io);
  idle.connect(listener);
  {
    // Connects and closes at the end of the block without sending data, before curl sends the real
    // callback.
    tcp::socket empty(io);
    empty.connect(listener);
  }
  const std::string answer = curl("-i '" + callback + "'");
  EXPECT_TRUE(answer.starts_with(kSuccessHead)) << answer;
  auto [ok, status] = finish(reply);
  EXPECT_TRUE(ok) << status;
  // The idle connection is closed unanswered.
  char byte;
  boost::system::error_code error;
  // A zero-byte read with an error code shows that the peer has closed.
  EXPECT_EQ(idle.read_some(boost::asio::buffer(&byte, 1), error), 0u);
  EXPECT_TRUE(error);
}

TEST_F(CloudOAuthTest, FailuresBeforeTheCallback) {
  // A client id of spaces fails before the port is bound or a browser opens.
  boost::asio::io_context io;
  // Holding the OneDrive port turns the next flow's bind into the busy-port failure.
  tcp::acceptor taken(
      io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), port(CloudProvider::kOnedrive)));
  // Spaces and a no-break space count as a blank client id.
  auto blank = start(config("onedrive", nullptr, true, " \u00a0 "));
  EXPECT_EQ(finish(blank).second, "Debes ingresar un Client ID válido");
  auto busy = start(config("onedrive"));
  const std::string text = finish(busy).second;
  EXPECT_TRUE(text.starts_with("No se pudo abrir puerto local " +
                               std::to_string(port(CloudProvider::kOnedrive)) + " para OAuth: "))
      << text;
  // Neither failure reached the opener.
  EXPECT_FALSE(browser_opened());

  // An opener failure ends the flow with the opener's own text and releases the listener's port.
  manager().opener->open = [](const std::string&) -> Result<void> {
    return fail("No se pudo abrir: sin navegador");
  };
  auto unopened = start(config("gdrive"));
  EXPECT_EQ(finish(unopened).second, "No se pudo abrir: sin navegador");
  EXPECT_TRUE(port_is_free(port(CloudProvider::kGdrive)));

  manager().opener->open = [](const std::string&) { return Result<void>(); };
  // A 300 ms wait with no callback yields the timeout text, releases the port and stores nothing.
  manager().oauth->wait = std::chrono::milliseconds(300);
  auto silent = start(config("gdrive"));
  EXPECT_EQ(finish(silent).second, "Tiempo de espera agotado al autenticar en el navegador");
  EXPECT_TRUE(port_is_free(port(CloudProvider::kGdrive)));
  EXPECT_FALSE(stored(CloudProvider::kGdrive));
}

TEST_F(CloudOAuthTest, ArgumentsAsAnArray) {
  // The config may also come as a positional array in the same field order as config(): provider,
  // client_id, client_secret, tenant_id, remember_session.
  auto reply =
      app_->start("cloud_connect_oauth", R"({"config":["gdrive","client-1",null,null,false]})");
  EXPECT_TRUE(sign_in_answer().starts_with(kSuccessHead));
  EXPECT_TRUE(finish(reply).first);
  // An array of four elements is rejected.
  const auto bad = app_->call("cloud_connect_oauth", R"({"config":["gdrive","c",null,null]})");
  EXPECT_FALSE(bad->ok);
}

// Run alone under a lock on the real ports (see tests/CMakeLists.txt).
TEST_F(CloudOAuthTest, RealPortsAndOneFlowPerProvider) {
  // These fixed ports are the ones in use when the constructor leaves them alone.
  if (!std::getenv("OLVANE_OAUTH_REAL_PORTS")) GTEST_SKIP() << "needs the real ports";
  EXPECT_EQ(port(CloudProvider::kGdrive), 43822);
  EXPECT_EQ(port(CloudProvider::kOnedrive), 43821);
  // Gives up after the polling limit instead of failing later with a bind error.
  ASSERT_TRUE(ports_come_free({43822, 43821}));
  auto first = start(config("gdrive"));
  const std::string address = opened();
  EXPECT_NE(address.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A43822%2Fcallback"),
            std::string::npos);
  // A second Drive flow cannot bind the port while the first still listens on it.
  auto second = start(config("gdrive"));
  EXPECT_TRUE(finish(second).second.get<std::string>().starts_with(
      "No se pudo abrir puerto local 43822 para OAuth: "));
  // OneDrive listens on its own port, so its flow runs alongside the pending Drive one.
  auto other = start(config("onedrive"));
  const std::string onedrive = opened();
  EXPECT_NE(onedrive.find("redirect_uri=http%3A%2F%2Flocalhost%3A43821%2Fcallback"),
            std::string::npos);
  // Both browsers complete in turn, and each flow then finishes successfully on its own.
  for (const std::string& browser : {address, onedrive}) {
    const std::string callback = curl("-o /dev/null -w '%{redirect_url}' '" + browser + "'");
    EXPECT_TRUE(curl("-i '" + callback + "'").starts_with(kSuccessHead));
  }
  EXPECT_TRUE(finish(first).first);
  EXPECT_TRUE(finish(other).first);
}

}  // namespace
}  // namespace olvane::testing
