/*
 * Forward declarations of the runner's types, for headers that only name them.
 */
#pragma once

class FolderRun;
class JsonText;
class RunnerEnvironment;
class RunnerReport;
class StateFile;
class TeskRun;
struct RunnerOptions;
