#include "runner/RunnerReport.h"

#include "core/Lock.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "runner/JsonText.h"

#include <mutex>

namespace {

const char* kindName(JobOutcome::Kind kind)
{
    switch (kind) {
    case JobOutcome::Kind::None:
        return "None";
    case JobOutcome::Kind::Undefined:
        return "Undefined";
    case JobOutcome::Kind::Boolean:
        return "Boolean";
    case JobOutcome::Kind::Integer:
        return "Integer";
    case JobOutcome::Kind::Text:
        return "Text";
    case JobOutcome::Kind::Object:
        return "Object";
    case JobOutcome::Kind::Function:
        return "Function";
    }
    return "None";
}

void addOptional(JsonText& json, std::string_view key, const std::optional<std::string>& text)
{
    if (text)
        json.add(key, std::string_view(*text));
    else
        json.addNull(key);
}

}

std::string JobOutcome::json() const
{
    JsonText json;
    json.add("job", type == Type::Load ? "Load" : "Refresh");
    json.add("kind", kindName(kind));
    switch (kind) {
    case Kind::Boolean:
        json.add("value", value != 0);
        break;
    case Kind::Integer:
        json.add("value", int64_t(value));
        break;
    case Kind::Text:
        json.add("value", std::string_view(text));
        break;
    default:
        json.addNull("value");
    }
    if (timedOut)
        json.add("timedout", true);
    return json.finish();
}

std::string JobOutcome::describe() const
{
    switch (kind) {
    case Kind::None:
        return timedOut ? "None (stopped by --timeout)" : "None (error or stopped)";
    case Kind::Boolean:
        return value ? "Boolean true" : "Boolean false";
    case Kind::Integer:
        return "Integer " + std::to_string(value);
    case Kind::Text:
        return "Text";
    default:
        return kindName(kind);
    }
}

ItemCounts ItemCounts::of(const TeskDocument& document)
{
    ItemCounts counts;
    std::lock_guard visible(document.itemLock());
    std::lock_guard removed(document.removedItems().lock());
    for (const TeskItem* item : document.visibleItems().snapshot()) {
        ++counts.visible;
        if (item->alerting())
            ++counts.alerting;
        if (!item->visited() && !item->hidden())
            ++counts.unvisited;
    }
    counts.removed = static_cast<int>(document.removedItems().count());
    return counts;
}

namespace RunnerReport {

std::string itemLine(const TeskItem& item)
{
    JsonText json;
    addOptional(json, "title", item.title());
    addOptional(json, "link", item.link());
    addOptional(json, "iid", item.iid());
    addOptional(json, "note", item.note());
    addOptional(json, "extra", item.extra());
    json.add("visited", item.visited());
    json.add("hidden", item.hidden());
    json.add("removed", item.removed());
    json.add("alerting", item.alerting());
    return json.finish();
}

std::vector<std::string> itemLines(const TeskDocument& document)
{
    std::vector<std::string> lines;
    std::lock_guard visible(document.itemLock());
    std::lock_guard removed(document.removedItems().lock());
    for (const TeskItem* item : document.visibleItems().snapshot())
        lines.push_back(itemLine(*item));
    for (const TeskItem* item : document.removedItems().snapshot())
        lines.push_back(itemLine(*item));
    return lines;
}

std::string summaryLine(const TeskDocument& document, const std::vector<JobOutcome>& jobs, double seconds)
{
    std::string jobList = "[";
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (i)
            jobList += ',';
        jobList += jobs[i].json();
    }
    jobList += ']';
    ItemCounts counts = ItemCounts::of(document);
    JsonText json;
    json.add("summary", true);
    json.add("file", std::string_view(document.fileName()));
    json.addRaw("jobs", jobList);
    json.add("items", counts.visible);
    json.add("removed", counts.removed);
    json.add("alerting", counts.alerting);
    json.add("unvisited", counts.unvisited);
    json.add("tesk_alerting", document.alerting());
    json.add("fresh", document.isFresh());
    json.addFixed("seconds", seconds, 3);
    return json.finish();
}

}
