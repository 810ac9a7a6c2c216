#include "chat/ChatUI.h"

#include "chat/VantorChatManager.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/ui.h"
#include "profile/DataManager.h"

namespace sa {

ChatUI::~ChatUI() = default;

namespace {
Text* LabelIn(GameObject& entry, const std::string& childName) {
    for (const Transform* child : entry.transform().children()) {
        if (child->gameObject().name() == childName) return child->gameObject().GetComponent<Text>();
    }
    return nullptr;
}
}  // namespace

Task ChatUI::Start() {
    VantorChatManager* const chat = VantorChatManager::Instance();
    if (chat) {
        const Ref<ChatUI> self = this;
        const Ref<VantorChatManager> manager = chat;
        const auto add = [&](auto& event, auto handler) {
            const auto id = event.AddListener(std::move(handler));
            _unsubscribe.push_back([manager, &event, id] {
                if (manager) event.RemoveListener(id);
            });
        };
        add(chat->OnConnectedCallback, [] {});
        add(chat->OnDisconnectedCallback, [self] {
            if (!self) return;
            self->SetButtonUsable(false);
            self->ShowWindow(false);
        });
        add(chat->OnChatStateChangeCallback, [](ChatState) {});
        add(chat->OnGetMessagesCallback, [self](const std::string&, const std::vector<std::string>& senders,
                                                const std::vector<std::string>& messages) {
            if (!self) return;
            for (std::size_t i = 0; i < senders.size() && i < messages.size(); ++i) {
                self->AddChannelMessageEntry(senders[i], messages[i]);
            }
            self->ScrollToNewest();
        });
        add(chat->OnPrivateMessageCallback, [self](const std::string& sender, const std::string& message, const std::string&) {
            if (!self) return;
            self->AddPrivateMessageEntry(sender, message);
            self->ScrollToNewest();
        });
        add(chat->OnSubscribedCallback, [self](const std::vector<std::string>&, const std::vector<bool>&) {
            log::Info("### ChatUI - OnSubscribedCallbackHandler ###");
            if (self) self->SetButtonUsable(true);
        });
        add(chat->OnUnsubscribedCallback, [self](const std::vector<std::string>&) {
            if (!self) return;
            self->SetButtonUsable(false);
            self->ShowWindow(false);
        });
    }
    Reset();
    return {};
}

void ChatUI::OnDestroy() {
    for (const auto& remove : _unsubscribe) remove();
    _unsubscribe.clear();
}

void ChatUI::Reset() {
    SetButtonUsable(false);
    ShowWindow(false);
    ClearMessageHistory();
    ScrollTo(0.0f);
    if (messageIField) messageIField->SetText("");
    if (profilePictureImage) {
        Sprite sprite;
        sprite.texture = DataManager::CurrentProfilePicture();
        sprite.rect = UiRect{0.0f, 0.0f, 128.0f, 128.0f};
        sprite.pivot = {0.0f, 0.0f};
        profilePictureImage->sprite = sprite;
    }
}

std::vector<GameObject*> ChatUI::Entries() const {
    std::vector<GameObject*> out;
    if (!messagesContainerSRect || !messagesContainerSRect->content) return out;
    for (const Transform* child : messagesContainerSRect->content->transform().children()) {
        if (!child->gameObject().isDestroying()) out.push_back(&child->gameObject());
    }
    return out;
}

void ChatUI::ClearMessageHistory() {
    for (GameObject* entry : Entries()) Destroy(entry);
    ScrollTo(1.0f);
}

void ChatUI::OnLiveChatButtonClickedHandler() {
    if (chatContainerGObj) ShowWindow(!chatContainerGObj->activeSelf());
}

void ChatUI::OnMinimizeButtonClickedHandler() { ShowWindow(false); }

void ChatUI::OnSendButtonClickedHandler() {
    if (!messageIField || messageIField->text().empty()) return;
    if (VantorChatManager* const chat = VantorChatManager::Instance()) {
        chat->SendMessageToChannel(chat->CurrentChannelName(), messageIField->text());
    }
    messageIField->SetText("");
}

// Entries go by the sender's user id (whose colour, whose message) and show its display name.
void ChatUI::AddChannelMessageEntry(const std::string& p_user, const std::string& p_message) {
    const VantorChatManager* const chat = VantorChatManager::Instance();
    const bool mine = chat && p_user == chat->CurrentUserId();
    AddEntry(chat ? chat->DisplayNameOf(p_user) : p_user, p_message, mine ? myMessagesColor : othersMessagesColor);
}

void ChatUI::AddPrivateMessageEntry(const std::string& p_user, const std::string& p_message) {
    const VantorChatManager* const chat = VantorChatManager::Instance();
    const bool mine = chat && p_user == chat->CurrentUserId();
    AddEntry(chat ? chat->DisplayNameOf(p_user) : p_user, p_message, mine ? myMessagesColor : privateMessageColor);
}

void ChatUI::AddEntry(const std::string& user, const std::string& message, const Rgba& color) {
    if (!messageEntryPrefab || !messagesContainerSRect || !messagesContainerSRect->content) return;
    const Ref<GameObject> clone = Instantiate(*messageEntryPrefab, &messagesContainerSRect->content->transform());
    if (!clone) return;
    GameObject& entry = *clone;
    entry.SetActive(true);
    // Names and messages are other players' words: never read as markup.
    for (const auto& [childName, text] : {std::pair{"UsernameText", &user}, std::pair{"MessageText", &message}}) {
        if (Text* label = LabelIn(entry, childName)) {
            label->SetPlainText(*text);
            label->color = color;
        }
    }
}

void ChatUI::SetButtonUsable(const bool usable) {
    if (liveChatButton) liveChatButton->interactable = usable;
}

void ChatUI::ShowWindow(const bool shown) {
    if (chatContainerGObj) chatContainerGObj->SetActive(shown);
}

// The newest entry is the lowest in the list: an arrival brings the bottom end into view, and older
// lines scroll up out of it.
void ChatUI::ScrollToNewest() { ScrollTo(0.0f); }

void ChatUI::ScrollTo(const float position) {
    if (messagesContainerSRect) messagesContainerSRect->SetVerticalNormalizedPosition(position);
}

}  // namespace sa
