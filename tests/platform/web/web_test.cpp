#include "platform/web/web.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/http_server.h"
#include "platform/web/json.h"

namespace sk::platform {
namespace {

using namespace std::chrono_literals;

// The network runs in real time: poll as a frame loop would, with a hard bound so nothing hangs.
bool pollUntilDone(WebClient& client, const WebRequest& r, std::chrono::seconds bound = 15s) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!r.done() && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    if (!r.done()) std::this_thread::sleep_for(2ms);
  }
  return r.done();
}

class WebTest : public ::testing::Test {
 protected:
  test::HttpServer server;
  WebClient client;
};

struct Case {
  const char* name;
  std::string path;
  WebOptions opts;
  long status;
  const char* errorPart;  // "" = success expected
};

TEST_F(WebTest, EachKindOfAnswerEndsDoneWithTheRightResult) {
  WebOptions quick;
  quick.totalTimeout = 1s;
  const Case cases[] = {
      {"good", "/good", {}, 200, ""},
      {"server error", "/500", {}, 500, "HTTP 500"},
      {"not found", "/nothing-here", {}, 404, "HTTP 404"},
      {"garbage is fine at the web level", "/garbage", {}, 200, ""},
      {"slow past the total time-out", "/slow", quick, 0, "timed out"},
      {"endless past the size cap", "/endless", {}, 200, "response larger than 65536 bytes"},
      {"declared length past the cap", "/big", {}, 200, "response larger than 65536 bytes"},
      {"closed without an answer", "/close", {}, 0, "no answer"},
      {"redirect is followed", "/redirect", {}, 200, ""},
      {"redirect to a file is refused", "/redirect-file", {}, 302, "unsupported address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = client.get(server.url(c.path), c.opts);
    ASSERT_TRUE(pollUntilDone(client, *r));
    EXPECT_EQ(r->status(), c.status);
    if (*c.errorPart == '\0') {
      EXPECT_TRUE(r->ok()) << r->error();
    } else {
      EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
    }
    EXPECT_LE(r->text().size(), WebOptions{}.maxBytes);
  }
  EXPECT_EQ(client.running(), 0u);
}

TEST_F(WebTest, GoodAnswerCarriesTheBodyAndParses) {
  auto r = client.get(server.url("/good"));
  EXPECT_FALSE(r->done());
  ASSERT_TRUE(pollUntilDone(client, *r));
  ASSERT_TRUE(r->ok()) << r->error();
  EXPECT_EQ(r->text(), test::kGoodBody);
  JsonResult json = parseJson(r->text());
  ASSERT_TRUE(json.ok()) << json.error;
  EXPECT_EQ(getString(json.value, "currentDateTime"), "2026-12-23T10:00+01:00");
}

TEST_F(WebTest, GarbageBodyIsAnErrorForTheJsonReader) {
  auto r = client.get(server.url("/garbage"));
  ASSERT_TRUE(pollUntilDone(client, *r));
  ASSERT_TRUE(r->ok()) << r->error();
  JsonResult json = parseJson(r->text());
  EXPECT_FALSE(json.ok());
  EXPECT_NE(json.error.find("invalid JSON"), std::string::npos) << json.error;
}

TEST_F(WebTest, ErrorStatusKeepsTheBodyForTheLog) {
  auto r = client.get(server.url("/500"));
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_EQ(r->error(), "HTTP 500");
  EXPECT_EQ(r->text(), "server error");
}

TEST_F(WebTest, RefusedConnectionEndsWithAnError) {
  test::ClosedPort closed;
  auto r = client.get("http://127.0.0.1:" + std::to_string(closed.port()) + "/good");
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_EQ(r->status(), 0);
  EXPECT_NE(r->error().find("could not connect"), std::string::npos) << r->error();
}

TEST_F(WebTest, OtherSchemesAreDoneAtOnceWithoutANetworkCall) {
  const std::string port = std::to_string(server.port());
  const std::string urls[] = {"file:///etc/passwd",
                              "ftp://127.0.0.1:" + port + "/good",
                              "garbage",
                              "",
                              "http://",
                              "gopher://127.0.0.1:" + port + "/good"};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    auto r = client.get(url);
    EXPECT_TRUE(r->done());
    EXPECT_NE(r->error().find("only http and https"), std::string::npos) << r->error();
    EXPECT_TRUE(r->text().empty());
  }
  EXPECT_EQ(client.running(), 0u);
  EXPECT_TRUE(server.requestedPaths().empty());
}

TEST_F(WebTest, HttpsToAPlainServerFailsTheHandshake) {
  auto r = client.get("https://127.0.0.1:" + std::to_string(server.port()) + "/good");
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_NE(r->error().find("TLS failed"), std::string::npos) << r->error();
  EXPECT_TRUE(r->text().empty());
}

TEST_F(WebTest, SchemeIsMatchedWithoutCase) {
  auto r = client.get("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/good");
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_TRUE(r->ok()) << r->error();
}

