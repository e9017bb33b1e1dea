// The pieces the job dialogs build their forms from: labelled widgets, scrolled lists, form
// attachments, list filling and selection without notification, text field access, and the
// "Error!" prompt every form shows its refusals in.
#pragma once
#include <Xm/Xm.h>

#include <string>
#include <vector>

#include "ui/ui_component.h"

// The base form of a job dialog named name under its dialog shell: not managed, not hidden
// by its buttons (autoUnmanage False), growing with its children.
Widget CreateDialogForm(const char *name, Widget shell);
// A managed label aligned to the beginning.
Widget CreateLeftLabel(const char *name, Widget parent, const char *text);
// A managed push button with the label text and the margin height 10 of the dialogs' buttons.
Widget CreateDialogButton(const char *name, Widget parent, const char *text);
// A managed scrolled window windowName of width under parent holding a managed list listName
// that shows visibleRows rows with a constant size. *list receives the list; answers the window.
Widget CreateScrolledList(Widget parent, const char *windowName, const char *listName, int width,
                          int visibleRows, Widget *list);

// One entry of a pulldown menu: the push button's name, its label and its activate procedure.
struct MenuEntry {
  const char *name;
  const char *label;
  XtCallbackProc proc;
};
// A pulldown menu of menuBar: group[0] the managed cascade name labelled label, group[1] its
// submenu, the pulldown pulldownName, then one managed push button per entry, whose activate
// procedure is registered through records with component (client data 0). group has room for
// 2 + entries.size() widgets.
void CreatePulldownMenu(Widget menuBar, Widget *group, const char *name, const char *label,
                        const char *pulldownName, const std::vector<MenuEntry> &entries,
                        UICallbackRecords &records, UIComponent *component);

// Attaches w below above (the form's top when above is null) topOffset apart, and its left
// edge leftOffset right of leftOf (of the form's left edge when leftOf is null).
void PlaceBelow(Widget w, Widget above, int topOffset, Widget leftOf, int leftOffset);
// Attaches w offset right of left, top-aligned with it.
void PlaceRightOf(Widget w, Widget left, int offset);

// Replaces the items of list by texts in one step and scrolls so that the last one is at the
// bottom; every text is shown, however many there are.
void FillList(Widget list, const std::vector<std::string> &texts);
// The number of items of list.
int ListCount(Widget list);
// Selects the item at row (from 1) without notification, after clearing the selection; a row
// outside the list leaves nothing selected.
void SelectRow(Widget list, int row);

// The text of a text field or text.
std::string FieldText(Widget field);
// Replaces the text of a text field or text.
void SetFieldText(Widget field, const std::string &text);

// A form's refusal: an error dialog titled "Error!" over form showing message; with no form,
// "ERROR: ", the message and "!" on a line of standard output.
void PromptError(Widget form, const std::string &message);
