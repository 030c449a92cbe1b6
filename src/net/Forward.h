#pragma once

#include <cstdint>

class DownloadCache;
class HttpClient;
class HttpTransfer;
class HttpWatch;
class ImageDownloadJob;
class ImageDownloadListener;
class HttpObject;
class HttpRequestObject;
class HttpResponseObject;
class TeskFoodObject;
class TeskFoodReader;
class WatchedRequest;

struct FetchResult;
struct NetworkSettings;
struct ProxyRoute;
struct UrlParts;

enum class ConnectionMode : uint8_t;
