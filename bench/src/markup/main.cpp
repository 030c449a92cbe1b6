// Parses one generated preferences-like file with the markup reader (tokenising only, and
// building the tree as the program does at start-up) and with libexpat, and prints the
// throughput of each in MB/s (10^6 bytes per second, best of several runs).
#include "markup/MarkupHandler.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupReader.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expat.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Tesk entries as the collection writes them, each with 50 items; about one item in ten
// has a note in a character-data section, and every dynamic preference value one too.
std::string preferencesLike(size_t targetBytes)
{
    // The loop checks the size only before each tesk, so the text ends up to one whole tesk past
    // the target; a tesk of 50 items is roughly 12 KB, well within the extra room.
    std::string text;
    text.reserve(targetBytes + 65536);
    text += "<nimbrel>\r\n\t<settings>\r\n\t\t<scriptthreads>4</scriptthreads>\r\n\t\t<timeout>30</"
            "timeout>\r\n"
            "\t\t<currentskin>default</currentskin>\r\n\t</settings>\r\n";
    // Counts items across all tesks, so the note and state choices follow one global sequence:
    // item 0 gets both, 7 only a state, 10 only a note, 70 both.
    unsigned serial = 0;
    // With a target of 0, no tesk is written and only the settings block and the closing tag
    // remain.
    for (unsigned tesk = 0; text.size() < targetBytes; ++tesk) {
        std::string number = std::to_string(tesk);
        text += "\t<tesk>\r\n\t\t<file>news-" + number + ".tesk</file>\r\n";
        text += "\t\t<nx>" + std::to_string(tesk % 40)
            + "</nx><ny>3</ny><nw>8</nw><nh>6</nh><zx>-1</zx><zy>2</zy>"
              "<zw>12</zw><zh>10</zh>\r\n";
        text += "\t\t<tesklocation>http://tesks.example.invalid/library/news-" + number
            + ".tesk</tesklocation>\r\n";
        text += "\t\t<aoverride></aoverride>\r\n\t\t<boverride></boverride>\r\n";
        text += "\t\t<visible>true</visible>\r\n\t\t<fresh>false</fresh>\r\n\t\t<lastrefresh>1733990400</"
                "lastrefresh>\r\n";
        text += "\t\t<alerts>\r\n\t\t\t<keywords>storm flood "
                "election</keywords>\r\n\t\t\t<newdata>true</newdata>\r\n"
                "\t\t</alerts>\r\n";
        // The URL carries a raw ampersand, which is well-formed XML only inside a character-data
        // section.
        text += "\t\t<dynprefs>\r\n\t\t\t<pref><name>contentsource</name><value><![CDATA[http://"
                "feeds.example.invalid/"
                "rss?section="
            + number + "&format=xml]]></value></pref>\r\n\t\t</dynprefs>\r\n";
        text += "\t\t<items>\r\n";
        for (int item = 0; item < 50; ++item, ++serial) {
            std::string id = std::to_string(serial);
            text += "\t\t\t<item>\r\n";
            text += "\t\t\t\t<title>Council approves the new river crossing after a long debate, item " + id
                + "</title>\r\n";
            text += "\t\t\t\t<link>http://news.example.invalid/articles/2024/12/" + id
                + "-river-crossing.html</link>\r\n";
            text += "\t\t\t\t<iid>urn:news:" + id + "</iid>\r\n";
            if (serial % 10 == 0)
                text += "\t\t\t\t<note><![CDATA[First line of the note\r\nSecond line]]></note>\r\n";
            if (serial % 7 == 0)
                text += "\t\t\t\t<state>3</state>\r\n";
            text += "\t\t\t\t<creation>" + std::to_string(1733900000 + serial) + "</creation>\r\n";
            text += "\t\t\t</item>\r\n";
        }
        text += "\t\t</items>\r\n\t</tesk>\r\n";
    }
    text += "</nimbrel>\r\n";
    return text;
}

// Counts what it is handed, so that the compiler cannot drop the work.
class CountingHandler final : public MarkupHandler
{
public:
    // Adds up name and text lengths, the same measure the expat callbacks below keep.
    void onStartTag(std::string_view name) override { m_count += name.size(); }
    void onEndTag(std::string_view name) override { m_count += name.size(); }
    void onText(std::span<char> text) override { m_count += text.size(); }
    size_t count() const { return m_count; }

private:
    size_t m_count { 0 };
};

