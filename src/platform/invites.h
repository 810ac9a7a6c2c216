#pragma once
// The social service's ready-made invite-friends view. The default backend has no social service
// and only notes the request in the log.
#include <memory>

namespace sa {

class InvitesBackend {
public:
    virtual ~InvitesBackend() = default;
    virtual void OpenInviteView();
};

class Invites {
public:
    static void OpenInviteView() { Backend().OpenInviteView(); }
    static InvitesBackend& Backend() { return *Slot(); }
    static void Install(std::unique_ptr<InvitesBackend> backend) {
        Slot() = backend ? std::move(backend) : std::make_unique<InvitesBackend>();
    }

private:
    static std::unique_ptr<InvitesBackend>& Slot() {
        static std::unique_ptr<InvitesBackend> backend = std::make_unique<InvitesBackend>();
        return backend;
    }
};

}  // namespace sa
