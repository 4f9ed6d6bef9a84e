#pragma once
// Writing a file whole without ever losing the one it replaces: the content goes to a
// temporary file in the same folder, every write is checked, the data is flushed to disk
// and its size verified, and only then is it renamed over the target. On any failure the
// temporary file is removed and the old file stays byte for byte as it was. Plain C++, so
// that the libraries without Qt write their files through it too.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qvx::files {

// what() is "Não foi possível gravar o arquivo "<path>": <reason>."; reason() alone lets a
// caller name the file its own way.
class WholeFileError : public std::runtime_error {
public:
    WholeFileError(const std::filesystem::path& path, std::string reason);
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The folder must exist. A target that exists and is not a regular file (a symbolic link,
// a folder, a device) is refused. A new file gets the usual permissions (0666 less the
// umask); a replaced one keeps its own. `beforeRename` runs once the temporary file is
// complete and flushed; an exception from it leaves the old file in place and propagates.
void writeWholeFile(const std::filesystem::path& path, std::string_view content,
                    const std::function<void()>& beforeRename = {});

}  // namespace qvx::files
