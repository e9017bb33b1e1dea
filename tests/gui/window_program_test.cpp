// The program started without arguments on the X server named by DISPLAY, over a fixture
// installation (so that the configuration and the catalogue open), and seen from outside as
// another X client sees it: its title read with xprop, a click on Time through XTEST and the
// "Set Time" dialog found by its title with xdotool, exit status 0 after a window manager's
// close and after File > Quit, screenshots with import: the screen, and the main window
// alone (written to this test's build folder; docs/main-window.png is such a screenshot), and
// Help > HelpIndex... reaching the help server's stand-in on PATH without an error dialog.
//
// X windows carry no widget names: the buttons are found by their place in the window tree
// that xwininfo lists (Time is the form's child 25 pixels from its left edge, File the menu
// bar's child at 5,5, Help its rightmost sibling, Quit the last entry of the pulldown of seven,
// HelpIndex... the last of the pulldown of two; the selection field of "Open File" the lowest of
// its form's two text fields). Menus are also driven by the keyboard, as Motif lets users do.
//
// Closed by the window manager in the middle of a conversion that fetches its files (at the
// "Overwrite the file ...?" question, or during the fetch before it), the program ends with exit
// status 0 and leaves the archive as it was. As pid 1 of a pid namespace, SIGTERM ends it with
// the status 143. A lock-wait setting it refuses at start-up shows in an "Error!" dialog, and
// the run ends with status 255 once that is dismissed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/dialogs/file_menu_window.h"
#include "tests/engine_e2e/conversion_installation.h"
#include "tests/support/processes.h"
#include "tests/support/window_harness.h"

namespace {

namespace fs = std::filesystem;
using WindowId = unsigned long;

// Runs command through the shell; its standard output.
std::string Shell(const std::string &command) {
  std::string text;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

std::string Hex(WindowId id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// Polls condition until it holds or timeoutMs have passed; whether it held.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The first viewable window xdotool finds with the search words (e.g. "--name '^Set Time$'"),
// waiting for it with a bound; 0 when none shows.
WindowId WaitForWindow(const std::string &search) {
  const std::string found =
      Shell("timeout 30 xdotool search --sync --onlyvisible " + search + " 2>/dev/null");
  return found.empty() ? 0 : std::stoul(found);
}

// The value of a property as xprop prints it ("WM_NAME(STRING) = \"x\"" gives "\"x\"").
std::string Property(WindowId window, const char *name) {
  const std::string line = Shell("xprop -id " + Hex(window) + " " + name);
  const size_t equals = line.find(" = ");
  if (equals == std::string::npos) return "";
  std::string value = line.substr(equals + 3);
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// One window of the tree xwininfo lists: its place in its parent, its size and its children.
struct XWindow {
  WindowId id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<XWindow> children;
};

// The window tree below window (xwininfo -tree; "-root" for the whole screen).
XWindow Tree(const std::string &window) {
  std::istringstream lines(Shell("xwininfo -tree " + window));
  const std::regex entry(R"(^( *)(0x[0-9a-f]+) .* (\d+)x(\d+)\+(-?\d+)\+(-?\d+) +\+-?\d+\+-?\d+$)");
  XWindow top;
  // The open windows by depth: the indent of their line and the window.
  std::vector<std::pair<size_t, XWindow *>> open = {{0, &top}};
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, entry)) continue;
    const size_t indent = m[1].length();
    while (open.size() > 1 && open.back().first >= indent) open.pop_back();
    XWindow w;
    w.id = std::stoul(m[2], nullptr, 16);
    w.width = std::stoi(m[3]);
    w.height = std::stoi(m[4]);
    w.x = std::stoi(m[5]);
    w.y = std::stoi(m[6]);
    open.back().second->children.push_back(w);
    open.emplace_back(indent, &open.back().second->children.back());
  }
  return top;
}

// Every window of the tree for which match holds.
void Find(const XWindow &tree, const std::function<bool(const XWindow &)> &match,
          std::vector<XWindow> *found) {
  for (const XWindow &child : tree.children) {
    if (match(child)) found->push_back(child);
    Find(child, match, found);
  }
}

// The window of tree that has child among its children; null when none has.
const XWindow *ParentOf(const XWindow &tree, WindowId child) {
  for (const XWindow &w : tree.children) {
    if (w.id == child) return &tree;
    if (const XWindow *parent = ParentOf(w, child)) return parent;
  }
  return nullptr;
}

// Whether the child process pid has ended (it is left to be waited for).
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

bool Viewable(WindowId window) {
  return Shell("xwininfo -id " + Hex(window)).find("Map State: IsViewable") != std::string::npos;
}

// Presses mouse button 1 inside window, through XTEST.
void Click(WindowId window) { Shell("xdotool mousemove --window " + Hex(window) + " 5 5 click 1"); }

// The width and height a PNG file states; 0 0 when it is not a PNG.
std::pair<int, int> PngSize(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char *>(head), sizeof head);
  if (!in || std::string(reinterpret_cast<char *>(head) + 1, 3) != "PNG") return {0, 0};
  auto word = [&](int at) {
    return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
  };
  return {word(16), word(20)};
}

