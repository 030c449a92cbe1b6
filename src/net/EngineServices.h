#pragma once

class BrowserList;
class DownloadCache;
class HttpClient;
class ImageSink;
class JobPool;
class RequestWatchdog;
class Ticker;

// The workers, the HTTP client, the cache and the image sink of a run, handed down to the documents, the
// collection and what they start. Built once by whoever runs the engine (the program's start,
// the runner, a test) and never owned here; each may be null, and users skip what is missing:
// no pool runs work where it is asked for (or not at all), no HTTP client downloads nothing
// (a script's request answers as a failed connection), no cache fetches everything, no
// image sink leaves downloaded pictures undecoded (a run without windows draws none), no
// browser list opens no link of a document outside a host.
struct EngineServices
{
    JobPool* jobPool { nullptr };
    Ticker* ticker { nullptr };
    RequestWatchdog* requestWatchdog { nullptr };
    DownloadCache* downloadCache { nullptr };
    ImageSink* images { nullptr };
    BrowserList* browsers { nullptr };
    const HttpClient* http { nullptr };
};
