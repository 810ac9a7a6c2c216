/*
 * Checks the line protocol that lets a test steer the game: one JSON request in, one JSON reply
 * out, with frames run only when a request asks for them. Most tests call Driver::Handle directly
 * through Ask on a small scene, one feeds Run from string streams, and the last starts the real
 * program with redirected files. Requests act on the shared engine state, so frame numbers and the
 * active scene carry over from one request to the next within a test.
 */
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "engine/ObjectPath.h"
#include "platform/engine_driver.h"

namespace sa::test {
namespace {

using nlohmann::json;

class DriverTest : public EngineTest {
protected:
    // The base SetUp comes first because the scenes are registered with the engine it prepares.
    // Two objects are called Label, one of them under an inactive parent, so that pattern searches
    // have more than one match and a difference in activity to report.
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::Register("Boot", 0, [] {
            auto& root = GameObject::Create("Canvas");
            auto& panel = GameObject::Create("Panel", root.transform());
            GameObject::Create("Label", panel.transform());
            auto& hidden = GameObject::Create("Hidden", root.transform());
            GameObject::Create("Label", hidden.transform());
            hidden.SetActive(false);
        });
        SceneManager::Register("Menu", 1, [] { GameObject::Create("Menu"); });
        SceneManager::LoadScene(0);
    }
    // A reply that is not valid JSON throws here and fails the test.
    json Ask(Driver& d, const std::string& line) { return json::parse(d.Handle(line)); }
};

// The order matters: the frame count builds up, from 5 to 55 when one second adds 50 frames of
// 0.02, and the searches must precede the load that replaces the Boot scene.
TEST_F(DriverTest, AnswersTheCoreVocabulary) {
    Driver d;
    EXPECT_EQ(Ask(d, R"({"cmd":"scene"})"), (json{{"ok", true}, {"name", "Boot"}, {"index", 0}}));
    const json frames = Ask(d, R"({"cmd":"frames","n":5})");
    EXPECT_EQ(frames["frame"], 5);
    EXPECT_NEAR(frames["time"].get<double>(), 0.1, 1e-9);
    const json seconds = Ask(d, R"({"cmd":"seconds","s":1})");
    EXPECT_EQ(seconds["frame"], 55);
    const json found = Ask(d, R"({"cmd":"find","path":"**/Label"})");
    EXPECT_EQ(found["exists"], true);
    // One active match is enough for a pattern to count as active: the Label under Hidden is
    // listed too.
    EXPECT_EQ(found["active"], true);
    EXPECT_EQ(found["paths"], (json{"Canvas/Panel/Label", "Canvas/Hidden/Label"}));
    const json hidden = Ask(d, R"({"cmd":"find","path":"Canvas/Hidden"})");
    EXPECT_EQ(hidden["exists"], true);
    EXPECT_EQ(hidden["active"], false);
    EXPECT_EQ(Ask(d, R"({"cmd":"find","path":"Panel/Label"})")["exists"], false) << "a plain path starts at a root";
    EXPECT_EQ(Ask(d, R"({"cmd":"load","scene":"Menu"})")["name"], "Menu");
    EXPECT_EQ(Ask(d, R"({"cmd":"clock.set","utc":"2026-12-23T10:00:00.000Z"})")["utc"], "2026-12-23T10:00:00.000Z");
    log::Info("### DriverTest ### hello");
    // Asking for one line returns the newest, so nothing may log between the message and this
    // request.
    const json lines = Ask(d, R"({"cmd":"log","n":1})")["lines"];
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].get<std::string>().find("### DriverTest ### hello"), std::string::npos);
    EXPECT_FALSE(d.quitRequested());
    EXPECT_EQ(Ask(d, R"({"cmd":"quit"})")["ok"], true);
    EXPECT_TRUE(d.quitRequested());
}

