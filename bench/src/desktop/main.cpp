// The desktop as a user lives with it, measured beside a bare Qt program on a private display
// (Xvfb, openbox):
//  - start: Tesks restored from their state, from process start until every tile has painted,
//    against the bare program showing frameless gradient windows of the same sizes;
//  - idle: tiles shown, nothing hovered, autoscroll off, no refresh due: CPU time over wall
//    time, and the user-interface thread's wake-ups per second;
//  - autoscroll: the same tiles with unread items and autoscroll on: CPU time over wall time;
//  - memory: peak resident memory of the tiles against the bare program with as many windows,
//    beside the items' own text: once painted before any refresh, and after the start-up ones.
// A window counts as painted once its screen region holds more than one colour.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

struct Box
{
    int x, y, w, h;
};

constexpr int cell = 26;
constexpr int originX = 50, originY = 63;
constexpr int itemsPerTesk = 200;
// Restored Tesks refresh once soon after start, spread over their first ticks (the 50th within
// 559 ticks, some 14 s): idle and autoscroll are measured once that has passed.
constexpr auto startupRefreshes = 20s;

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
    int outputFd = -1)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string v = *entry;
        bool replaced = false;
        for (const std::string& extra : extraEnvironment)
            replaced |= v.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced && v.rfind("WAYLAND_DISPLAY=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            variables.push_back(v);
    }
    variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 1000 && ::waitpid(pid, nullptr, WNOHANG) != pid; ++i)
        std::this_thread::sleep_for(10ms);
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// Xvfb with a black root (so an unpainted window shows one colour) and openbox.
class Display
{
public:
    Display()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_server = spawn({ "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-br" },
            {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        char c;
        while (::poll(&p, 1, 20'000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        m_name = ":" + number;
        m_connection = xcb_connect(m_name.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            m_name.clear();
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_windowManager = spawn({ "openbox" }, { "DISPLAY=" + m_name });
        std::this_thread::sleep_for(1s);
    }
    ~Display()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        stop(m_windowManager);
        stop(m_server);
    }
    const std::string& name() const { return m_name; }

    void parkPointer()
    {
        xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, 1279, 1023);
        xcb_flush(m_connection);
    }

    // How many boxes show more than one colour along their diagonals (-1: no picture).
    int paintedCount(const std::vector<Box>& boxes)
    {
        int left = 1280, top = 1024, right = 0, bottom = 0;
        for (const Box& b : boxes) {
            left = std::min(left, b.x);
            top = std::min(top, b.y);
            right = std::max(right, b.x + b.w);
            bottom = std::max(bottom, b.y + b.h);
        }
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, 1280);
        bottom = std::min(bottom, 1024);
        auto cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(left), int16_t(top),
            uint16_t(right - left), uint16_t(bottom - top), ~0u);
        std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
            xcb_get_image_reply(m_connection, cookie, nullptr), std::free);
        if (!reply)
            return -1;
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
        int stride = right - left;
        int painted = 0;
        for (const Box& b : boxes) {
            uint32_t first = pixels[(b.y - top + 2) * stride + (b.x - left + 2)] & 0xffffff;
            bool varied = false;
            for (int i = 2; i < b.h - 2 && !varied; ++i) {
                int along = i * b.w / b.h;
                for (int x : { along, b.w - 1 - along }) {
                    uint32_t p = pixels[(b.y - top + i) * stride + (b.x - left + x)] & 0xffffff;
                    varied |= p != first;
                }
            }
            painted += varied;
        }
        return painted;
    }

private:
    pid_t m_server { -1 };
    pid_t m_windowManager { -1 };
    std::string m_name;
    xcb_connection_t* m_connection { nullptr };
    xcb_window_t m_root { 0 };
};

void write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A home of its own for one nimbrel: registry values, root folder, Tesks and their saved state.
struct Home
{
    fs::path base;
    std::vector<Box> tiles;
    size_t itemText { 0 };

