#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TeskDocument;
class TeskItem;

// How one script job ended, as the runner reports it.
struct JobOutcome
{
    enum class Type { Load, Refresh };
    // The kinds of ScriptValueKind, by name.
    enum class Kind { None, Undefined, Boolean, Integer, Text, Object, Function };

    Type type { Type::Refresh };
    Kind kind { Kind::None };
    int32_t value { 0 }; // Boolean 0 or 1, or the Integer
    std::string text; // a Text result
    bool timedOut { false }; // stopped by --timeout

    bool returnedTrue() const { return kind == Kind::Boolean && value != 0; }
    // The JSON object {"job":..,"kind":..,"value":..}.
    std::string json() const;
    // "Boolean true", "Undefined", "None (error or stopped)" and the like.
    std::string describe() const;
};

// Item counts of a document.
struct ItemCounts
{
    int visible { 0 };
    int removed { 0 };
    int alerting { 0 }; // visible items that alert
    int unvisited { 0 }; // visible items neither visited nor hidden

    static ItemCounts of(const TeskDocument&);
};

namespace RunnerReport {

// One JSON object for the item: title, link, iid, note, extra (null when absent), visited,
// hidden, removed, alerting. The caller holds the document's item lock.
std::string itemLine(const TeskItem&);
// Every item of the document, the visible list in display order, then the removed list.
std::vector<std::string> itemLines(const TeskDocument&);
// The summary line of a run.
std::string summaryLine(const TeskDocument&, const std::vector<JobOutcome>&, double seconds);

}
