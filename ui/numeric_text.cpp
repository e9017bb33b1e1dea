// NumericText: widgets, arrows with auto-repeat, the digit check and the value.
#include "ui/numeric_text.h"

#include <Xm/ArrowB.h>
#include <Xm/Form.h>
#include <Xm/TextF.h>

#include <cstdint>
#include <cstdio>

namespace {

// The class's resource data: no default resources, an empty application-default table.
String default_resources[] = {nullptr};
_UIAppDefault app_defaults[] = {{nullptr, nullptr, nullptr, nullptr}};
UIClassResources class_resources = {default_resources, app_defaults, true};

// Number of callbacks create() registers.
constexpr int kCallbackCount = 8;

// The step travels in the client data: -1 for down, +1 for up and 0 for a disarm.
XtPointer StepData(int step) { return reinterpret_cast<XtPointer>(static_cast<intptr_t>(step)); }

}  // namespace

NumericText::NumericText(const char *name) : UIComponent(name) {}

NumericText::NumericText(const char *name, Widget parent) : UIComponent(name) { create(parent); }

// A pending repeat timer must not fire into a deleted object.
NumericText::~NumericText() { StopRepeat(); }

const char *NumericText::className() { return "NumericText"; }

void NumericText::create(Widget parent) {
  // The reservation must match the eight records_.add calls below.
  records_.allocate(kCallbackCount);
  mergeClassResources(parent, class_resources, _name.c_str());
  XtInitializeWidgetClass(xmFormWidgetClass);
  XtInitializeWidgetClass(xmArrowButtonWidgetClass);
  XtInitializeWidgetClass(xmTextFieldWidgetClass);

  // The form is created unmanaged and left for its owner to manage.
  form = XtVaCreateWidget(_name.c_str(), xmFormWidgetClass, parent, XmNresizePolicy, XmRESIZE_GROW,
                          XmNx, 736, XmNy, 469, nullptr);
  _w = form;
  installDestroyHandler();

  // With traversal off, keyboard focus skips the arrows and stays on the field.
  downArrow =
      XtVaCreateManagedWidget("downArrow", xmArrowButtonWidgetClass, form, XmNtraversalOn, False,
                              XmNarrowDirection, XmARROW_DOWN, XmNx, 65, XmNy, 0, nullptr);
  records_.add(downArrow, XmNarmCallback, ChangeNumberCallback, this, StepData(-1));
  records_.add(downArrow, XmNdisarmCallback, ChangeNumberCallback, this, StepData(0));

  upArrow = XtVaCreateManagedWidget("upArrow", xmArrowButtonWidgetClass, form, XmNtraversalOn,
                                    False, XmNx, 44, XmNy, 0, nullptr);
  records_.add(upArrow, XmNarmCallback, ChangeNumberCallback, this, StepData(1));
  records_.add(upArrow, XmNdisarmCallback, ChangeNumberCallback, this, StepData(0));

  textfield = XtVaCreateManagedWidget("textfield", xmTextFieldWidgetClass, form, XmNvalue, "0",
                                      XmNcolumns, 3, XmNx, 0, XmNy, 0, nullptr);
  records_.add(textfield, XmNlosingFocusCallback, RemoveHighlightCallback, this, nullptr);
  records_.add(textfield, XmNfocusCallback, AddHighlightCallback, this, nullptr);
  records_.add(textfield, XmNmodifyVerifyCallback, CheckNumberCallback, this, nullptr);
  records_.add(textfield, XmNvalueChangedCallback, UpdateValueCallback, this, nullptr);

  // The field sits at the form's top left. The up arrow sits 3 pixels to its right and the down
  // arrow right of the up arrow, all aligned at the top.
  XtVaSetValues(textfield, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                nullptr);
  XtVaSetValues(upArrow, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, textfield,
                XmNleftOffset, 3, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget,
                textfield, nullptr);
  XtVaSetValues(downArrow, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, upArrow,
                XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, upArrow, nullptr);
  // The field's initial "0" is replaced with the current value.
  UpdateNumber();
}

void NumericText::ChangeNumberCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&NumericText::ChangeNumber, w, record, call);
}
void NumericText::RemoveHighlightCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&NumericText::RemoveHighlight, w, record, call);
}
void NumericText::AddHighlightCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&NumericText::AddHighlight, w, record, call);
}
void NumericText::CheckNumberCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&NumericText::CheckNumber, w, record, call);
}
void NumericText::UpdateValueCallback(Widget w, XtPointer record, XtPointer call) {
  UIRouteCallback(&NumericText::UpdateValue, w, record, call);
}

void NumericText::ChangeNumber(Widget, XtPointer stepData, XtPointer call) {
  auto *arrow = static_cast<XmArrowButtonCallbackStruct *>(call);
  if (arrow && arrow->reason == XmCR_ARM) {
    // The step is kept in a member so that timer repeats reuse the arrow that was armed.
    step = static_cast<int>(reinterpret_cast<intptr_t>(stepData));
    // Only a mouse press starts repeating; an arm from the keyboard steps once.
    const bool press = arrow->event && arrow->event->type == ButtonPress;
    Step(press ? NumericStep::FirstOfPress : NumericStep::Lone);
  } else {
    // A disarm, or any other reason, ends the repeat.
    StopRepeat();
  }
}

void NumericText::ChangeValueCallback(XtPointer component, XtIntervalId *id) {
  static_cast<NumericText *>(component)->ChangeValue(id);
}

