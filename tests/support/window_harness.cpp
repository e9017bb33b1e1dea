// The in-process harness of the window tests.
#include "tests/support/window_harness.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/Text.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace window_test {
namespace {

struct Connection {
  XtAppContext app = nullptr;
  Display *display = nullptr;
  Widget shell = nullptr;
};

// Work waiting to be run by RunDispatched's client message, by the message's serial number.
struct DispatchedWork {
  std::function<void()> work;
  bool done = false;
};
std::map<long, DispatchedWork *> &PendingWork() {
  static std::map<long, DispatchedWork *> pending;
  return pending;
}

// The type of the client messages that carry RunDispatched's work.
Atom RunAtom(Display *display) { return XInternAtom(display, "ZOLK_WINDOW_TEST_RUN", False); }

// Event handler of the application shell: runs the work a RunDispatched message names. It runs
// inside XtDispatchEvent, so widgets destroyed by the work are destroyed when the dispatch ends.
void RunRequestedWork(Widget shell, XtPointer, XEvent *event, Boolean *) {
  if (event->type != ClientMessage || event->xclient.message_type != RunAtom(XtDisplay(shell))) {
    return;
  }
  const auto found = PendingWork().find(event->xclient.data.l[0]);
  if (found == PendingWork().end()) return;
  DispatchedWork *request = found->second;
  PendingWork().erase(found);
  request->work();
  request->done = true;
}

// Moves the pointer to the screen's bottom-right corner, away from the windows the tests show
// (without a window manager they appear at the top left). No window then appears under the
// pointer, so no real crossing event reaches a widget: what a test sees, and the tool-tip
// records Motif makes on such a crossing, never depend on where the server put the pointer.
void ParkPointer(Display *display) {
  Screen *screen = DefaultScreenOfDisplay(display);
  XWarpPointer(display, None, RootWindowOfScreen(screen), 0, 0, 0, 0, WidthOfScreen(screen) - 1,
               HeightOfScreen(screen) - 1);
  XSync(display, False);
}

Connection &Open() {
  static Connection connection;
  if (connection.display) return connection;
  XtToolkitInitialize();
  connection.app = XtCreateApplicationContext();
  int argc = 1;
  char name[] = "ZOLKtoPDS";
  char *argv[] = {name, nullptr};
  connection.display =
      XtOpenDisplay(connection.app, nullptr, "ZOLKtoPDS", "ORMAK", nullptr, 0, &argc, argv);
  if (!connection.display) {
    const char *display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "window test: cannot open the X display '%s'; run the window tests through "
                 "ctest or after eval \"$(scripts/xvfb.sh start)\"\n",
                 display ? display : "(DISPLAY not set)");
    std::exit(2);
  }
  connection.shell = XtVaAppCreateShell("ZOLKtoPDS", "ORMAK", applicationShellWidgetClass,
                                        connection.display, XmNmappedWhenManaged, False, nullptr);
  XtRealizeWidget(connection.shell);
  XtAddEventHandler(connection.shell, NoEventMask, True, RunRequestedWork, nullptr);
  ParkPointer(connection.display);
  return connection;
}

// A synthesized event of type on the window of w (a gadget's: its parent's), at the latest
// time the application saw.
XEvent EventOn(Widget w, int type) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xany.type = type;
  event.xany.display = XtDisplayOfObject(w);
  event.xany.window = XtWindowOfObject(w);
  if (type == KeyPress || type == KeyRelease) {
    event.xkey.time = XtLastTimestampProcessed(XtDisplayOfObject(w));
    event.xkey.root = RootWindowOfScreen(XtScreenOfObject(w));
    event.xkey.same_screen = True;
  } else if (type == ButtonPress || type == ButtonRelease) {
    event.xbutton.time = XtLastTimestampProcessed(XtDisplayOfObject(w));
    event.xbutton.root = RootWindowOfScreen(XtScreenOfObject(w));
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
  }
  return event;
}

// A key press of keysym on w, with Shift when the keysym needs it.
XEvent KeyEventOn(Widget w, KeySym keysym) {
  XEvent event = EventOn(w, KeyPress);
  event.xkey.keycode = XKeysymToKeycode(XtDisplay(w), keysym);
  for (unsigned state : {0u, unsigned{ShiftMask}}) {
    event.xkey.state = state;
    KeySym produced = NoSymbol;
    char text[8];
    XLookupString(&event.xkey, text, sizeof text, &produced, nullptr);
    if (produced == keysym) break;
  }
  return event;
}