struct ExpatCount
{
    size_t count { 0 };
};

// Attributes are ignored; the generated text has none.
void expatStart(void* data, const XML_Char* name, const XML_Char**)
{
    static_cast<ExpatCount*>(data)->count += std::strlen(name);
}

void expatEnd(void* data, const XML_Char* name)
{
    static_cast<ExpatCount*>(data)->count += std::strlen(name);
}

// Expat may split one run of text over several calls and hands text over after XML line-end
// normalisation, so this total need not equal the reader's.
void expatText(void* data, const XML_Char*, int length)
{
    static_cast<ExpatCount*>(data)->count += static_cast<size_t>(length);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}

int main(int argc, char** argv)
{
    // A non-numeric size gives 0, which leaves only the settings block; a non-numeric or
    // non-positive run count becomes 1.
    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    // 20 gives a target of 20,000,000 bytes.
    const std::string text = preferencesLike(megabytes * 1000 * 1000);
    const double size = static_cast<double>(text.size()) / 1e6;
    std::printf("file: %.1f MB of preferences-like markup, best of %d runs\n", size, runs);

    // The three take turns, so that a load on the machine weighs on each alike. The reader
    // works in place, so every run gets a fresh copy (not timed); deleting the tree is not
    // timed either.
    TextBuffer buffer(static_cast<int>(text.size()));
    size_t readerCount = 0;
    size_t elements = 0;
    size_t expatCount = 0;
    bool expatFailed = false;
    // Starts far above any real time, so the first run always replaces it and each later run keeps
    // the smaller figure.
    double readerOnly = 1e30;
    double readerTree = 1e30;
    double expat = 1e30;
    for (int run = 0; run < runs; ++run) {
        buffer.assign(text);
        CountingHandler handler;
        auto start = Clock::now();
        MarkupReader::parse(buffer, handler);
        readerOnly = std::min(readerOnly, secondsSince(start));
        readerCount = handler.count();

        buffer.assign(text);
        start = Clock::now();
        auto root = parseMarkup(buffer);
        readerTree = std::min(readerTree, secondsSince(start));
        elements = 0;
        // Walks the root's children through the sibling chain; a null root leaves the count at 0.
        for (const MarkupNode* tesk = root ? root->firstChild() : nullptr; tesk; tesk = tesk->nextSibling())
            ++elements;
        root.reset();

        // A fresh parser each run, because after a final XML_Parse the parser takes no more input;
        // creating it stays outside the timed window.
        XML_Parser parser = XML_ParserCreate(nullptr);
        ExpatCount count;
        XML_SetUserData(parser, &count);
        XML_SetElementHandler(parser, expatStart, expatEnd);
        XML_SetCharacterDataHandler(parser, expatText);
        start = Clock::now();
        // The whole text goes in one call with isFinal set; expat only reads the string, so it
        // needs no fresh copy.
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            expatFailed = true;
        expat = std::min(expat, secondsSince(start));
        XML_ParserFree(parser);
        expatCount = count.count;
    }
    // A rejected file would leave the expat figures meaningless, so none are printed.
    if (expatFailed) {
        std::fprintf(stderr, "expat rejected the generated file\n");
        return 1;
    }

    // Megabytes over the best time: 20.0 MB in 0.1 s prints 200.0 MB/s.
    std::printf(
        "markup reader (tokens only): %8.1f MB/s  (%zu bytes handed over)\n", size / readerOnly, readerCount);
    std::printf(
        "markup reader + tree:        %8.1f MB/s  (%zu top-level elements)\n", size / readerTree, elements);
    std::printf("libexpat %d.%d.%d:              %8.1f MB/s  (%zu bytes handed over)\n", XML_MAJOR_VERSION,
        XML_MINOR_VERSION, XML_MICRO_VERSION, size / expat, expatCount);
    // Expat's time over the reader's, so a figure above 1 means the reader is faster: 0.2 s
    // against 0.1 s prints 2.00x.
    std::printf("ratio reader/expat: %.2fx (tokens only), %.2fx (with the tree)\n", expat / readerOnly,
        expat / readerTree);
    return 0;
}