class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer away from where the window shows: it would give the window the focus (there is
    // no window manager), and a button its focus frame in the screenshots.
    Shell("xdotool mousemove 1200 1000");
    program = installation.StartProgram({}, environment);
    ASSERT_GT(program, 0);
    mainWindow = WaitForWindow("--classname '^topLevelShell$'");
    ASSERT_NE(mainWindow, 0u) << installation.FinishProgram(Stop()).err;
  }
  void TearDown() override {
    if (program > 0) installation.FinishProgram(Stop());
  }

  // Kills the program (when it still runs); its pid.
  pid_t Stop() {
    kill(program, SIGKILL);
    return std::exchange(program, -1);
  }

  // The program's exit status once it has ended (within a bound; killed otherwise: -1).
  e2e::RunResult Ended() {
    const bool ended = WaitUntil([&] { return HasEnded(program); });
    if (!ended) {
      e2e::RunResult killed = installation.FinishProgram(Stop());
      killed.status = -1;
      return killed;
    }
    return installation.FinishProgram(std::exchange(program, -1));
  }

  // Clicks the last entry (the lowest) of the only shown pulldown of entries entries; false
  // when no such pulldown shows.
  bool ClickLastEntryOfPulldown(size_t entries) {
    std::vector<XWindow> pulldowns;
    if (!WaitUntil([&] {
          pulldowns.clear();
          Find(
              Tree("-root"),
              [&](const XWindow &w) { return w.children.size() == entries && Viewable(w.id); },
              &pulldowns);
          return pulldowns.size() == 1;
        }))
      return false;
    const XWindow *last = &pulldowns[0].children[0];
    for (const XWindow &entry : pulldowns[0].children)
      if (entry.y > last->y) last = &entry;
    Click(last->id);
    return true;
  }

  // The child of the main window's tree at x, y in its parent.
  WindowId ChildAt(int x, int y = -1) {
    std::vector<XWindow> found;
    Find(
        Tree("-id " + Hex(mainWindow)),
        [&](const XWindow &w) { return w.x == x && (y < 0 || w.y == y); }, &found);
    EXPECT_EQ(found.size(), 1u) << "windows at " << x << "," << y;
    return found.empty() ? 0 : found[0].id;
  }

  e2e::Installation installation;
  // A help server started by a test ends by itself when the test cannot end it.
  e2e::RunEnvironment environment = {{"ORMAKHELP_IDLE_SECONDS", "60"}};
  pid_t program = -1;
  WindowId mainWindow = 0;
};

