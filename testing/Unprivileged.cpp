/*
 * Makes a folder reachable for an unprivileged user and runs a check as that user in a forked
 * child, whose text returns through a pipe. A root caller prepares the folder first, then runs the
 * body. What the body changes in memory stays in the child, so its findings must be in the
 * returned text.
 */
#include "testing/Unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace velor::testing {

bool PrepareForScratchUser(const std::filesystem::path& top, const std::filesystem::path& folder)
{
  if (::geteuid() != 0)
    return true;
  std::error_code ec;
  const std::filesystem::path relative = std::filesystem::relative(folder, top, ec);
  if (ec || relative.empty() || *relative.begin() == "..")
    return false;
  std::filesystem::path step = top;
  // The mode is changed before the next part is appended: from /t to /t/a/b, /t and /t/a gain the
  // search bits, while /t/a/b only changes owner.
  for (const auto& part : relative) {
    struct stat info
    {
    };
    if (::stat(step.c_str(), &info) != 0 || ::chmod(step.c_str(), (info.st_mode & 07777) | 0111))
      return false;
    step /= part;
  }
  return ::chown(folder.c_str(), kScratchUserId, kScratchUserId) == 0;
}

std::string RunUnprivileged(const std::function<std::string()>& body)
{
  if (::geteuid() != 0)
    return body();
  int channel[2] = {-1, -1};
  if (::pipe(channel) != 0)
    return "child: no pipe";
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return "child: no fork";
  }
  if (child == 0) {
    ::close(channel[0]);
    std::string text;
    // Groups go first: once setuid has given up root, the process may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kScratchUserId) != 0 ||
        ::setuid(kScratchUserId) != 0 || ::geteuid() == 0)
      text = "child: rights not dropped";
    else
      text = body();
    for (size_t sent = 0; sent < text.size();) {
      const ssize_t put = ::write(channel[1], text.data() + sent, text.size() - sent);
      if (put <= 0)
        break;
      sent += static_cast<size_t>(put);
    }
    ::close(channel[1]);
    // No exit handlers: the test process's own state belongs to the parent.
    ::_exit(0);
  }
  ::close(channel[1]);
  // Read to the end before waiting: a child with more text than the pipe holds would block in
  // write and not exit.
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child: ended abnormally";
  return text;
}

} // namespace velor::testing
