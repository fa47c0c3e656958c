/*
 * Runs the web client against a small local HTTP server and feeds the JSON reader fixed texts. A
 * request is handed back at once and finishes later, so a test polls the client until the request
 * is done and only then reads its status, error and text. The fixture gives each test its own
 * server and client. Failures come back as values in both halves: a request carries an error text,
 * and a parse result carries a null value with a message that gives the position.
 */
#include "platform/web/web.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/http_server.h"
#include "common/row_name.h"
#include "platform/web/json.h"

namespace sk::platform {
namespace {

using namespace std::chrono_literals;

// The network runs in real time: poll as a frame loop would, with a hard bound so nothing hangs.
bool pollUntilDone(WebClient& client, const WebRequest& r, std::chrono::seconds bound = 15s) {
  // The steady clock is used because a change of the system time must not stretch or cut the
  // bound.
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!r.done() && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    // The request may have finished during the poll, so it is checked again to avoid a useless
    // sleep. The short pause keeps the loop from using a whole core.
    if (!r.done()) std::this_thread::sleep_for(2ms);
  }
  // False means that the bound ran out. Callers assert on it, so a stuck request fails the test.
  return r.done();
}

class WebTest : public ::testing::Test {
 protected:
  // The server is declared before the client, so the client is destroyed first, while the server
  // it may still be talking to exists.
  test::HttpServer server;
  WebClient client;
};

// One second is far below the 15 seconds that polling allows, so the client's own time-out is what
// ends a slow request.
WebOptions quick() {
  WebOptions o;
  o.totalTimeout = 1s;
  return o;
}

struct Case {
  const char* name;
  std::string address;  // a path on the test server, or an address where {port} is its port and
                        // {closed} a port nobody listens on
  WebOptions opts;
  // Stays 0 when no HTTP answer arrived. An answer that is rejected afterwards keeps its status,
  // such as 200 for a body that is too large or 302 for a refused redirect.
  long status;
  const char* errorPart;      // "" = success expected
  // Null leaves the text unchecked, while an empty string demands that no text was kept.
  const char* body = nullptr;  // the text kept, when it matters
  bool wholeError = false;     // the error is errorPart exactly
};

class WebAnswers : public WebTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WebAnswers, EachKindOfAnswerEndsDoneWithTheRightResult) {
  const Case& c = GetParam();
  test::ClosedPort closed;
  // Looking at the first character requires a non-empty address. The empty address is covered by a
  // test of its own further down.
  std::string url = c.address.front() == '/' ? server.url(c.address) : c.address;
  for (const auto& [key, port] : {std::pair{"{port}", server.port()}, std::pair{"{closed}", closed.port()}})
    if (const auto at = url.find(key); at != std::string::npos) url.replace(at, std::string(key).size(), std::to_string(port));
  auto r = client.get(url, c.opts);
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_EQ(r->status(), c.status);
  if (*c.errorPart == '\0') {
    EXPECT_TRUE(r->ok()) << r->error();
  } else if (c.wholeError) {
    EXPECT_EQ(r->error(), c.errorPart);
  } else {
    EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
  }
  if (c.body) {
    EXPECT_EQ(r->text(), c.body);
  }
  // This holds for failed requests too: a body past the cap may be cut off but never kept beyond
  // it. No row changes maxBytes, so the default applies throughout.
  EXPECT_LE(r->text().size(), WebOptions{}.maxBytes);
  // A finished request no longer counts as running, whichever way it ended.
  EXPECT_EQ(client.running(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebAnswers,
    ::testing::Values(Case{"good", "/good", {}, 200, "", test::kGoodBody.data()},
                      Case{"server error keeps its body for the log", "/500", {}, 500, "HTTP 500", "server error", true},
                      Case{"not found", "/nothing-here", {}, 404, "HTTP 404"},
                      Case{"garbage is fine at the web level", "/garbage", {}, 200, ""},
                      Case{"slow past the total time-out", "/slow", quick(), 0, "timed out"},
                      Case{"endless past the size cap", "/endless", {}, 200, "response larger than 65536 bytes"},
                      Case{"declared length past the cap", "/big", {}, 200, "response larger than 65536 bytes"},
                      Case{"closed without an answer", "/close", {}, 0, "no answer"},
                      Case{"redirect is followed", "/redirect", {}, 200, ""},
                      Case{"redirect to a file is refused", "/redirect-file", {}, 302, "unsupported address"},
                      Case{"refused connection", "http://127.0.0.1:{closed}/good", {}, 0, "could not connect"},
                      Case{"https to a plain server fails the handshake", "https://127.0.0.1:{port}/good", {}, 0,
                           "TLS failed", ""},
                      Case{"the scheme is matched without case", "HTTP://127.0.0.1:{port}/good", {}, 200, ""}),
    test::RowName());

TEST_F(WebTest, GoodAnswerCarriesTheBodyAndParses) {
  auto r = client.get(server.url("/good"));
  // Nothing has polled the client yet, so the request cannot be reported as finished.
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
  // The web level judges only the transfer and the status. That the body is nonsense shows up
  // first in the parser.
  ASSERT_TRUE(r->ok()) << r->error();
  JsonResult json = parseJson(r->text());
  EXPECT_FALSE(json.ok());
  EXPECT_NE(json.error.find("invalid JSON"), std::string::npos) << json.error;
}

TEST_F(WebTest, OtherSchemesAreDoneAtOnceWithoutANetworkCall) {
  const std::string port = std::to_string(server.port());
  // The ftp and gopher addresses carry the real server's port, so a request sent by mistake would
  // turn up in its list of paths.
  const std::string urls[] = {"file:///etc/passwd",
                              "ftp://127.0.0.1:" + port + "/good",
                              "garbage",
                              "",
                              "http://",
                              "gopher://127.0.0.1:" + port + "/good"};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    auto r = client.get(url);
    // Done without a single poll: the address is rejected inside get(), and the request never
    // counts as running.
    EXPECT_TRUE(r->done());
    EXPECT_NE(r->error().find("only http and https"), std::string::npos) << r->error();
    EXPECT_TRUE(r->text().empty());
  }
  EXPECT_EQ(client.running(), 0u);
  EXPECT_TRUE(server.requestedPaths().empty());
}

TEST_F(WebTest, SeveralRequestsRunSideBySide) {
  // This local hides the function of the same name for the rest of the test.
  WebOptions quick;
  quick.totalTimeout = 1s;
  auto slow = client.get(server.url("/slow"), quick);
  auto a = client.get(server.url("/good"));
  auto b = client.get(server.url("/500"));
  // All three count as running before the first poll. The slow one is waited for last, so the
  // other two have to finish without being held up by it.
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
  // Declared outside the block, so the request outlives the client that made it and can be
  // examined afterwards.
  std::shared_ptr<WebRequest> pending;
  {
    WebClient second;
    pending = second.get(server.url("/slow"));
    // One poll gets the transfer going before the client is destroyed. Its destruction then has to
    // mark the request as done with a "cancelled" error, as nobody is left to poll it.
    second.poll();
  }
  ASSERT_TRUE(pending->done());
  EXPECT_NE(pending->error().find("cancelled"), std::string::npos);
  // The first request's handle was dropped, so there is nothing to pass to pollUntilDone. The loop
  // watches the client's count instead, under the same bound.
  auto deadline = std::chrono::steady_clock::now() + 15s;
  while (client.running() > 0 && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(client.running(), 0u);
}

TEST_F(WebTest, AddressCheckAcceptsOnlyHttpAndHttps) {
  // Upper and lower case are equal in the scheme, but a host must follow it. A longer scheme that
  // merely begins with "http" fails, and a leading space is not trimmed.
  const std::pair<const char*, bool> cases[] = {
      {"http://a", true},   {"https://a", true}, {"HtTpS://a", true},  {"http://", false},
      {"file:///x", false}, {"ftp://a", false},  {"httpx://a", false}, {" http://a", false},
  };
  for (auto [url, expected] : cases) EXPECT_EQ(isWebAddress(url), expected) << url;
}

// --- The JSON reader that web answers go through -------------------------------------------------------

TEST(Json, ParseReportsErrorsAsValues) {
  // One level past the limit must fail and exactly the limit must pass, which pins the boundary
  // from both sides.
  const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  const std::string deepEnough = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  // Brackets inside a string are text and add no depth. The last row goes further: an escaped
  // quote must not end the string, or the brackets after it would be counted.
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
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(r.error.rfind("invalid JSON at line ", 0), 0u) << r.error;
      EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
  }
}

// A bad file is reported in one line that says where: editors count lines and columns from 1.
TEST(Json, ErrorsNameTheLineAndColumn) {
  // The outer object is already one level deep, so bracket number kMaxJsonDepth on the second line
  // is the first one too many. Two spaces stand before the brackets, which puts it in column 2 +
  // 128 = 130.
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
  // A fraction is refused and not cut down to 2. The value under "u" is the largest unsigned
  // 64-bit number, too large for the signed result, and it must not wrap round to -1.
  EXPECT_EQ(getInt(j, "f"), std::nullopt);
  EXPECT_EQ(getInt(j, "u"), std::nullopt) << "out of range";
  // Whole numbers are accepted where any number will do, while the integer getter does not accept
  // 2.5 in return.
  EXPECT_EQ(getNumber(j, "i"), -3.0);
  EXPECT_EQ(getNumber(j, "f"), 2.5);
  EXPECT_EQ(getNumber(j, "s"), std::nullopt);
  EXPECT_EQ(getBool(j, "b"), true);
  // A null counts as another type, not as false.
  EXPECT_EQ(getBool(j, "n"), std::nullopt);
  ASSERT_NE(getObject(j, "o"), nullptr);
  EXPECT_EQ(getInt(*getObject(j, "o"), "k"), 1);
  EXPECT_EQ(getObject(j, "a"), nullptr);
  EXPECT_NE(getArray(j, "a"), nullptr);
  // The array contains the text "s", but a getter looks up keys and an array has none.
  EXPECT_EQ(getString(Json::array({"s"}), "s"), std::nullopt) << "not an object";
}

}  // namespace
}  // namespace sk::platform