// Runs the callback list named list of w at once with the call data CallCallbacks describes.
void InvokeCallbacks(Widget w, const char *list, int reason, int eventType) {
  XEvent event = EventOn(w, eventType);
  XmPushButtonCallbackStruct call;
  std::memset(&call, 0, sizeof call);
  call.reason = reason;
  call.event = &event;
  call.click_count = 1;
  XtCallCallbacks(w, list, &call);
}

// Runs action of text (a text field or text) with a key press of keysym, as dispatched input.
void RunKeyAction(Widget text, KeySym keysym, const char *action) {
  RunDispatched([=] {
    XEvent event = KeyEventOn(text, keysym);
    XtCallActionProc(text, action, &event, nullptr, 0);
  });
}

// Calls visit on w and every widget below it, popup shells included.
void Walk(Widget w, const std::function<void(Widget)> &visit) {
  if (!w) return;
  visit(w);
  if (!XtIsWidget(w)) return;  // gadgets and objects have no popups nor children
  for (Cardinal i = 0; i < w->core.num_popups; ++i) Walk(w->core.popup_list[i], visit);
  if (XtIsComposite(w)) {
    CompositeWidget composite = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < composite->composite.num_children; ++i) {
      Walk(composite->composite.children[i], visit);
    }
  }
}

// Milliseconds since an arbitrary start.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Wakes a blocked XtAppProcessEvent so that PumpUntil can look at the clock.
void Tick(XtPointer fired, XtIntervalId *) { *static_cast<bool *>(fired) = true; }

// The state of one pending AnswerNextQuestion.
struct PendingAnswer {
  Answer answer;
  std::shared_ptr<Question> record;
  long long deadline;
};

void RecordQuestion(Widget shell, Question *record) {
  Widget dialog = reinterpret_cast<CompositeWidget>(shell)->composite.children[0];
  record->dialog = dialog;
  record->title = XmStringText(dialog, XmNdialogTitle);
  record->message = XmStringText(dialog, XmNmessageString);
  record->yes = XmStringText(dialog, XmNokLabelString);
  record->no = XmStringText(dialog, XmNcancelLabelString);
  record->helpSensitive = XtIsSensitive(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
  record->seen = true;
}

void GiveAnswer(Widget shell, Answer answer) {
  Widget dialog = reinterpret_cast<CompositeWidget>(shell)->composite.children[0];
  switch (answer) {
    case Answer::Yes:
      Press(XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON));
      break;
    case Answer::No:
      Press(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
      break;
    case Answer::Popdown:
      RunDispatched([shell] { XtPopdown(shell); });
      break;
    case Answer::WindowManagerClose:
      CloseByWindowManager(shell);
      break;
  }
}

// Timer procedure of AnswerNextQuestion: answers once the question shows, else looks again.
void AnswerWhenShown(XtPointer data, XtIntervalId *) {
  auto *pending = static_cast<PendingAnswer *>(data);
  Widget shell = FindShownShell("Query?");
  if (!shell) {
    if (NowMs() > pending->deadline) {
      std::fprintf(stderr, "window test: no question was shown to answer\n");
      std::abort();
    }
    XtAppAddTimeOut(App(), 10, AnswerWhenShown, pending);
    return;
  }
  RecordQuestion(shell, pending->record.get());
  GiveAnswer(shell, pending->answer);
  delete pending;
}

// The text of a compound string, its separators as newlines; "" for null.
std::string PlainText(XmString value) {
  std::string text;
  XmStringContext context;
  if (!value || !XmStringInitContext(&context, value)) return text;
  unsigned int length;
  XtPointer component;
  for (;;) {
    const XmStringComponentType type = XmStringGetNextTriple(context, &length, &component);
    if (type == XmSTRING_COMPONENT_END) break;
    if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT) {
      text.append(static_cast<const char *>(component), length);
    } else if (type == XmSTRING_COMPONENT_SEPARATOR) {
      text += '\n';
    }
    XtFree(static_cast<char *>(component));
  }
  XmStringFreeContext(context);
  return text;
}

}  // namespace

XtAppContext App() { return Open().app; }
Display *TheDisplay() { return Open().display; }
Widget AppShell() { return Open().shell; }

Widget MakeTopLevelShell(const char *title) {
  return XtVaCreatePopupShell("topLevelShell", topLevelShellWidgetClass, AppShell(), XmNtitle,
                              title, nullptr);
}

bool IsShown(Widget w) {
  if (!XtIsRealized(w)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes)) return false;
  return attributes.map_state == IsViewable;
}

