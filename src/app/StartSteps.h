#pragma once

// The start steps that join the folders into the running program; each runs once, on the
// user-interface thread, from its place in the start sequence.

// Builds the process's collection around the Application (its host) and the settings (its
// state store), with a script runtime for every Tesk, loads it and lets the settings drop
// their tree. Neither is deleted before the process ends.
void openCollectionForProcess();
