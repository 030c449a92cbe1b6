/*
 * Forward declarations of the network classes, structs and enums, so headers can name them through
 * pointers and references without their definitions.
 */
#pragma once

#include <cstdint>

class CurlLibrary;
class DownloadCache;
class HttpClient;
class HttpTransfer;
class HttpWatch;
class ImageDownloadJob;
class ImageDownloadListener;
class ImageSink;
class HttpObject;
class HttpRequestObject;
class HttpResponseObject;
class TeskFoodObject;
class TeskFoodReader;
class WatchedRequest;

struct FetchResult;
struct ImageKey;
struct NetworkSettings;
struct ProxyRoute;
struct UrlParts;

enum class ConnectionMode : uint8_t;
enum class ImagePurpose : uint8_t;
