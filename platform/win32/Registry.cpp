/*
 * Stores each registry root as one text file and offers key and value operations on it. Queries go
 * through ReadHive, which parses the file again only when it differs from the cached copy. Changes
 * go through ModifyHive, which reads the file afresh under a lock, applies the change to a copy
 * and renames a new file into place. Both hold gRegistryMutex while they run the caller's
 * function, so that function must not call back into either. Failures reported through Fail leave
 * a text for the same thread to fetch with RegistryLastError.
 */
#include "platform/win32/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "platform/win32/MessageBox.h"
#include "platform/win32/RegistryHive.h"
#include "platform/win32/SystemRoot.h"
#include "platform/win32/ThreadText.h"

namespace win32 {

namespace {

// Set only by Fail and not cleared on success, so it is meaningful only right after a call that
// failed.
thread_local ThreadText tLastError;

// Parsed hives, reused while the file on disk is the one they were read from. A write replaces
// the file by rename, so another process's change always shows as a new inode.
struct CachedHive
{
  dev_t device = 0;
  ino_t inode = 0;
  // No real file has a negative size, so an entry reset to its defaults never matches and the next
  // existing file is parsed.
  off_t size = -1;
  int64_t modified = 0;
  std::string path;
  RegistryHive hive;
};

// Guards gCache and every hive pointer that LoadHive hands out.
std::mutex gRegistryMutex;
std::map<RegistryRoot, CachedHive> gCache;
std::atomic<uint32_t> gTempCounter{0};

// Returns the status it was given, so that a caller can record the text and leave in one
// statement.
RegistryStatus Fail(RegistryStatus status, const std::string& text)
{
  tLastError.Set(text);
  return status;
}

// Owns one descriptor and closes it on every way out. It cannot be copied, as two owners would
// close the same number twice, and the second close could hit a file opened since. A negative
// number means nothing is owned.
class FileDescriptor
{
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor()
  {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int Get() const { return fd_; }
  // Hands the descriptor over to the caller, who must close it; the destructor then does nothing.
  int Release()
  {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

private:
  int fd_;
};

// Appends to out until the end of the file. On failure errno still tells the reason, and out may
// hold a part of the data.
bool ReadAll(int fd, std::string& out)
{
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (got == 0)
      return true;
    out.append(buffer, static_cast<size_t>(got));
  }
}

// write may accept fewer bytes than offered, so the loop goes on from what was taken: if 4 of 10
// bytes go out, the next call starts at byte 4.
bool WriteAll(int fd, const std::string& data)
{
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// Reads the hive file into the cache entry (called with gRegistryMutex held).
RegistryStatus LoadHive(RegistryRoot root, const RegistryHive*& hive, bool fresh)
{
  const std::string path = RegistryHivePath(root).string();
  // Creates the entry on first use. Map entries keep their address when others are added, so the
  // pointer given out stays good until this root is loaded again.
  CachedHive& cached = gCache[root];
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    // A missing file is an empty hive and not an error, which lets the first write create it. Any
    // other failure to open is reported, so that an unreadable file is not mistaken for an empty
    // one.
    if (errno != ENOENT)
      return Fail(RegistryStatus::FileError, path + ": " + std::strerror(errno));
    cached = CachedHive{};
    cached.path = path;
    hive = &cached.hive;
    return RegistryStatus::Ok;
  }
  struct stat info
  {
  };
  // Asked of the open descriptor and not of the path, so the identity belongs to the very file
  // read below even if a rename replaces the path meanwhile.
  if (::fstat(fd.Get(), &info) != 0)
    return Fail(RegistryStatus::FileError, path + ": " + std::strerror(errno));
  // Whole nanoseconds: 5 seconds and 20 nanoseconds become 5000000020.
  const int64_t modified =
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  // All of path, device, inode, size and time must match for the parsed hive to be reused. The
  // path is compared as well because the folder behind a root is worked out anew on each call.
  if (!fresh && cached.path == path && cached.device == info.st_dev &&
      cached.inode == info.st_ino && cached.size == info.st_size && cached.modified == modified) {
    hive = &cached.hive;
    return RegistryStatus::Ok;
  }
  std::string text;
  if (!ReadAll(fd.Get(), text))
    return Fail(RegistryStatus::FileError, path + ": " + std::strerror(errno));
  RegistryHive parsed;
  std::string error;
  if (!parsed.Parse(text, RegistryRootName(root), error)) {
    // Dropping the entry makes the next call parse again instead of serving a hive that no longer
    // matches the file.
    cached = CachedHive{};
    return Fail(RegistryStatus::Malformed, path + ": " + error);
  }
  for (const std::string& leftOut : parsed.LeftOut())
    OutputDebugString("Registry: " + path + ": " + leftOut + "\n");
  // The identity is stored only after a successful parse, together with the hive it describes.
  cached.device = info.st_dev;
  cached.inode = info.st_ino;
  cached.size = info.st_size;
  cached.modified = modified;
  cached.path = path;
  cached.hive = std::move(parsed);
  hive = &cached.hive;
  return RegistryStatus::Ok;
}

// Runs a change on the hive under the exclusive file lock and replaces the file atomically.
// The change answers Ok when the hive must be written, anything else leaves the file alone.
RegistryStatus ModifyHive(RegistryRoot root,
                          const std::function<RegistryStatus(RegistryHive&)>& change)
{
  // Taken before the file lock: the mutex orders the threads of this process, the file lock orders
  // processes. Both last until the function returns, and so beyond the rename.
  std::lock_guard<std::mutex> guard(gRegistryMutex);
  const std::filesystem::path hivePath = RegistryHivePath(root);
  std::error_code ec;
  std::filesystem::create_directories(hivePath.parent_path(), ec);
  if (ec)
    return Fail(RegistryStatus::FileError, hivePath.parent_path().string() + ": " + ec.message());

  // The lock is a file of its own because the hive file is replaced by each write: a lock on it
  // would stay with the old inode while others lock the new one. For the same reason the lock file
  // is left in place afterwards.
  const std::string lockPath = hivePath.string() + ".lock";
  FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (lock.Get() < 0)
    return Fail(RegistryStatus::FileError, lockPath + ": " + std::strerror(errno));
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR)
      return Fail(RegistryStatus::FileError, lockPath + ": " + std::strerror(errno));
  }