    Home(int tesks, bool autoscroll, bool unread)
    {
        char pattern[] = "/tmp/nimbrel-bench-desktop.XXXXXX";
        base = ::mkdtemp(pattern);
        fs::path key = base / "config/nimbrel/registry/HKEY_LOCAL_MACHINE/Software/Varnhold Inc/Nimbrel";
        fs::path root = base / "data/nimbrel";
        fs::create_directories(key);
        fs::create_directories(root / "mytesks");
        fs::create_directories(base / "runtime");
        fs::permissions(base / "runtime", fs::perms::owner_all);
        write(key / "RootDir", root.string() + std::string(1, '\0'));
        write(key / "Build", std::string("5659") + std::string(1, '\0'));

        long now = static_cast<long>(std::time(nullptr));
        std::string preferences = "<nimbrel>\r\n\t<interface>\r\n\t\t<screenx>" + std::to_string(originX)
            + "</screenx>\r\n\t\t<screeny>" + std::to_string(originY) + "</screeny>\r\n\t</interface>\r\n"
            + "\t<settings>\r\n\t\t<autoscroll>" + (autoscroll ? "true" : "false")
            + "</autoscroll>\r\n\t</settings>\r\n";
        for (int t = 0; t < tesks; ++t) {
            std::string name = "bench-" + std::to_string(t) + ".tesk";
            // Port 9 answers nothing: the start-up refresh fails at once and no later one is due.
            write(root / "mytesks" / name,
                "<tesk><identity><title>Bench " + std::to_string(t)
                    + "</title></identity><locations><contentsource>http://127.0.0.1:9/feed</contentsource>"
                      "</locations><setup><refresh>50000</refresh></setup></tesk>");
            int nx = (t % 6) * 7, ny = (t / 6) * 2;
            tiles.push_back({ originX + nx * cell, originY + ny * cell, 7 * cell, 2 * cell });
            preferences += "\t<tesk>\r\n\t\t<file>" + name + "</file>\r\n\t\t<nx>" + std::to_string(nx) + "</nx><ny>"
                + std::to_string(ny) + "</ny><nw>7</nw><nh>2</nh><zx>" + std::to_string(nx) + "</zx><zy>"
                + std::to_string(ny) + "</zy><zw>7</zw><zh>2</zh>\r\n\t\t<visible>true</visible>\r\n"
                + "\t\t<lastrefresh>" + std::to_string(now) + "</lastrefresh>\r\n\t\t<items>\r\n";
            for (int i = 0; i < itemsPerTesk; ++i) {
                std::string title = "Headline " + std::to_string(i) + " of bench Tesk " + std::to_string(t)
                    + ": the harbour board meets on Thursday";
                std::string link = "http://127.0.0.1:9/" + std::to_string(t) + "/" + std::to_string(i);
                itemText += title.size() + link.size();
                preferences += "\t\t\t<item>\r\n\t\t\t\t<title>" + title + "</title>\r\n\t\t\t\t<link>" + link
                    + "</link>\r\n\t\t\t\t<state>" + (unread ? "0" : "1") + "</state>\r\n\t\t\t\t<creation>"
                    + std::to_string(now) + "</creation>\r\n\t\t\t</item>\r\n";
            }
            preferences += "\t\t</items>\r\n\t</tesk>\r\n";
        }
        write(root / "preferences.xml", preferences + "</nimbrel>\r\n");
    }
    ~Home()
    {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    std::vector<std::string> environment(const std::string& display) const
    {
        return { "DISPLAY=" + display, "XDG_CONFIG_HOME=" + (base / "config").string(),
            "XDG_DATA_HOME=" + (base / "data").string(), "XDG_RUNTIME_DIR=" + (base / "runtime").string() };
    }
    std::vector<std::string> bareArguments(const std::string& program) const
    {
        std::vector<std::string> arguments { program };
        for (const Box& b : tiles)
            arguments.push_back(std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.w) + ","
                + std::to_string(b.h));
        return arguments;
    }
};

struct Painted
{
    double seconds;
    // The program's own CPU time until then: less disturbed by a busy machine than the wall time.
    double cpuSeconds;
};

double cpuSecondsOf(pid_t pid);

