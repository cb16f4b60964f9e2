// Starts a program on the X display and watches the screen, not the program: prints the
// milliseconds from the start until the first frame (the first grab that differs from the screen
// before the start) and, with --picture, until a picture shows (the first grab in which at
// least --picture-share of the screen differs from that and is in colour: the app's hero
// preview is the first and largest picture on its first screen, about a quarter of a 1440×900
// screen; the three previews beside it make less than a tenth). Then waits --idle seconds and
// prints the RSS and PSS of the program and every process it started (smaps_rollup), ends them
// and reaps them. Used by screens_startup.py for the app and its empty-window anchor alike.
//
//   screens_watch [--picture] [--picture-share F] [--idle S] [--timeout S] -- PROGRAM ARGS...
//
// Grabs through MIT-SHM every 2 ms, sampling every 4th pixel of every 4th row.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct ScreenGrabber
{
    Display *display = nullptr;
    XImage *image = nullptr;
    XShmSegmentInfo shm{};
    int width = 0;
    int height = 0;

    bool open()
    {
        display = XOpenDisplay(nullptr);
        if (!display || !XShmQueryExtension(display))
            return false;
        const int screen = DefaultScreen(display);
        width = DisplayWidth(display, screen);
        height = DisplayHeight(display, screen);
        image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                nullptr, &shm, width, height);
        shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
        shm.shmaddr = image->data = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        XShmAttach(display, &shm);
        shmctl(shm.shmid, IPC_RMID, nullptr);
        return true;
    }

    // The sampled pixels, 0xRRGGBB.
    std::vector<unsigned> grab()
    {
        XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes);
        std::vector<unsigned> pixels;
        pixels.reserve(size_t(width / 4) * (height / 4));
        for (int y = 0; y < height; y += 4) {
            const auto *row = reinterpret_cast<const unsigned *>(image->data + size_t(y) * image->bytes_per_line);
            for (int x = 0; x < width; x += 4)
                pixels.push_back(row[x] & 0xffffff);
        }
        return pixels;
    }
};

bool colourful(unsigned pixel)
{
    const int r = int(pixel >> 16 & 0xff), g = int(pixel >> 8 & 0xff), b = int(pixel & 0xff);
    return std::max({r, g, b}) - std::min({r, g, b}) > 40;
}

std::set<int> family(pid_t root)
{
    std::set<int> pids{root};
    for (bool grew = true; grew;) {
        grew = false;
        FILE *list = popen("ps -e -o pid= -o ppid=", "r");
        int pid, parent;
        while (list && std::fscanf(list, "%d %d", &pid, &parent) == 2) {
            if (pids.count(parent) && !pids.count(pid)) {
                pids.insert(pid);
                grew = true;
            }
        }
        if (list)
            pclose(list);
    }
    return pids;
}

long rollup(int pid, const std::string &field)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    }
    return 0;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}

int main(int argc, char *argv[])
{
    bool picture = false;
    double pictureShare = 0.12;
    double idle = 10;
    double timeout = 60;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (!std::strcmp(argv[first], "--picture"))
            picture = true;
        else if (!std::strcmp(argv[first], "--picture-share") && first + 1 < argc)
            pictureShare = std::atof(argv[++first]);
        else if (!std::strcmp(argv[first], "--idle") && first + 1 < argc)
            idle = std::atof(argv[++first]);
        else if (!std::strcmp(argv[first], "--timeout") && first + 1 < argc)
            timeout = std::atof(argv[++first]);
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: screens_watch [--picture] [--picture-share F] [--idle S] [--timeout S] -- PROGRAM ARGS...\n");
        return 2;
    }
    ScreenGrabber screen;
    if (!screen.open()) {
        std::fprintf(stderr, "screens_watch: no X display with MIT-SHM\n");
        return 2;
    }
    const std::vector<unsigned> before = screen.grab();

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[first + 1], argv + first + 1);
        _exit(127);
    }
    double firstFrame = -1;
    double pictureShown = -1;
    while (msSince(start) < timeout * 1000) {
        const std::vector<unsigned> now = screen.grab();
        size_t changed = 0;
        size_t colour = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i] != before[i]) {
                ++changed;
                colour += colourful(now[i]);
            }
        }
        const double at = msSince(start);
        if (firstFrame < 0 && changed > 0)
            firstFrame = at;
        if (firstFrame >= 0 && (!picture || double(colour) >= pictureShare * double(now.size()))) {
            pictureShown = at;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("first frame ms: %.1f\n", firstFrame);
    if (picture)
        std::printf("picture ms: %.1f\n", pictureShown);
    std::fflush(stdout);

    std::this_thread::sleep_for(std::chrono::duration<double>(idle));
    long rss = 0, pss = 0;
    const std::set<int> pids = family(child);
    for (int pid : pids) {
        rss += rollup(pid, "Rss");
        pss += rollup(pid, "Pss");
    }
    std::printf("processes: %zu\nrss KiB: %ld\npss KiB: %ld\n", pids.size(), rss, pss);
    std::fflush(stdout);
    kill(-child, SIGTERM);
    for (int waited = 0; waitpid(child, nullptr, WNOHANG) == 0; ++waited) {
        if (waited == 500)
            kill(-child, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return firstFrame >= 0 && (!picture || pictureShown >= 0) ? 0 : 1;
}