  const RegistryHive* current = nullptr;
  // Loaded only once the lock is held, and past the cache, so the change builds on what the last
  // writer left and does not undo it.
  const RegistryStatus loaded = LoadHive(root, current, true);
  if (loaded != RegistryStatus::Ok)
    return loaded;
  // The change works on a copy. If it fails, or the write does, the cached hive still equals the
  // file on disk.
  RegistryHive hive = *current;
  const RegistryStatus changed = change(hive);
  if (changed != RegistryStatus::Ok)
    return changed;

  const std::string text = hive.Serialize(RegistryRootName(root));
  // Process id and counter keep the names of different writers apart, for example ".tmp1234.0" and
  // then ".tmp1234.1".
  const std::string tempPath = hivePath.string() + ".tmp" + std::to_string(::getpid()) + "." +
                               std::to_string(gTempCounter.fetch_add(1));
  FileDescriptor temp(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (temp.Get() < 0)
    return Fail(RegistryStatus::FileError, tempPath + ": " + std::strerror(errno));
  // The data is forced to disk before the rename, so that a crash cannot leave the hive's name on
  // a file whose content never arrived.
  const bool written = WriteAll(temp.Get(), text) && ::fsync(temp.Get()) == 0;
  // Closed by hand because close can report a late write error, which the destructor would drop.
  const int closed = ::close(temp.Release());
  // The rename is tried only when writing, syncing and closing all succeeded; otherwise the old
  // hive stays as it was. The cache is not updated here: the new inode makes the next read parse
  // the file.
  if (!written || closed != 0 || ::rename(tempPath.c_str(), hivePath.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(tempPath.c_str());
    return Fail(RegistryStatus::FileError, hivePath.string() + ": " + reason);
  }
  return RegistryStatus::Ok;
}

// Runs a query on the current hive (cached while the file is unchanged).
RegistryStatus ReadHive(RegistryRoot root,
                        const std::function<RegistryStatus(const RegistryHive&)>& query)
{
  std::lock_guard<std::mutex> guard(gRegistryMutex);
  const RegistryHive* hive = nullptr;
  const RegistryStatus loaded = LoadHive(root, hive, false);
  if (loaded != RegistryStatus::Ok)
    return loaded;
  // The hive is valid only while the mutex is held, so a query has to copy out what it wants to
  // keep.
  return query(*hive);
}

bool ValidPath(std::string_view subKey)
{
  return RegistryHive::ValidPath(subKey);
}

bool ValidValueName(std::string_view name)
{
  // The length of 3 is given because the view would otherwise end at the zero character and not
  // search for it.
  return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

RegistryStatus KeyNotFound(RegistryRoot root, std::string_view subKey)
{
  return Fail(RegistryStatus::KeyNotFound,
              std::string(RegistryRootName(root)) + "\\" + std::string(subKey) + ": no such key");
}

RegistryStatus HiveFull(std::string_view subKey)
{
  // Only the first 64 characters of the path are quoted, which keeps the message short for very
  // long paths.
  return Fail(RegistryStatus::HiveFull,
              std::string(subKey.substr(0, 64)) + "...: " + RegistryHive::kHiveFull);
}

} // namespace

const char* RegistryRootName(RegistryRoot root)
{
  switch (root) {
  case RegistryRoot::LocalMachine:
    return "HKEY_LOCAL_MACHINE";
  case RegistryRoot::Users:
    return "HKEY_USERS";
  case RegistryRoot::CurrentUser:
    break;
  }
  // CurrentUser and any value outside the enumeration end here, so the result is never null.
  return "HKEY_CURRENT_USER";
}

// For Users this is "HKEY_USERS.reg" in the registry folder.
std::filesystem::path RegistryHivePath(RegistryRoot root)
{
  return SpecialFolderPath(SpecialFolder::Registry) /
         (std::string(RegistryRootName(root)) + ".reg");
}

const char* RegistryStatusText(RegistryStatus status)
{
  switch (status) {
  case RegistryStatus::Ok:
    return "success";
  case RegistryStatus::KeyNotFound:
    return "key not found";
  case RegistryStatus::ValueNotFound:
    return "value not found";
  case RegistryStatus::MoreData:
    return "value larger than the buffer";
  case RegistryStatus::InvalidArgument:
    return "invalid key or value name";
  case RegistryStatus::FileError:
    return "registry file cannot be read or written";
  case RegistryStatus::Malformed:
    return "registry file is malformed";
  case RegistryStatus::HiveFull:
    return "registry hive holds as many key paths as it may";
  }
  return "unknown";
}

std::string RegistryLastError()
{
  return tLastError.Get();
}

// A hive that cannot be read or parsed also gives false, so false alone does not prove that the
// key is missing.
bool RegistryKeyExists(RegistryRoot root, std::string_view subKey)
{
  return ReadHive(root, [&](const RegistryHive& hive) {
           return hive.FindKey(subKey) ? RegistryStatus::Ok : RegistryStatus::KeyNotFound;
         }) == RegistryStatus::Ok;
}

RegistryStatus RegistryQueryValue(RegistryRoot root, std::string_view subKey,
                                  std::string_view valueName, RegistryValue& out)
{
  if (!ValidPath(subKey))
    return Fail(RegistryStatus::InvalidArgument, "bad key path: " + std::string(subKey));
  return ReadHive(root, [&](const RegistryHive& hive) {
    const RegistryHive::Key* key = hive.FindKey(subKey);
    if (key == nullptr)
      return KeyNotFound(root, subKey);
    const RegistryHive::Value* value = key->FindValue(valueName);
    if (value == nullptr)
      return Fail(RegistryStatus::ValueNotFound, std::string(valueName) + ": no such value");
    out = value->value;
    return RegistryStatus::Ok;
  });
}

RegistryStatus RegistryQueryValue(RegistryRoot root, std::string_view subKey,
                                  std::string_view valueName, uint32_t* type, void* data,
                                  uint32_t* size)
{
  RegistryValue value;
  const RegistryStatus status = RegistryQueryValue(root, subKey, valueName, value);
  if (status != RegistryStatus::Ok)
    return status;
  if (type != nullptr)
    *type = value.type;
  // Without a size the capacity counts as 0, so a data buffer passed alone can only receive an
  // empty value.
  const uint32_t capacity = size != nullptr ? *size : 0;
  const uint32_t needed = static_cast<uint32_t>(value.data.size());
  // The needed size is stored before the checks, so the caller learns it even on MoreData. With 5
  // bytes stored and *size at 4, *size becomes 5 and data is left untouched; a null data pointer
  // asks for the type and size alone.
  if (size != nullptr)
    *size = needed;
  if (data == nullptr)
    return RegistryStatus::Ok;
  if (needed > capacity)
    return Fail(RegistryStatus::MoreData, std::string(valueName) + ": value larger than buffer");
  if (needed > 0)
    std::memcpy(data, value.data.data(), needed);
  return RegistryStatus::Ok;
}

RegistryStatus RegistryCreateKey(RegistryRoot root, std::string_view subKey)
{
  if (!ValidPath(subKey))
    return Fail(RegistryStatus::InvalidArgument, "bad key path: " + std::string(subKey));
  // An existing key needs no write.
  if (RegistryKeyExists(root, subKey))
    return RegistryStatus::Ok;
  // Also reached when the check above failed to load the hive; the load inside ModifyHive then
  // reports the real error.
  return ModifyHive(root, [&](RegistryHive& hive) {
    return hive.CreateKey(subKey) != nullptr ? RegistryStatus::Ok : HiveFull(subKey);
  });
}

RegistryStatus RegistrySetValue(RegistryRoot root, std::string_view subKey,
                                std::string_view valueName, const RegistryValue& value)
{
  if (!ValidPath(subKey))
    return Fail(RegistryStatus::InvalidArgument, "bad key path: " + std::string(subKey));
  if (!ValidValueName(valueName))
    return Fail(RegistryStatus::InvalidArgument, "bad value name");
  return ModifyHive(root, [&](RegistryHive& hive) {
    // Creates the key when it is missing, so a value can be set without a RegistryCreateKey call
    // before it.
    RegistryHive::Key* key = hive.CreateKey(subKey);
    if (key == nullptr)
      return HiveFull(subKey);
    key->SetValue(valueName, value);
    return RegistryStatus::Ok;
  });
}

RegistryStatus RegistrySetString(RegistryRoot root, std::string_view subKey,
                                 std::string_view valueName, std::string_view text)
{
  RegistryValue value;
  value.type = REG_SZ;
  // Stores exactly the bytes of text and adds no ending zero: "abc" takes 3 bytes.
  value.data.assign(text.begin(), text.end());
  return RegistrySetValue(root, subKey, valueName, value);
}

RegistryStatus RegistrySetDword(RegistryRoot root, std::string_view subKey,
                                std::string_view valueName, uint32_t number)
{
  RegistryValue value;
  value.SetDword(number);
  return RegistrySetValue(root, subKey, valueName, value);
}

RegistryStatus RegistryDeleteKey(RegistryRoot root, std::string_view subKey)
{
  std::vector<std::string> parts;
  // A path without any part names the root itself, which is refused here so that a whole hive
  // cannot be deleted.
  if (!RegistryHive::SplitPath(subKey, parts) || parts.empty())
    return Fail(RegistryStatus::InvalidArgument, "bad key path: " + std::string(subKey));
  return ModifyHive(root, [&](RegistryHive& hive) {
    return hive.DeleteKey(subKey) ? RegistryStatus::Ok : KeyNotFound(root, subKey);
  });
}

RegistryStatus RegistryDeleteValue(RegistryRoot root, std::string_view subKey,
                                   std::string_view valueName)
{
  if (!ValidPath(subKey))
    return Fail(RegistryStatus::InvalidArgument, "bad key path: " + std::string(subKey));
  return ModifyHive(root, [&](RegistryHive& hive) {
    RegistryHive::Key* key = hive.FindKey(subKey);
    if (key == nullptr)
      return KeyNotFound(root, subKey);
    // Any status but Ok makes ModifyHive return before it writes, so deleting a missing value
    // leaves the file untouched.
    if (!key->DeleteValue(valueName))
      return Fail(RegistryStatus::ValueNotFound, std::string(valueName) + ": no such value");
    return RegistryStatus::Ok;
  });
}

RegistryStatus RegistryEnumKeys(RegistryRoot root, std::string_view subKey,
                                std::vector<std::string>& names)
{
  // Cleared first, so that a failed call leaves an empty list and not the names of an earlier one.
  names.clear();
  return ReadHive(root, [&](const RegistryHive& hive) {
    if (hive.FindKey(subKey) == nullptr)
      return KeyNotFound(root, subKey);
    names = hive.SubKeyNames(subKey);
    return RegistryStatus::Ok;
  });
}

RegistryStatus RegistryEnumValues(RegistryRoot root, std::string_view subKey,
                                  std::vector<std::string>& names)
{
  names.clear();
  return ReadHive(root, [&](const RegistryHive& hive) {
    const RegistryHive::Key* key = hive.FindKey(subKey);
    if (key == nullptr)
      return KeyNotFound(root, subKey);
    // Names are copied in the order the key holds its values, as the hive must not be used once
    // the query returns.
    for (const RegistryHive::Value& value : key->values)
      names.push_back(value.name);
    return RegistryStatus::Ok;
  });
}

} // namespace win32
