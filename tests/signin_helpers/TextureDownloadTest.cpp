// The picture download: a local web server on 127.0.0.1 and file URLs inside an allowed folder; every
// failure logs and delivers none; pictures smaller than the cut are scaled up to it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Log.h"
#include "engine/ui/Image.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/webrequest.h"
#include "signin/TextureDownload.h"

namespace sa {
namespace {

// Builds a one-colour picture as PNG bytes, so tests can serve or store real files and know the
// colour that should come back.
std::vector<std::uint8_t> Png(const int w, const int h, const Color32 c) {
    Texture2D t(w, h);
    t.Fill(c);
    return t.EncodeToPNG();
}

// The web server's set_content and the file streams take text, so the PNG bytes are copied
// unchanged into a string, zero bytes included.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Runs the download task on a component and frames until it delivered (or a bound of frames).
class Downloader : public Component {};

// The fixture runs a real web server on its own thread next to the engine's frame loop. Download
// drives the task from the test thread, so requests cross a real socket while frames go on.
class TextureDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(0.02);
        // The process id in the name keeps test processes that run at the same time from sharing a
        // folder and deleting each other's files.
        folder = std::filesystem::temp_directory_path() / ("sa_texture_download_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "inside");
        TextureRequest::ClearFileRoots();
        // Only the inner folder is allowed. The outer one stays outside the list, so a test can
        // place a real file just beyond the border.
        TextureRequest::AllowFileRoot(folder / "inside");

        const std::string red = AsText(Png(128, 128, {255, 0, 0, 255}));
        server.Get("/me.png", [red](const httplib::Request&, httplib::Response& res) { res.set_content(red, "image/png"); });
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        // Nine times 2 to the 20th is 9437184 bytes. The answer claims to be a PNG, so it has to
        // be refused for its size and not for its type.
        server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(9u << 20, 'x'), "image/png");
        });
        // The system picks a free port, which avoids clashes. Binding happens before the thread
        // starts, so the port is known here and only the blocking listen call runs over there.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // Stopping the server makes the listen call return; without that, the join below would
        // wait forever.
        server.stop();
        thread.join();
        TextureRequest::ClearFileRoots();
        std::filesystem::remove_all(folder);
        Engine::Reset();
    }

    // Downloads through the frame task; answers whether it delivered and what.
    std::pair<bool, std::shared_ptr<Texture2D>> Download(const std::string& url) {
        auto& owner = GameObject::Create("Owner").AddComponent<Downloader>();
        // The flag is kept apart from the texture because a failure also delivers, with a null
        // texture. The pointer alone could not tell a failed download from one that is still
        // running.
        bool delivered = false;
        std::shared_ptr<Texture2D> got;
        owner.StartTask(TextureDownload::DownloadTextureFromUrl(url, [&](std::shared_ptr<Texture2D> t) {
            delivered = true;
            got = std::move(t);
        }));
        // At least 2 ms pass per round, so the loop gives up after roughly 4 seconds or more and
        // reports nothing delivered, instead of hanging the test run.
        for (int i = 0; i < 2000 && !delivered; ++i) {
            FrameLoop::RunFrame();
            // The engine's clock is a fixed step, but the server needs real time to answer, so the
            // loop has to sleep between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {delivered, got};
    }

    std::filesystem::path folder;
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

TEST_F(TextureDownloadTest, AnHttpPictureArrivesAsATexture) {
    const auto [delivered, texture] = Download("http://127.0.0.1:" + std::to_string(port) + "/me.png");
    ASSERT_TRUE(delivered);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 128);
    EXPECT_EQ(texture->GetPixel(5, 5), (Color32{255, 0, 0, 255}));
}

TEST_F(TextureDownloadTest, AFileUrlInsideTheAllowedFolderIsRead) {
    const auto file = folder / "inside" / "pic ture.png";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the download reads it. The space in its name is written as %20 in the URL and
    // must be decoded.
    std::ofstream(file, std::ios::binary) << AsText(Png(200, 150, {0, 0, 255, 255}));
    const auto [delivered, texture] = Download("file://" + (folder / "inside" / "pic%20ture.png").string());
    ASSERT_TRUE(delivered);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Height(), 150);
}

