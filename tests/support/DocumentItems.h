#pragma once

#include "docs/ItemSequence.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"
#include "support/Eventually.h"
#include "support/TestScriptEngine.h"

#include <string>
#include <vector>

// The titles of a list's items in order; "" for an item without one.
inline std::vector<std::string> titles(const ItemSequence& items)
{
    std::vector<std::string> result;
    for (TeskItem* item : items.snapshot())
        result.push_back(item->title().value_or(""));
    return result;
}

// Refreshes as the ticker does when the countdown runs out, and waits for the queue to empty.
inline bool refresh(TeskDocument& document)
{
    TeskScriptRuntime& runtime = TeskScriptRuntime::attachTo(document, withTestEngine());
    document.startRefresh();
    return eventually([&] { return runtime.jobs().count() == 0; });
}
