#pragma once
// Shared fixture of the engine tests: a fresh engine on a fixed 0.02 s step, and a journal that
// components write their hook calls into.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Log.h"

#include "platform/engine.h"

namespace sa::test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

inline void Note(std::string s) { Journal().push_back(std::move(s)); }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(0.02);
        Journal().clear();
    }
    void TearDown() override { Engine::Reset(); }
};

// Writes "<label>.<Hook>" for every hook the engine calls.
class Recorder : public Component {
public:
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    void Awake() override { Note(label + ".Awake"); }
    void OnEnable() override { Note(label + ".OnEnable"); }
    Task Start() override {
        Note(label + ".Start");
        return {};
    }
    void FixedUpdate() override { Note(label + ".FixedUpdate"); }
    void Update() override { Note(label + ".Update"); }
    void LateUpdate() override { Note(label + ".LateUpdate"); }
    void OnDisable() override { Note(label + ".OnDisable"); }
    void OnDestroy() override { Note(label + ".OnDestroy"); }
    void OnApplicationQuit() override { Note(label + ".OnApplicationQuit"); }
};

inline Recorder& AddRecorder(GameObject& go, std::string label) {
    return go.AddComponent<Recorder>(std::move(label));
}

}  // namespace sa::test
