#pragma once

// The start steps that join the folders into the running program; each runs once, on the
// user-interface thread, from its place in the start sequence.

#include <functional>

class Application;
class CollectionHost;
class SkinRegistry;

// Builds the process's collection around the Application (its host) and the settings (its
// state store), with a script runtime for every Tesk, loads it and lets the settings drop
// their tree. Neither is deleted before the process ends. The windows give their own host;
// without one the Application serves it.
void openCollectionForProcess(std::function<CollectionHost*(Application&)> makeHost = {});

// Builds the process's skin registry (skins from the program folder, grab tiles on the web
// through the HTTP client) and starts it from the settings. Lives until the process ends.
SkinRegistry& openSkinsForProcess();
