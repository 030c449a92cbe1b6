#pragma once

#include <string_view>

class QString;

// UTF-8 bytes as a QString for drawing and measuring; bytes that are not UTF-8 become their
// Latin-1 characters. For the drawing layer's own sources, which include <QString>.
QString toQString(std::string_view utf8);
