/*
 * Gives the snake panels shared helpers for list entries whose object names are snake ids. ForEach
 * hands each entry and its name to a visitor, which uses the other helpers to bind, show or
 * relabel parts of that entry. A list without content, or an entry without the requested child, is
 * skipped quietly, so entries may differ in layout.
 */
#include "profile/SnakeListEntries.h"

#include "platform/engine.h"
#include "platform/richtext.h"

namespace sa {

void SnakeListEntries::ForEach(const Ref<ScrollRect>& list,
                               const std::function<void(GameObject&, const std::string&)>& visit) {
    if (!list || !list->content) return;
    // A copy: a visit may reorder nothing, but the children vector must not be held across calls.
    const std::vector<Transform*> entries = list->content->transform().children();
    for (Transform* entry : entries) visit(entry->gameObject(), entry->gameObject().name());
}

void SnakeListEntries::RefreshSelectButton(GameObject& entry, const std::string& id, const std::string& selected) {
    Transform* const select = entry.transform().Find("SelectButton");
    if (!select) return;
    const bool isSelected = id == selected;
    if (auto* button = select->gameObject().GetComponent<Button>()) button->interactable = !isSelected;
    // The label is looked up on the button's first child, so that child's place in the hierarchy
    // matters.
    if (Transform* first = select->GetChild(0)) {
        if (auto* label = first->gameObject().GetComponent<Text>()) label->SetText(isSelected ? kSelected : kSelect);
    }
}

void SnakeListEntries::Bind(GameObject& entry, const char* path, std::function<void()> onClick) {
    Transform* const target = entry.transform().Find(path);
    if (!target) return;
    // The handler is added to the button's listeners, so callers bind each entry once.
    if (auto* button = target->gameObject().GetComponent<Button>()) button->onClick.AddListener(std::move(onClick));
}

void SnakeListEntries::SetShown(GameObject& entry, const char* path, const bool shown) {
    if (Transform* target = entry.transform().Find(path)) target->gameObject().SetActive(shown);
}

}  // namespace sa
