// Building blocks of the job dialogs' forms (see form_parts.h).
#include "gui/form_parts.h"

#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>

#include <cstdio>

#include "ui/message_dialogs.h"
#include "ui/widget_helpers.h"

Widget CreateDialogForm(const char *name, Widget shell) {
  return XtVaCreateWidget(name, xmFormWidgetClass, shell, XmNautoUnmanage, False, XmNresizePolicy,
                          XmRESIZE_GROW, nullptr);
}

Widget CreateLeftLabel(const char *name, Widget parent, const char *text) {
  Widget label = XmeCreateLabelled(xmLabelWidgetClass, name, parent, text);
  // Beginning alignment keeps the text at the left edge when the label is stretched wider than its
  // text by its attachments.
  XtVaSetValues(label, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
  return label;
}

Widget CreateDialogButton(const char *name, Widget parent, const char *text) {
  Widget button = XmeCreateLabelled(xmPushButtonWidgetClass, name, parent, text);
  XtVaSetValues(button, XmNmarginHeight, 10, nullptr);
  return button;
}

Widget CreateScrolledList(Widget parent, const char *windowName, const char *listName, int width,
                          int visibleRows, Widget *list) {
  // The application-defined scrolling policy leaves scrolling to the list; the window only frames
  // it at the given width. The list's constant size policy keeps it from widening to fit its
  // longest item.
  Widget window = XtVaCreateManagedWidget(windowName, xmScrolledWindowWidgetClass, parent, XmNwidth,
                                          width, XmNscrollingPolicy, XmAPPLICATION_DEFINED,
                                          XmNvisualPolicy, XmVARIABLE, nullptr);
  *list = XtVaCreateManagedWidget(listName, xmListWidgetClass, window, XmNvisibleItemCount,
                                  visibleRows, XmNlistSizePolicy, XmCONSTANT, nullptr);
  // The window is answered, not the list, because callers attach the window inside the form and
  // reach the items through *list.
  return window;
}

void CreatePulldownMenu(Widget menuBar, Widget *group, const char *name, const char *label,
                        const char *pulldownName, const std::vector<MenuEntry> &entries,
                        UICallbackRecords &records, UIComponent *component) {
  // The pulldown is made first: each entry button is its child, and the cascade needs it as
  // XmNsubMenuId. Entries fill group[2] onward, so four entries use group[0] to group[5].
  group[1] = XmCreatePulldownMenu(menuBar, const_cast<char *>(pulldownName), nullptr, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    group[i + 2] =
        XmeCreateLabelled(xmPushButtonWidgetClass, entries[i].name, group[1], entries[i].label);
    // Client data stays null; each procedure reaches component through the record made here.
    records.add(group[i + 2], XmNactivateCallback, entries[i].proc, component, nullptr);
  }
  group[0] = XmeCreateLabelled(xmCascadeButtonWidgetClass, name, menuBar, label);
  XtVaSetValues(group[0], XmNsubMenuId, group[1], nullptr);
}

void PlaceBelow(Widget w, Widget above, int topOffset, Widget leftOf, int leftOffset) {
  if (above) {
    XtVaSetValues(w, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, nullptr);
  } else {
    XtVaSetValues(w, XmNtopAttachment, XmATTACH_FORM, nullptr);
  }
  if (leftOf) {
    XtVaSetValues(w, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, leftOf, nullptr);
  } else {
    XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, nullptr);
  }
  // The offsets are set once after both attachments, so they apply whether w was attached to a
  // widget or to the form.
  XtVaSetValues(w, XmNtopOffset, topOffset, XmNleftOffset, leftOffset, nullptr);
}

void PlaceRightOf(Widget w, Widget left, int offset) {
  // The opposite-widget top attachment puts w's top on left's top edge, so both start at the same
  // height.
  XtVaSetValues(w, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, left, XmNleftOffset, offset,
                XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, left, nullptr);
}

void FillList(Widget list, const std::vector<std::string> &texts) {
  std::vector<XmString> items;
  items.reserve(texts.size());
  for (const std::string &text : texts)
    items.push_back(XmStringCreateLocalized(const_cast<char *>(text.c_str())));
  const int count = static_cast<int>(items.size());
  // An empty vector passes null items with count 0, which clears the list. Motif copies XmNitems,
  // so the strings can be freed below.
  XtVaSetValues(list, XmNitems, count > 0 ? items.data() : nullptr, XmNitemCount, count, nullptr);
  // Puts the last item at the bottom of the view: 12 items with 5 visible show items 8 to 12. This
  // is skipped for an empty list.
  if (count > 0) XmListSetBottomPos(list, count);
  for (XmString item : items) XmStringFree(item);
}

int ListCount(Widget list) {
  int count = 0;
  XtVaGetValues(list, XmNitemCount, &count, nullptr);
  return count;
}

void SelectRow(Widget list, int row) {
  // Deselecting first means a row outside 1..count leaves nothing selected. False suppresses the
  // selection callbacks, so a caller that needs them must call them itself.
  XmListDeselectAllItems(list);
  if (row >= 1 && row <= ListCount(list)) XmListSelectPos(list, row, False);
}

std::string FieldText(Widget field) {
  // XmTextGetString answers an allocated copy that must be freed with XtFree; a null answer
  // becomes an empty string.
  char *text = XmTextGetString(field);
  std::string value = text ? text : "";
  XtFree(text);
  return value;
}

void SetFieldText(Widget field, const std::string &text) {
  XmTextSetString(field, const_cast<char *>(text.c_str()));
}

void PromptError(Widget form, const std::string &message) {
  if (form) {
    PostDialog(form, XmDIALOG_ERROR, message.c_str(), "Error!");
  } else {
    std::printf("ERROR: %s!\n", message.c_str());
  }
}
