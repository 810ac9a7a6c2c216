/*
 * Shows each snake in the list as owned or not and lets the player select an owned one. The first
 * enable binds the buttons, each enable refreshes them, and a click stores the selection and
 * refreshes the whole list, so the previously selected entry becomes clickable again.
 */
#include "profile/SnakeStorePanel.h"

#include "profile/DataManager.h"
#include "profile/SnakeListEntries.h"

namespace sa {

void SnakeStorePanel::OnEnable() {
    if (!_isInitialized) {
        _isInitialized = true;
        const Ref<SnakeStorePanel> self = this;
        SnakeListEntries::ForEach(snakesSRect, [self](GameObject& entry, const std::string& id) {
            // The id is copied into the handler because the visitor's reference need not outlive
            // the visit; self is tested at click time in case the panel is gone.
            SnakeListEntries::Bind(entry, "SelectButton", [self, id] {
                if (self) self->OnSelectButtonClickedHandler(id);
            });
        });
    }
    RefreshButtons();
}

void SnakeStorePanel::RefreshButtons() {
    const std::string selected = DataManager::CurrentSelectedSnake();
    SnakeListEntries::ForEach(snakesSRect, [&selected](GameObject& entry, const std::string& id) {
        const bool owned = DataManager::IsSnakeAcquired(id);
        SnakeListEntries::SetShown(entry, "SnakeInfo", !owned);
        SnakeListEntries::SetShown(entry, "SelectButton", owned);
        if (owned) SnakeListEntries::RefreshSelectButton(entry, id, selected);
    });
}

void SnakeStorePanel::OnSelectButtonClickedHandler(const std::string& p_snakeId) {
    DataManager::SetSelectedSnake(p_snakeId);
    RefreshButtons();
}

}  // namespace sa
