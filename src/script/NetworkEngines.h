#pragma once

#include <string_view>

class ScriptResolver;
class TeskDocument;

// The members of the Engines script object that the network provides: "HTTP" (an HttpObject
// with the document's download cache) and "TeskFood" (a TeskFoodObject for the Tesk's document). Each is made
// and bound on the first lookup; when binding fails the lookup is tried again at the next access. Answers
// whether name was one of them and is now defined.
bool resolveNetworkEngine(ScriptResolver&, std::string_view name, TeskDocument* document);
