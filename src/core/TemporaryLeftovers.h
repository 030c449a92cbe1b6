#pragma once

#include <string_view>

// Removes the temporary files that AtomicFile writers of processes no longer running left in
// the folder of path (of the file a link at path leads to, where AtomicFile writes): a save
// killed midway leaves one as large as the file it was replacing, and nothing else ever
// removes it. Files of running processes (this one included) stay. Answers how many went.
int removeTemporaryLeftovers(std::string_view path);
