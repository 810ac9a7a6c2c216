#pragma once
// The in-match chat window: a live-chat button (usable only while subscribed to the room's channel)
// opens a message list with a text field and a send button; entries show who wrote what, coloured by
// own, others' and private messages. Everything another player wrote is shown as plain text.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/UiEvent.h"
#include "platform/engine_component.h"
#include "platform/engine_object.h"

namespace sa {

class Button;
class GameObject;
class Image;
class InputField;
class ScrollRect;

class ChatUI : public Component {
public:
    Ref<Button> liveChatButton;
    Ref<GameObject> chatContainerGObj;
    Ref<GameObject> messageEntryPrefab;  // children "UsernameText" and "MessageText" carry labels
    Ref<ScrollRect> messagesContainerSRect;
    Rgba myMessagesColor{0.55f, 1.0f, 0.55f, 1.0f};
    Rgba othersMessagesColor{1.0f, 1.0f, 1.0f, 1.0f};
    Rgba privateMessageColor{1.0f, 0.75f, 0.3f, 1.0f};
    Ref<InputField> messageIField;
    Ref<Image> profilePictureImage;

    ChatUI() = default;
    ChatUI(const ChatUI&) = delete;
    ~ChatUI() override;

    Task Start() override;
    void OnDestroy() override;

    void OnLiveChatButtonClickedHandler();
    void OnMinimizeButtonClickedHandler();
    void OnSendButtonClickedHandler();

    void Reset();
    void ClearMessageHistory();
    void AddChannelMessageEntry(const std::string& p_user, const std::string& p_message);
    void AddPrivateMessageEntry(const std::string& p_user, const std::string& p_message);

    // The entries in the list, first to last.
    std::vector<GameObject*> Entries() const;

private:
    void AddEntry(const std::string& user, const std::string& message, const Rgba& color);
    void SetButtonUsable(bool usable);
    void ShowWindow(bool shown);
    void ScrollTo(float position);
    void ScrollToNewest();

    // Takes one handler off the chat client's event again when the panel goes.
    std::vector<std::function<void()>> _unsubscribe;
};

}  // namespace sa