bool ShowShell(Widget shell) {
  XtPopup(shell, XtGrabNone);
  return PumpUntil([shell] { return IsShown(shell); });
}

void Pump() {
  XSync(TheDisplay(), False);
  while (XtAppPending(App())) XtAppProcessEvent(App(), XtIMAll);
}

bool PumpUntil(const std::function<bool()> &condition, int timeoutMs) {
  const long long deadline = NowMs() + timeoutMs;
  Pump();
  while (!condition()) {
    if (NowMs() > deadline) return false;
    bool fired = false;
    XtIntervalId tick = XtAppAddTimeOut(App(), 10, Tick, &fired);
    XtAppProcessEvent(App(), XtIMAll);
    if (!fired) XtRemoveTimeOut(tick);
    Pump();
  }
  return true;
}

Widget FindWidget(Widget root, const char *path) { return XtNameToWidget(root, path); }

std::vector<Widget> ShellsByTitle(const char *title) {
  std::vector<Widget> shells;
  Walk(AppShell(), [&](Widget w) {
    if (!XtIsWMShell(w) || w->core.being_destroyed) return;
    String shell_title = nullptr;
    XtVaGetValues(w, XmNtitle, &shell_title, nullptr);
    if (shell_title && std::strcmp(shell_title, title) == 0) shells.push_back(w);
  });
  return shells;
}

Widget FindShownShell(const char *title) {
  for (Widget shell : ShellsByTitle(title)) {
    if (IsShown(shell)) return shell;
  }
  return nullptr;
}

std::string WindowName(Widget shell) {
  char *name = nullptr;
  if (!XtIsRealized(shell) || !XFetchName(XtDisplay(shell), XtWindow(shell), &name) || !name) {
    return "";
  }
  std::string text = name;
  XFree(name);
  return text;
}

void RunDispatched(const std::function<void()> &work) {
  static long serial = 0;
  Display *display = TheDisplay();
  DispatchedWork request{work};
  const long id = ++serial & 0x7fffffff;  // a client message carries 32 bits
  PendingWork()[id] = &request;

  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = XtWindow(AppShell());
  event.xclient.message_type = RunAtom(display);
  event.xclient.format = 32;
  event.xclient.data.l[0] = id;
  if (!XSendEvent(display, event.xclient.window, False, NoEventMask, &event)) {
    std::fprintf(stderr, "window test: cannot send an event to the application's window\n");
    std::abort();
  }
  // After the round trip the message is queued behind the input that came before it: dispatch
  // X events only (no timers, as a click is handled before a timer that falls due after it).
  XSync(display, False);
  while (!request.done) XtAppProcessEvent(App(), XtIMXEvent);
}

void CallCallbacks(Widget w, const char *list, int reason, int eventType) {
  RunDispatched([=] { InvokeCallbacks(w, list, reason, eventType); });
}

void Press(Widget button) {
  CallCallbacks(button, XmNactivateCallback, XmCR_ACTIVATE, ButtonRelease);
}

void ChooseOption(Widget optionMenu, Widget entry) {
  RunDispatched([=] {
    XtVaSetValues(optionMenu, XmNmenuHistory, entry, nullptr);
    InvokeCallbacks(entry, XmNactivateCallback, XmCR_ACTIVATE, ButtonRelease);
  });
}

void SelectListItem(Widget list, int position) {
  RunDispatched([=] { XmListSelectPos(list, position, True); });
}

void SetText(Widget text, const char *value) {
  RunDispatched([=] { XmTextSetString(text, const_cast<char *>(value)); });
}

void TypeKeys(Widget text, const char *characters) {
  for (const char *c = characters; *c; ++c) {
    RunKeyAction(text, static_cast<unsigned char>(*c), "self-insert");
  }
}

void PressKey(Widget text, const char *keysym, const char *action) {
  RunKeyAction(text, XStringToKeysym(keysym), action);
}

void SendWindowClose(Window window) { SendWindowClose(TheDisplay(), window); }

