#pragma once
// The chooser's back ends and the pieces of them that tests check on their own.
#include "platform/chooser/Chooser.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::chooser::detail {

// --- the desktop portal (Portal.cpp) ---

// The object path on which the portal answers a request made with `token` by the
// connection whose unique bus name is `uniqueName` (":1.42" → ".../request/1_42/<token>").
std::string requestPath(const std::string& uniqueName, const std::string& token);
// The portal's spelling of a parent window: "x11:<hex>", empty for none.
std::string parentWindowText(uint64_t xid);
// A local path from a file:// address (percent escapes decoded); nullopt for anything else.
std::optional<std::string> pathFromUri(const std::string& uri);

// Asks the portal. `answered` is false when no portal took the request (no bus, no service,
// no answer in time, or a portal too old for the request): the caller then tries the helpers.
Result portalChoose(const Request& request, const std::string& busAddress, int timeoutMs, CancelSource* cancel,
                    bool* answered);

// --- the helper programs (Helpers.cpp) ---

// The full path of an executable `name` in the colon-separated `searchPath`, empty when none.
std::string findProgram(const std::string& name, const std::string& searchPath);

// The arguments (after the program's name) each helper is started with.
std::vector<std::string> zenityArgs(const Request& request, const Environment& env);
std::vector<std::string> kdialogArgs(const Request& request, const Environment& env);
// The separator zenity is asked to put between several chosen files. A chosen path is
// absolute and never holds "//", so the pair cannot be part of a name.
inline constexpr const char* kZenitySeparator = "//";

// The paths in a helper's output; nullopt when the output is not what the helper writes.
// A name may hold line breaks: zenity's several files are split at its separator only, and
// kdialog's lines (one per file) are joined again where a line alone names nothing that
// exists (`exists` answers that).
std::optional<std::vector<std::string>> zenityPaths(const std::string& output, Kind kind);
std::optional<std::vector<std::string>> kdialogPaths(const std::string& output, Kind kind,
                                                     const std::function<bool(const std::string&)>& exists);

// Runs the helper at `program` and waits for it.
Result helperChoose(Backend backend, const std::string& program, const Request& request, const Environment& env,
                    CancelSource* cancel);

} // namespace plat::chooser::detail