TEST_F(WindowProgram, ShowsItsTitleOpensSetTimeAndEndsWhenTheWindowIsClosed) {
  EXPECT_EQ(Property(mainWindow, "WM_NAME"),
            "\"" + filemenu_test::ExpectedTitle("untitled.Z2P") + "\"");
  EXPECT_EQ(Property(mainWindow, "WM_ICON_NAME"),
            "\"" + filemenu_test::ExpectedTitle("untitled.Z2P") + "\"");
  EXPECT_EQ(Property(mainWindow, "WM_CLASS"), "\"topLevelShell\", \"ORMAK\"");

  Click(ChildAt(25));  // Time
  const WindowId setTime = WaitForWindow("--name '^Set Time$'");
  ASSERT_NE(setTime, 0u);
  EXPECT_EQ(Property(setTime, "WM_CLASS"), "\"timeDialog\", \"ORMAK\"");

  window_test::SendWindowClose(mainWindow);
  const e2e::RunResult run = Ended();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST_F(WindowProgram, LooksAsItShouldAndEndsAfterFileQuit) {
  const fs::path screen = fs::path(ZOLK_SCREENSHOT_DIR) / "screen.png";
  const fs::path window = fs::path(ZOLK_SCREENSHOT_DIR) / "main-window.png";
  fs::remove(screen);
  fs::remove(window);
  Shell("import -window root " + screen.string());
  Shell("import -window " + Hex(mainWindow) + " " + window.string());
  EXPECT_NE(PngSize(screen).first, 0) << screen;
  std::vector<XWindow> shown;
  Find(
      Tree("-root"), [&](const XWindow &w) { return w.id == mainWindow; }, &shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(PngSize(window), std::make_pair(shown[0].width, shown[0].height));

  Click(ChildAt(5, 5));                      // File
  ASSERT_TRUE(ClickLastEntryOfPulldown(7));  // Quit

  const e2e::RunResult run = Ended();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST_F(WindowProgram, HelpIndexReachesTheHelpServerWithoutAnErrorDialog) {
  fs::create_symlink(ZOLK_ORMAKHELP, installation.root() / "bin" / "ormakhelp");
  const fs::path page = installation.root() / "html" / "ZOLKtoPDS.html";
  fs::create_directories(page.parent_path());
  std::ofstream(page) << "<h1>ZOLKtoPDS</h1>\n";
  const XWindow tree = Tree("-id " + Hex(mainWindow));
  const XWindow *menuBar = ParentOf(tree, ChildAt(5, 5));  // File's parent
  ASSERT_NE(menuBar, nullptr);
  WindowId help = 0;
  int rightmost = -1;
  for (const XWindow &cascade : menuBar->children)
    if (cascade.x > rightmost) rightmost = cascade.x, help = cascade.id;

  using Records = std::vector<std::vector<std::string>>;
  auto requestHelp = [&](size_t records) {
    Click(help);
    EXPECT_TRUE(ClickLastEntryOfPulldown(2));  // HelpIndex...
    Records logged;
    WaitUntil([&] { return (logged = installation.LogRecords()).size() >= records; });
    return logged;
  };
  Records logged = requestHelp(1);
  EXPECT_EQ(logged, (Records{{"START", "ZOLKtoPDS.html", page.string()}}));
  EXPECT_EQ(Shell("xdotool search --onlyvisible --name '^Error!$' 2>/dev/null"), "");

  // The second request goes to the running server through its control file, named by its pid.
  logged = requestHelp(2);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1], (std::vector<std::string>{"SHOW", "ZOLKtoPDS.html", page.string()}));
  EXPECT_EQ(Shell("xdotool search --onlyvisible --name '^Error!$' 2>/dev/null"), "");
  for (const auto &entry : fs::directory_iterator(installation.Home())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".ormakhelp.", 0) == 0) kill(std::stoi(name.substr(11)), SIGTERM);
  }
}

// The window over an installation whose source's files are off line, with the job close.Z2P
// and an older product of it in the work directory.
class WindowConversion : public WindowProgram {
 protected:
  static constexpr const char *kTable = "ABC20040050300E_FLUS01.CSV";

