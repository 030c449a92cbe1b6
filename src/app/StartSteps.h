#pragma once

// The start steps that join the folders into the running program; each runs once, on the
// user-interface thread, from its place in the start sequence, and records what it built in
// the run's ProgramServices.

#include <functional>

class Application;
class CollectionHost;
struct ProgramServices;

// Loads the root folder's preferences file; a due save runs on the lifecycle's pool.
void openSettings(ProgramServices&);

// Opens the download cache in the root folder's "/cache/", and makes the store of the pictures
// decoded from it and from downloads.
void openDownloadCache(ProgramServices&);

// Builds the skin registry (skins from the program folder, grab tiles on the web through the
// HTTP client and the download cache) and starts it from the settings.
void openSkins(ProgramServices&);

// Builds the collection around the Application (its host) and the settings (its state store),
// with a script runtime for every Tesk and the run's workers, loads it and lets the settings
// drop their tree. The windows give their own host; without one the Application serves it.
void openCollection(ProgramServices&, std::function<CollectionHost*(Application&)> makeHost = {});

// The quit step: the collection stops ticking (its save would race), the file is saved unless
// the program is being uninstalled, and the settings are deleted and forgotten.
void closeSettings(ProgramServices&);
