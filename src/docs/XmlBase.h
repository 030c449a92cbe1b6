#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Base addresses for the relative references of a feed: its own address, changed by the
// xml:base attributes of the elements around a reference (each resolved against the base
// around it).

// The base in effect at position: address as changed by the xml:base of every element still
// open there. Reads the document up to position once.
std::string xmlBaseAt(std::string_view document, size_t position, std::string_view address);

// The base inside an element whose start tag is tag, around which outer is in effect.
std::string xmlBaseInside(std::string_view tag, std::string_view outer);