  void SetUp() override {
    zolk::fixtures::Source source = zolk::fixtures::RegularSource(
        zolk::fixtures::SourceOptions{}, 3, zolk::fixtures::Msec(3, 0), 60000);
    source.offline = true;
    installation.Write(source);
    zolk::fixtures::WriteJobFile(installation.Work() / "close.Z2P", e2e::ShortJob());
    std::ofstream(installation.Work() / kTable) << "kept";
    archive = e2e::NamesIn(installation.Archive());
    // Each fetch a little slow; and no leak check at the end of a process that ends in the
    // middle of a conversion (it leaves the conversion's memory to the system).
    environment["GULVANE_DELAY"] = "0.3";
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
    WindowProgram::SetUp();
  }

  // Chooses the entry at place (from 0) of the pulldown of cascade with the keyboard.
  void ChooseFromMenu(WindowId cascade, int place) {
    Click(cascade);
    std::string keys;
    for (int i = 0; i < place; ++i) keys += " Down";
    Shell("xdotool key" + keys + " Return");
  }

  // File > Open of path, typed into the selection field of "Open File".
  bool OpenJob(const fs::path &path) {
    ChooseFromMenu(ChildAt(5, 5), 1);
    const WindowId dialog = WaitForWindow("--name '^Open File$'");
    if (dialog == 0) return false;
    std::vector<XWindow> fields;
    Find(
        Tree("-id " + Hex(dialog)), [](const XWindow &w) { return w.height == 31; }, &fields);
    if (fields.size() != 2) return false;
    const XWindow &selection = fields[0].y > fields[1].y ? fields[0] : fields[1];
    Shell("xdotool mousemove --window " + Hex(selection.id) + " 20 10 click --repeat 3 1");
    Shell("xdotool type " + path.string() + " && xdotool key Return");
    return WaitUntil([&] {
      return Property(mainWindow, "WM_NAME").find(path.filename().string()) != std::string::npos;
    });
  }

  // Opens close.Z2P, chooses Action > Create PDS File (the Action cascade is File's right-hand
  // neighbour) and closes the main window as a window manager does once the question shows, or
  // during the first fetch; then sees the program end with exit status 0 and the archive and the
  // older product as they were.
  void CloseDuringConversion(bool atTheQuestion) {
    ASSERT_TRUE(OpenJob(installation.Work() / "close.Z2P"));
    const WindowId file = ChildAt(5, 5);
    std::vector<XWindow> action;
    Find(
        Tree("-id " + Hex(mainWindow)),
        [&](const XWindow &w) { return w.y == 5 && w.x > 5 && w.x < 100; }, &action);
    ASSERT_EQ(action.size(), 1u) << "the Action cascade beside File " << Hex(file);
    ChooseFromMenu(action[0].id, 0);
    if (atTheQuestion) {
      ASSERT_NE(WaitForWindow("--name '^Query\\?$'"), 0u) << installation.FinishProgram(Stop()).out;
    } else {
      ASSERT_NE(installation.WaitForPartialCopy(program), 0)
          << installation.FinishProgram(Stop()).out;
    }
    window_test::SendWindowClose(mainWindow);
    const e2e::RunResult run = Ended();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(e2e::NamesIn(installation.Archive()), archive);
    EXPECT_EQ(e2e::FileText(installation.Work() / kTable), "kept");
  }

  std::set<std::string> archive;
};

TEST_F(WindowConversion, ClosedAtTheOverwriteQuestionItLeavesTheArchiveAsItWas) {
  CloseDuringConversion(true);
}

TEST_F(WindowConversion, ClosedDuringAFetchItLeavesTheArchiveAsItWas) {
  CloseDuringConversion(false);
}