// Starts the program and answers how long until every box has painted (empty: it did not).
std::optional<Painted> timeToPainted(Display& display, pid_t& pid, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment, const std::vector<Box>& boxes)
{
    // The previous program's windows must be gone from the screen first.
    for (Clock::time_point cleared = Clock::now(); display.paintedCount(boxes) != 0;) {
        if (Clock::now() - cleared > 20s)
            return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
    Clock::time_point started = Clock::now();
    pid = spawn(arguments, environment);
    if (pid <= 0)
        return std::nullopt;
    while (Clock::now() - started < 120s) {
        if (display.paintedCount(boxes) == static_cast<int>(boxes.size()))
            return Painted { std::chrono::duration<double>(Clock::now() - started).count(), cpuSecondsOf(pid) };
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

struct Usage
{
    double cpuSeconds { 0 };
    long uiSwitches { 0 };
    // Every thread's switches: the X event reader and the workers wake too.
    long allSwitches { 0 };
};

long switchesIn(const std::string& statusPath)
{
    std::ifstream status(statusPath);
    std::string line;
    long switches = 0;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            switches += std::stol(line.substr(line.find(':') + 1));
    }
    return switches;
}

Usage usageOf(pid_t pid)
{
    Usage usage;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::vector<std::string> fields;
    std::string field;
    while (rest >> field)
        fields.push_back(field);
    if (fields.size() > 12)
        usage.cpuSeconds = double(std::stol(fields[11]) + std::stol(fields[12])) / double(::sysconf(_SC_CLK_TCK));
    // The user-interface thread is the process's first thread: each switch away from it is one
    // sleep ended by a wake-up (or a preemption).
    fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    usage.uiSwitches = switchesIn((tasks / std::to_string(pid) / "status").string());
    std::error_code ignored;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, ignored))
        usage.allSwitches += switchesIn((task.path() / "status").string());
    return usage;
}

double cpuSecondsOf(pid_t pid)
{
    return usageOf(pid).cpuSeconds;
}

