/*
 * Forward declarations, so headers can name these types without their definitions.
 */
#pragma once

class Md5Digest;
enum class LineMode : unsigned char;
