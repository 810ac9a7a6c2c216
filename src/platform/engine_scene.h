#pragma once
// Scenes: built by code (a registered builder), known by name and build index, loaded one at a time.
// A load replaces every object of the active scene except those kept with DontDestroyOnLoad.
//
// When a load happens: outside a frame (driver, tests) a synchronous load happens at once; inside a
// frame it happens at the frame's scene-switch point, right after deferred destroys, so no component
// is destroyed while its own hook runs. An asynchronous load reaches progress 0.9 at the first
// switch point after it was asked for; it activates at that or a later switch point once
// allowSceneActivation is true, then progress is 1, isDone is true and `completed` runs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_object.h"

namespace sa {

class GameObject;

// A loaded scene (a value; compare by handle).
class Scene {
public:
    Scene() = default;
    const std::string& name() const;
    int buildIndex() const;  // -1 for the scene of objects kept across loads
    int handle() const { return _handle; }
    bool IsValid() const;
    bool isLoaded() const;
    std::vector<Ref<GameObject>> GetRootGameObjects() const;
    friend bool operator==(const Scene& a, const Scene& b) { return a._handle == b._handle; }

private:
    friend struct SceneAccess;
    explicit Scene(int handle) : _handle(handle) {}
    int _handle = 0;
};

// The state of one asynchronous load, shared between the caller and the loader.
class AsyncOperation {
public:
    float progress() const { return _progress; }
    bool isDone() const { return _isDone; }
    // While false the load stops at 0.9 and does not activate.
    bool allowSceneActivation = true;
    std::function<void(AsyncOperation&)> completed;

private:
    friend struct SceneAccess;
    float _progress = 0.0f;
    bool _isDone = false;
};

// Builds a scene's objects; every object it creates lands in the scene being loaded.
using SceneBuilder = std::function<void()>;

class SceneManager {
public:
    // Registers a scene. Build index 0 is the start-up scene. Re-registering a name or index replaces it.
    static void Register(std::string name, int buildIndex, SceneBuilder builder);
    static bool Has(std::string_view name);
    static int sceneCountInBuildSettings();
    static std::string NameOfBuildIndex(int buildIndex);  // "" when none

    // False (and an error line) for an unknown scene.
    static bool LoadScene(std::string_view name);
    static bool LoadScene(int buildIndex);
    // nullptr (and an error line) for an unknown scene.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    static Scene GetActiveScene();
    // The scene holding objects kept across loads.
    static Scene KeptScene();
};

}  // namespace sa