void NumericText::ChangeValue(XtIntervalId *id) {
  // Xt removes a timeout once it fires, so its id is cleared before StopRepeat could remove it
  // again.
  if (id && *id == timer) timer = 0;  // the timer that fired is gone
  // A null id is taken as the first step of a press.
  Step(id ? NumericStep::Repeat : NumericStep::FirstOfPress);
}

void NumericText::Step(NumericStep kind) {
  // Any earlier timer is stopped first, so at most one repeat is pending.
  StopRepeat();
  if (!_w) return;  // the widgets were destroyed from above
  // The sum is taken in long long so INT_MAX + 1 cannot overflow.
  const long long next = static_cast<long long>(value) + step;
  // A step past a limit leaves the value unchanged. With min 0, max 10 and value 10, up gives 11,
  // nothing changes, and RepeatDelay returns 0, ending the repeat.
  if (WithinLimits(next, min, max)) SetValue(static_cast<int>(next));
  // The delay depends on the value after the step. With value 5 in [0, 10], a press goes to 6 and
  // repeats after 100 ms, and each later repeat after 200 ms.
  const int delay = RepeatDelay(kind, min, value, max);
  if (delay > 0) {
    timer = XtAppAddTimeOut(XtWidgetToApplicationContext(_w), delay, ChangeValueCallback, this);
  }
}

void NumericText::StopRepeat() {
  if (timer) XtRemoveTimeOut(timer);
  timer = 0;
}

void NumericText::RemoveHighlight(Widget w, XtPointer, XtPointer) {
  XtVaSetValues(w, XmNcursorPositionVisible, False, nullptr);
}

void NumericText::AddHighlight(Widget w, XtPointer, XtPointer) {
  XtVaSetValues(w, XmNcursorPositionVisible, False, nullptr);
  // The whole text is selected on focus, so typing replaces it.
  XmTextFieldSetSelection(w, 0, XmTextFieldGetLastPosition(w),
                          XtLastTimestampProcessed(XtDisplay(w)));
}

void NumericText::CheckNumber(Widget, XtPointer, XtPointer call) {
  // Text written by the program through WriteText skips the digit filter, so "-3" can appear.
  if (writing_) return;
  auto *verify = static_cast<XmTextVerifyCallbackStruct *>(call);
  int length = verify->text ? verify->text->length : 0;
  char *text = verify->text ? verify->text->ptr : nullptr;
  // Disallowed characters are removed from the insertion even when the edit goes ahead, and a
  // refused edit is cancelled.
  if (!FilterNumberEdit(verify->startPos, verify->currInsert, text, &length)) verify->doit = False;
  // The shrunk length is written back so the widget inserts only the digits kept.
  if (verify->text) verify->text->length = length;
}

void NumericText::UpdateValue(Widget, XtPointer, XtPointer) {
  const long long number = TextNumber();
  // A typed number outside the limits leaves value as it was, and ShowsValue then answers false.
  if (!WithinLimits(number, min, max)) return;
  value = static_cast<int>(number);
  SetButtonSensitivity();
}

long long NumericText::TextNumber() {
  char *text = XmTextFieldGetString(textfield);
  const long long number = LeadingNumber(text);
  XtFree(text);
  return number;
}

// Without widgets there is nothing that could differ, so the value counts as shown.
bool NumericText::ShowsValue() { return !_w || TextNumber() == value; }

void NumericText::SetValue(int v) {
  // A value outside the limits is ignored without notice.
  if (!WithinLimits(v, min, max)) return;
  value = v;
  SetButtonSensitivity();
  UpdateNumber();
}

// The new limits neither clamp the current value nor update the arrows until the next SetValue or
// edit.
void NumericText::SetLimits(int newMin, int newMax) {
  min = newMin;
  max = newMax;
}

void NumericText::SetButtonSensitivity() {
  if (!_w) return;
  // Each arrow is disabled exactly at its limit.
  XtSetSensitive(upArrow, value != max);
  XtSetSensitive(downArrow, value != min);
}

void NumericText::UpdateNumber() {
  char text[16];
  // Sixteen bytes hold any 32-bit int with its sign and NUL.
  std::snprintf(text, sizeof text, "%d", value);
  WriteText(text);
}

void NumericText::set_textfield_value(const char *text) { WriteText(text); }

void NumericText::WriteText(const char *text) {
  if (!_w) return;
  // The flag lets the value through CheckNumber, but the value-changed callbacks still run, so
  // UpdateValue reads it back.
  writing_ = true;
  XtVaSetValues(textfield, XmNvalue, text, nullptr);
  writing_ = false;
}

void NumericText::set_textfield_columns(int n) { XtVaSetValues(textfield, XmNcolumns, n, nullptr); }

void NumericText::AddCallback(XtCallbackProc proc, XtPointer clientData) {
  // Xt calls callbacks in registration order, so these run after UpdateValue has taken in a number
  // within the limits.
  XtAddCallback(textfield, XmNvalueChangedCallback, proc, clientData);
}

void NumericText::RemoveCallback(XtCallbackProc proc, XtPointer clientData) {
  XtRemoveCallback(textfield, XmNvalueChangedCallback, proc, clientData);
}

// Form sensitivity reaches the arrows and the field as its children.
void NumericText::SetSensitive(Boolean sensitive) { XtSetSensitive(form, sensitive); }
