// NumericText: an integer entry field with limits, a text field that takes digits only and an
// up and a down arrow that step the value by one and repeat while held with the mouse.
#pragma once
#include <X11/Intrinsic.h>

#include "ui/number_entry.h"
#include "ui/ui_component.h"

class NumericText : public UIComponent {
 public:
  // Value 0, limits -2147483647 to 2147483647, no widgets until create().
  explicit NumericText(const char *name);
  // The same, then create(parent).
  NumericText(const char *name, Widget parent);
  // Stops a pending repeat and frees the callback records; the base destroys the widgets.
  ~NumericText() override;

  // "NumericText".
  const char *className() override;
  // Builds the form named like the component under parent with the arrows "downArrow" and
  // "upArrow" and the text field "textfield", and shows the value.
  virtual void create(Widget parent);

  // Xt callbacks, each with its static twin (suffix Callback) registered through a record.
  // Arm (step: -1 or +1) steps once, and starts the repeat when a mouse press armed it;
  // disarm (0) stops the repeat.
  virtual void ChangeNumber(Widget w, XtPointer step, XtPointer call);
  // Losing focus: hides the insertion cursor.
  virtual void RemoveHighlight(Widget w, XtPointer, XtPointer call);
  // Focus: hides the insertion cursor and selects the whole text, so typing replaces it.
  virtual void AddHighlight(Widget w, XtPointer, XtPointer call);
  // Modify verify: lets only digits in (see FilterNumberEdit); the field's own writes pass.
  virtual void CheckNumber(Widget w, XtPointer, XtPointer call);
  // Value changed: a text whose number lies within the limits becomes the value; otherwise
  // the value stays (the text keeps showing what was typed).
  virtual void UpdateValue(Widget w, XtPointer, XtPointer call);

  // The value.
  int GetValue() { return value; }
  // Whether the text shows the value: its number, read as UpdateValue reads it, is the value.
  // False after a typed number that the limits refused.
  bool ShowsValue();
  // Takes v when min <= v <= max: sets the arrows' sensitivity and shows it; otherwise nothing.
  void SetValue(int v);
  // Stores the limits; the value, the text and the arrows stay as they are.
  void SetLimits(int min, int max);
  // The up arrow is sensitive unless the value is at max, the down arrow unless it is at min.
  void SetButtonSensitivity();
  // Shows the value as "%d" (which runs the value-changed callbacks).
  void UpdateNumber();
  // Sets the text (which runs the value-changed callbacks: a number within the limits becomes
  // the value).
  void set_textfield_value(const char *text);
  // Sets the text field's width in columns.
  void set_textfield_columns(int n);
  // Adds / removes proc on the text field's value-changed callbacks.
  void AddCallback(XtCallbackProc proc, XtPointer clientData);
  void RemoveCallback(XtCallbackProc proc, XtPointer clientData);
  // Sensitivity of the whole field.
  void SetSensitive(Boolean sensitive);

  // The repeat timer's procedure (client data: the component) and the step it runs.
  static void ChangeValueCallback(XtPointer component, XtIntervalId *id);
  void ChangeValue(XtIntervalId *id);

 protected:
  static void ChangeNumberCallback(Widget w, XtPointer record, XtPointer call);
  static void RemoveHighlightCallback(Widget w, XtPointer record, XtPointer call);
  static void AddHighlightCallback(Widget w, XtPointer record, XtPointer call);
  static void CheckNumberCallback(Widget w, XtPointer record, XtPointer call);
  static void UpdateValueCallback(Widget w, XtPointer record, XtPointer call);

  Widget form = nullptr;
  Widget downArrow = nullptr;
  Widget upArrow = nullptr;
  Widget textfield = nullptr;
  int step = 0;  // the step of the arrow last armed: -1 or +1
  int value = 0;
  int max = 2147483647;
  int min = -2147483647;
  XtIntervalId timer = 0;  // the pending repeat, 0 for none

 private:
  // One step of the value; starts the next repeat as RepeatDelay says.
  void Step(NumericStep kind);
  // Removes the pending repeat timer, if any.
  void StopRepeat();
  // The number the text starts with (LeadingNumber).
  long long TextNumber();
  // Writes the text field's text with the field's own check switched off.
  void WriteText(const char *text);

  UICallbackRecords records_;
  bool writing_ = false;  // the field writes its own text: CheckNumber lets it pass
};
