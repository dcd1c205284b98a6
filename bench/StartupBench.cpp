// Time from a program's start to its first frame shown, on X screens of two
// sizes in turn: each try forks and runs this program again on one display,
// which starts the engine (GameManager::startUp: the log, the window, input,
// resources, the world), draws a title screen on a blue background and
// swaps, then reads the window's first pixel from the X server until it is
// blue, drawing the frame again every 33 ms as the game loop would (the
// first swap after the window opens is not seen on Xvfb: the second is); the
// time counts from before the fork to the child's word that the pixel is
// shown (the child's exit is not counted). Prints each try, then the
// median of each display and their ratio. Needs two X servers; from the
// repository root (bench/startup_time.sh starts them):
//   build-bench/bench/startup_bench ROUNDS DISPLAY_A DISPLAY_B

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>

#include "SfmlTestSupport.h"

// Last: Xlib's macros (None, Bool...) clash with C++ names.
#include "XPixels.h"

namespace {

using Clock = std::chrono::steady_clock;

// A title screen: a border, a few lines of text, the rest spaces.
void drawTitle(qw::DisplayManager& dm) {
  for (int y = 0; y < dm.getVertical(); y++)
    for (int x = 0; x < dm.getHorizontal(); x++) {
      const bool border =
          x == 0 || y == 0 || x == dm.getHorizontal() - 1 || y == dm.getVertical() - 1;
      const bool text = y % 6 == 3 && x > 30 && x < 98 && x % 7 != 0;
      dm.drawCh(qw::Vector(static_cast<float>(x), static_cast<float>(y)),
                border ? '#'
                : text ? static_cast<char>('a' + x % 26)
                       : ' ',
                qw::Color(1 + y % 7));
    }
  dm.drawString(qw::Vector(64, 40), "Press P to play", qw::JUSTIFY_CENTER, qw::YELLOW);
}

// The child: starts the engine in a directory of its own holding the font,
// shows the first frame, says so on stdout with the cell's width and the
// frames drawn, stops.
int showFirstFrame() {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "qw-startup-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr)
    return 1;
  fs::create_symlink(QW_BENCH_FONT, fs::path(dir) / qw::FONT_FILE_DEFAULT);
  fs::current_path(dir);
  qw::GameManager& game = qw::GameManager::getInstance();
  int status = 1;
  if (game.startUp() == 0) {
    qw::DisplayManager& dm = qw::DisplayManager::getInstance();
    dm.setBackgroundColor(qw::BLUE);
    Display* p_x = XOpenDisplay(nullptr);
    const unsigned long id = qwtest::windowId(*dm.getWindow());
    const auto give_up = Clock::now() + std::chrono::seconds(30);
    // A frame every step, as the game loop draws, until the first is seen.
    int frames = 0;
    while (p_x != nullptr && status != 0 && Clock::now() < give_up) {
      drawTitle(dm);
      dm.swapBuffers();
      frames++;
      const auto next_step = Clock::now() + std::chrono::milliseconds(33);
      while (Clock::now() < next_step) {
        const std::vector<std::uint32_t> first = qwtest::windowPixels(p_x, id, 1, 1);
        if (!first.empty() && first[0] == 0x0000FFu) {
          std::printf("shown %d %d\n", dm.getCellScale(), frames);
          std::fflush(stdout);
          status = 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    if (p_x != nullptr)
      XCloseDisplay(p_x);
  }
  game.shutDown();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return status;
}

// One try on `display`: ms from the fork to the child's word, the cell width
// it showed and the frames it drew until then; a negative time when it failed.
double timeFirstFrame(const char* self, const std::string& display, int* p_cell, int* p_frames) {
  int out[2];
  if (pipe(out) != 0)
    return -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    setenv("DISPLAY", display.c_str(), 1);
    execl(self, self, "--child", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* p_out = fdopen(out[0], "r");
  double ms = -1;
  if (p_out != nullptr && std::fscanf(p_out, "shown %d %d", p_cell, p_frames) == 2)
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (p_out != nullptr)
    std::fclose(p_out);
  int status = 0;
  waitpid(child, &status, 0);
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double loadAverage() {
  double load = 0;
  if (FILE* p = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(p, "%lf", &load) != 1)
      load = 0;
    std::fclose(p);
  }
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--child")
    return showFirstFrame();
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ROUNDS DISPLAY_A DISPLAY_B\n", argv[0]);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  const std::string displays[2] = {argv[2], argv[3]};
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<double> times[2];
  for (int round = 1; round <= rounds; round++) {
    const double load = loadAverage();
    double ms[2];
    int cell[2] = {0, 0};
    int frames[2] = {0, 0};
    // Alternating, the first of each round taking turns.
    for (int i = 0; i < 2; i++) {
      const int k = (round + i) % 2 == 1 ? 0 : 1;
      ms[k] = timeFirstFrame(self.c_str(), displays[k], &cell[k], &frames[k]);
      if (ms[k] < 0) {
        std::fprintf(stderr, "startup_bench: no first frame on %s\n", displays[k].c_str());
        return 1;
      }
      times[k].push_back(ms[k]);
    }
    std::printf(
        "round %d  %s (w %d, frame %d) %.1f ms  %s (w %d, frame %d) %.1f ms  ratio %.2f  (load "
        "%.2f)\n",
        round, displays[0].c_str(), cell[0], frames[0], ms[0], displays[1].c_str(), cell[1],
        frames[1], ms[1], ms[1] / ms[0], load);
  }
  std::vector<double> ratios;
  for (std::size_t i = 0; i < times[0].size(); i++)
    ratios.push_back(times[1][i] / times[0][i]);
  const double a = median(times[0]), b = median(times[1]);
  std::printf("medians  %s %.1f ms  %s %.1f ms  ratio %.2f  (median of the rounds' ratios %.2f)\n",
              displays[0].c_str(), a, displays[1].c_str(), b, b / a, median(ratios));
  return 0;
}
