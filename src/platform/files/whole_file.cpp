/*
 * Replaces a file as a whole: the content goes to a temporary file in the same folder, is synced
 * and checked, and is then renamed over the target. Until the rename the target keeps its old
 * content, and any exception makes TemporaryFile remove what was written. Only regular files, or
 * paths that do not exist yet, are accepted.
 */
#include "platform/files/whole_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::files {
namespace {

std::string reasonFor(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT: return "o disco está cheio";
    case EFBIG: return "o arquivo passaria do tamanho máximo permitido (disco cheio?)";
    case EACCES:
    case EPERM: return "sem permissão de gravação na pasta";
    case EROFS: return "o disco é somente leitura";
    case ENOENT:
    case ENOTDIR: return "a pasta não existe";
    case EIO: return "erro de leitura ou gravação no disco";
    default: return "erro do sistema número " + std::to_string(code);
    }
}

// Takes the code by value, so errno is read before building the message can change it.
[[noreturn]] void fail(const std::filesystem::path& path, int code) { throw WholeFileError(path, reasonFor(code)); }

// The temporary file: removed unless it was renamed over the target.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target)
    {
        static std::atomic<unsigned> counter{0};
        // The target's own folder, because rename cannot cross file systems.
        const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
        // The process number and counter keep concurrent writers apart. A name left by an earlier
        // process gives EEXIST, and the next number is tried.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = folder / ("." + target.filename().string() + ".gravando-" + std::to_string(::getpid()) + "-"
                              + std::to_string(counter++));
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                fail(target, errno);
        }
        if (fd_ < 0)
            fail(target, EEXIST);
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    // Closes the descriptor; false with errno set when the close reports a late write error.
    bool close()
    {
        // Cleared before closing, even if the close fails, so the destructor never closes a number
        // that may already belong to another file.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void markRenamed() { renamed_ = true; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool renamed_ = false;
};

// A short write continues from where it stopped, and an interrupted one is repeated. Zero bytes
// written sets no errno, so it is reported as a full disk. Errors name the target, not the
// temporary file.
void writeAll(const std::filesystem::path& target, int fd, std::string_view content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(target, n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
}

// The folder's entry of the rename reaches the disk too; a folder that cannot be synced
// (some file systems refuse) does not undo a rename that already happened.
void syncFolder(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

WholeFileError::WholeFileError(const std::filesystem::path& path, std::string reason)
    : std::runtime_error("Não foi possível gravar o arquivo \"" + path.string() + "\": " + reason + "."),
      reason_(std::move(reason))
{
}

void writeWholeFile(const std::filesystem::path& path, std::string_view content,
                    const std::function<void()>& beforeRename)
{
    struct stat existing {};
    // lstat sees a link itself; the rename would replace the link, not the file it points to.
    const bool exists = ::lstat(path.c_str(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode))
        throw WholeFileError(path, "o caminho é um link simbólico, não um arquivo comum");
    if (exists && !S_ISREG(existing.st_mode))
        throw WholeFileError(path, "o caminho não é um arquivo comum");

    TemporaryFile temporary(path);
    writeAll(path, temporary.fd(), content);
    // The rename brings in a new file, so the old permissions are copied first: 0600 stays 0600. A
    // new target keeps 0666 less the umask.
    if (exists && ::fchmod(temporary.fd(), existing.st_mode & 07777) != 0)
        fail(path, errno);
    // Synced before the rename, so the target's name does not reach the disk ahead of its content.
    if (::fsync(temporary.fd()) != 0)
        fail(path, errno);
    struct stat written {};
    if (::fstat(temporary.fd(), &written) != 0)
        fail(path, errno);
    if (static_cast<size_t>(written.st_size) != content.size())
        throw WholeFileError(path, "o arquivo gravado ficou incompleto (disco cheio?)");
    if (!temporary.close())
        fail(path, errno);
    // The last point where a throw still leaves the target untouched.
    if (beforeRename)
        beforeRename();
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        fail(path, errno);
    // From here the temporary name is gone, and the destructor must not unlink it.
    temporary.markRenamed();
    syncFolder(path);
}

}  // namespace qvx::files
