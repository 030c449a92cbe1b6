/*
 * Decides which stored state entries come back at a start and which folder files are left over.
 * teskFiles gives a sorted list of unique names, and entries keeps each <tesk> sibling whose file
 * binary_search finds there, which is why that list must stay sorted. filesWithoutTesk then picks
 * the leftovers by a linear search.
 */
#include "docs/TeskRestoreOrder.h"

#include "core/Files.h"
#include "markup/MarkupNode.h"
#include "markup/TagId.h"

#include <algorithm>
#include <optional>

std::vector<std::string> TeskRestoreOrder::teskFiles(std::string_view folder)
{
    std::vector<std::string> names;
    listFiles(folder, "*.tesk", names);
    // unique only drops adjacent duplicates, so the sort must come first, and restores'
    // binary_search needs sorted names too.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<const MarkupNode*> TeskRestoreOrder::entries(
    const MarkupNode* stateRoot, const std::vector<std::string>& files)
{
    std::vector<const MarkupNode*> restored;
    forEachStored(stateRoot, [&](const MarkupNode& entry) {
        if (restores(entry, files))
            restored.push_back(&entry);
    });
    return restored;
}

void TeskRestoreOrder::forEachStored(
    const MarkupNode* stateRoot, const std::function<void(const MarkupNode&)>& visit)
{
    if (!stateRoot)
        return;
    // The walk runs from the first <tesk> that find returns and stops at the first sibling with
    // another tag: with tesk, tesk, other, tesk, only the first two are visited.
    for (const MarkupNode* entry = stateRoot->find(TagId::tesk); entry && entry->tag() == TagId::tesk;
         entry = entry->nextSibling())
        visit(*entry);
}

bool TeskRestoreOrder::restores(const MarkupNode& entry, const std::vector<std::string>& files)
{
    std::optional<std::string_view> file = entry.valueAt(TagId::file);
    // An exact comparison; an entry without a file value never restores.
    return file && std::binary_search(files.begin(), files.end(), *file);
}

std::vector<std::string> TeskRestoreOrder::filesWithoutTesk(
    const std::vector<std::string>& files, const std::vector<std::string>& teskFileNames)
{
    std::vector<std::string> without;
    for (const std::string& file : files) {
        // A linear search, so teskFileNames need not be sorted; the cost is files times names.
        if (std::find(teskFileNames.begin(), teskFileNames.end(), file) == teskFileNames.end())
            without.push_back(file);
    }
    return without;
}
