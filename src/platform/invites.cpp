/*
 * Serves until Install supplies another backend, and again after Install(nullptr).
 */
#include "platform/invites.h"

#include "core/Log.h"

namespace sa {

void InvitesBackend::OpenInviteView() { log::Info("### OpenInviteView ### There is no social service to invite friends through."); }

}  // namespace sa
