/*
 * Creates a uniquely named folder under the system temporary directory with mkdtemp, and reads,
 * writes and checks files by name inside it. The destructor deletes the whole tree.
 */
#include "support/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern then holds the real path; on
    // failure the program aborts, since there is no folder to work in.
    if (!::mkdtemp(pattern.data())) {
        std::perror("TemporaryFolder: mkdtemp");
        std::abort();
    }
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // The error_code overload reports removal failures instead of throwing them out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TemporaryFolder::file(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

bool TemporaryFolder::write(std::string_view name, std::string_view bytes) const
{
    std::ofstream stream(file(name), std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), std::streamsize(bytes.size()));
    // False when opening or writing failed; the stream closes on return.
    return bool(stream);
}

std::string TemporaryFolder::read(std::string_view name) const
{
    std::ifstream stream(file(name), std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened leaves the stream failed, and copying its buffer then yields an
    // empty string.
    content << stream.rdbuf();
    return content.str();
}

bool TemporaryFolder::exists(std::string_view name) const
{
    return std::filesystem::exists(file(name));
}
