/*
 * Steps through the player's owned snakes, wrapping round at both ends. Enabling copies the owned
 * ids from DataManager and finds the selected one among them; the arrows then move an index within
 * that copy, and each step stores the selection and shows its picture. Snakes acquired in the
 * meantime join at the next enabling.
 */
#include "profile/CharsSellection.h"

#include <algorithm>

#include "profile/DataManager.h"

namespace sa {

void CharsSellection::OnEnable() {
    const std::string selected = DataManager::CurrentSelectedSnake();
    _availableSnakesIdCollection = DataManager::GetAcquiredSnakes();
    const auto it = std::find(_availableSnakesIdCollection.begin(), _availableSnakesIdCollection.end(), selected);
    // With -1, for a selection outside the owned ids, Next goes to 0 and Previous to the last id.
    _spriteIndex = it == _availableSnakesIdCollection.end()
                       ? -1
                       : static_cast<std::int32_t>(it - _availableSnakesIdCollection.begin());
    ShowSnake(selected);
    const bool arrows = _availableSnakesIdCollection.size() > 1;
    if (previousButtonGObj) previousButtonGObj->SetActive(arrows);
    if (nextButtonGObj) nextButtonGObj->SetActive(arrows);
}

void CharsSellection::OnNextButtonClickedHandler() {
    if (_availableSnakesIdCollection.empty()) return;
    const auto last = static_cast<std::int32_t>(_availableSnakesIdCollection.size()) - 1;
    // With three ids, index 2 is followed by 0.
    SelectAt(_spriteIndex + 1 > last ? 0 : _spriteIndex + 1);
}

void CharsSellection::OnPreviousButtonClickedHandler() {
    if (_availableSnakesIdCollection.empty()) return;
    const auto last = static_cast<std::int32_t>(_availableSnakesIdCollection.size()) - 1;
    SelectAt(_spriteIndex - 1 < 0 ? last : _spriteIndex - 1);
}

// The index must lie within the list; both callers ensure it by wrapping and by returning early on
// an empty list.
void CharsSellection::SelectAt(const std::int32_t index) {
    _spriteIndex = index;
    const std::string& id = _availableSnakesIdCollection[static_cast<std::size_t>(index)];
    DataManager::SetSelectedSnake(id);
    ShowSnake(id);
}

void CharsSellection::ShowSnake(const std::string& id) {
    for (const auto& entry : snakeSpriteDataCollection) {
        if (entry.id != id) continue;
        if (selectedSnakeImage) selectedSnakeImage->sprite = entry.headSprite;
        return;
    }
}

}  // namespace sa