TEST_F(TextureDownloadTest, FailuresAreLoggedAndDeliverNone) {
    // This is a valid picture that could be loaded, so the two cases that point at it can fail
    // only because of where it lies.
    std::ofstream(folder / "secret.png", std::ios::binary) << AsText(Png(4, 4, {1, 2, 3, 255}));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    struct Case {
        std::string url;
        const char* error;
    };
    // The case with ".." begins with the allowed folder's own path but leads out of it, so
    // comparing the start of the URL's text would not be enough. Each case also fixes the exact
    // reason that must be logged.
    const std::vector<Case> cases = {
        {base + "/missing.png", "HTTP error 404"},
        {base + "/text", "the answer is not a picture"},
        {base + "/huge", "picture too large"},
        {"file://" + (folder / "inside" / "none.png").string(), "file not found"},
        {"file://" + (folder / "secret.png").string(), "file URL outside the allowed folders"},
        {"file://" + (folder / "inside" / ".." / "secret.png").string(), "file URL outside the allowed folders"},
        {"ftp://127.0.0.1/x.png", "unsupported URL scheme"},
        {"", "no picture URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto [delivered, texture] = Download(c.url);
        EXPECT_TRUE(delivered);
        EXPECT_EQ(texture, nullptr);
        // The newest line must belong to the case just run, so a failure that logged nothing would
        // show the previous case's reason and fail the comparison.
        const auto lines = log::Recent(1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("[error] !!! DownloadTextureFromUrl ERROR !!! ") + c.error);
        EXPECT_EQ(lines[0].find("127.0.0.1"), std::string::npos);  // the URL is not logged
    }
}

TEST_F(TextureDownloadTest, AServerThatIsGoneIsANetworkError) {
    server.stop();
    thread.join();
    // TearDown joins the thread again, and joining one that is already joined throws. An empty
    // thread gives it something to join.
    thread = std::thread([] {});
    const auto [delivered, texture] = Download("http://127.0.0.1:" + std::to_string(port) + "/me.png");
    EXPECT_TRUE(delivered);
    EXPECT_EQ(texture, nullptr);
    // Only the start of the line is compared, so any detail after "network error" is left open.
    EXPECT_TRUE(log::Recent(1)[0].starts_with("[error] !!! DownloadTextureFromUrl ERROR !!! network error"));
}

TEST(ProfileCut, APictureSmallerThanTheCutIsScaledUpToIt) {
    struct Case {
        int w, h;
        int expectSide;
        bool copied;
    };
    for (const Case c : {Case{128, 128, 130, true}, Case{64, 200, 130, true}, Case{130, 130, 130, false}, Case{512, 300, 130, false}}) {
        auto picture = std::make_shared<Texture2D>(c.w, c.h);
        picture->Fill({10, 20, 30, 255});
        // One differently coloured pixel in the last column and row marks the far corner, so the
        // test can follow where scaling puts it.
        picture->SetPixel(c.w - 1, c.h - 1, {200, 0, 0, 255});
        const Sprite sprite = TextureDownload::CutProfileSprite(picture, 130);
        ASSERT_NE(sprite.texture, nullptr);
        // Comparing the pointers tells a scaled copy from the original picture. At 130x130 nothing
        // needs scaling, so the sprite must share the picture it was given.
        EXPECT_EQ(sprite.texture != picture, c.copied) << c.w << "x" << c.h;
        EXPECT_GE(sprite.texture->Width(), 130);
        EXPECT_GE(sprite.texture->Height(), 130);
        EXPECT_EQ(sprite.rect.width, 130.0f);
        EXPECT_EQ(sprite.rect.height, 130.0f);
        EXPECT_EQ(sprite.pivot.x, 0.0f);
        if (c.copied) {
            // For the 64x200 picture the marked pixel moves from (63, 199) to (129, 129), so the
            // long side is shrunk to the cut as well as the short one being stretched.
            EXPECT_EQ(sprite.texture->GetPixel(129, 129), (Color32{200, 0, 0, 255}));  // the far corner survives
        }
    }
    // Neither a missing picture nor one without pixels is an error here: both give a sprite with
    // no texture, which callers have to check for.
    EXPECT_EQ(TextureDownload::CutProfileSprite(nullptr, 130).texture, nullptr);
    EXPECT_EQ(TextureDownload::CutProfileSprite(std::make_shared<Texture2D>(), 130).texture, nullptr);
}

}  // namespace
}  // namespace sa
