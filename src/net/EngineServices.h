#pragma once

class DownloadCache;
class ImageSink;
class JobPool;
class RequestWatchdog;
class Ticker;

// The workers, the cache and the image sink of a run, handed down to the documents, the
// collection and what they start. Built once by whoever runs the engine (the program's start,
// the runner, a test) and never owned here; each may be null, and users skip what is missing:
// no pool runs work where it is asked for (or not at all), no cache fetches everything, no
// image sink leaves downloaded pictures undecoded (a run without windows draws none).
struct EngineServices
{
    JobPool* jobPool { nullptr };
    Ticker* ticker { nullptr };
    RequestWatchdog* requestWatchdog { nullptr };
    DownloadCache* downloadCache { nullptr };
    ImageSink* images { nullptr };
};