// Started without arguments with a lock-wait setting it refuses, from the environment or from
// ormak.cfg, the program says the refusal on standard error and in an "Error!" dialog that shows
// whole in the middle of the screen, a long refusal on wrapped lines (a screenshot of it is
// written to this test's build folder), and ends with exit status 255 only once the user has
// dismissed the dialog: Return pressed (OK is its default button), or its window closed.
TEST(WindowStartRefusal, ShowsTheRefusalAndEndsWithItsStatusOnceDismissed) {
  const std::string longValue = "/home/observer/installations/zolk-2004/config/" +
                                std::string(150, 's') + "/wait-for-catalogue-locks.txt";
  const struct Case {
    std::string value;
    bool inCfg;
    bool byKey;
    const char *screenshot;
  } cases[] = {{"abc", false, true, nullptr},
               {"86401", true, false, nullptr},
               {longValue, false, true, "startup-refusal.png"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value + (c.inCfg ? " in ormak.cfg" : " in the environment"));
    e2e::Installation installation;
    e2e::RunEnvironment environment;
    if (c.inCfg)
      std::ofstream(installation.root() / "config" / "ormak.cfg", std::ios::app)
          << "ORMAK_CATALOGUE_LOCK_WAIT=\"" << c.value << "\"\n";
    else
      environment["ORMAK_CATALOGUE_LOCK_WAIT"] = c.value;
    const pid_t program = installation.StartProgram({}, environment);
    ASSERT_GT(program, 0);
    const WindowId dialog = WaitForWindow("--name '^Error!$'");
    if (dialog == 0 || HasEnded(program)) {
      kill(program, SIGKILL);
      FAIL() << "no dialog: " << installation.FinishProgram(program).err;
    }
    std::vector<XWindow> shown;
    Find(
        Tree("-root"), [&](const XWindow &w) { return w.id == dialog; }, &shown);
    ASSERT_EQ(shown.size(), 1u);
    const XWindow &place = shown[0];
    EXPECT_TRUE(place.x > 0 && place.y > 0 && place.x + place.width < 1280 &&
                place.y + place.height < 1024)
        << place.width << "x" << place.height << "+" << place.x << "+" << place.y;
    if (c.screenshot) {
      const fs::path screenshot = fs::path(ZOLK_SCREENSHOT_DIR) / c.screenshot;
      fs::remove(screenshot);
      Shell("import -window " + Hex(dialog) + " " + screenshot.string());
      EXPECT_EQ(PngSize(screenshot), std::make_pair(place.width, place.height));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(HasEnded(program)) << "ended before the dialog was dismissed";
    if (c.byKey)
      Shell("xdotool windowfocus --sync " + Hex(dialog) + " key Return");
    else
      window_test::SendWindowClose(dialog);
    if (!WaitUntil([&] { return HasEnded(program); })) kill(program, SIGKILL);
    const e2e::RunResult run = installation.FinishProgram(program);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, "dbInitialize: ORMAK_CATALOGUE_LOCK_WAIT is \"" + c.value +
                           "\": it takes a whole number of seconds from 0 to 86400 (unset: 300)\n");
    EXPECT_EQ(run.out, "");
  }
}

// Started as pid 1 of a pid namespace of its own (a container without an init process), the
// window ends on SIGTERM sent from outside with the status the signal gives, 143.
TEST(WindowAsPidOne, EndsOnSigtermWithItsStatus) {
  e2e::Installation installation;
  const pid_t run =
      e2e::StartProgram(installation.Work(), installation.root(), {}, installation.Environment(),
                        "", [] { process_test::BecomePidOneOfANewNamespace(true); });
  ASSERT_GT(run, 0);
  auto ended = [run] { return HasEnded(run); };
  const bool shown = WaitUntil([&] {
    return ended() ||
           !Shell("xdotool search --onlyvisible --classname '^topLevelShell$' 2>/dev/null").empty();
  });
  const std::vector<pid_t> inside = process_test::ChildrenOf(run);
  if (!shown || ended() || inside.empty()) {
    if (!ended()) kill(run, SIGKILL);
    const e2e::RunResult result = installation.FinishProgram(run);
    if (result.status == process_test::kNoPidNamespace)
      GTEST_SKIP() << "no pid namespace can be made here (it needs CAP_SYS_ADMIN)";
    FAIL() << "the window did not show: " << result.err;
  }
  kill(inside[0], SIGTERM);
  if (!WaitUntil(ended)) {
    kill(inside[0], SIGKILL);
    ADD_FAILURE() << "SIGTERM did not end the window";
  }
  EXPECT_EQ(installation.FinishProgram(run).status, 128 + SIGTERM);
}

}  // namespace
