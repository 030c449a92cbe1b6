// Any bytes inside a Tesk's state entry: restoring it never fails badly, and what is written
// back restores to a document that writes exactly the same entry again.
#include "core/Files.h"
#include "docs/TeskDocument.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One fixed time is passed to every restore, so both restores of an input read against the same
// now.
constexpr uint32_t Now = 1797000000;

std::string folder()
{
    // Built on the first call only. The process id keeps processes running side by side from
    // writing each other's state.xml.
    static const std::string path = "/tmp/nimbrel-fuzz-state-" + std::to_string(::getpid()) + "/";
    return path;
}

std::string written(const TeskDocument& document)
{
    std::string path = folder() + "state.xml";
    MarkupWriter writer;
    // Any failure to write or read the file back aborts, because without its text there is nothing
    // to compare.
    if (!writer.open(path))
        std::abort();
    TeskStateCodec::write(document, writer, 0);
    if (!writer.close())
        std::abort();
    TextBuffer text;
    if (!readWholeFile(path, text))
        std::abort();
    // The file's exact bytes are returned, so the comparison covers just what a save writes.
    return std::string(text.view());
}

std::unique_ptr<TeskDocument> restored(const std::string& entry)
{
    TextBuffer buffer(entry);
    std::unique_ptr<MarkupNode> root = parseMarkup(buffer);
    // The input may close the wrapper early or break it. When the root is not a tesk element, the
    // input is skipped rather than treated as a failure.
    if (!root || root->tag() != TagId::tesk)
        return nullptr;
    // Files named in the entry resolve against folder(), where LLVMFuzzerInitialize created
    // news.tesk.
    return TeskStateCodec::read(*root, StateFormat::Current, folder(), Now);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::mkdir(folder().c_str(), 0700);
    std::ofstream(folder() + "news.tesk") << "<tesk></tesk>";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string inside(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<TeskDocument> first = restored("<tesk><file>news.tesk</file>" + inside + "</tesk>");
    if (!first)
        return 0;
    // Only the second write is compared with the first. The first may legitimately differ from the
    // raw input.
    std::string once = written(*first);
    std::unique_ptr<TeskDocument> second = restored(once);
    if (!second) {
        std::fprintf(stderr, "a written state entry does not restore:\n%s\n", once.c_str());
        std::abort();
    }
    std::string twice = written(*second);
    if (twice != once) {
        std::fprintf(
            stderr, "a state entry changes on its way back:\n%s\n---\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