TEST_F(DriverTest, PathsNameEveryLevelOnceAndEmptyNamesInAPatternAreSkipped) {
    // An unnamed root still counts as a level: its child's path starts with the separator.
    auto& unnamed = GameObject::Create("");
    const GameObject& leaf = GameObject::Create("Leaf", unnamed.transform());
    Driver d;
    EXPECT_EQ(Ask(d, R"({"cmd":"find","path":"**/Leaf"})")["paths"], (json{"/Leaf"}));
    EXPECT_EQ(ObjectPath::Of(leaf), "/Leaf");
    // Leading, trailing and doubled separators yield no names, so "/Canvas//Panel/" splits like
    // "Canvas/Panel". The views point into the path, which here is a literal and outlives them.
    const std::pair<const char*, std::vector<std::string_view>> splits[] = {
        {"Canvas/Panel/Label", {"Canvas", "Panel", "Label"}},
        {"/Canvas//Panel/", {"Canvas", "Panel"}},
        {"Label", {"Label"}},
        {"", {}},
        {"///", {}},
    };
    for (const auto& [path, names] : splits) EXPECT_EQ(ObjectPath::Split(path), names) << path;
    EXPECT_EQ(Ask(d, R"({"cmd":"find","path":"/Canvas//Panel/"})")["paths"], (json{"Canvas/Panel"}));
}

// Covers text that is not JSON, JSON that is not an object, missing, negative or wrongly typed
// arguments, unknown names and a wait above the accepted length. The frame count of 0 at the end
// shows that no request ran a frame before it was refused.
TEST_F(DriverTest, BadRequestsGetAnErrorAndChangeNothing) {
    Driver d;
    for (const char* bad : {"not json", "[1,2]", R"({"nocmd":1})", R"({"cmd":"warp"})", R"({"cmd":"frames"})",
                            R"({"cmd":"frames","n":-1})", R"({"cmd":"frames","n":"5"})", R"({"cmd":"load","scene":"Nowhere"})",
                            R"({"cmd":"clock.set","utc":"noon"})", R"({"cmd":"key","key":"warp","down":true})",
                            R"({"cmd":"wait","path":"Canvas","s":61})", R"({"cmd":"wait","s":1})"}) {
        const json answer = Ask(d, bad);
        EXPECT_EQ(answer["ok"], false) << bad;
        EXPECT_TRUE(answer["error"].is_string()) << bad;
    }
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Boot");
}

// Brings an object into the scene on its tenth frame, as a load finished off the main thread would.
class LateArrival : public Component {
public:
    void Update() override {
        // Testing for exactly 10 creates the object once, however many frames follow.
        if (++_frames == 10) GameObject::Create("Late");
    }

private:
    int _frames = 0;
};

// The limit is in real seconds while the answer is in frames. Late appears in the tenth update, so
// the frame can't be below 10, and the upper bound of 15 shows that the wait ended soon after
// instead of using up its ten seconds.
TEST_F(DriverTest, WaitRunsFramesUntilTheObjectIsThereOrRealTimeRunsOut) {
    Driver d;
    GameObject::Create("Loader").AddComponent<LateArrival>();
    const json arrived = Ask(d, R"({"cmd":"wait","path":"Late","s":10})");
    EXPECT_EQ(arrived["found"], true);
    EXPECT_GE(arrived["frame"].get<int>(), 10);
    EXPECT_LT(arrived["frame"].get<int>(), 15);
    const json missing = Ask(d, R"({"cmd":"wait","path":"**/Never","s":0.05})");
    // Running out of time is a normal answer, not an error: ok stays true and only found tells the
    // difference.
    EXPECT_EQ(missing["ok"], true);
    EXPECT_EQ(missing["found"], false);
    EXPECT_EQ(Ask(d, R"({"cmd":"wait","path":"Canvas/Hidden","s":0})")["found"], false) << "inactive is not there yet";
}

TEST_F(DriverTest, AreasAddTheirOwnCommands) {
    // The handler fills in its own fields and the driver adds ok. A DriverError thrown inside
    // becomes a reply with ok false and the message as its error.
    DriverCommands::Register("echo.test", [](const json& req, json& reply) {
        if (!req.contains("v")) throw DriverError("missing \"v\"");
        reply["v"] = req["v"];
    });
    Driver d;
    EXPECT_EQ(Ask(d, R"({"cmd":"echo.test","v":[1,"a"]})"), (json{{"ok", true}, {"v", {1, "a"}}}));
    EXPECT_EQ(Ask(d, R"({"cmd":"echo.test"})"), (json{{"ok", false}, {"error", "missing \"v\""}}));
}

TEST_F(DriverTest, RunStopsAtEndOfInputOrQuit) {
    Driver d;
    // The blank line gets no reply, and the frames request after quit is never run, so four lines
    // give two answers.
    std::istringstream in("{\"cmd\":\"frames\",\"n\":2}\n\n{\"cmd\":\"quit\"}\n{\"cmd\":\"frames\",\"n\":2}\n");
    std::ostringstream out;
    EXPECT_EQ(d.Run(in, out), 0);
    // Compared as text, so key order counts as well: ok comes first, where a default json object
    // would sort frame ahead of it.
    EXPECT_EQ(out.str(), "{\"ok\":true,\"frame\":2,\"time\":0.04}\n{\"ok\":true}\n");
}

// The real program over a pipe: no frame before the first command, answers line by line, clean exit.
TEST(GameProgram, DriveModeRoundTrip) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sa-drive-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path input = dir / "in.jsonl", output = dir / "out.jsonl";
    // The temporary stream is closed at the end of this statement, so the shell finds a complete
    // file. The input has no quit, which makes the end of input the thing that stops the program.
    std::ofstream(input) << "{\"cmd\":\"frames\",\"n\":0}\n{\"cmd\":\"scene\"}\n{\"cmd\":\"frames\",\"n\":3}\n";
    // Errors go to a separate place so that the output file holds nothing but replies and every
    // line of it parses.
    const std::string command = std::string(SA_GAME_PROGRAM) + " --drive --data-dir " + (dir / "data").string() +
                                " --fixed-dt 0.02 --seed 1 < " + input.string() + " > " + output.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream answers(output);
    std::string line;
    std::vector<json> got;
    while (std::getline(answers, line)) got.push_back(json::parse(line));
    // Stops here on a wrong count, as the lines below index all three answers.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]["frame"], 0) << "no frame runs before the first command";
    EXPECT_EQ(got[1]["index"], 0);
    EXPECT_EQ(got[2]["frame"], 3);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "logs"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sa::test
