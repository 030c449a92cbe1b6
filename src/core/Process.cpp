#include "core/Process.h"

namespace Process {

namespace {
std::string s_rootFolder;
}

const std::string& rootFolder()
{
    return s_rootFolder;
}

void setRootFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    s_rootFolder = std::move(folder);
}

std::string rootPath(std::string_view tail)
{
    std::string path = s_rootFolder;
    path += tail;
    return path;
}

void resetForTests()
{
    closing = false;
    shuttingDown = false;
    uninstalling = false;
    developer = false;
    jobPool = nullptr;
    ticker = nullptr;
    requestWatchdog = nullptr;
    dispatcher = nullptr;
    settings = nullptr;
    downloadCache = nullptr;
    collection = nullptr;
    application = nullptr;
    instanceGuard = nullptr;
    s_rootFolder.clear();
}

}
