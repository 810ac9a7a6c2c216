#pragma once
// A fresh engine on a fixed 60 fps step with the UI's commands and tweens installed, and helpers that
// build a small screen-space UI.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/engine_driver.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace sa::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(1.0 / 60.0);
        Screen::SetSize(1080, 1920);
        TweenFrameHook::Install();
        UiDriverCommands::Install();
    }
    void TearDown() override {
        tween::KillAll();
        Engine::Reset();
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    // A canvas at the screen's own resolution, so canvas units are pixels.
    GameObject& MakeCanvas(const std::string& name = "Canvas", const int sortingOrder = 0) {
        GameObject& go = GameObject::Create(name);
        go.AddComponent<RectTransform>();
        auto& canvas = go.AddComponent<Canvas>();
        canvas.referenceResolution = {1080.0f, 1920.0f};
        canvas.sortingOrder = sortingOrder;
        return go;
    }
    // A centred element of the given size at an anchored position.
    GameObject& MakeElement(const std::string& name, GameObject& parent, const Vec2 position, const Vec2 size) {
        GameObject& go = GameObject::Create(name, parent.transform());
        auto& rect = go.AddComponent<RectTransform>();
        rect.sizeDelta = size;
        rect.SetAnchoredPosition(position);
        return go;
    }
    // A button with an image and a label child.
    Button& MakeButton(const std::string& name, GameObject& parent, const Vec2 position, const std::string& label,
                       int* clicks) {
        GameObject& go = MakeElement(name, parent, position, {200.0f, 80.0f});
        go.AddComponent<Image>();
        auto& button = go.AddComponent<Button>();
        GameObject& text = MakeElement("Label", go, {0.0f, 0.0f}, {200.0f, 80.0f});
        text.AddComponent<Text>().SetText(label);
        if (clicks) button.onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }

    nlohmann::json Drive(const nlohmann::json& request) {
        return nlohmann::json::parse(driver.Handle(request.dump()));
    }

    Driver driver;
};

}  // namespace sa::test
