#pragma once
// Walks the entries of a snake list (every child of the scroll list's content, named by snake id)
// and keeps their select buttons in line with ownership and selection.
#include <functional>
#include <string>

#include "platform/ui.h"

namespace sa {

class SnakeListEntries {
public:
    static constexpr const char* kSelected = "SELECTED";
    static constexpr const char* kSelect = "SELECT";

    // Calls visit(entry, id) for every entry of the list's content, in order.
    static void ForEach(const Ref<ScrollRect>& list, const std::function<void(GameObject&, const std::string&)>& visit);
    // The select button: clickable "SELECT", or unclickable "SELECTED" for the selected id.
    static void RefreshSelectButton(GameObject& entry, const std::string& id, const std::string& selected);
    // Binds the entry's button at `path` to call onClick with the entry's id.
    static void Bind(GameObject& entry, const char* path, std::function<void()> onClick);
    static void SetShown(GameObject& entry, const char* path, bool shown);
};

}  // namespace sa
