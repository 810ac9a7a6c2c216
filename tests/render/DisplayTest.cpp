/*
 * Covers size parsing, capturing a frame at a chosen size, and the driver's screenshot command.
 * The fixture builds a small scene in the engine's global state and runs one frame; a case then
 * captures it directly or sends a JSON request through the driver and reads the picture back.
 * Engine and screen size are shared between cases, so teardown resets both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/engine.h"
#include "platform/engine_driver.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/visuals.h"
#include "render/Capture.h"

namespace sa::render {
namespace {

TEST(ParseSize, TakesTwoPositiveNumbers) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // Either case of the separator is accepted. Zero, a negative, a missing half, a letter inside
    // a number and an oversized 99999 are all refused.
    for (const Case& c : {Case{"1280x720", true, 1280, 720}, Case{"720X1280", true, 720, 1280}, Case{"1x1", true, 1, 1},
                          Case{"0x720", false, 0, 0}, Case{"-5x5", false, 0, 0}, Case{"1280", false, 0, 0},
                          Case{"12a0x720", false, 0, 0}, Case{"99999x10", false, 0, 0}, Case{"x", false, 0, 0}}) {
        int w = 0;
        int h = 0;
        EXPECT_EQ(ParseSize(c.text, w, h), c.ok) << c.text;
        // The outputs are compared only on success, so callers should not rely on their values
        // after a refusal.
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        }
    }
}

// A tiny scene: a camera over a few coloured squares and a HUD label.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting first keeps objects left by an earlier case out of this scene.
        Engine::Reset();
        Time::UseFixedStep(1.0 / 60.0);
        Display::InstallDriverCommands();
        GameObject& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        // The orthographic size is half the view's height, so 4 shows 8 units from top to bottom.
        cam.AddComponent<sa::Camera>().orthographicSize = 4.0f;
        for (int i = 0; i < 5; ++i) {
            GameObject& go = GameObject::Create("Part");
            // The squares stand at x = -2, -1, 0, 1 and 2, while green rises from 0 to 0.8, so no
            // two share a colour.
            go.transform().SetPosition({static_cast<float>(i) - 2.0f, 0.0f, 0.0f});
            auto& sr = go.AddComponent<SpriteRenderer>();
            sr.sprite.name = "test/part";
            sr.color = {1.0f, 0.2f * static_cast<float>(i), 0.0f, 1.0f};
        }
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<sa::Canvas>();
        GameObject& label = GameObject::Create("Label", canvas.transform());
        label.AddComponent<RectTransform>().sizeDelta = {600.0f, 120.0f};
        auto& text = label.AddComponent<sa::Text>();
        text.fontSize = 80;
        text.SetText("Energy: 100");
        FrameLoop::RunFrame();
        file = std::filesystem::temp_directory_path() / ("sa_render_shot_" + std::to_string(getpid()) + ".png");
    }
    void TearDown() override {
        // Removing a file that does not exist is no error, so cases that write no picture can end
        // here too.
        std::filesystem::remove(file);
        Engine::Reset();
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }
    // Requests and replies pass through text, as for an outside client; a reply that is not valid
    // JSON throws and fails the case.
    nlohmann::json Drive(const nlohmann::json& request) { return nlohmann::json::parse(driver.Handle(request.dump())); }

    Driver driver;
    std::filesystem::path file;
};

TEST_F(DisplayTest, CaptureShowsTheSceneAtTheAskedSizeAndKeepsTheScreenSize) {
    Screen::SetSize(1280, 720);
    const Image portrait = CaptureFrame({360, 640});
    EXPECT_EQ(portrait.Width(), 360);
    EXPECT_EQ(portrait.Height(), 640);
    // A blank frame would score 1.0. Staying under 0.97 means more than 3% of the pixels, about
    // 6900 of 230400 here, differ from the commonest colour.
    EXPECT_LT(DominantColourShare(portrait), 0.97);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    // A zero side yields an empty image instead of a picture.
    EXPECT_TRUE(CaptureFrame({0, 10}).Empty());
}

TEST_F(DisplayTest, DriverScreenshotWritesAPictureOfTheFrame) {
    const auto reply = Drive({{"cmd", "screenshot"}, {"file", file.string()}, {"width", 320}, {"height", 200}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["width"], 320);
    // Loading the file checks what reached the disk, independently of the size the reply reports.
    const auto picture = Image::LoadPng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 320);
    EXPECT_EQ(picture->Height(), 200);
    EXPECT_LT(DominantColourShare(*picture), 0.97);
}

TEST_F(DisplayTest, DriverScreenshotRefusesBadRequests) {
    // The last request names a writable path, so its width alone must cause the refusal; the
    // others fail on a missing, empty or unreachable file.
    for (const nlohmann::json& request :
         {nlohmann::json{{"cmd", "screenshot"}}, nlohmann::json{{"cmd", "screenshot"}, {"file", ""}},
          nlohmann::json{{"cmd", "screenshot"}, {"file", "/nonexistent-folder/x/shot.png"}},
          nlohmann::json{{"cmd", "screenshot"}, {"file", file.string()}, {"width", 100000}, {"height", 10}}}) {
        const auto reply = Drive(request);
        EXPECT_EQ(reply["ok"], false) << request.dump();
        EXPECT_TRUE(reply.contains("error")) << request.dump();
    }
}

}  // namespace
}  // namespace sa::render
