#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Permission checks that the superuser passes anyway (an unwritable folder is writable to root)
// are run under a scratch user instead, so they run in CI, which runs as root.
namespace velor::testing {

// The user and group a root test drops to: "nobody" and "nogroup" on Debian.
inline constexpr uint32_t kScratchUserId = 65534;

// As root: makes every folder from `top` down to `folder` passable by the scratch user (search
// only) and gives `folder` to it, so the scratch user meets its permission bits as its owner.
// Other callers: nothing to do. False when a change fails.
bool PrepareForScratchUser(const std::filesystem::path& top, const std::filesystem::path& folder);

// Runs the body under the scratch user in a child process when the caller is root, else here.
// The body's text comes back; a child that failed to drop its rights or ended abnormally gives
// a text beginning with "child:".
std::string RunUnprivileged(const std::function<std::string()>& body);

} // namespace velor::testing