TEST_F(WebTest, SeveralRequestsRunSideBySide) {
  WebOptions quick;
  quick.totalTimeout = 1s;
  auto slow = client.get(server.url("/slow"), quick);
  auto a = client.get(server.url("/good"));
  auto b = client.get(server.url("/500"));
  EXPECT_EQ(client.running(), 3u);
  ASSERT_TRUE(pollUntilDone(client, *a));
  ASSERT_TRUE(pollUntilDone(client, *b));
  EXPECT_TRUE(a->ok());
  EXPECT_EQ(b->status(), 500);
  ASSERT_TRUE(pollUntilDone(client, *slow));
  EXPECT_NE(slow->error().find("timed out"), std::string::npos) << slow->error();
}

TEST_F(WebTest, DroppedRequestStillFinishesAndClosingTheClientEndsTheRest) {
  client.get(server.url("/good"));  // result dropped: the client keeps it until done
  std::shared_ptr<WebRequest> pending;
  {
    WebClient second;
    pending = second.get(server.url("/slow"));
    second.poll();
  }
  ASSERT_TRUE(pending->done());
  EXPECT_NE(pending->error().find("cancelled"), std::string::npos);
  auto deadline = std::chrono::steady_clock::now() + 15s;
  while (client.running() > 0 && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(client.running(), 0u);
}

TEST_F(WebTest, AddressCheckAcceptsOnlyHttpAndHttps) {
  const std::pair<const char*, bool> cases[] = {
      {"http://a", true},   {"https://a", true}, {"HtTpS://a", true},  {"http://", false},
      {"file:///x", false}, {"ftp://a", false},  {"httpx://a", false}, {" http://a", false},
  };
  for (auto [url, expected] : cases) EXPECT_EQ(isWebAddress(url), expected) << url;
}

// --- The JSON reader that web answers go through -------------------------------------------------------

TEST(Json, ParseReportsErrorsAsValues) {
  const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  const std::string deepEnough = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  const std::string bracketsInText = R"({"a":")" + std::string(1000, '[') + R"("})";
  const std::pair<std::string, bool> cases[] = {
      {R"({"a":1})", true},
      {"[1,2]", true},
      {"\"text\"", true},
      {"", false},
      {"{", false},
      {"{} trailing", false},
      {"{'a':1}", false},
      {"nul", false},
      {"\xff\xfe", false},
      {deep, false},
      {deepEnough, true},
      {bracketsInText, true},
      {R"({"a":"\"[[["})", true},
  };
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    JsonResult r = parseJson(text);
    EXPECT_EQ(r.ok(), ok) << r.error;
    if (!ok) {
      EXPECT_TRUE(r.value.is_null());
      EXPECT_EQ(r.error.rfind("invalid JSON at line ", 0), 0u) << r.error;
      EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
  }
}

// A bad file is reported in one line that says where: editors count lines and columns from 1.
TEST(Json, ErrorsNameTheLineAndColumn) {
  const std::string deep = "{\"a\":\n  " + std::string(kMaxJsonDepth + 5, '[');
  const std::pair<std::string, std::string> cases[] = {
      {"{\n  \"a\": 1,\n  \"b\": tru\n}", "invalid JSON at line 3, column 11: "},
      {"[1,\n2,,3]", "invalid JSON at line 2, column 3: "},
      {deep, "invalid JSON at line 2, column " + std::to_string(2 + kMaxJsonDepth) + ": nested deeper than 128"},
  };
  for (const auto& [text, lead] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    const JsonResult r = parseJson(text);
    EXPECT_EQ(r.error.substr(0, lead.size()), lead) << r.error;
  }
}

TEST(Json, GettersGiveNothingForAMissingKeyOrAnotherType) {
  JsonResult r =
      parseJson(R"({"s":"x","i":-3,"u":18446744073709551615,"f":2.5,"b":true,"o":{"k":1},"a":[1],"n":null})");
  ASSERT_TRUE(r.ok()) << r.error;
  const Json& j = r.value;
  EXPECT_EQ(getString(j, "s"), "x");
  EXPECT_EQ(getString(j, "i"), std::nullopt);
  EXPECT_EQ(getString(j, "missing"), std::nullopt);
  EXPECT_EQ(getInt(j, "i"), -3);
  EXPECT_EQ(getInt(j, "f"), std::nullopt);
  EXPECT_EQ(getInt(j, "u"), std::nullopt) << "out of range";
  EXPECT_EQ(getNumber(j, "i"), -3.0);
  EXPECT_EQ(getNumber(j, "f"), 2.5);
  EXPECT_EQ(getNumber(j, "s"), std::nullopt);
  EXPECT_EQ(getBool(j, "b"), true);
  EXPECT_EQ(getBool(j, "n"), std::nullopt);
  ASSERT_NE(getObject(j, "o"), nullptr);
  EXPECT_EQ(getInt(*getObject(j, "o"), "k"), 1);
  EXPECT_EQ(getObject(j, "a"), nullptr);
  EXPECT_NE(getArray(j, "a"), nullptr);
  EXPECT_EQ(getString(Json::array({"s"}), "s"), std::nullopt) << "not an object";
}

}  // namespace
}  // namespace sk::platform