void SendWindowClose(Display *display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void CloseByWindowManager(Widget shell) {
  SendWindowClose(XtWindow(shell));
  Pump();
}

std::shared_ptr<Question> AnswerNextQuestion(Answer answer) {
  auto record = std::make_shared<Question>();
  auto *pending = new PendingAnswer{answer, record, NowMs() + 20000};
  XtAppAddTimeOut(App(), 0, AnswerWhenShown, pending);
  return record;
}

QuestionWatch::QuestionWatch() { Arm(); }

QuestionWatch::~QuestionWatch() { XtRemoveTimeOut(timer_); }

void QuestionWatch::Arm() { timer_ = XtAppAddTimeOut(App(), 10, Look, this); }

void QuestionWatch::Look(XtPointer self, XtIntervalId *) {
  auto *watch = static_cast<QuestionWatch *>(self);
  if (Widget shell = FindShownShell("Query?")) {
    Question question;
    RecordQuestion(shell, &question);
    watch->asked_.push_back(question.message);
    GiveAnswer(shell, Answer::No);
  }
  watch->Arm();
}

std::string FieldText(Widget text) {
  char *value = XmTextGetString(text);
  std::string result = value ? value : "";
  XtFree(value);
  return result;
}

std::string XmStringText(Widget w, const char *resource) {
  XmString value = nullptr;
  XtVaGetValues(w, resource, &value, nullptr);
  std::string text = PlainText(value);
  XmStringFree(value);
  return text;
}

std::string LabelText(Widget w) { return XmStringText(w, XmNlabelString); }

std::vector<std::string> ListItems(Widget list) {
  XmStringTable items = nullptr;
  int count = 0;
  XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(PlainText(items[i]));
  return texts;
}

bool IsSensitive(Widget w) { return XtIsSensitive(w); }

bool IsWrappedFrom(const std::string &shown, const std::string &text) {
  size_t t = 0;
  size_t s = 0;
  while (t < text.size() && s < shown.size()) {
    if (shown[s] == text[t]) {
      ++t, ++s;
    } else if (shown[s] != '\n') {
      return false;
    } else if (text[t] == ' ') {
      while (t < text.size() && text[t] == ' ') ++t;
      ++s;
    } else if (t > 0 && text[t - 1] != ' ' && text[t - 1] != '\n') {
      ++s;
    } else {
      return false;
    }
  }
  return t == text.size() && s == shown.size();
}

namespace {

// The place and size of w (a widget or a gadget) in its screen's root window.
XRectangle PlaceOnScreen(Widget w) {
  if (!XtIsWidget(w)) {  // a gadget lies in its parent's window
    XRectangle place = PlaceOnScreen(XtParent(w));
    Position x = 0;
    Position y = 0;
    Dimension width = 0;
    Dimension height = 0;
    XtVaGetValues(w, XtNx, &x, XtNy, &y, XtNwidth, &width, XtNheight, &height, nullptr);
    return XRectangle{static_cast<short>(place.x + x), static_cast<short>(place.y + y), width,
                      height};
  }
  Display *display = XtDisplay(w);
  Window child = None;
  int x = 0;
  int y = 0;
  XTranslateCoordinates(display, XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0, 0, &x, &y,
                        &child);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, XtWindow(w), &attributes);
  return XRectangle{static_cast<short>(x), static_cast<short>(y),
                    static_cast<unsigned short>(attributes.width),
                    static_cast<unsigned short>(attributes.height)};
}

// Whether inner lies wholly inside outer.
bool Inside(const XRectangle &inner, const XRectangle &outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

std::string Describe(const char *what, const XRectangle &r) {
  return std::string(what) + " " + std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
         std::to_string(r.x) + "+" + std::to_string(r.y);
}

}  // namespace

std::string MessageOffScreen(Widget box) {
  Widget shell = XtParent(box);
  Widget label = XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL);
  Screen *screen = XtScreen(shell);
  const XRectangle screenPlace = {0, 0, static_cast<unsigned short>(WidthOfScreen(screen)),
                                  static_cast<unsigned short>(HeightOfScreen(screen))};
  const XRectangle shellPlace = PlaceOnScreen(shell);
  const XRectangle labelPlace = PlaceOnScreen(label);
  if (!Inside(shellPlace, screenPlace))
    return Describe("the dialog", shellPlace) + " on " + Describe("the screen", screenPlace);
  if (!Inside(labelPlace, shellPlace))
    return Describe("the message", labelPlace) + " in " + Describe("the dialog", shellPlace);
  XmRenderTable font = nullptr;
  XtVaGetValues(label, XmNrenderTable, &font, nullptr);
  std::istringstream lines(XmStringText(box, XmNmessageString));
  for (std::string line; std::getline(lines, line);) {
    XmString shown = XmStringCreateLocalized(const_cast<char *>(line.c_str()));
    const int width = XmStringWidth(font, shown);
    XmStringFree(shown);
    if (width > labelPlace.width)
      return "the line \"" + line + "\" " + std::to_string(width) + " pixels wide in " +
             Describe("the message", labelPlace);
  }
  return "";
}

}  // namespace window_test
