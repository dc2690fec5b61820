/*
 * Maps each status that the registry services return to a fixed English message, so that callers
 * can report a failure as text.
 */
#include "platform/registry/Registry.h"

namespace plat::registry {

// A single switch over the statuses declared in Registry.h gives the result. Each returned string
// is a literal with static storage, so callers must not free or modify it.
const char16_t* statusMessage(Status status) {
    switch (status) {
    case kStatusSuccess:
        return u"The operation completed successfully.";
    case kStatusBufferOverflow:
        return u"The data was too large to fit into the specified buffer.";
    case kStatusNoMoreEntries:
        return u"No more entries are available from an enumeration operation.";
    case kStatusNotImplemented:
        return u"The requested operation is not implemented.";
    case kStatusInvalidInfoClass:
        return u"The specified information class is not a valid information class.";
    case kStatusInvalidHandle:
        return u"An invalid handle was specified.";
    case kStatusInvalidParameter:
        return u"An invalid parameter was passed to a service or function.";
    case kStatusNoMemory:
        return u"Not enough memory was available to complete the operation.";
    case kStatusAccessDenied:
        return u"Access to the key or value was denied.";
    case kStatusBufferTooSmall:
        return u"The buffer is too small to contain the entry.";
    case kStatusObjectNameInvalid:
        return u"The object name is invalid.";
    case kStatusObjectNameNotFound:
        return u"The object name was not found.";
    case kStatusObjectNameCollision:
        return u"The object name already exists.";
    case kStatusObjectPathSyntaxBad:
        return u"The object path has a bad syntax.";
    case kStatusCannotDelete:
        return u"The key cannot be deleted while it has sub-keys.";
    // Both codes for an unavailable store describe the whole registry as down, because once the
    // database fails every service keeps answering with that status.
    case kStatusRegistryCorrupt:
        return u"The registry database is corrupt or unreadable; the registry is unavailable.";
    case kStatusRegistryIoFailed:
        return u"The registry database could not be opened or written; the registry is unavailable.";
    case kStatusKeyDeleted:
        return u"The key has been marked for deletion.";
    // Key objects answer with this code when the services are missing, so its text speaks of the
    // library rather than the database.
    case kStatusDllNotFound:
        return u"The library holding the registry services could not be found.";
    // Any other code yields null rather than a generic message, so callers must check the pointer
    // before using it.
    default:
        return nullptr;
    }
}
} // namespace plat::registry
