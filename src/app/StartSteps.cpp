#include "app/StartSteps.h"

#include "app/ApplicationCollectionHost.h"
#include "core/Application.h"
#include "core/Process.h"
#include "docs/TeskCollection.h"
#include "prefs/Settings.h"
#include "script/TeskScriptRuntime.h"

void openCollectionForProcess()
{
    Application* application = Process::application;
    CollectionHost* host = application ? new ApplicationCollectionHost(*application) : nullptr;
    Settings* settings = Process::settings;
    auto* collection
        = new TeskCollection(host, Process::rootFolder(), settings, TeskScriptRuntime::factory());
    Process::collection = collection;
    if (application) {
        application->hooks().stopAllRefreshes = [collection] { collection->cancelAll(); };
        application->hooks().refreshAll = [collection] { collection->refreshAll(); };
    }
    collection->load();
    if (settings)
        settings->releaseTree();
}
