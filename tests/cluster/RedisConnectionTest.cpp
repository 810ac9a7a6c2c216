// The cluster's Redis connection against a redis-server the test starts itself.
#include <gtest/gtest.h>

#include "RedisServer.h"
#include "services/cluster/RedisConnection.h"

namespace sa::cluster {
namespace {

using namespace std::chrono_literals;

// Five of the seven texts are refused: no port, an empty host, port 0, 70000 (over the 16-bit
// limit of 65535) and 12x with a letter after the digits. The port is compared only when parsing
// succeeds, so the 0 in refused rows is never read.
TEST(RedisEndpoint, ParsesHostAndPort) {
    struct Case { const char* text; bool ok; uint16_t port; };
    for (const Case c : {Case{"127.0.0.1:6380", true, 6380}, Case{"redis:1", true, 1}, Case{"127.0.0.1", false, 0},
                         Case{":6379", false, 0}, Case{"h:0", false, 0}, Case{"h:70000", false, 0}, Case{"h:12x", false, 0}}) {
        const auto e = ParseRedisEndpoint(c.text);
        EXPECT_EQ(e.has_value(), c.ok) << c.text;
        if (e) {
            EXPECT_EQ(e->port, c.port) << c.text;
        }
    }
}

TEST(RedisConnection, ArgumentsTravelAsDataNeverAsCommands) {
    test::RedisServer server;
    ASSERT_TRUE(server.Ok());
    // The server has to be declared before the connection: its port is needed here, and reverse
    // destruction closes the client before the server is stopped.
    RedisConnection redis({"127.0.0.1", server.Port()});
    // A value that would end the command and start another if it were formatted into the request.
    const std::string hostile = "room\r\nFLUSHALL\r\n\"quoted\" with spaces";
    ASSERT_TRUE(redis.Command({"SET", "keep", "1"}));
    auto set = redis.Command({"SET", hostile, hostile});
    ASSERT_TRUE(set && set->Text());
    EXPECT_EQ(*set->Text(), "OK");
    auto got = redis.Command({"GET", hostile});
    ASSERT_TRUE(got && got->Text());
    EXPECT_EQ(*got->Text(), hostile);
    auto kept = redis.Command({"GET", "keep"});
    ASSERT_TRUE(kept && kept->Text());
    EXPECT_EQ(*kept->Text(), "1");
    // A missing key still gets a reply, one that is nil. An empty optional would mean that no
    // reply came at all.
    auto missing = redis.Command({"GET", "nothing"});
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsNil());
    // The key holds text that is no integer, so Redis refuses INCR. The refusal arrives as an
    // error reply, not as a failed command.
    auto wrong = redis.Command({"INCR", hostile});
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->IsError());
}

TEST(RedisConnection, ScriptsSurviveARestartAndTheConnectionComesBack) {
    test::RedisServer server;
    ASSERT_TRUE(server.Ok());
    RedisConnection redis({"127.0.0.1", server.Port()});
    // The script returns the length after the push, so 1 proves that the list was empty before it.
    const std::string script = "redis.call('RPUSH', KEYS[1], ARGV[1]); return redis.call('LLEN', KEYS[1])";
    auto first = redis.Script(script, {"list"}, {"a"});
    ASSERT_TRUE(first && first->Integer()) << redis.LastError();
    EXPECT_EQ(*first->Integer(), 1);

    ASSERT_TRUE(server.Restart());
    // The first command after the restart finds the old connection gone; the next one reconnects.
    auto during = redis.Script(script, {"list"}, {"b"});
    // Retried only when no reply came; a second push after a successful one would return 2.
    if (!during) during = redis.Script(script, {"list"}, {"b"});
    ASSERT_TRUE(during && during->Integer()) << redis.LastError();
    EXPECT_EQ(*during->Integer(), 1);  // a fresh server: the list starts again
}

TEST(RedisConnection, AnUnreachableServerFailsFastWithAReason) {
    test::RedisServer server;
    ASSERT_TRUE(server.Ok());
    // The port is read while the server runs. Stop waits for the process to end, so nothing of it
    // still listens when the connection tries.
    const uint16_t port = server.Port();
    server.Stop();
    RedisConnection redis({"127.0.0.1", port, 200ms});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(redis.Command({"PING"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(redis.LastError().empty());
    EXPECT_FALSE(redis.Connected());
}

}  // namespace
}  // namespace sa::cluster
