#pragma once

class TextBuffer;
