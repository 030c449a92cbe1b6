/*
 * Forward declarations of the graphics types, for headers that only refer to them.
 */
#pragma once

class Brush;
struct Colour;
class DrawSurface;
class Font;
enum class FontWeight : unsigned char;
struct HslColour;
class Image;
class ImageErrorListener;
class ImageStore;
class Pen;
enum class ResizeContent : unsigned char;
struct Size;
enum class TextWrap : unsigned char;
