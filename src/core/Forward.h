/*
 * Declares the core classes and the LockedList template by name, so headers can use them without
 * including them.
 */
#pragma once

class ApplicationControl;
class Dispatcher;
class Job;
class JobPool;
class Lock;
class RequestWatchdog;
class SingleInstanceGuard;
class SingleInstanceServer;
class StartSequence;
class Ticker;
class TickerClient;
class WatchdogClient;
class WorkerThread;

template <typename T> class LockedList;