long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Resident kilobytes per mapping of a running process (a library's file name, "[heap]",
// "[anon]" for unnamed memory), read from its smaps.
std::map<std::string, long> residentByMapping(pid_t pid)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, long> resident;
    std::string line, mapping;
    while (std::getline(smaps, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            resident[mapping] += std::stol(line.substr(4));
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode [name]".
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        if (!(fields >> range >> perms >> offset >> device >> inode) || range.find('-') == std::string::npos)
            continue;
        fields >> name;
        mapping = name.empty() ? "[anon]" : name.substr(name.rfind('/') + 1);
    }
    return resident;
}

// Whether libcurl is mapped: the program loads it, and the TLS libraries it brings, on its first request.
bool loadsNetwork(const std::map<std::string, long>& resident)
{
    auto found = resident.lower_bound("libcurl");
    return found != resident.end() && found->first.rfind("libcurl", 0) == 0;
}

// Prints what the program holds beyond the bare program, largest first, so that the memory
// figure says where it goes (libraries only the program loads, its own heap).
void printResidentBeyond(const std::map<std::string, long>& ours, const std::map<std::string, long>& bare)
{
    std::vector<std::pair<long, std::string>> extra;
    for (const auto& [name, kb] : ours) {
        auto found = bare.find(name);
        long more = kb - (found == bare.end() ? 0 : found->second);
        if (more >= 256)
            extra.emplace_back(more, name);
    }
    std::sort(extra.rbegin(), extra.rend());
    std::printf("  resident beyond the bare program (KB):");
    for (const auto& [kb, name] : extra)
        std::printf(" %s %ld;", name.c_str(), kb);
    std::printf("\n");
}

struct Load
{
    double cpuShare;
    double wakeUpsPerSecond;
    double allWakeUpsPerSecond;
};

Load loadOver(pid_t pid, double seconds)
{
    Usage before = usageOf(pid);
    Clock::time_point started = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Usage after = usageOf(pid);
    double wall = std::chrono::duration<double>(Clock::now() - started).count();
    return { (after.cpuSeconds - before.cpuSeconds) / wall, double(after.uiSwitches - before.uiSwitches) / wall,
        double(after.allSwitches - before.allSwitches) / wall };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

}

int main(int argc, char** argv)
{
    // Each figure shows as soon as it is measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string binDir = NIMBREL_BIN_DIR;
    std::string nimbrel = std::getenv("NIMBREL_BIN") ? std::getenv("NIMBREL_BIN") : binDir + "/nimbrel";
    std::string bare = binDir + "/bench_desktop_bare";
    double idleSeconds = 60, scrollSeconds = 30;
    int starts = 3, scrollRuns = 3;
    // Phases to run: all, or the one --only names (idle and memory share their run).
    const std::vector<std::string> phases { "start", "idle", "memory", "autoscroll" };
    std::string only;
    bool usage = argc % 2 == 0;
    for (int i = 1; i + 1 < argc && !usage; i += 2) {
        if (!std::strcmp(argv[i], "--idle-seconds"))
            idleSeconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--autoscroll-seconds"))
            scrollSeconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--autoscroll-runs"))
            scrollRuns = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--starts"))
            starts = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--only")
            && std::find(phases.begin(), phases.end(), argv[i + 1]) != phases.end())
            only = argv[i + 1];
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr,
            "usage: bench_desktop [--only start|idle|memory|autoscroll] [--idle-seconds S] [--autoscroll-seconds S]\n"
            "                     [--autoscroll-runs N] [--starts N]\n");
        return 2;
    }
    const bool runStart = only.empty() || only == "start";
    const bool runIdle = only.empty() || only == "idle" || only == "memory";
    const bool runScroll = only.empty() || only == "autoscroll";
    auto runs = [&only](const char* phase) { return only.empty() || only == phase; };
    Display display;
    if (display.name().empty()) {
        std::fprintf(stderr, "bench_desktop: Xvfb did not start\n");
        return 1;
    }
    display.parkPointer();
    std::printf("nimbrel: %s\n", nimbrel.c_str());

    // Start: 100 Tesks of 200 items each, against 100 bare windows; alternating runs, medians.
    if (runStart) {
        std::vector<double> ours, theirs, ourCpu, theirCpu;
        for (int run = 0; run < starts; ++run) {
            Home home(100, false, false);
            pid_t pid = -1;
            std::optional<Painted> own = timeToPainted(display, pid, { nimbrel }, home.environment(display.name()), home.tiles);
            stop(pid);
            std::optional<Painted> plain
                = timeToPainted(display, pid, home.bareArguments(bare), { "DISPLAY=" + display.name() }, home.tiles);
            stop(pid);
            if (!own || !plain) {
                std::fprintf(stderr, "bench_desktop: %s did not paint every window\n", own ? "the bare program" : "nimbrel");
                return 1;
            }
            ours.push_back(own->seconds);
            theirs.push_back(plain->seconds);
            ourCpu.push_back(own->cpuSeconds);
            theirCpu.push_back(plain->cpuSeconds);
        }
        double ratio = median(ours) / median(theirs);
        std::printf("start, 100 Tesks x %d items: %.3f s, bare Qt 100 windows: %.3f s, ratio %.2f (goal at most 1.5: %s)\n",
            itemsPerTesk, median(ours), median(theirs), ratio, verdict(ratio <= 1.5));
        std::printf("  CPU time until painted: %.3f s, bare Qt %.3f s, ratio %.2f (medians of %d starts)\n",
            median(ourCpu), median(theirCpu), median(ourCpu) / median(theirCpu), starts);
    }

    long barePeak = 0;
    std::map<std::string, long> bareResident;
    if (runIdle) {
        Home home(50, false, false);
        pid_t pid = -1;
        if (!timeToPainted(display, pid, home.bareArguments(bare), { "DISPLAY=" + display.name() }, home.tiles)) {
            std::fprintf(stderr, "bench_desktop: the bare program did not paint its 50 windows\n");
            return 1;
        }
        std::this_thread::sleep_for(2s);
        barePeak = peakResidentKb(pid);
        bareResident = residentByMapping(pid);
        stop(pid);
    }

    // Idle and memory: 50 tiles, nothing hovered, autoscroll off, no refresh due. Two memory
    // figures: the peak once the tiles have painted, before any refresh (the program loads its
    // network libraries on the first one), and the peak of the whole run, every Tesk's start-up
    // refresh included.
    if (runIdle) {
        Home home(50, false, false);
        pid_t pid = -1;
        if (!timeToPainted(display, pid, { nimbrel }, home.environment(display.name()), home.tiles)) {
            std::fprintf(stderr, "bench_desktop: nimbrel did not paint its 50 tiles\n");
            return 1;
        }
        long peakWhenPainted = peakResidentKb(pid);
        std::map<std::string, long> residentWhenPainted = residentByMapping(pid);
        bool networkWhenPainted = loadsNetwork(residentWhenPainted);
        Load refreshing = loadOver(pid, std::chrono::duration<double>(startupRefreshes).count());
        std::printf("start-up refreshes, 50 tiles, the first %.0f s after painting: %.3f %% of one core; "
                    "user-interface thread wake-ups %.1f per second\n",
            std::chrono::duration<double>(startupRefreshes).count(), refreshing.cpuShare * 100,
            refreshing.wakeUpsPerSecond);
        if (runs("idle")) {
            Load idle = loadOver(pid, idleSeconds);
            std::printf("idle, 50 tiles, %.0f s: %.3f %% of one core (goal at most 0.2 %%: %s); "
                        "user-interface thread wake-ups %.1f per second\n",
                idleSeconds, idle.cpuShare * 100, verdict(idle.cpuShare <= 0.002), idle.wakeUpsPerSecond);
        }
        if (runs("memory")) {
            long peak = peakResidentKb(pid);
            double allowed = 1.3 * double(barePeak) + double(home.itemText) / 1024.0;
            std::map<std::string, long> resident = residentByMapping(pid);
            std::printf("memory, 50 tiles x %d items, painted, before any refresh (libcurl loaded: %s): peak %ld KB, "
                        "bare Qt 50 windows %ld KB, items' text %zu KB, goal at most %.0f KB (1.3 x bare + text): %s\n",
                itemsPerTesk, networkWhenPainted ? "yes" : "no", peakWhenPainted, barePeak, home.itemText / 1024,
                allowed, verdict(double(peakWhenPainted) <= allowed));
            printResidentBeyond(residentWhenPainted, bareResident);
            std::printf("  after every Tesk's start-up refresh (libcurl loaded: %s): peak %ld KB, same goal: %s\n",
                loadsNetwork(resident) ? "yes" : "no", peak, verdict(double(peak) <= allowed));
            printResidentBeyond(resident, bareResident);
        }
        stop(pid);
    }

    // Autoscroll: the same 50 tiles with unread items; the median of a few windows of time, each
    // printed, as a busy machine disturbs single windows.
    if (runScroll) {
        Home home(50, true, true);
        pid_t pid = -1;
        if (!timeToPainted(display, pid, { nimbrel }, home.environment(display.name()), home.tiles)) {
            std::fprintf(stderr, "bench_desktop: nimbrel did not paint its 50 tiles\n");
            return 1;
        }
        std::this_thread::sleep_for(startupRefreshes);
        std::vector<double> shares, uiWakeUps, allWakeUps;
        std::printf("  autoscroll runs (%% of one core):");
        for (int run = 0; run < scrollRuns; ++run) {
            Load scroll = loadOver(pid, scrollSeconds);
            shares.push_back(scroll.cpuShare);
            uiWakeUps.push_back(scroll.wakeUpsPerSecond);
            allWakeUps.push_back(scroll.allWakeUpsPerSecond);
            std::printf(" %.3f", scroll.cpuShare * 100);
        }
        std::printf("\n");
        double share = median(shares);
        std::printf("autoscroll, 50 tiles with unread items, median of %d x %.0f s: %.3f %% of one core "
                    "(goal at most 2 %%: %s); user-interface thread wake-ups %.1f per second, all threads %.1f\n",
            scrollRuns, scrollSeconds, share * 100, verdict(share <= 0.02), median(uiWakeUps), median(allWakeUps));
        stop(pid);
    }
    return 0;
}
