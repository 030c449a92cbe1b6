#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class MarkupNode;

// The order in which a start brings the Tesks of a folder back, the same for the program's
// collection and the runner's run-all: each state entry whose file is in the Tesk folder, in the
// file's order (two entries naming one file both come back), then every file of the folder that
// no restored Tesk uses, by name.
class TeskRestoreOrder
{
public:
    // The folder's Tesk files: "*.tesk", names in lower case, each once, by name.
    static std::vector<std::string> teskFiles(std::string_view folder);
    // The state entries of the root (the <tesk> elements from its first on) that name one of the
    // files (sorted, as teskFiles gives them), in order.
    static std::vector<const MarkupNode*> entries(
        const MarkupNode* stateRoot, const std::vector<std::string>& files);
    // The state entries of the root, the <tesk> elements from its first on, each whatever its file.
    static void forEachStored(
        const MarkupNode* stateRoot, const std::function<void(const MarkupNode&)>& visit);
    // Whether the entry names one of the files (sorted, as teskFiles gives them).
    static bool restores(const MarkupNode& entry, const std::vector<std::string>& files);
    // The files that none of the Tesks' file names names, in the files' order.
    static std::vector<std::string> filesWithoutTesk(
        const std::vector<std::string>& files, const std::vector<std::string>& teskFileNames);
};
