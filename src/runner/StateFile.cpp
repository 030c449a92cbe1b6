#include "runner/StateFile.h"
#include "docs/TeskStateCodec.h"

#include "core/Files.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "markup/TagId.h"
#include "prefs/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::string_view elementName(const MarkupNode& node)
{
    return node.tag() == TagId::Undefined ? node.text() : tagName(node.tag());
}

bool hasElementChild(const MarkupNode& node)
{
    for (const MarkupNode* child = node.firstChild(); child; child = child->nextSibling()) {
        if (child->isElement())
            return true;
    }
    return false;
}

// Indentation stops growing this many levels below the entry: an entry nested as deep as its
// file is long would otherwise take a number of tabs that grows with the square of its depth.
constexpr int deepestIndent = 16;

const MarkupNode* elementFrom(const MarkupNode* node)
{
    while (node && !node->isElement())
        node = node->nextSibling();
    return node;
}

void writeTag(MarkupWriter& writer, std::string_view name, bool closing)
{
    writer.writeText(closing ? "</" : "<");
    writer.writeText(name);
    writer.writeText(">");
}

// A leaf on one line, its value protected as the writers protect values.
void writeLeaf(MarkupWriter& writer, const MarkupNode& node, int indent)
{
    const std::string_view name = elementName(node);
    writer.indent(indent);
    writeTag(writer, name, false);
    if (std::optional<std::string_view> value = node.value()) {
        // Line feeds (kept in notes) read back as they were only from character data.
        if (value->find('\n') != std::string_view::npos)
            writer.writeCdata(*value);
        else
            writer.writeValue(*value);
    }
    writeTag(writer, name, true);
}

// An entry kept from the file, written back element by element: a leaf on one line, an element
// with children around them. Without recursion: another program's entry may be nested as deep
// as its file is long.
void writeNode(MarkupWriter& writer, const MarkupNode& entry, int indent)
{
    // The elements whose children are being written, with their indentation.
    std::vector<std::pair<const MarkupNode*, int>> open;
    const MarkupNode* node = &entry;
    int level = indent;
    while (node) {
        if (hasElementChild(*node)) {
            writer.indent(level);
            writeTag(writer, elementName(*node), false);
            writer.newline();
            open.emplace_back(node, level);
            node = elementFrom(node->firstChild());
            level = std::min(level + 1, indent + deepestIndent);
            continue;
        }
        writeLeaf(writer, *node, level);
        // On to the next sibling, closing each element whose children are all written.
        const MarkupNode* done = node;
        node = nullptr;
        while (!open.empty()) {
            writer.newline();
            if (const MarkupNode* next = elementFrom(done->nextSibling())) {
                node = next;
                level = std::min(open.back().second + 1, indent + deepestIndent);
                break;
            }
            auto [parent, parentLevel] = open.back();
            open.pop_back();
            writer.indent(parentLevel);
            writeTag(writer, elementName(*parent), true);
            done = parent;
        }
    }
}

}

StateFile::StateFile(std::string path, Others others)
    : m_path(std::move(path))
    , m_others(others)
{ }

StateFile::~StateFile() = default;

StateFile::ReadOutcome StateFile::read()
{
    const bool exists = fileExists(m_path);
    if (exists) {
        // Settings reads without complaint; tell a file that cannot be read from a missing one.
        int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return ReadOutcome::Unreadable;
        ::close(fd);
    }
    // Without holders: the file keeps its network settings and browser command whatever the run
    // uses (see RunnerEnvironment).
    m_settings = Settings::loadFile(m_path);
    if (!exists)
        return ReadOutcome::Missing;
    return m_settings->root() ? ReadOutcome::Read : ReadOutcome::Unreadable;
}

StateFormat StateFile::format() const
{
    return m_settings && m_settings->isEarlierVersion() ? StateFormat::Earlier : StateFormat::Current;
}

std::vector<const MarkupNode*> StateFile::entries() const
{
    std::vector<const MarkupNode*> found;
    const MarkupNode* root = m_settings ? m_settings->root() : nullptr;
    if (!root)
        return found;
    for (const MarkupNode* child = root->firstChild(); child; child = child->nextSibling()) {
        if (child->isElement() && child->tag() == TagId::tesk)
            found.push_back(child);
    }
    return found;
}

const MarkupNode* StateFile::entryFor(std::string_view fileName) const
{
    for (const MarkupNode* entry : entries()) {
        std::optional<std::string_view> file = entry->valueAt(TagId::file);
        if (file && *file == fileName)
            return entry;
    }
    return nullptr;
}

bool StateFile::write()
{
    if (!m_settings)
        read();
    m_settings->setCollection(nullptr, this);
    return m_settings->save();
}

void StateFile::writeEntries(MarkupWriter& writer, int indent) const
{
    std::vector<const TeskDocument*> pending = m_documents;
    auto takeDocument = [&](std::string_view fileName) -> const TeskDocument* {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if ((*it)->fileName() == fileName) {
                const TeskDocument* document = *it;
                pending.erase(it);
                return document;
            }
        }
        return nullptr;
    };
    for (const MarkupNode* entry : entries()) {
        std::optional<std::string_view> file = entry->valueAt(TagId::file);
        if (const TeskDocument* document = file ? takeDocument(*file) : nullptr) {
            TeskStateCodec::write(*document, writer, indent);
            writer.newline();
        } else if (m_others == Others::Keep) {
            writeNode(writer, *entry, indent);
            writer.newline();
        }
    }
    for (const TeskDocument* document : pending) {
        TeskStateCodec::write(*document, writer, indent);
        writer.newline();
    }
}
