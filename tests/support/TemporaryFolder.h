#pragma once

#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder's path, without a trailing "/".
    const std::string& path() const { return m_path; }
    // path() + "/" + name.
    std::string file(std::string_view name) const;

    // Writes bytes to path() + "/" + name; false on failure.
    bool write(std::string_view name, std::string_view bytes) const;
    // The whole content of path() + "/" + name; empty when it cannot be read.
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;

private:
    std::string m_path;
};
